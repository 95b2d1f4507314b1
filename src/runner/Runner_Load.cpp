/*
 * Draws and drives the loading window from one shared state, g_form. ShowLoadForm resets that
 * state, decodes the game's loading and bar pictures (generated ones stand in when absent or
 * undecodable) and opens a picture window. ShowLoadProgress records percent and text, tells the
 * observers, and repaints by composing a fresh frame from the picture, the bars and, in debug
 * mode, the label. CloseLoadForm closes the window and clears the state; in headless mode or
 * without video no window opens, so repaints do nothing while observers still get the progress.
 */
#include "runner/Runner_Load.h"

#include <cstdint>
#include <cstdio>
#include <vector>

#include "data/Font_Class.h"
#include "data/Option_Main.h"
#include "data/Option_Run.h"
#include "platform/Platform_Window.h"

namespace {

// Placement of the bars and the label inside the window's client area.
constexpr int kBarLeft = 16;
// The bar's top edge sits this far above the picture's bottom: for the 92-pixel built-in picture
// it starts at row 60.
constexpr int kBarBottomGap = 32;
constexpr int kBarHeight = 12;

// Pixels row by row, width x height of them; a zero or negative size stands for no picture, which
// ShowLoadForm replaces with a built-in one.
struct RPixels {
  int width = 0, height = 0;
  std::vector<std::uint32_t> data;
  bool Empty() const { return width <= 0 || height <= 0; }
};

struct RLoadForm {
  bool open = false;
  bool debug = false;
  RPlatformPicture* window = nullptr;
  RPixels picture, empty_bar, full_bar;
  int bar_width = 0;
  int percent = 0;
  std::string text;
};

RLoadForm g_form;

// Null bytes give an empty picture, and a failed decode also resets to empty so nothing
// half-filled is kept.
RPixels Decode(const RBitmapBytes& bytes) {
  RPixels out;
  if (bytes && !PlatformDecodeBmp(*bytes, out.width, out.height, out.data)) out = RPixels{};
  return out;
}

// Blends each of the three low bytes from a toward b by t/range with integer division and sets the
// top byte to 255; a range of zero or below counts as 1. Example: channels 0 and 200 at t 1 of
// range 4 give 50.
std::uint32_t Mix(std::uint32_t a, std::uint32_t b, int t, int range) {
  std::uint32_t out = 0xFF000000u;
  for (int shift = 0; shift < 24; shift += 8) {
    const int ca = static_cast<int>(a >> shift & 255), cb = static_cast<int>(b >> shift & 255);
    out |= static_cast<std::uint32_t>(ca + (cb - ca) * t / (range > 0 ? range : 1)) << shift;
  }
  return out;
}

// The built-in picture: a deep blue field with a lighter band and a frame.
RPixels BuiltinPicture() {
  RPixels p{kLoadPictureWidth, kLoadPictureHeight, {}};
  p.data.resize(static_cast<std::size_t>(p.width) * p.height);
  for (int y = 0; y < p.height; ++y)
    for (int x = 0; x < p.width; ++x) {
      std::uint32_t c = Mix(0xFF1B2A4Au, 0xFF3F6FB0u, y, p.height);
      // Rows 19 to 33 lighten toward the band colour, most at the top: row 19 takes 15/40 of it,
      // row 33 only 1/40.
      if (y > 18 && y < 34) c = Mix(c, 0xFFE8EEF8u, 34 - y, 40);
      if (x == 0 || y == 0 || x == p.width - 1 || y == p.height - 1) c = 0xFF0C1424u;
      p.data[static_cast<std::size_t>(y) * p.width + x] = c;
    }
  return p;
}

RPixels BuiltinBar(std::uint32_t top, std::uint32_t bottom) {
  RPixels p{64, kBarHeight, {}};
  p.data.resize(static_cast<std::size_t>(p.width) * p.height);
  for (int y = 0; y < p.height; ++y)
    for (int x = 0; x < p.width; ++x) p.data[static_cast<std::size_t>(y) * p.width + x] = Mix(top, bottom, y, p.height);
  return p;
}

// Draws src into the frame at (x, y) over w x h: stretched, or clipped at
// its own size.
void Blit(std::vector<std::uint32_t>& frame, int fw, int fh, const RPixels& src, int x, int y, int w,
          int h, bool stretch) {
  // An empty source has no pixels to read, and target pixels outside the frame are skipped.
  // Stretching maps target column i to i * src.width / w: column 150 of a 300-wide bar reads
  // column 32 of a 64-wide picture; a zero w or h draws nothing.
  if (src.Empty()) return;
  for (int j = 0; j < h; ++j)
    for (int i = 0; i < w; ++i) {
      const int fx = x + i, fy = y + j;
      if (fx < 0 || fy < 0 || fx >= fw || fy >= fh) continue;
      int sx = i, sy = j;
      if (stretch) {
        sx = static_cast<int>(static_cast<std::int64_t>(i) * src.width / w);
        sy = static_cast<int>(static_cast<std::int64_t>(j) * src.height / h);
      } else if (sx >= src.width || sy >= src.height) {
        continue;
      }
      frame[static_cast<std::size_t>(fy) * fw + fx] = src.data[static_cast<std::size_t>(sy) * src.width + sx];
    }
}

// The label's font, rendered on first use and kept for the run.
const CFont& LabelFont() {
  static const CFont* font = [] {
    auto* f = new CFont;
    f->CreateFromFont("Arial", 9, false, false, 32, 255);
    return f;
  }();
  return *font;
}

// The text in black over the frame, each pixel covered by its glyph's alpha.
void DrawLabel(std::vector<std::uint32_t>& frame, int fw, int fh, int x, int y,
               std::string_view text) {
  const CFont& f = LabelFont();
  int pen = x;
  for (char ch : text) {
    // Read as unsigned so characters above 127 index the glyph tables with 128 to 255 rather than
    // a negative number.
    const int c = static_cast<std::uint8_t>(ch);
    if (f.Covers(c)) {
      const auto g = static_cast<std::size_t>(c);
      for (int j = 0; j < f.glyph_height[g]; ++j)
        for (int i = 0; i < f.glyph_width[g]; ++i) {
          const int sx = f.glyph_x[g] + i, sy = f.glyph_y[g] + j;
          const int fx = pen + f.offset[g] + i, fy = y + j;
          if (sx < 0 || sy < 0 || sx >= f.sheet_width || sy >= f.sheet_height) continue;
          if (fx < 0 || fy < 0 || fx >= fw || fy >= fh) continue;
          const int a = f.sheet[static_cast<std::size_t>(sy) * f.sheet_width + sx];
          std::uint32_t& p = frame[static_cast<std::size_t>(fy) * fw + fx];
          p = Mix(p, 0xFF000000u, a, 255);
        }
    }
    pen += f.GlyphAdvance(c);
  }
}

void Repaint() {
  if (!g_form.window) return;
  const RPixels& pic = g_form.picture;
  // Every repaint starts from a copy of the picture, so the earlier bar fill and label leave no
  // trace.
  std::vector<std::uint32_t> frame = pic.data;
  if (g_settings.show_progress_bar) {
    const int top = pic.height - kBarBottomGap;
    Blit(frame, pic.width, pic.height, g_form.empty_bar, kBarLeft, top, g_form.bar_width, kBarHeight, true);
    const int fill = LoadBarFill(g_form.percent, g_form.bar_width);
    // The full bar covers only the filled width; it is stretched over it when scale_progress_bar
    // is set, else shown at its own size from the left.
    Blit(frame, pic.width, pic.height, g_form.full_bar, kBarLeft, top, fill, kBarHeight,
         g_settings.scale_progress_bar);
    if (g_form.debug) DrawLabel(frame, pic.width, pic.height, kBarLeft, top, g_form.text);
  }
  PlatformUpdatePictureWindow(g_form.window, frame.data());
}

}  // namespace

// Rounds percent * bar_width / 100 to the nearest pixel with halves to even; the quotient is
// floored first so the remainder stays in 0..99 for negative input. Examples: 1% of 250 is 2.5 and
// gives 2, 3% of 250 is 7.5 and gives 8, a product of -150 gives -2.
int LoadBarFill(int percent, int bar_width) {
  const std::int64_t product = static_cast<std::int64_t>(percent) * bar_width;
  std::int64_t q = product / 100, r = product % 100;
  if (r < 0) {
    r += 100;
    --q;
  }
  if (r > 50 || (r == 50 && (q & 1))) ++q;
  return static_cast<int>(q);
}

void ShowLoadForm(bool debug) {
  CloseLoadForm();
  g_form.open = true;
  g_form.debug = debug;
  g_form.percent = 0;
  if (!g_options.headless && PlatformVideoReady()) {
    g_form.picture = Decode(g_settings.loading_image);
    if (g_form.picture.Empty()) g_form.picture = BuiltinPicture();
    // Bar pictures are decoded only when the bar is shown; otherwise the built-in bars fill these
    // slots unused.
    if (g_settings.show_progress_bar) {
      g_form.empty_bar = Decode(g_settings.bar_back_image);
      g_form.full_bar = Decode(g_settings.bar_front_image);
    }
    if (g_form.empty_bar.Empty()) g_form.empty_bar = BuiltinBar(0xFF404858u, 0xFF202630u);
    if (g_form.full_bar.Empty()) g_form.full_bar = BuiltinBar(0xFF8CE06Au, 0xFF2E8A2Au);
    g_form.bar_width = g_form.picture.width - 2 * kBarLeft;
    const std::uint32_t corner =
        g_form.picture.data[static_cast<std::size_t>(g_form.picture.height - 1) * g_form.picture.width];
    g_form.window = PlatformOpenPictureWindow(g_form.picture.width, g_form.picture.height,
                                              g_settings.loading_alpha, g_settings.loading_transparent,
                                              corner);
  }
  // The pictures now belong to the window.
  g_settings.bar_back_image.reset();
  g_settings.bar_front_image.reset();
  g_settings.loading_image.reset();
  ShowLoadProgress(0, "Loading");
}

void ShowLoadProgress(int percent, std::string_view text) {
  if (g_print_load_progress) {
    std::printf("progress %d %.*s\n", percent, static_cast<int>(text.size()), text.data());
    std::fflush(stdout);
  }
  if (g_load_progress_observer) g_load_progress_observer(percent, text);
  g_form.percent = percent;
  g_form.text.assign(text);
  Repaint();
  PlatformProcessMessages();
}

void CloseLoadForm() {
  if (g_form.window) PlatformClosePictureWindow(g_form.window);
  // Resetting to a default form nulls the window pointer, so later repaints return at once until
  // ShowLoadForm runs again.
  g_form = RLoadForm{};
}
