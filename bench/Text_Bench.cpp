// Text drawn through DrawText on the off-screen device against the same
// number of sprites of the glyphs' size: one quad per character either way,
// so text should cost about what its sprites cost.
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <memory>
#include <string>

#include "data/Bitmap_Class.h"
#include "data/Font_Class.h"
#include "data/Sprite_Main.h"
#include "graphics/Graphics_D3D.h"
#include "graphics/Graphics_Draw.h"
#include "graphics/Graphics_Text.h"
#include "platform/Platform_Render.h"

namespace {

constexpr int kW = 640, kH = 480;
constexpr int kCharacters = 2000;
constexpr int kLine = 50;  // characters per line: 40 lines of 50

bool Device() {
  if (!RenderDevice().Exists() && !DisplayCreateDevice(kW, kH, false)) return false;
  DisplaySetInterpolation(false);
  return true;
}

// 2,000 characters a frame as 40 lines of 50 in the default font.
void BM_DrawText(benchmark::State& state) {
  if (!Device()) {
    state.SkipWithError("no device");
    return;
  }
  std::string text;
  for (int i = 0; i < kCharacters; ++i) {
    text.push_back(static_cast<char>('A' + i % 52 % 26 + (i % 52 >= 26 ? 32 : 0)));
    if (i % kLine == kLine - 1 && i + 1 < kCharacters) text.push_back('#');
  }
  TextResetState();
  DrawSetColor(0xFFFFFF);
  CRenderDevice& d = RenderDevice();
  for (auto _ : state) {
    DrawClear(0);
    DrawText(text, 11, -1, 0, 0);
    d.Flush();
    glFinish();
  }
  state.SetItemsProcessed(state.iterations() * kCharacters);
}

// The same count of sprites the size of an average glyph of that font.
void BM_DrawGlyphSizedSprites(benchmark::State& state) {
  if (!Device()) {
    state.SkipWithError("no device");
    return;
  }
  TextResetState();
  const CFont& font = TextCurrentFont();
  const int w = std::max(1, font.StringWidth("AaBbCcDdEe") / 10), h = font.LineHeight();
  auto s = std::make_unique<CSprite>();
  s->CreateFromBitmap(CBitmap32(w, h, 0xFFFF8040u), true, 0, 0, false, false, true, false);
  const int sprite = SpriteStore().Append(std::move(s));
  CRenderDevice& d = RenderDevice();
  for (auto _ : state) {
    DrawClear(0);
    for (int i = 0; i < kCharacters; ++i) DrawSprite(sprite, 0, (i % kLine) * w, (i / kLine) * 11);
    d.Flush();
    glFinish();
  }
  state.SetItemsProcessed(state.iterations() * kCharacters);
}

BENCHMARK(BM_DrawText)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DrawGlyphSizedSprites)->Unit(benchmark::kMillisecond);

}  // namespace
