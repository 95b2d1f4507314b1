/*
 * Keeps a table of surfaces, each a render-target texture from the texture table, and moves the
 * device's drawing target between a surface and the target that was set before. SurfaceSetTarget
 * saves the device's target and SurfaceResetTarget restores it, so g_target, g_saved_target and
 * g_target_saved change together. A freed slot goes back to a default RSurface and is reused
 * lowest first. Read-back and copy clip their rectangles in 64-bit arithmetic before they reach
 * the device.
 */
#include "graphics/Graphics_Surface.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "graphics/Graphics_D3D.h"
#include "graphics/Graphics_Texture.h"
#include "platform/Platform_Render.h"

namespace {

// The index is the surface id. A slot whose used flag is false is free.
std::vector<RSurface> g_surfaces;
int g_target = -1;                  // the surface being drawn into
RTextureHandle g_saved_target = 0;  // the device target before it
// Only while this is true does SurfaceResetTarget restore anything.
bool g_target_saved = false;
// Raised on every whole-table drop, so callers can tell that old ids are stale.
int g_generation = 0;

bool Valid(int id) {
  return id >= 0 && id < static_cast<int>(g_surfaces.size()) && g_surfaces[id].used;
}

// Expects a valid id. Gives 0 when the texture table no longer holds the texture.
RTextureHandle Handle(int id) {
  const RTexture* t = TextureGet(g_surfaces[id].texture);
  return t ? t->texture : 0;
}

}  // namespace

int SurfaceCreate(int w, int h) {
  if (!DisplayDeviceExists() || w <= 0 || h <= 0) return -1;
  // The product is taken in 64 bits, so 100000 x 100000 cannot wrap before the comparison.
  if (std::int64_t{w} * std::int64_t{h} > kMaxSurfacePixels) return -1;
  if (w > RenderDevice().MaxTextureSize() || h > RenderDevice().MaxTextureSize()) return -1;
  // The slot is found before the texture is made, but the table grows only after the texture
  // succeeds, so a failure leaves the table unchanged.
  int id = 0;
  while (id < static_cast<int>(g_surfaces.size()) && g_surfaces[id].used) ++id;
  const int texture = TextureCreate(w, h, true);
  if (texture < 0) return -1;
  if (id == static_cast<int>(g_surfaces.size())) g_surfaces.emplace_back();
  g_surfaces[id] = RSurface{texture, w, h, true};
  return id;
}

void SurfaceFree(int id) {
  if (!Valid(id)) return;
  // The device stops drawing into the texture before that texture is freed.
  if (g_target == id) SurfaceResetTarget();
  TextureFree(g_surfaces[id].texture);
  g_surfaces[id] = RSurface{};
}

void SurfaceFreeAll() {
  for (int id = 0; id < static_cast<int>(g_surfaces.size()); ++id) SurfaceFree(id);
  g_surfaces.clear();
  g_target = -1;
  g_target_saved = false;
  ++g_generation;
}

// Unlike SurfaceFreeAll, this calls neither TextureFree nor SetRenderTarget.
void SurfaceTableClear() {
  ++g_generation;
  g_surfaces.clear();
  g_target = -1;
  g_target_saved = false;
  g_saved_target = 0;
}

bool SurfaceExists(int id) { return Valid(id); }

const RSurface* SurfaceGet(int id) { return Valid(id) ? &g_surfaces[id] : nullptr; }

int SurfaceCount() {
  return static_cast<int>(std::count_if(g_surfaces.begin(), g_surfaces.end(),
                                        [](const RSurface& s) { return s.used; }));
}

bool SurfaceSetTarget(int id) {
  if (!DisplayDeviceExists() || !Valid(id)) return false;
  // Returning here keeps the saved target from being overwritten by the surface's own handle.
  if (g_target == id) return true;
  const RTextureHandle handle = Handle(id);
  if (!handle) return false;
  // Restoring first means the device target read next is the non-surface one, so chained switches
  // still return to it.
  if (g_target >= 0) SurfaceResetTarget();
  CRenderDevice& d = RenderDevice();
  const RTextureHandle saved = d.RenderTarget();
  if (!d.SetRenderTarget(handle)) return false;
  // The saved target is recorded only after the switch succeeds.
  g_saved_target = saved;
  g_target_saved = true;
  const RSurface& s = g_surfaces[id];
  DisplaySetViewport(0, 0, s.width, s.height);
  DisplaySet2DCamera(0, 0, s.width, s.height, 0);
  g_target = id;
  return true;
}

bool SurfaceResetTarget() {
  if (!DisplayDeviceExists() || !g_target_saved) return false;
  if (!RenderDevice().SetRenderTarget(g_saved_target)) return false;
  DisplaySetViewport(0, 0, g_display.render_w, g_display.render_h);
  DisplaySet2DCamera(0, 0, g_display.render_w, g_display.render_h, 0);
  g_target_saved = false;
  g_saved_target = 0;
  g_target = -1;
  return true;
}

int SurfaceTarget() { return g_target; }

int SurfaceGeneration() { return g_generation; }

CBitmap32 SurfaceReadBack(int id, int x, int y, int w, int h) {
  if (!Valid(id)) return CBitmap32();
  const RSurface& s = g_surfaces[id];
  // Negative x and y become 0 without shrinking w and h. On a 100-wide surface, x = -10 and w = 30
  // reads columns 0 to 29, while x = 90 and w = 30 is cut to w = 10.
  x = std::max(x, 0), y = std::max(y, 0);
  w = static_cast<int>(std::min<std::int64_t>(w, std::int64_t{s.width} - x));
  h = static_cast<int>(std::min<std::int64_t>(h, std::int64_t{s.height} - y));
  if (w <= 0 || h <= 0) return CBitmap32();
  CBitmap32 b(w, h);
  if (!RenderDevice().ReadTargetRect(Handle(id), x, y, w, h, b.Pixels())) return CBitmap32();
  return b;
}

void SurfaceCopy(int destination, int x, int y, int source, int xs, int ys, int ws, int hs) {
  if (!Valid(destination) || !Valid(source)) return;
  const RSurface& d = g_surfaces[destination];
  const RSurface& s = g_surfaces[source];
  // 64-bit arithmetic: game values near the ends of the integer range must
  // not wrap into a rectangle that looks valid.
  std::int64_t X = x, Y = y, XS = xs, YS = ys, W = ws, H = hs;
  // A negative source origin moves the destination and shrinks the width: x = 10, xs = -5, ws = 20
  // gives x = 15, xs = 0, w = 15.
  if (XS < 0) X -= XS, W += XS, XS = 0;
  if (YS < 0) Y -= YS, H += YS, YS = 0;
  W = std::min(W, s.width - XS), H = std::min(H, s.height - YS);
  // A negative destination origin moves the source by the same amount; only then is the width cut
  // to the destination.
  if (X < 0) XS -= X, W += X, X = 0;
  if (Y < 0) YS -= Y, H += Y, Y = 0;
  W = std::min(W, d.width - X), H = std::min(H, d.height - Y);
  if (W <= 0 || H <= 0) return;
  RenderDevice().CopyTargetRect(Handle(destination), int(X), int(Y), Handle(source), int(XS),
                                int(YS), int(W), int(H));
}
