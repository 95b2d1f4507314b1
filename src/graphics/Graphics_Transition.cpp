#include "graphics/Graphics_Transition.h"

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "code/Code_Error.h"
#include "code/Code_Error_Compile.h"
#include "code/Code_Function.h"
#include "code/Code_Operator.h"
#include "graphics/Graphics_D3D.h"
#include "graphics/Graphics_Draw.h"
#include "graphics/Graphics_Surface.h"
#include "graphics/Room_Draw.h"
#include "graphics/Room_Draw_State.h"
#include "platform/Platform_Display.h"
#include "run/Instance_Class.h"
#include "run/Object_Lists.h"
#include "run/Run_Main.h"

namespace {

constexpr int kBuiltInKinds = 21;
constexpr int kMaxDefinedKind = 999999;
constexpr int kWhite = 0xFFFFFF;
constexpr double kPi = 3.14159265358979323846;

int g_current = 0;
int g_old = -1, g_new = -1;
int g_generation = 0;  // of the surface table when the two were made
// Game-defined kinds, indexed by kind: the function identifier (-1 for an
// empty slot) and the name it was defined with.
std::vector<int> g_defined_ids;
std::vector<std::string> g_defined_names;

bool Defined(int kind) {
  return kind >= 1 && kind < static_cast<int>(g_defined_ids.size()) && g_defined_ids[kind] >= 0;
}

// Rounds to the nearest integer, halves to even.
double Rnd(double x) { return static_cast<double>(RealToInt64(x)); }

int SurfaceTexture(int surface) {
  const RSurface* s = SurfaceGet(surface);
  return s ? s->texture : -1;
}

void Whole(int surface, double x, double y, double alpha = 1) {
  DrawTextureQuadExt(SurfaceTexture(surface), x, y, 1, 1, 0, kWhite, alpha, 0, 0);
}

// The rectangle (l, t, w, h) of the surface drawn unscaled at (x, y).
void Part(int surface, double l, double t, double w, double h, double x, double y) {
  DrawTextureQuadPart(SurfaceTexture(surface), l, t, w, h, x, y, 1, 1, 0, kWhite, 1);
}

// Whether the captured surfaces are still those made by the capture: a
// device reset in between frees every surface, and their slots may hold the
// game's own surfaces by now.
bool SurfacesKept() { return (g_old >= 0 || g_new >= 0) && g_generation == SurfaceGeneration(); }

void FreeSurfaces() {
  if (SurfacesKept()) {
    SurfaceFree(g_old);
    SurfaceFree(g_new);
  }
  g_old = g_new = -1;
}

// Kinds 10 to 13: every second strip of the new picture added one by one
// from the starting side, then the new picture growing from that side over
// the strips in between.
void Interlaced(bool columns, int direction, double f, int o, int n, int w, int h) {
  const int steps = g_room_draw.transition_steps;
  const std::int64_t c = RealToInt64(f * steps), g = steps / 2;
  if (c == steps) {
    Whole(n, 0, 0);
    return;
  }
  if (c > g) {
    const int side = columns ? (direction > 0 ? 1 : 2) : (direction > 0 ? 3 : 4);
    TransitionDrawBuiltIn(side, double(c - g) / double(g), o, n, w, h);
  } else {
    Whole(o, 0, 0);
  }
  for (std::int64_t i = 0; i <= g; ++i) {
    if (direction > 0 ? i > c : i < g - c) continue;
    if (columns) {
      const double x = Rnd(2.0 * i * w / steps);
      Part(n, x, 0, Rnd(double(w) / steps), h, x, 0);
    } else {
      const double y = Rnd(2.0 * i * h / steps);
      Part(n, 0, y, w, Rnd(double(h) / steps), 0, y);
    }
  }
}

// Kinds 18 and 19: the new picture scaled by f and turned by angle (radians)
// about its top-left corner, placed so that its centre stays at the centre.
void RotateIn(double angle, double f, int n, int w, int h) {
  const double c = std::cos(angle), s = std::sin(angle);
  const double x = w / 2.0 - f * (w * c + h * s) / 2.0;
  const double y = h / 2.0 - f * (h * c - w * s) / 2.0;
  DrawTextureQuadExt(SurfaceTexture(n), x, y, f, f, angle, kWhite, 1, 0, 0);
}

// A game-defined kind: its function draws the frame itself from the two
// surfaces, with a scratch instance as self and other.
void CallDefined(int kind, double f, int w, int h) {
  InstancePtr scratch = MakeScratchInstance();
  RValue args[kMaxFunctionArguments];
  for (RValue& a : args) a.SetReal(0);
  args[0].SetReal(g_old);
  args[1].SetReal(g_new);
  args[2].SetReal(w);
  args[3].SetReal(h);
  args[4].SetReal(f);
  RValue result;
  if (!CallFunction(g_defined_ids[kind], scratch.get(), scratch.get(), args, 5, result)) {
    std::string message = CompileErrorMessage();
    ClearCompileError();
    ReportError("ERROR in transition function " + g_defined_names[kind] + "\r" + message, false);
  }
}

// Frees the captured surfaces however the playing ends (a fatal error in a
// transition function included).
struct SurfacesRelease {
  SurfacesRelease() = default;
  SurfacesRelease(const SurfacesRelease&) = delete;
  SurfacesRelease& operator=(const SurfacesRelease&) = delete;
  ~SurfacesRelease() { FreeSurfaces(); }
};

}  // namespace

bool TransitionExists(int kind) { return (kind >= 1 && kind <= kBuiltInKinds) || Defined(kind); }

bool TransitionDefine(int kind, std::string_view name) {
  int id = -1;
  if (!FindFunction(name, id)) return false;
  if (kind < 1 || kind > kMaxDefinedKind) return true;
  if (kind >= static_cast<int>(g_defined_ids.size())) {
    g_defined_ids.resize(static_cast<std::size_t>(kind) + 1000, -1);
    g_defined_names.resize(static_cast<std::size_t>(kind) + 1000);
  }
  g_defined_ids[kind] = id;
  g_defined_names[kind] = std::string(name);
  return true;
}

int TransitionCurrent() { return g_current; }

void TransitionCapture(int kind) {
  // Surfaces left by a capture that was never played go first.
  TransitionDrop();
  g_current = kind;
  if (!TransitionExists(kind)) return;
  const int w = g_display.render_w, h = g_display.render_h;
  g_generation = SurfaceGeneration();
  g_old = SurfaceCreate(w, h);
  if (g_old < 0) {
    g_current = -1;
    return;
  }
  SurfaceSetTarget(g_old);
  // The Draw events run once more; a pending room change would cut them short.
  const int pending = g_run.pending_room;
  g_run.pending_room = kNoRequest;
  DrawFrame();
  g_run.pending_room = pending;
  g_new = SurfaceCreate(w, h);
  if (g_new < 0) {
    g_current = -1;
    SurfaceResetTarget();
    SurfaceFree(g_old);
    g_old = -1;
    return;
  }
  SurfaceSetTarget(g_new);
}

void TransitionDrop() {
  if (g_old < 0 && g_new < 0) return;
  if (SurfacesKept()) SurfaceResetTarget();
  FreeSurfaces();
  g_current = -1;
}

void TransitionPerform() {
  // Without its surfaces (never captured, or lost to a device reset) the
  // transition would show stale frames: the new room's frame is presented.
  if (!TransitionExists(g_current) || !SurfacesKept()) {
    g_old = g_new = -1;
    DisplayEndFrame();
    return;
  }
  SurfacesRelease release;
  SurfaceResetTarget();
  const int kind = g_current;
  const int steps = g_room_draw.transition_steps;
  const int w = g_display.render_w, h = g_display.render_h;
  for (int count = 0; count <= steps; ++count) {
    const double f = double(count) / steps;
    DisplayBeginScene();
    if (Defined(kind))
      CallDefined(kind, f, w, h);
    else
      TransitionDrawBuiltIn(kind, f, g_old, g_new, w, h);
    PlatformWaitVerticalBlank();
    DisplayEndFrame();
  }
}

void TransitionDrawBuiltIn(int kind, double f, int o, int n, int w, int h) {
  const double fw = Rnd(w * f), fh = Rnd(h * f);
  // The old picture is the ground of every kind but the interlaced ones
  // (they choose it themselves), the pushes (it moves) and the fade.
  const bool old_first = (kind >= 1 && kind <= 9) || (kind >= 18 && kind <= 20);
  if (old_first) Whole(o, 0, 0);
  switch (kind) {
    case 1:
      Part(n, 0, 0, fw, h, 0, 0);
      break;
    case 2:
      Part(n, w - fw, 0, fw, h, w - fw, 0);
      break;
    case 3:
      Part(n, 0, 0, w, fh, 0, 0);
      break;
    case 4:
      Part(n, 0, h - fh, w, fh, 0, h - fh);
      break;
    case 5: {
      const double x0 = Rnd((w - w * f) * 0.5), y0 = Rnd((h - h * f) * 0.5);
      Part(n, x0, y0, fw, fh, x0, y0);
      break;
    }
    case 6:
      Whole(n, fw - w, 0);
      break;
    case 7:
      Whole(n, w - fw, 0);
      break;
    case 8:
      Whole(n, 0, fh - h);
      break;
    case 9:
      Whole(n, 0, h - fh);
      break;
    case 10:
      Interlaced(true, 1, f, o, n, w, h);
      break;
    case 11:
      Interlaced(true, -1, f, o, n, w, h);
      break;
    case 12:
      Interlaced(false, 1, f, o, n, w, h);
      break;
    case 13:
      Interlaced(false, -1, f, o, n, w, h);
      break;
    // Pushes: the old picture moves out as the new one comes in beside it.
    case 14:
      Whole(o, fw, 0);
      Whole(n, fw - w, 0);
      break;
    case 15:
      Whole(o, -fw, 0);
      Whole(n, w - fw, 0);
      break;
    case 16:
      Whole(o, 0, fh);
      Whole(n, 0, fh - h);
      break;
    case 17:
      Whole(o, 0, -fh);
      Whole(n, 0, h - fh);
      break;
    case 18:
      RotateIn(std::sqrt(f) * 2 * kPi, f, n, w, h);
      break;
    case 19:
      RotateIn(-std::sqrt(f) * 2 * kPi, f, n, w, h);
      break;
    case 20:
      Whole(n, 0, 0, f);
      break;
    case 21:
      DisplayClear(0, 1);
      if (f > 0.5)
        Whole(n, 0, 0, 2 * f - 1);
      else
        Whole(o, 0, 0, 1 - 2 * f);
      break;
    default:
      break;
  }
}
