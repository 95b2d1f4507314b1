// A 3D scene of textured triangles drawn through 3D mode on the off-screen
// device at 640 x 480, with two lights (one directional, one point) and
// linear fog: the triangles as vertex lists, and as floor tiles drawn with
// d3d_draw_floor's shape. Each iteration is one frame: clear, the scene,
// flush and a pixel read back (which waits for the drawing).
#include <benchmark/benchmark.h>

#include <memory>

#include "data/Bitmap_Class.h"
#include "graphics/Graphics_3D.h"
#include "graphics/Graphics_D3D.h"
#include "graphics/Graphics_Draw.h"
#include "graphics/Graphics_Texture.h"
#include "platform/Platform_Render.h"

namespace {

// Waits until the frame is drawn: reading a pixel back makes the device
// finish every draw before it.
void Finish(CRenderDevice& d) {
  std::uint32_t pixel = 0;
  d.ReadPixels(0, 0, 1, 1, &pixel);
  benchmark::DoNotOptimize(pixel);
}

constexpr int kW = 640, kH = 480;
constexpr int kGrid = 50;  // tiles across; rows of tiles follow

// The device in 3D mode with the camera, lights and fog of the scene; the
// texture id of a 32 x 32 checker, or -1 without a device.
int SetUpScene() {
  if (!RenderDevice().Exists() && !DisplayCreateDevice(kW, kH, false)) return -1;
  if (!D3dSetMode(true)) return -1;
  CBitmap32 checker(32, 32);
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x)
      checker.At(x, y) = ((x / 8 + y / 8) % 2) ? 0xFFFFA040u : 0xFF802010u;
  const int texture = TextureFromBitmap(&checker);
  D3dSetView({250, -150, 120}, {250, 250, 0}, {0, 0, 1});
  D3dSetPerspectiveProjection(60, double(kW) / kH, 1, 2000);
  DisplaySetLighting(true);
  D3dLightDefineDirection(0, 1, 0.5, -1, 0xC0C0C0);
  D3dLightEnable(0, true);
  D3dLightDefinePoint(1, 250, 100, 60, 400, 0xFF4040);
  D3dLightEnable(1, true);
  DisplaySetFog(true, 0x808080, 200, 700);
  DrawSetColor(0xFFFFFF);
  return texture;
}

// Tile (i, j) of the floor: 10 x 10 units.
RD3dBox Tile(int i) {
  const double x = (i % kGrid) * 10.0, y = (i / kGrid) * 10.0;
  return {x, y, 0, x + 10, y + 10, 0};
}

// range(0) triangles a frame as triangle lists of up to 333 triangles, each
// two triangles one tile with its normal and texture coordinates.
void BM_D3dTriangleLists(benchmark::State& state) {
  const int texture = SetUpScene();
  if (texture < 0) {
    state.SkipWithError("no device");
    return;
  }
  const int triangles = static_cast<int>(state.range(0));
  CRenderDevice& d = RenderDevice();
  const std::uint64_t batches = d.Counters().batches;
  for (auto _ : state) {
    DisplayClear(0x302010, 1);
    DisplayClearDepth();
    for (int t = 0; t < triangles;) {
      D3dPrimitiveBegin(4, texture);
      for (int k = 0; k < 332 && t < triangles; k += 2, t += 2) {
        const RD3dBox b = Tile(t / 2);
        const double c[6][4] = {{b.x1, b.y1, 0, 0}, {b.x2, b.y1, 1, 0}, {b.x2, b.y2, 1, 1},
                                {b.x1, b.y1, 0, 0}, {b.x2, b.y2, 1, 1}, {b.x1, b.y2, 0, 1}};
        for (const auto& p : c) {
          RVertex v = D3dPlainVertex(p[0], p[1], 0);
          v.nz = 1, v.u = float(p[2]), v.v = float(p[3]);
          D3dAddVertex(v);
        }
      }
      D3dPrimitiveEnd();
    }
    Finish(d);
  }
  state.SetItemsProcessed(state.iterations() * triangles);
  state.counters["batches"] = benchmark::Counter(double(d.Counters().batches - batches),
                                                 benchmark::Counter::kAvgIterations);
}

// range(0) triangles a frame as floor shapes of two triangles each.
void BM_D3dFloorShapes(benchmark::State& state) {
  const int texture = SetUpScene();
  if (texture < 0) {
    state.SkipWithError("no device");
    return;
  }
  const int triangles = static_cast<int>(state.range(0));
  CRenderDevice& d = RenderDevice();
  const std::uint64_t batches = d.Counters().batches;
  for (auto _ : state) {
    DisplayClear(0x302010, 1);
    DisplayClearDepth();
    for (int t = 0; t < triangles; t += 2) D3dDrawFloor(Tile(t / 2), texture, 1, 1);
    Finish(d);
  }
  state.SetItemsProcessed(state.iterations() * triangles);
  state.counters["batches"] = benchmark::Counter(double(d.Counters().batches - batches),
                                                 benchmark::Counter::kAvgIterations);
}

BENCHMARK(BM_D3dTriangleLists)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_D3dFloorShapes)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace
