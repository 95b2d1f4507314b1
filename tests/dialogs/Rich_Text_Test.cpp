// The game information's rich-text reader: the formatting it keeps, plain
// text, and hostile inputs that must read without a fault.
#include <gtest/gtest.h>

#include "dialogs/Dialog_RichText.h"

namespace {

// Sizes are half-points, so \fs32 gives 16 and \fs24 gives 12. The \* generator group is skipped,
// and \line stays inside the body paragraph as a newline. The closing \par leaves a third, empty
// paragraph, which is why Plain ends with two newlines.
TEST(RichText, FontsColoursStylesAndParagraphs) {
  const RRichText t = ReadRichText(
      "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fnil Arial;}{\\f1\\fswiss Courier New;}}"
      "{\\colortbl ;\\red255\\green0\\blue0;\\red0\\green0\\blue128;}"
      "{\\*\\generator Msftedit 5.41;}\\viewkind4\\uc1\\pard\\qc\\f1\\fs32 Title\\par"
      "\\pard\\f0\\fs24 plain \\b bold\\b0  \\i it\\i0  \\ul under\\ulnone  \\cf1 red\\cf0\\line "
      "next \\'e9\\u8364?\\{x\\}\\\\\\par}");
  ASSERT_EQ(t.paragraphs.size(), 3u);
  const RRichParagraph& title = t.paragraphs[0];
  EXPECT_EQ(title.align, ERichAlign::Center);
  ASSERT_EQ(title.runs.size(), 1u);
  EXPECT_EQ(title.runs[0].text, "Title");
  EXPECT_EQ(title.runs[0].font, "Courier New");
  EXPECT_EQ(title.runs[0].size, 16);

  const RRichParagraph& body = t.paragraphs[1];
  EXPECT_EQ(body.align, ERichAlign::Left);
  std::string bold, italic, under, red;
  for (const RRichRun& r : body.runs) {
    EXPECT_EQ(r.font, "Arial");
    EXPECT_EQ(r.size, 12);
    if (r.bold) bold += r.text;
    if (r.italic) italic += r.text;
    if (r.underline) under += r.text;
    // Table entry 1 is pure red, which as a colour with red in the low byte reads as 255.
    if (r.color == 255) red += r.text;
  }
  EXPECT_EQ(bold, "bold");
  EXPECT_EQ(italic, "it");
  EXPECT_EQ(under, "under");
  EXPECT_EQ(red, "red");
  EXPECT_EQ(t.Plain(), "Title\nplain bold it under red\nnext \xC3\xA9\xE2\x82\xAC{x}\\\n\n");
}

// Text without the rich-text header is read as plain, with CRLF and LF both ending a paragraph.
// Even empty input still gives one paragraph.
TEST(RichText, PlainTextIsOneParagraphPerLine) {
  EXPECT_EQ(ReadRichText("one\r\ntwo\nthree").Plain(), "one\ntwo\nthree\n");
  // Bytes that are not UTF-8 are read through the code page.
  EXPECT_EQ(ReadRichText("caf\xe9").Plain(), "caf\xC3\xA9\n");
  EXPECT_EQ(ReadRichText("caf\xC3\xA9").Plain(), "caf\xC3\xA9\n");
  EXPECT_EQ(ReadRichText("").paragraphs.size(), 1u);
}

// Each input is truncated, deeply nested, out of range or overlong. Each must still give at least
// one paragraph, with every run's size between 1 and 400.
TEST(RichText, HostileInputsGiveResults) {
  const std::string deep_open(100000, '{');
  const std::string deep_close(100000, '}');
  const std::string cases[] = {
      "{\\rtf",
      "{\\rtf1\\",
      "{\\rtf1\\'",
      "{\\rtf1\\'z",
      "{\\rtf1\\'e",
      "{\\rtf1 }}}}}}}text",
      "{\\rtf1 " + deep_open + "x",
      "{\\rtf1 " + deep_open + "x" + deep_close + deep_close + "y",
      "{\\rtf1\\fs-99999999999999999999 a\\fs99999999999 b\\u-99999999 c\\u99999999999 d}",
      "{\\rtf1\\uc99999\\u65 abc}",
      "{\\rtf1\\u65\\'41\\'4",
      "{\\rtf1{\\colortbl\\red999\\green-5;}\\cf1 a\\cf-1 b\\cf99999 c}",
      "{\\rtf1{\\fonttbl{\\f-1 X;}{\\f999999999999 Y}}\\f-1 a\\f999999999999 b}",
      "{\\rtf1{\\fonttbl " + std::string(5000, 'n') + "}a}",
      "{\\rtf1\\" + std::string(5000, 'a') + " x}",
      "{\\rtf1 " + std::string("\0\xff\x80\x9f", 4) + "}",
      "{\\rtf1{\\*\\unknown {nested} text}{\\pict 0102}shown\\par\\par\\par}",
      "{\\rtf1\\ud8000\\u56320 surrogates}",
  };
  for (const std::string& c : cases) {
    const RRichText t = ReadRichText(c);
    EXPECT_FALSE(t.paragraphs.empty());
    for (const RRichParagraph& p : t.paragraphs)
      for (const RRichRun& r : p.runs) {
        EXPECT_GE(r.size, 1);
        EXPECT_LE(r.size, 400);
      }
  }
  // Groups marked \* and picture groups are skipped along with the groups nested in them, so only
  // "shown" reaches the text.
  EXPECT_EQ(ReadRichText("{\\rtf1{\\*\\unknown {nested} text}{\\pict 0102}shown}").Plain(),
            "shown\n");
}

}  // namespace
