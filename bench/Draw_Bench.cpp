// Sprites drawn through DrawSprite and DrawSpriteExt on the off-screen
// device: the whole path from a sprite index to the device's batch, with the
// frame flushed and finished each iteration.
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <memory>

#include "data/Bitmap_Class.h"
#include "data/Sprite_Class.h"
#include "data/Sprite_Main.h"
#include "graphics/Graphics_D3D.h"
#include "graphics/Graphics_Draw.h"
#include "platform/Platform_Render.h"

namespace {

constexpr int kW = 640, kH = 480;

// A sprite of one size x size image, or -1 without a device.
int MakeSprite(int size) {
  if (!RenderDevice().Exists() && !DisplayCreateDevice(kW, kH, false)) return -1;
  DisplaySetInterpolation(false);
  auto s = std::make_unique<CSprite>();
  s->CreateFromBitmap(CBitmap32(size, size, 0xFFFF8040u), true, size / 2, size / 2, false, false,
                      true, false);
  return SpriteStore().Append(std::move(s));
}

// range(0) sprites per frame of range(1) pixels square; rotated when ext.
void Sprites(benchmark::State& state, bool ext) {
  const int n = static_cast<int>(state.range(0));
  const int sprite = MakeSprite(static_cast<int>(state.range(1)));
  if (sprite < 0) {
    state.SkipWithError("no device");
    return;
  }
  CRenderDevice& d = RenderDevice();
  for (auto _ : state) {
    DrawClear(0);
    for (int i = 0; i < n; ++i) {
      const double x = (i * 37) % kW, y = (i * 91) % kH;
      if (ext)
        DrawSpriteExt(sprite, 0, x, y, 1.5, 1.5, i % 360, 0xFFFFFF, 0.5);
      else
        DrawSprite(sprite, 0, x, y);
    }
    d.Flush();
    glFinish();
  }
  state.SetItemsProcessed(state.iterations() * n);
}

void BM_DrawSprite(benchmark::State& state) { Sprites(state, false); }
void BM_DrawSpriteExt(benchmark::State& state) { Sprites(state, true); }

BENCHMARK(BM_DrawSprite)->Args({1000, 32})->Args({10000, 1})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DrawSpriteExt)->Args({1000, 32})->Args({10000, 1})->Unit(benchmark::kMillisecond);

}  // namespace
