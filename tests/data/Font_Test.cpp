// Fonts: the stored record and what a damaged one does, sheets rendered from
// the system's typefaces (range, layout, metrics), sprite fonts and the font
// store.
#include <gtest/gtest.h>

#include <iterator>

#include "data/Font_Class.h"
#include "data/Game_Sections.h"
#include "data/Sprite_Main.h"
#include "platform/Platform_Font.h"

namespace {

constexpr std::uint8_t kSheet[] = {1, 2, 3, 4};

// A font record as stored, with the fields a test damages.
struct RRecord {
  std::int32_t first = 32, last = 127;
  std::int32_t sheet_width = 2, sheet_height = 2;
  std::vector<std::uint8_t> sheet = std::vector<std::uint8_t>(std::begin(kSheet), std::end(kSheet));
  int glyph_entries = 256;  // fewer cut the record short
};

CStream StoredFont(const RRecord& r) {
  CStream s;
  s.WriteInt(kFontVersion);
  s.WriteString("Arial");
  s.WriteInt(12);
  s.WriteBool(false);
  s.WriteBool(true);
  s.WriteInt(r.first);
  s.WriteInt(r.last);
  for (int c = 0; c < r.glyph_entries; ++c)
    for (int k = 0; k < 6; ++k) s.WriteInt(c + k);
  if (r.glyph_entries == 256) {
    s.WriteInt(r.sheet_width);
    s.WriteInt(r.sheet_height);
    s.WriteCompressedBlock(r.sheet.data(), r.sheet.size());
  }
  s.Seek(0);
  return s;
}

TEST(FontRecord, ReadsTheStoredFieldsAndWritesThemBack) {
  CStream s = StoredFont({});
  CFont f;
  ASSERT_TRUE(f.ReadFrom(s));
  EXPECT_EQ(f.font_name, "Arial");
  EXPECT_TRUE(f.italic);
  EXPECT_EQ(f.first, 32);
  EXPECT_EQ(f.last, 127);
  EXPECT_EQ(f.glyph_x[65], 65);
  EXPECT_EQ(f.offset[65], 70);
  EXPECT_EQ(f.sheet, (std::vector<std::uint8_t>{1, 2, 3, 4}));
  CStream out;
  f.WriteTo(out);
  EXPECT_EQ(out.Bytes(), s.Bytes());
}

// A range outside 0..255 would index the 256-entry tables out of bounds; a
// sheet block that does not hold width x height bytes, a negative size or a
// record cut short fail it.
TEST(FontRecord, HostileRecordsAreClampedOrFail) {
  {
    RRecord r;
    r.first = -5, r.last = 9999;
    CStream s = StoredFont(r);
    CFont f;
    ASSERT_TRUE(f.ReadFrom(s));
    EXPECT_EQ(f.first, 0);
    EXPECT_EQ(f.last, 255);
  }
  struct RCase {
    const char* what;
    RRecord record;
  };
  std::vector<RCase> failing;
  failing.push_back({"sheet shorter than its size", {}});
  failing.back().record.sheet = {1, 2, 3};
  failing.push_back({"sheet longer than its size", {}});
  failing.back().record.sheet = {1, 2, 3, 4, 5};
  failing.push_back({"negative size", {}});
  failing.back().record.sheet_width = -2, failing.back().record.sheet_height = -2;
  // The product of the size in 32 bits would wrap to 4.
  failing.push_back({"size whose product wraps", {}});
  failing.back().record.sheet_width = 65536, failing.back().record.sheet_height = 65536;
  for (const RCase& c : failing) {
    CStream s = StoredFont(c.record);
    CFont f;
    EXPECT_FALSE(f.ReadFrom(s)) << c.what;
  }
  RRecord cut;
  cut.glyph_entries = 100;
  CStream s = StoredFont(cut);
  CFont f;
  EXPECT_THROW(f.ReadFrom(s), StreamReadError);
}

TEST(FontSection, LoadsNamedFontsAndAFailingRecordFailsTheSection) {
  CStream good;
  good.WriteInt(SectionVersion(GameSection::Fonts));
  good.WriteInt(2);
  good.WriteBool(false);
  good.WriteBool(true);
  good.WriteString("fnt_score");
  CStream record = StoredFont({});
  good.WriteBytes(record.Data(), record.Size());
  good.Seek(0);
  ASSERT_TRUE(LoadFonts(good));
  EXPECT_FALSE(FontStore().Exists(0));
  EXPECT_EQ(FontStore().IndexOf("fnt_score"), 1);

  CStream bad;
  bad.WriteInt(SectionVersion(GameSection::Fonts));
  bad.WriteInt(1);
  bad.WriteBool(true);
  bad.WriteString("fnt_bad");
  RRecord r;
  r.sheet = {1};
  CStream damaged = StoredFont(r);
  bad.WriteBytes(damaged.Data(), damaged.Size());
  bad.Seek(0);
  EXPECT_FALSE(LoadFonts(bad));
  FontStore().Clear();
}

TEST(FontEngine, GameTextMapsFromWindows1252ToUnicode) {
  EXPECT_EQ(Cp1252ToUnicode('A'), 0x41u);
  EXPECT_EQ(Cp1252ToUnicode(0x80), 0x20ACu);  // euro sign
  EXPECT_EQ(Cp1252ToUnicode(0x81), 0x81u);    // no character
  EXPECT_EQ(Cp1252ToUnicode(0xE9), 0xE9u);    // e acute
}

TEST(FontSheet, RangeIsClampedAndGlyphsLieInsideTheSheet) {
  CFont f;
  f.CreateFromFont("Arial", 12, false, false, 200, 300);
  EXPECT_EQ(f.first, 200);
  EXPECT_EQ(f.last, 255);
  ASSERT_GT(f.sheet_width, 0);
  EXPECT_EQ(f.sheet.size(), std::size_t(f.sheet_width) * f.sheet_height);
  for (int c = f.first; c <= f.last; ++c) {
    EXPECT_LE(f.glyph_x[c] + f.glyph_width[c], f.sheet_width) << c;
    EXPECT_LE(f.glyph_y[c] + f.glyph_height[c], f.sheet_height) << c;
  }
  // Ink was rendered.
  EXPECT_NE(std::count(f.sheet.begin(), f.sheet.end(), 0), std::ptrdiff_t(f.sheet.size()));
}

TEST(FontSheet, AdvancesComeFromTheMetricCompatibleFaces) {
  // Liberation Sans at 12 points (16 pixels) has Arial's advances.
  CFont arial;
  arial.CreateFromFont("Arial", 12, false, false, 32, 127);
  EXPECT_EQ(arial.GlyphAdvance('i'), 4);
  EXPECT_EQ(arial.GlyphAdvance('W'), 15);
  EXPECT_GT(arial.LineHeight(), 14);
  // Every character of a monospaced face advances the same.
  CFont courier;
  courier.CreateFromFont("Courier New", 12, false, false, 32, 127);
  EXPECT_EQ(courier.GlyphAdvance('i'), courier.GlyphAdvance('W'));
  EXPECT_EQ(courier.StringWidth("iiii"), 4 * courier.GlyphAdvance('W'));
}

// Outside the range: the space's advance when the range has a space, else
// the first character's.
TEST(FontSheet, GlyphAdvanceBelowTheRange) {
  CFont text;
  text.CreateFromFont("Arial", 12, false, false, 32, 127);
  EXPECT_EQ(text.GlyphAdvance(10), text.GlyphAdvance(' '));
  EXPECT_EQ(text.GlyphAdvance(200), text.GlyphAdvance(' '));
  CFont digits;
  digits.CreateFromFont("Arial", 12, false, false, 48, 57);
  EXPECT_EQ(digits.GlyphAdvance(' '), digits.GlyphAdvance('0'));
  EXPECT_EQ(digits.GlyphAdvance('A'), digits.GlyphAdvance('0'));
}

// A sheet that does not fit 128 wide is laid out again from the start at 256.
TEST(FontSheet, LayoutWidensTheSheetAndStartsAgain) {
  CFont small;
  small.CreateFromFont("Arial", 8, false, false, 48, 57);
  EXPECT_EQ(small.sheet_width, 128);
  CFont big;
  big.CreateFromFont("Arial", 24, false, false, 32, 127);
  EXPECT_GE(big.sheet_width, 256);
  EXPECT_GE(big.sheet_width, big.sheet_height);
  EXPECT_EQ(big.glyph_x[32], 0);
  EXPECT_EQ(big.glyph_y[32], 0);
  // Each row starts at x 0; a glyph follows its neighbour with one pixel
  // between them.
  for (int c = 33; c <= 127; ++c) {
    if (big.glyph_y[c] == big.glyph_y[c - 1])
      EXPECT_EQ(big.glyph_x[c], big.glyph_x[c - 1] + big.glyph_width[c - 1] + 1) << c;
    else
      EXPECT_EQ(big.glyph_x[c], 0) << c;
  }
}

TEST(SpriteFont, RangeFollowsTheImagesAndAdvancesFollowTheirWidths) {
  CResourceStore<CSprite>& sprites = SpriteStore();
  sprites.Clear();
  auto ten = std::make_unique<CSprite>();
  ten->width = 16, ten->height = 20;
  for (int i = 0; i < 10; ++i) {
    CBitmap32 image(16, 20, 0);
    for (int y = 0; y < 20; ++y)
      for (int x = 4; x <= 4 + i; ++x) image.At(x, y) = 0xFFFFFFFFu;
    ten->images.push_back(image);
  }
  sprites.Set(0, "spr_digits", std::move(ten));

  CFont high;
  high.CreateFromSprite(0, 250, false, 0);
  EXPECT_EQ(high.first, 250);
  EXPECT_EQ(high.last, 255);
  EXPECT_EQ(high.texture, -1);

  CFont fixed;
  fixed.CreateFromSprite(0, 48, false, 2);
  EXPECT_EQ(fixed.last, 57);
  EXPECT_EQ(fixed.GlyphAdvance('0'), 18);
  EXPECT_EQ(fixed.GlyphAdvance('9'), 18);
  EXPECT_EQ(fixed.LineHeight(), 20);

  // Proportional: the ink from column 4 to 4 + i, then the separation.
  CFont prop;
  prop.CreateFromSprite(0, 48, true, 1);
  EXPECT_EQ(prop.GlyphAdvance('0'), 0 + 1);
  EXPECT_EQ(prop.GlyphAdvance('3'), 3 + 1);
  EXPECT_EQ(prop.offset[std::size_t('3')], -4);
  sprites.Clear();
}

TEST(FontStore, AddReplaceAndDeleteKeepIndicesAndNames) {
  FontStore().Clear();
  const int a = FontAddFromFont("Arial", 10, false, false, 48, 57);
  const int b = FontAddFromFont("Arial", 10, true, false, 48, 57);
  EXPECT_EQ(FontStore().Name(b), "__newfont1");
  FontStore().SetName(a, "fnt_a");
  EXPECT_TRUE(FontReplaceFromFont(a, "Courier New", 14, false, true, 32, 40));
  EXPECT_EQ(FontStore().Name(a), "fnt_a");
  EXPECT_EQ(GetFont(a)->size, 14);
  EXPECT_FALSE(FontReplaceFromFont(7, "Arial", 10, false, false, 32, 127));
  EXPECT_TRUE(FontDelete(a));
  EXPECT_FALSE(FontDelete(a));
  EXPECT_EQ(FontAddFromFont("Arial", 10, false, false, 48, 57), 2);
  FontStore().Clear();
}

}  // namespace
