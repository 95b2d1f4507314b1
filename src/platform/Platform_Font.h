// The font engine: typefaces found by name through fontconfig (so "Arial",
// "Times New Roman" and "Courier New" resolve to their metric-compatible free
// faces, and any installed face can be named) and measured and rendered with
// FreeType. Character codes are the game's 8-bit text in the Windows-1252
// code page; the engine maps them to Unicode.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

// The Unicode code point of a Windows-1252 character (codes without a
// character map to themselves).
std::uint32_t Cp1252ToUnicode(std::uint8_t code);

// The space before a glyph's ink, the ink's width and the space after it,
// in whole pixels; a + b + c is the advance.
struct RGlyphWidths {
  int a = 0, b = 0, c = 0;
};

// The largest point size rendered; larger sizes render at it, so that one
// call cannot ask for a sheet of gigabytes.
inline constexpr int kMaxFontSize = 256;

class CFontFace {
 public:
  // The face that best matches the name and style at a point size (96 dots
  // per inch). A name the system does not know gives its default face; null
  // only when no face can be loaded at all.
  static std::unique_ptr<CFontFace> Open(const std::string& name, int size, bool bold, bool italic);
  virtual ~CFontFace() = default;

  // The height of a line of text (ascent plus descent), in pixels.
  virtual int TextHeight() const = 0;
  // The widths of a character; false when the face has no glyph for it.
  virtual bool GlyphWidths(std::uint8_t code, RGlyphWidths& out) const = 0;
  // Renders a character's coverage (0..255 per pixel) into an 8-bit image of
  // width x height bytes, with the pen at x and the top of the text line at
  // y; coverage of overlapping glyphs is combined by taking the larger.
  // Pixels outside the image are dropped.
  virtual void Render(std::uint8_t code, std::uint8_t* image, int width, int height, int x,
                      int y) const = 0;
};
