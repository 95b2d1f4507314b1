/*
 * Holds a font either as an alpha sheet with metrics for each character or as a sprite whose
 * images are the characters. Sheet fonts come from a stored record through ReadFrom, or are
 * rendered by the platform face through CreateFromFont, BuildSheet and CreateTexture. Each builder
 * starts with Clear, which also frees the texture, so a font can be rebuilt in place. Loaded fonts
 * get their textures later, through FontCreateAllTextures. The free functions keep every font in
 * one store: loading refills it, the add functions append slots, and the replace functions swap a
 * slot's font but keep its name.
 */
#include "data/Font_Class.h"

#include <algorithm>
#include <memory>

#include "data/Game_Sections.h"
#include "data/Sprite_Main.h"
#include "data/Support_Stream.h"
#include "data/Texture_Seam.h"
#include "platform/Platform_Font.h"

// The texture is released with the font, so the texture seam is not left holding a handle for a
// font that is gone.
CFont::~CFont() { FreeTexture(); }

void CFont::Clear() {
  // The texture goes first because its source, the sheet, is cleared below.
  FreeTexture();
  font_name.clear();
  size = 12;
  bold = italic = false;
  first = 32;
  last = 128;
  sprite = -1;
  for (auto* table : {&glyph_x, &glyph_y, &glyph_width, &glyph_height, &advance, &offset})
    table->fill(0);
  sheet_width = sheet_height = 0;
  sheet.clear();
  // This releases the sheet's memory instead of keeping its capacity.
  sheet.shrink_to_fit();
}

bool CFont::ReadFrom(CStream& s) {
  Clear();
  // On a version mismatch nothing more is read, and the font stays in its cleared state.
  if (s.ReadInt() != kFontVersion) return false;
  font_name = s.ReadString();
  size = s.ReadInt();
  bold = s.ReadBool();
  italic = s.ReadBool();
  // The tables hold 256 characters: a range beyond them would index outside.
  first = std::max(0, s.ReadInt());
  // A stored range such as 300..400 keeps first at 300 and gets last 255, so Covers is false for
  // every character.
  last = std::min(255, s.ReadInt());
  // All 256 entries are read whatever the range, six ints each, in the same order WriteTo writes
  // them.
  for (int c = 0; c < 256; ++c) {
    glyph_x[c] = s.ReadInt();
    glyph_y[c] = s.ReadInt();
    glyph_width[c] = s.ReadInt();
    glyph_height[c] = s.ReadInt();
    advance[c] = s.ReadInt();
    offset[c] = s.ReadInt();
  }
  sheet_width = s.ReadInt();
  sheet_height = s.ReadInt();
  if (sheet_width < 0 || sheet_height < 0) return false;
  CStream block = s.ReadCompressedBlock();
  // The product is taken in 64 bits, so a size such as 65536 x 65536 cannot overflow before the
  // comparison.
  const std::uint64_t bytes = std::uint64_t(sheet_width) * std::uint64_t(sheet_height);
  if (block.Size() != bytes) return false;
  sheet = std::move(block.Bytes());
  return true;
}

// Fields are written in exactly the order ReadFrom reads them; sprite and texture are not part of
// the record.
void CFont::WriteTo(CStream& s) const {
  s.WriteInt(kFontVersion);
  s.WriteString(font_name);
  s.WriteInt(size);
  s.WriteBool(bold);
  s.WriteBool(italic);
  s.WriteInt(first);
  s.WriteInt(last);
  for (int c = 0; c < 256; ++c)
    for (std::int32_t v :
         {glyph_x[c], glyph_y[c], glyph_width[c], glyph_height[c], advance[c], offset[c]})
      s.WriteInt(v);
  s.WriteInt(sheet_width);
  s.WriteInt(sheet_height);
  s.WriteCompressedBlock(sheet.data(), sheet.size());
}

void CFont::CreateFromFont(const std::string& name, int font_size, bool is_bold, bool is_italic,
                           int from, int to) {
  Clear();
  font_name = name;
  size = font_size;
  bold = is_bold;
  italic = is_italic;
  first = std::max(0, from);
  last = std::min(255, to);
  // If the face cannot be opened or the range is empty, the sheet stays empty and CreateTexture
  // makes no texture.
  BuildSheet();
  CreateTexture();
}

// The layout tries sheet widths 128, 256, ... until the sheet is at least as
// wide as it is high. Characters with known widths get their ink plus one
// pixel and are drawn with the pen moved back by the space before the ink;
// the others get their whole advance (widened for italics) and no offset.
//
// The engine renders coverage (0..255) directly. Drawn white on black it
// reads alpha1 = coverage, drawn black on white alpha2 = 255 - coverage, so
// the two-pass rule (alpha1 - alpha2 + 255) >> 1 gives the coverage itself,
// which is what the sheet holds.
void CFont::BuildSheet() {
  const std::unique_ptr<CFontFace> face = CFontFace::Open(font_name, size, bold, italic);
  // An empty range, such as first 200 and last 100, lays out nothing and leaves the sheet empty.
  if (!face || first > last) return;
  const int h = face->TextHeight();
  std::array<RGlyphWidths, 256> widths{};
  std::array<bool, 256> known{};
  for (int c = first; c <= last; ++c) known[c] = face->GlyphWidths(std::uint8_t(c), widths[c]);
  // The width doubles before each pass, so the first layout tried is 128 wide.
  int width = 64, height = 0;
  do {
    width *= 2;
    int pen = 0, y = 0;
    for (int c = first; c <= last; ++c) {
      if (known[c]) {
        const RGlyphWidths& w = widths[c];
        // b is the ink width, and one extra pixel is added to it.
        glyph_width[c] = w.b + 1;
        advance[c] = w.a + w.b + w.c;
        offset[c] = w.a;
      } else {
        glyph_width[c] = italic ? h / 2 + 2 : 1;
        advance[c] = 0;
        offset[c] = 0;
      }
      glyph_height[c] = h;
      // The pen > 0 test puts a glyph wider than the sheet on its row instead of starting an empty
      // row. For example, with width 128, pen 120 and a glyph width of 10, 130 >= 128, so the
      // glyph moves to y + h + 1.
      if (pen > 0 && pen + glyph_width[c] >= width) {
        y += h + 1;
        pen = 0;
      }
      glyph_x[c] = pen;
      glyph_y[c] = y;
      // A one-pixel gap separates neighbouring cells.
      pen += glyph_width[c] + 1;
    }
    // For example, h 20 and six rows give a last row at y = 5 * 21 = 105 and a height of 126; that
    // fits width 128, so the loop stops.
    height = y + h + 1;
  } while (width < height);
  sheet_width = width;
  sheet_height = height;
  sheet.assign(std::size_t(width) * std::size_t(height), 0);
  for (int c = first; c <= last; ++c) {
    // A known glyph is drawn with its pen moved back by a, so the ink starts at glyph_x.
    const int pen = known[c] ? glyph_x[c] - widths[c].a : glyph_x[c];
    face->Render(std::uint8_t(c), sheet.data(), width, height, pen, glyph_y[c]);
  }
}

// Builds a sprite font, which has no sheet, so CreateTexture skips it. glyph_x, glyph_y and
// glyph_width stay 0 from Clear.
void CFont::CreateFromSprite(int sprite_index, int from, bool proportional, int separation) {
  Clear();
  const CSprite* s = GetSprite(sprite_index);
  if (!s) return;
  sprite = sprite_index;
  first = std::clamp(from, 0, 255);
  // For example, from 32 with 96 images gives last 127. A sprite with no images gives last = first
  // - 1, an empty range.
  last = std::min(255, first + s->ImageCount() - 1);
  for (int c = first; c <= last; ++c) {
    // Without proportional spacing each character is the whole sprite width, starting at column 0.
    int left = 0, right = s->width;
    if (proportional) {
      int top = 0, bottom = 0;
      s->images[std::size_t(c - first)].BoundingBox(left, top, right, bottom);
    }
    glyph_height[c] = s->height;
    // The bounding box narrows each character to its ink. For example, left 3, right 10 and
    // separation 2 give advance 9 and offset -3.
    advance[c] = right + separation - left;
    offset[c] = -left;
  }
}

void CFont::CreateTexture() {
  FreeTexture();
  // Sprite fonts, fonts without a typeface name and fonts with empty sheets get no texture.
  if (sprite >= 0 || font_name.empty() || sheet.empty()) return;
  texture = g_texture_seam.from_alpha_map(sheet_width, sheet_height, sheet.data());
}

void CFont::FreeTexture() {
  if (texture >= 0) g_texture_seam.free(texture);
  // Resetting to -1 keeps a second call from freeing the same texture again.
  texture = -1;
}

// For example, with a range of 48..57, 'A' is not covered and neither is the space, so the advance
// of character 48 is used.
std::int32_t CFont::GlyphAdvance(int c) const {
  if (Covers(c)) return advance[std::size_t(c)];
  if (Covers(32)) return advance[32];
  if (Covers(first)) return advance[std::size_t(first)];
  return 0;
}

std::int32_t CFont::StringWidth(std::string_view s) const {
  std::int64_t w = 0;
  // The cast to an unsigned byte sends characters above 127 to entries 128..255 instead of
  // negative indices.
  for (char ch : s) w += GlyphAdvance(static_cast<std::uint8_t>(ch));
  // The sum is kept in 64 bits and clamped into the int32 range.
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(w, INT32_MIN, INT32_MAX));
}

std::int32_t CFont::LineHeight() const {
  // An empty range gives a line height of 0.
  return Covers(first) ? glyph_height[std::size_t(first)] : 0;
}

// ---- The store ---------------------------------------------------------------

CResourceStore<CFont>& FontStore() {
  // The store is a function-local static, built on the first call.
  static CResourceStore<CFont> store(ResourceKind::Font);
  return store;
}

namespace {
// The store exists from program start, so names resolve before any load.
[[maybe_unused]] const bool store_made = (FontStore(), true);

// Slot index gets the font, keeping the slot's name.
bool Replace(int index, std::unique_ptr<CFont> font) {
  CResourceStore<CFont>& store = FontStore();
  if (index < 0 || index >= store.Count()) return false;
  // For example, an empty slot 7 is named "__newfont7".
  std::string name = store.Exists(index) ? store.Name(index) : "__newfont" + std::to_string(index);
  store.Set(index, std::move(name), std::move(font));
  return true;
}
}  // namespace

CFont* GetFont(int index) { return FontStore().Get(index); }

bool LoadFonts(CStream& stream) {
  CResourceStore<CFont>& store = FontStore();
  // If a later record fails, the records read before it stay in the store.
  store.Clear();
  return ReadResourceList(stream, SectionVersion(GameSection::Fonts),
                          [&](int index, const std::string& name, CStream& s) {
                            auto font = std::make_unique<CFont>();
                            // The font of a failing record is dropped with its unique_ptr, and the
                            // list stops.
                            if (!font->ReadFrom(s)) return false;
                            store.Set(index, name, std::move(font));
                            return true;
                          });
}

void FontCreateAllTextures() {
  CResourceStore<CFont>& store = FontStore();
  for (int i = 0; i < store.Count(); ++i)
    if (CFont* f = store.Get(i)) f->CreateTexture();
}

int FontAddFromFont(const std::string& name, int size, bool bold, bool italic, int first,
                    int last) {
  auto font = std::make_unique<CFont>();
  font->CreateFromFont(name, size, bold, italic, first, last);
  return FontStore().Append(std::move(font));
}

int FontAddFromSprite(int sprite, int first, bool proportional, int separation) {
  auto font = std::make_unique<CFont>();
  font->CreateFromSprite(sprite, first, proportional, separation);
  return FontStore().Append(std::move(font));
}

bool FontReplaceFromFont(int index, const std::string& name, int size, bool bold, bool italic,
                         int first, int last) {
  // The index is checked before anything is rendered, so an index outside the table costs no font
  // build.
  if (index < 0 || index >= FontStore().Count()) return false;
  auto font = std::make_unique<CFont>();
  font->CreateFromFont(name, size, bold, italic, first, last);
  return Replace(index, std::move(font));
}

bool FontReplaceFromSprite(int index, int sprite, int first, bool proportional, int separation) {
  if (index < 0 || index >= FontStore().Count()) return false;
  auto font = std::make_unique<CFont>();
  font->CreateFromSprite(sprite, first, proportional, separation);
  return Replace(index, std::move(font));
}

bool FontDelete(int index) {
  // Exists is false both for an index outside the table and for an empty slot.
  if (!FontStore().Exists(index)) return false;
  FontStore().Remove(index);
  return true;
}
