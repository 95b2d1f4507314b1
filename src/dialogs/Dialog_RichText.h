// A small reader of the rich text the game information is written in: the
// font table and colour table, fonts by number and size, bold, italic,
// underline, text colours, paragraph alignment, line and paragraph breaks,
// escaped characters, code-page bytes (Windows-1252) and Unicode characters.
// Everything else is skipped; no input is an error. A text that does not
// start with "{\rtf" is plain text, one paragraph per line.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Platform_Dialog.h"

struct RRichRun {
  std::string text;  // UTF-8
  std::string font = "Arial";
  int size = 12;  // points
  bool bold = false, italic = false, underline = false;
  std::int32_t color = -1;  // blue-green-red, -1 for the default colour
};

enum class ERichAlign { Left, Center, Right, Justify };

struct RRichParagraph {
  ERichAlign align = ERichAlign::Left;
  std::vector<RRichRun> runs;  // a run's text may hold line feeds (line breaks)
};

struct RRichText {
  std::vector<RRichParagraph> paragraphs;
  // The text alone, paragraphs ended by line feeds.
  std::string Plain() const;
};

RRichText ReadRichText(std::string_view text);

// The paragraphs as the runner's windows draw them; the spans point into
// `text`. Text without a colour of its own is black.
std::vector<RDialogParagraph> RichTextPage(const RRichText& text);
