/*
 * Finds a typeface through fontconfig and wraps the FreeType face it loads in a CFontFace that
 * measures and renders 8-bit Windows-1252 codes. CFontFace::Open gets the shared library from
 * Library(), asks FindFace for a file and face index, opens that face and sets its point size; the
 * face object then owns the FT_Face. Each measuring or rendering call maps the code to Unicode and
 * loads and renders the glyph into the face's one glyph slot, so the slot holds only the latest
 * call's glyph.
 */
#include "platform/Platform_Font.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <mutex>

namespace {

// Codes 0x80..0x9F of Windows-1252; 0 marks a code without a character.
constexpr std::uint16_t kCp1252High[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// One FreeType library for the program, released at exit.
struct RFreeType {
  FT_Library library = nullptr;
  RFreeType() {
    // A failed init leaves library null, and Open then returns null for every request.
    if (FT_Init_FreeType(&library) != 0) library = nullptr;
  }
  ~RFreeType() {
    if (library) FT_Done_FreeType(library);
  }
};

FT_Library Library() {
  // A function-local static, so the library is made on first use and its constructor runs once,
  // even with several threads.
  static RFreeType ft;
  return ft.library;
}

// The file and face index fontconfig chooses for the name and style.
bool FindFace(const std::string& name, bool bold, bool italic, std::string& file, int& index) {
  static std::once_flag init;
  // fontconfig is initialised once for the program, before the first pattern is built.
  std::call_once(init, [] { FcInit(); });
  FcPattern* pattern = FcPatternCreate();
  if (!pattern) return false;
  // An empty name adds no family, so the match falls back to fontconfig's default face.
  if (!name.empty())
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(name.c_str()));
  FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
  FcPatternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
  FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
  // The configured and default substitutions fill in the properties the pattern leaves out, and
  // they must be applied before FcFontMatch.
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  FcPattern* match = FcFontMatch(nullptr, pattern, &result);
  FcPatternDestroy(pattern);
  if (!match) return false;
  FcChar8* path = nullptr;
  bool found = FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch && path;
  if (found) {
    file = reinterpret_cast<const char*>(path);
    // A file that gives no index gets 0, which selects its first face.
    if (FcPatternGetInteger(match, FC_INDEX, 0, &index) != FcResultMatch) index = 0;
  }
  FcPatternDestroy(match);
  return found;
}

class CFreeTypeFace final : public CFontFace {
 public:
  explicit CFreeTypeFace(FT_Face face) : face_(face) {
    // FreeType size metrics are 26.6 fixed point, so dividing by 64 gives pixels, and the
    // descender is negative, hence the sign change: ascender 768 and descender -192 give a height
    // of 12 + 3 = 15.
    ascent_ = static_cast<int>(std::lround(face_->size->metrics.ascender / 64.0));
    const int descent = static_cast<int>(std::lround(-face_->size->metrics.descender / 64.0));
    height_ = std::max(1, ascent_ + descent);
  }
  ~CFreeTypeFace() override { FT_Done_Face(face_); }

  int TextHeight() const override { return height_; }

  bool GlyphWidths(std::uint8_t code, RGlyphWidths& out) const override {
    if (!LoadGlyph(code)) return false;
    const FT_GlyphSlot g = face_->glyph;
    const int advance = static_cast<int>(std::lround(g->advance.x / 64.0));
    out.a = g->bitmap_left;
    out.b = static_cast<int>(g->bitmap.width);
    // c takes what is left of the advance after the bearing and the ink: advance 10, bitmap_left 1
    // and width 7 give c = 2; c goes negative when the ink overhangs.
    out.c = advance - out.a - out.b;
    return true;
  }

  void Render(std::uint8_t code, std::uint8_t* image, int width, int height, int x,
              int y) const override {
    if (!LoadGlyph(code)) return;
    const FT_GlyphSlot g = face_->glyph;
    const FT_Bitmap& bm = g->bitmap;
    // Only 8-bit grey bitmaps are copied; a glyph in any other pixel mode draws nothing.
    if (bm.pixel_mode != FT_PIXEL_MODE_GRAY || !bm.buffer) return;
    const int left = x + g->bitmap_left;
    // bitmap_top counts up from the baseline, which lies ascent_ below y: with ascent_ 12 and
    // bitmap_top 9 the first ink row is 3 rows under y.
    const int top = y + ascent_ - g->bitmap_top;
    for (unsigned row = 0; row < bm.rows; ++row) {
      const int py = top + static_cast<int>(row);
      if (py < 0 || py >= height) continue;
      // The pitch may be wider than the bitmap, so each row is found through it.
      const std::uint8_t* src = bm.buffer + static_cast<std::ptrdiff_t>(row) * bm.pitch;
      for (unsigned col = 0; col < bm.width; ++col) {
        const int px = left + static_cast<int>(col);
        if (px < 0 || px >= width) continue;
        std::uint8_t& dst = image[static_cast<std::size_t>(py) * width + px];
        dst = std::max(dst, src[col]);
      }
    }
  }

 private:
  // Measuring renders too, so that the ink's size and bearing are those of
  // the rendered pixels.
  bool LoadGlyph(std::uint8_t code) const {
    const FT_UInt index = FT_Get_Char_Index(face_, Cp1252ToUnicode(code));
    // Index 0 is FreeType's missing glyph, so a code the face lacks reports false instead of
    // drawing that glyph.
    if (index == 0) return false;
    return FT_Load_Glyph(face_, index, FT_LOAD_RENDER | FT_LOAD_TARGET_NORMAL) == 0;
  }

  FT_Face face_;
  int ascent_ = 0, height_ = 1;
};

}  // namespace

std::uint32_t Cp1252ToUnicode(std::uint8_t code) {
  // The table is indexed from 0x80; its zero entries, like every code outside 0x80..0x9F, come
  // back unchanged.
  if (code >= 0x80 && code <= 0x9F && kCp1252High[code - 0x80] != 0)
    return kCp1252High[code - 0x80];
  return code;
}

std::unique_ptr<CFontFace> CFontFace::Open(const std::string& name, int size, bool bold,
                                           bool italic) {
  FT_Library library = Library();
  if (!library) return nullptr;
  std::string file;
  int index = 0;
  if (!FindFace(name, bold, italic, file, index)) return nullptr;
  FT_Face face = nullptr;
  if (FT_New_Face(library, file.c_str(), index, &face) != 0) return nullptr;
  // Sizes are points at 96 dots per inch, taken between 1 and kMaxFontSize.
  const FT_F26Dot6 points = static_cast<FT_F26Dot6>(std::clamp(size, 1, kMaxFontSize)) * 64;
  // The size is passed in 26.6 points, so size 12 becomes 768; a face that rejects the size is
  // freed before null is returned.
  if (FT_Set_Char_Size(face, 0, points, 96, 96) != 0) {
    FT_Done_Face(face);
    return nullptr;
  }
  // The new object takes ownership of face and frees it in its destructor.
  return std::make_unique<CFreeTypeFace>(face);
}
