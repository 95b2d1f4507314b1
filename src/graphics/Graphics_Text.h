// Text drawing: the current font and alignment, how a string becomes lines
// (the hash sign as a line break, explicit breaks, word wrapping at a width),
// how lines are aligned and how glyphs are placed along a possibly scaled
// and rotated baseline, with one colour or colours spread over each line.
// Each glyph is one textured quad of the font's sheet (or one sprite image),
// so a string in one font is one batch of the drawing device.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class CFont;

inline constexpr int kAlignLeft = 0, kAlignCenter = 1, kAlignRight = 2;
inline constexpr int kAlignTop = 0, kAlignMiddle = 1, kAlignBottom = 2;

// The font index when that font exists, else -1 (the default font).
void TextSetFont(int index);
int TextGetFont();
// 1 and 2 are taken, any other value sets 0.
void TextSetHalign(int align);
void TextSetValign(int align);
int TextGetHalign();
int TextGetValign();
// Back to the default font, left and top.
void TextResetState();

// The selected font, else the default font (Arial 12, characters 32..127,
// made on first use and kept for the run).
const CFont& TextCurrentFont();

// Every "#" becomes a carriage return, except that "\#" becomes a plain "#".
std::string ConvertHashes(std::string_view text);
// The lines of a text measured with the current font: the hashes converted,
// broken at every carriage return and line feed, and (with a width limit of 0
// or more) wrapped after spaces and hyphens. The views point into `buffer`.
void TextLines(std::string_view text, int width_limit, std::string& buffer,
               std::vector<std::string_view>& lines);

// The largest line width, at least 1.
std::int32_t TextStringWidth(std::string_view text, int separation, int width_limit);
// Line height + separation x (lines - 1), at least 1 line, else 1; a
// separation below 0 is the line height.
std::int32_t TextStringHeight(std::string_view text, int separation, int width_limit);

// The current colour and alpha.
void DrawText(std::string_view text, int separation, int width_limit, double x, double y);
void DrawTextTransformed(std::string_view text, int separation, int width_limit, double x, double y,
                         double xscale, double yscale, double angle_degrees);
// c1 top-left, c2 top-right, c3 bottom-right, c4 bottom-left of each line.
void DrawTextColor(std::string_view text, int separation, int width_limit, double x, double y,
                   std::int64_t c1, std::int64_t c2, std::int64_t c3, std::int64_t c4,
                   double alpha);
void DrawTextTransformedColor(std::string_view text, int separation, int width_limit, double x,
                              double y, double xscale, double yscale, double angle_degrees,
                              std::int64_t c1, std::int64_t c2, std::int64_t c3, std::int64_t c4,
                              double alpha);
