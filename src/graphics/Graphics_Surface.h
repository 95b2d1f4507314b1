// Surfaces: off-screen images that games draw into and then draw, save or
// copy like a sprite. Each surface is a render-target texture of the texture
// table; while a surface is the drawing target every drawing operation lands
// in it. The table grows one slot at a time and reuses free slots lowest
// first; -1 means none. Render targets live in the device, so a device reset
// frees every surface.
#pragma once

#include "data/Bitmap_Class.h"

struct RSurface {
  int texture = -1;           // texture id (render target), -1 once freed
  int width = 0, height = 0;  // as requested
  bool used = false;
};

// The largest surface, in pixels (the size of the largest picture a game
// may load); larger requests fail as when the device refuses.
inline constexpr long long kMaxSurfacePixels = 1LL << 26;

// A surface of w x h; -1 when the size is zero, negative or too large, or
// when the device refuses the texture (the slot then stays free).
int SurfaceCreate(int w, int h);
// When it is the current target the target is reset first.
void SurfaceFree(int id);
// Frees every surface (device reset); the target goes back to the screen.
void SurfaceFreeAll();
// Forgets every surface without touching the device (its textures are gone
// with the texture table already).
void SurfaceTableClear();
bool SurfaceExists(int id);
// The slot, or null when the surface does not exist.
const RSurface* SurfaceGet(int id);
// Live surfaces (tests).
int SurfaceCount();
// Changes whenever every surface is dropped at once (device reset, new
// device): an index kept from before may name another surface since.
int SurfaceGeneration();

// Drawing goes into the surface: viewport and 2D camera on (0, 0, w, h).
// True at once when it already is the target; false without a device or
// for a surface that does not exist.
bool SurfaceSetTarget(int id);
// Drawing goes back to the target saved when a surface became the target,
// with viewport and camera on the whole render area. False without a device
// or without a saved target.
bool SurfaceResetTarget();
// The surface that is the drawing target, or -1.
int SurfaceTarget();

// The rectangle (x, y, w, h) of the surface: x and y below 0 become 0, w and
// h are cut to the surface; empty when nothing is left or it does not exist.
CBitmap32 SurfaceReadBack(int id, int x, int y, int w, int h);
// Copies the source rectangle (xs, ys, ws, hs) into the destination at
// (x, y), unscaled and unblended, clipped to both surfaces.
void SurfaceCopy(int destination, int x, int y, int source, int xs, int ys, int ws, int hs);
