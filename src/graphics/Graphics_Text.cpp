/*
 * Lays out and draws text with the current font and alignment. Text first has its hashes
 * converted, then is split into lines at CR and LF. When the width limit is not negative, the
 * lines are also wrapped at word ends. The lines live in shared buffers reused by every call.
 * Straight drawing aligns with integer division, and rotated drawing steps each line along the
 * rotated vertical and rounds with nearbyint. Both finish in DrawGlyphLine, which draws each
 * covered glyph from a sprite font or a texture font with one colour or with four corner colours
 * spread along the line. With no font set, a default font is made once and kept until
 * TextResetState.
 */
#include "graphics/Graphics_Text.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "data/Font_Class.h"
#include "data/Sprite_Main.h"
#include "graphics/Graphics_Draw.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

// -1 selects the default font in TextCurrentFont.
int g_font = -1;
int g_halign = kAlignLeft;
int g_valign = kAlignTop;
// Made on first use and kept for the run; held by a plain pointer so that
// nothing frees its texture after the device is gone.
CFont* g_default_font = nullptr;

// The lines of the call in progress, kept between calls so that drawing
// text does not allocate once the buffers have grown.
std::string g_buffer;
// These are views into g_buffer and stay valid only until the next TextLines call on it.
std::vector<std::string_view> g_lines;

bool IsBreak(char c) { return c == '\r' || c == '\n'; }
// The space or hyphen stays at the end of the word before it.
bool EndsWord(char c) { return c == ' ' || c == '-'; }

// Where the glyphs of one line go: the start of the line, the scales, the
// direction of the baseline and the angle; and the colours, when spread.
struct RLineTransform {
  double xscale = 1, yscale = 1;
  double cos = 1, sin = 0;
  double angle_degrees = 0;
};
struct RTextColors {
  bool spread = false;
  std::int64_t c1 = 0, c2 = 0, c3 = 0, c4 = 0;
  int colour = 0;
  double alpha = 1;
};

int Merge(std::int64_t a, std::int64_t b, double amount) {
  return static_cast<int>(MergeColor(a, b, amount));
}

// The pen moves by every character's advance, covered or not. A glyph's position along the
// baseline is (pen + offset) * xscale, turned by the angle with y growing downward. For example,
// pen 10, offset 2, xscale 2 and an angle of 90 give gx = x and gy = y - 24.
void DrawGlyphLine(const CFont& f, std::string_view line, double x, double y,
                   const RLineTransform& t, const RTextColors& colors) {
  const double line_width = colors.spread ? f.StringWidth(line) : 0;
  // The texture paths take radians; the sprite paths take degrees.
  const double angle = t.angle_degrees * kPi / 180;
  double pen = 0;
  for (char ch : line) {
    const int c = static_cast<std::uint8_t>(ch);
    const std::int32_t advance = f.GlyphAdvance(c);
    if (f.Covers(c)) {
      const double along = (pen + f.offset[std::size_t(c)]) * t.xscale;
      const double gx = x + along * t.cos, gy = y - along * t.sin;
      if (colors.spread) {
        // A line without width takes its first colours throughout.
        const double p0 = line_width > 0 ? pen / line_width : 0;
        // The top edge runs from c1 to c2 and the bottom edge from c4 to c3, sampled at the
        // glyph's left and right pen positions. A glyph at pen 25 with advance 25 in a 100-wide
        // line takes 0.25 and 0.5.
        const double p1 = line_width > 0 ? (pen + advance) / line_width : 0;
        const int tl = Merge(colors.c1, colors.c2, p0), tr = Merge(colors.c1, colors.c2, p1);
        const int bl = Merge(colors.c4, colors.c3, p0), br = Merge(colors.c4, colors.c3, p1);
        if (f.sprite >= 0) {
          const CSprite* sprite = GetSprite(f.sprite);
          // The sprite frame is the character minus the font's first character. The width comes
          // from the sprite and the height from the glyph.
          const int w = sprite ? sprite->width : 0, h = f.glyph_height[std::size_t(c)];
          DrawSpriteGeneral(f.sprite, c - f.first, 0, 0, w, h, gx, gy, t.xscale, t.yscale,
                            t.angle_degrees, tl, tr, br, bl, colors.alpha);
        } else {
          DrawTextureQuadGeneral(f.texture, f.glyph_x[std::size_t(c)], f.glyph_y[std::size_t(c)],
                                 f.glyph_width[std::size_t(c)], f.glyph_height[std::size_t(c)], gx,
                                 gy, t.xscale, t.yscale, angle, tl, tr, br, bl, colors.alpha);
        }
      } else if (f.sprite >= 0) {
        DrawSpriteExt(f.sprite, c - f.first, gx, gy, t.xscale, t.yscale, t.angle_degrees,
                      colors.colour, colors.alpha);
      } else {
        DrawTextureQuadPart(f.texture, f.glyph_x[std::size_t(c)], f.glyph_y[std::size_t(c)],
                            f.glyph_width[std::size_t(c)], f.glyph_height[std::size_t(c)], gx, gy,
                            t.xscale, t.yscale, angle, colors.colour, colors.alpha);
      }
    }
    pen += advance;
  }
}

// Straight text: whole-pixel alignment.
void DrawStraight(std::string_view text, int separation, int width_limit, double x, double y,
                  const RTextColors& colors) {
  const CFont& f = TextCurrentFont();
  TextLines(text, width_limit, g_buffer, g_lines);
  // A negative separation means the font's line height.
  const std::int64_t s = separation < 0 ? f.LineHeight() : separation;
  const auto n = static_cast<std::int64_t>(g_lines.size());
  // The division is integral before conversion: 3 lines of 13 move y up by 19.
  if (g_valign == kAlignMiddle) y -= double((n * s) / 2);
  if (g_valign == kAlignBottom) y -= double(n * s);
  const RLineTransform straight;
  for (std::string_view line : g_lines) {
    std::int64_t offset = 0;
    if (g_halign == kAlignCenter) offset = -(std::int64_t(f.StringWidth(line)) / 2);
    if (g_halign == kAlignRight) offset = -std::int64_t(f.StringWidth(line));
    DrawGlyphLine(f, line, x + double(offset), y, straight, colors);
    y += double(s);
  }
}

// Scaled and rotated text: each line steps along the rotated vertical.
void DrawRotated(std::string_view text, int separation, int width_limit, double x, double y,
                 double xscale, double yscale, double angle_degrees, const RTextColors& colors) {
  const CFont& f = TextCurrentFont();
  TextLines(text, width_limit, g_buffer, g_lines);
  const double s = separation < 0 ? f.LineHeight() : separation;
  const double n = double(g_lines.size());
  RLineTransform t;
  t.xscale = xscale;
  t.yscale = yscale;
  t.angle_degrees = angle_degrees;
  t.sin = std::sin(angle_degrees * kPi / 180);
  t.cos = std::cos(angle_degrees * kPi / 180);
  // This is the step from one line to the next. At 90 degrees with yscale 1 and separation 20, dx
  // is 20 and dy is about 0, so lines stack to the right.
  const double dx = t.sin * yscale * s, dy = t.cos * yscale * s;
  if (g_valign == kAlignMiddle) {
    y -= std::nearbyint(n * dy / 2);
    x -= std::nearbyint(n * dx / 2);
  } else if (g_valign == kAlignBottom) {
    y -= std::nearbyint(n * dy);
    x -= std::nearbyint(n * dx);
  }
  for (std::string_view line : g_lines) {
    double m = 0;
    if (g_halign == kAlignCenter) m = -std::nearbyint(xscale * f.StringWidth(line) / 2);
    if (g_halign == kAlignRight) m = -std::nearbyint(xscale * f.StringWidth(line));
    // Horizontal alignment shifts the line along its own baseline, not along the screen axis.
    DrawGlyphLine(f, line, x + m * t.cos, y - m * t.sin, t, colors);
    x += dx;
    y += dy;
  }
}

RTextColors CurrentColors() {
  RTextColors c;
  c.colour = DrawGetColor();
  c.alpha = DrawGetAlpha();
  return c;
}

RTextColors SpreadColors(std::int64_t c1, std::int64_t c2, std::int64_t c3, std::int64_t c4,
                         double alpha) {
  RTextColors c;
  c.spread = true;
  c.c1 = c1, c.c2 = c2, c.c3 = c3, c.c4 = c4;
  c.alpha = alpha;
  return c;
}

}  // namespace

// An index naming no font falls back to -1, the default font.
void TextSetFont(int index) { g_font = ResourceExists(ResourceKind::Font, index) ? index : -1; }
int TextGetFont() { return g_font; }
// Any value but 1 or 2 becomes 0.
void TextSetHalign(int align) { g_halign = (align == 1 || align == 2) ? align : 0; }
void TextSetValign(int align) { g_valign = (align == 1 || align == 2) ? align : 0; }
int TextGetHalign() { return g_halign; }
int TextGetValign() { return g_valign; }

void TextResetState() {
  g_font = -1;
  g_halign = kAlignLeft;
  g_valign = kAlignTop;
  if (g_default_font) {
    // Its texture went with the device's table; it is not freed here.
    g_default_font->texture = -1;
    delete g_default_font;
    g_default_font = nullptr;
  }
}

const CFont& TextCurrentFont() {
  if (const CFont* f = GetFont(g_font)) return *f;
  if (!g_default_font) {
    g_default_font = new CFont;
    g_default_font->CreateFromFont("Arial", 12, false, false, 32, 127);
  }
  return *g_default_font;
}

namespace {
// Appends the text with its hashes converted.
void AppendConvertedHashes(std::string_view text, std::string& out) {
  // A lone '#' becomes CR, which TextLines treats as a break. "\#" becomes '#', replacing the
  // backslash already appended, so "a#b\#c" yields "a", CR, "b#c".
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '#')
      out.push_back(text[i]);
    else if (i > 0 && text[i - 1] == '\\')
      out.back() = '#';  // the backslash just appended
    else
      out.push_back('\r');
  }
}
}  // namespace

std::string ConvertHashes(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  AppendConvertedHashes(text, out);
  return out;
}

// Empty text yields no lines, and a final break adds no line after it. Every CR and every LF is a
// break of its own, so "a\r\nb" yields "a", an empty line and "b".
void TextLines(std::string_view text, int width_limit, std::string& buffer,
               std::vector<std::string_view>& lines) {
  lines.clear();
  buffer.clear();
  AppendConvertedHashes(text, buffer);
  const CFont& f = TextCurrentFont();
  const std::string_view all = buffer;
  std::size_t start = 0;
  auto add_raw = [&](std::string_view raw) {
    // A negative limit means no wrapping, and empty segments are kept as empty lines.
    if (width_limit < 0) {
      lines.push_back(raw);
      return;
    }
    std::size_t pos = 0;
    // Returns the index just past the next space or hyphen, or the segment's end.
    auto next_word = [&](std::size_t from) {
      std::size_t end = from;
      while (end < raw.size() && !EndsWord(raw[end])) ++end;
      return end < raw.size() ? end + 1 : end;
    };
    // When wrapping, an empty segment adds no line.
    while (pos < raw.size()) {
      const std::size_t line_start = pos;
      pos = next_word(pos);
      // The first word is always taken, even when wider than the limit, so every wrapped line
      // makes progress.
      std::int64_t w = f.StringWidth(raw.substr(line_start, pos - line_start));
      // Words are added while the sum stays within the limit, trailing spaces included. With a
      // limit of 50 and words of 20, 20 and 20, the first line holds two words and totals 40.
      while (w < width_limit && pos < raw.size()) {
        const std::size_t end = next_word(pos);
        const std::int64_t ww = f.StringWidth(raw.substr(pos, end - pos));
        if (w + ww > width_limit) break;
        w += ww;
        pos = end;
      }
      lines.push_back(raw.substr(line_start, pos - line_start));
    }
  };
  for (std::size_t i = 0; i < all.size(); ++i) {
    if (!IsBreak(all[i])) continue;
    add_raw(all.substr(start, i - start));
    start = i + 1;
  }
  if (start < all.size()) add_raw(all.substr(start));
}

std::int32_t TextStringWidth(std::string_view text, int, int width_limit) {
  const CFont& f = TextCurrentFont();
  TextLines(text, width_limit, g_buffer, g_lines);
  // Starting at 1 makes empty text measure 1. The separation argument plays no part.
  std::int32_t w = 1;
  for (std::string_view line : g_lines) w = std::max(w, f.StringWidth(line));
  return w;
}

std::int32_t TextStringHeight(std::string_view text, int separation, int width_limit) {
  const CFont& f = TextCurrentFont();
  TextLines(text, width_limit, g_buffer, g_lines);
  if (g_lines.empty()) return 1;
  const std::int64_t s = separation < 0 ? f.LineHeight() : separation;
  // One line height plus a separation for each further line: 3 lines with line height 16 and
  // separation 20 give 56.
  const std::int64_t h = f.LineHeight() + s * std::int64_t(g_lines.size() - 1);
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(h, INT32_MIN, INT32_MAX));
}

void DrawText(std::string_view text, int separation, int width_limit, double x, double y) {
  DrawStraight(text, separation, width_limit, x, y, CurrentColors());
}

void DrawTextTransformed(std::string_view text, int separation, int width_limit, double x, double y,
                         double xscale, double yscale, double angle_degrees) {
  DrawRotated(text, separation, width_limit, x, y, xscale, yscale, angle_degrees, CurrentColors());
}

void DrawTextColor(std::string_view text, int separation, int width_limit, double x, double y,
                   std::int64_t c1, std::int64_t c2, std::int64_t c3, std::int64_t c4,
                   double alpha) {
  DrawStraight(text, separation, width_limit, x, y, SpreadColors(c1, c2, c3, c4, alpha));
}

void DrawTextTransformedColor(std::string_view text, int separation, int width_limit, double x,
                              double y, double xscale, double yscale, double angle_degrees,
                              std::int64_t c1, std::int64_t c2, std::int64_t c3, std::int64_t c4,
                              double alpha) {
  DrawRotated(text, separation, width_limit, x, y, xscale, yscale, angle_degrees,
              SpreadColors(c1, c2, c3, c4, alpha));
}
