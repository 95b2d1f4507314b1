// Text layout: hashes and line breaks, word wrapping at a width limit and
// the measures of strings, with a sprite font whose every character is 10
// pixels wide and 18 high.
#include <gtest/gtest.h>

#include "data/Font_Class.h"
#include "data/Sprite_Main.h"
#include "graphics/Graphics_Text.h"

namespace {

class TextLayout : public ::testing::Test {
 protected:
  void SetUp() override {
    SpriteStore().Clear();
    FontStore().Clear();
    auto sprite = std::make_unique<CSprite>();
    sprite->width = 10, sprite->height = 18;
    for (int i = 0; i < 96; ++i) sprite->images.emplace_back(10, 18, 0xFFFFFFFFu);
    SpriteStore().Set(0, "spr_font", std::move(sprite));
    TextSetFont(FontAddFromSprite(0, 32, false, 0));
  }
  void TearDown() override {
    TextResetState();
    FontStore().Clear();
    SpriteStore().Clear();
  }
  std::vector<std::string> Split(std::string_view text, int limit) {
    std::string buffer;
    std::vector<std::string_view> views;
    TextLines(text, limit, buffer, views);
    return {views.begin(), views.end()};
  }
};

using Lines = std::vector<std::string>;

TEST_F(TextLayout, HashesBreakLinesUnlessEscaped) {
  EXPECT_EQ(ConvertHashes("a#b"), "a\rb");
  EXPECT_EQ(ConvertHashes("a\\#b"), "a#b");
  EXPECT_EQ(Split("a#b", -1), (Lines{"a", "b"}));
  EXPECT_EQ(Split("a\\#b", -1), (Lines{"a#b"}));
}

TEST_F(TextLayout, EveryBreakEndsALineAndOnlyWrappingDropsEmptyLines) {
  EXPECT_EQ(Split("a\r\nb", -1), (Lines{"a", "", "b"}));
  EXPECT_EQ(Split("a\r\nb", 1000), (Lines{"a", "b"}));
  EXPECT_EQ(Split("a\n", -1), (Lines{"a"}));
  EXPECT_EQ(Split("", -1), Lines{});
}

// Words end after a space or a hyphen, which stay with their line.
TEST_F(TextLayout, WrappingAtAWidthLimit) {
  struct RCase {
    const char* text;
    int limit;
    Lines want;
  };
  const RCase cases[] = {
      {"aaaaa bbbbbb", 100, {"aaaaa ", "bbbbbb"}},
      {"aaaaa-bbbbbb", 100, {"aaaaa-", "bbbbbb"}},
      {"aaaa bbbb", 100, {"aaaa bbbb"}},
      // A word wider than the limit stands alone and is not broken.
      {"ab cccccccccccccccccccccccccccccc d", 200, {"ab ", "cccccccccccccccccccccccccccccc ", "d"}},
      {"a b c d", 40, {"a b ", "c d"}},
  };
  for (const RCase& c : cases) EXPECT_EQ(Split(c.text, c.limit), c.want) << c.text;
}

TEST_F(TextLayout, StringMeasures) {
  EXPECT_EQ(TextStringWidth("", -1, -1), 1);
  EXPECT_EQ(TextStringHeight("", -1, -1), 1);
  EXPECT_EQ(TextStringWidth("abc#de", -1, -1), 30);
  EXPECT_EQ(TextStringHeight("abc#de", -1, -1), 36);
  EXPECT_EQ(TextStringHeight("a#b#c", 20, -1), 58);
  EXPECT_EQ(TextStringWidth("aaaaa bbbbbb", -1, 100), 60);
  // A character beyond the font advances as the space.
  EXPECT_EQ(TextStringWidth("a\xF0z", -1, -1), 30);
}

TEST_F(TextLayout, AlignmentAndFontSelection) {
  TextSetHalign(2);
  EXPECT_EQ(TextGetHalign(), kAlignRight);
  TextSetHalign(7);
  EXPECT_EQ(TextGetHalign(), kAlignLeft);
  TextSetValign(1);
  EXPECT_EQ(TextGetValign(), kAlignMiddle);
  TextSetFont(5);
  EXPECT_EQ(TextGetFont(), -1);
}

}  // namespace
