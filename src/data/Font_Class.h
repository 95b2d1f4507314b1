// Fonts: a glyph sheet (one alpha-only image holding every character of a
// range, with the metrics of each) or a sprite whose images are the
// characters. Fonts of the game data arrive with their sheets rendered;
// fonts made while the game runs (and by the packer) are rendered with the
// platform's font engine.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "data/Resource_Store.h"

class CStream;

inline constexpr std::int32_t kFontVersion = 540;

class CFont {
 public:
  CFont() = default;
  virtual ~CFont();
  CFont(const CFont&) = delete;
  CFont& operator=(const CFont&) = delete;

  std::string font_name;
  std::int32_t size = 12;
  bool bold = false, italic = false;
  std::int32_t first = 32, last = 128;
  std::int32_t sprite = -1;  // the sprite of a sprite font, -1 for a sheet font
  std::array<std::int32_t, 256> glyph_x{}, glyph_y{}, glyph_width{}, glyph_height{};
  std::array<std::int32_t, 256> advance{}, offset{};
  std::int32_t sheet_width = 0, sheet_height = 0;
  std::vector<std::uint8_t> sheet;  // sheet_width x sheet_height alpha bytes, rows from the top
  int texture = -1;

  // The defaults, without sheet or texture.
  void Clear();
  // The stored record (version 540). The range is clamped to 0..255 as
  // CreateFromFont clamps it; a negative sheet size or a sheet block that
  // does not inflate to exactly width x height bytes fails the record. A read
  // past the end raises StreamReadError. The texture is made later.
  bool ReadFrom(CStream& stream);
  void WriteTo(CStream& stream) const;
  // Renders a sheet of the typeface with the platform's engine and makes its
  // texture; first is raised to 0 and last lowered to 255.
  void CreateFromFont(const std::string& name, int size, bool bold, bool italic, int first,
                      int last);
  // The images of an existing sprite become the characters from first on;
  // no sheet and no texture.
  void CreateFromSprite(int sprite, int first, bool proportional, int separation);
  // Frees the old texture; a sheet font with a typeface name gets a texture
  // of its sheet.
  void CreateTexture();
  void FreeTexture();

  bool Covers(int c) const { return c >= first && c <= last && c >= 0 && c <= 255; }
  // The advance of c in the range; else that of the space when the range has
  // it, else that of the first character.
  std::int32_t GlyphAdvance(int c) const;
  // The sum of the advances (line breaks are not handled here).
  std::int32_t StringWidth(std::string_view s) const;
  // The glyph height of the first character.
  std::int32_t LineHeight() const;

 private:
  void BuildSheet();
};

CResourceStore<CFont>& FontStore();
// The font at an index, or null.
CFont* GetFont(int index);
// The fonts section: the resource list of font records.
bool LoadFonts(CStream& stream);
// Textures for every font (after the device is made).
void FontCreateAllTextures();
// New slots named "__newfont" + index.
int FontAddFromFont(const std::string& name, int size, bool bold, bool italic, int first, int last);
int FontAddFromSprite(int sprite, int first, bool proportional, int separation);
// A new font in slot index, which keeps its name; false outside the table.
bool FontReplaceFromFont(int index, const std::string& name, int size, bool bold, bool italic,
                         int first, int last);
bool FontReplaceFromSprite(int index, int sprite, int first, bool proportional, int separation);
bool FontDelete(int index);
