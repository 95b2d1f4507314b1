/*
 * Draws 3D geometry through the render device. One global vertex list is filled between
 * D3dPrimitiveBegin and D3dPrimitiveEnd and submitted as a single draw, and every shape builds
 * itself with that same begin/add/end sequence, so drawing a shape while a caller's own primitive
 * is still open discards the caller's vertices. Models replay their stored entries through these
 * functions, offset by a position. The rest switches 3D mode and depth, sets the camera and
 * projection, keeps a fixed-size stack of world matrices and defines lights by index.
 */
#include "graphics/Graphics_3D.h"

#include <algorithm>
#include <cmath>

#include "code/Code_Operator.h"
#include "graphics/Graphics_D3D.h"
#include "graphics/Graphics_Draw.h"
#include "graphics/Graphics_Texture.h"
#include "platform/Platform_System.h"
#include "platform/Platform_Window.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
// Depth is clamped to plus or minus this value in D3dSetDepth.
constexpr double kDepthLimit = 16000;

// A fixed array of kD3dVertexMax entries; vertices added past it are dropped.
RVertex g_vertices[kD3dVertexMax];
int g_vertex_count = 0;
// 0 matches no case in D3dPrimitiveEnd, so ending before any begin draws nothing.
int g_kind = 0;
int g_texture = -1;

RMatrix g_stack[kTransformStackSlots];
// -1 marks an empty stack; otherwise this is the index of the top matrix.
int g_stack_top = -1;

float F(double v) { return static_cast<float>(v); }

}  // namespace

// ---- Mode --------------------------------------------------------------

bool D3dSetMode(bool on) {
  // Asking for the mode already in force returns success without resetting the device.
  if (g_display.mode_3d == on) return true;
  g_display.mode_3d = on;
  // Turning 3D on also sets the perspective and hidden flags, and turning it off clears them along
  // with depth.
  g_display.perspective = on;
  g_display.hidden = on;
  if (!on) g_display.depth = 0;
  // The device reset is what applies the new mode. If it fails, the code below shows a message,
  // falls back to 2D with depth 0, resets again and returns false.
  if (DisplayResetDevice()) return true;
  PlatformShowMessage("", "Failed to use 3D mode.", PlatformHeadless() || !PlatformVideoReady());
  g_display.mode_3d = false;
  g_display.depth = 0;
  DisplayResetDevice();
  return false;
}

bool D3dMode() { return g_display.mode_3d; }

void D3dSetDepth(double depth) {
  // Depth is kept only in 3D mode. NaN gives 0, and other values are clamped: for example, 20000
  // becomes 16000, while any depth set in 2D becomes 0.
  g_display.depth =
      g_display.mode_3d && !std::isnan(depth) ? std::clamp(depth, -kDepthLimit, kDepthLimit) : 0;
}

// ---- Vertex list -------------------------------------------------------

void D3dPrimitiveBegin(int kind, int texture) {
  // Resets the count, so any vertices added but not yet submitted are discarded.
  g_vertex_count = 0;
  g_kind = kind;
  g_texture = texture;
}

void D3dAddVertex(const RVertex& v) {
  if (g_vertex_count < kD3dVertexMax) g_vertices[g_vertex_count++] = v;
}

RVertex D3dPlainVertex(double x, double y, double z) {
  RVertex v;
  v.x = F(x), v.y = F(y), v.z = F(z);
  // The colour comes from the current draw colour; the normal and texture coordinates keep
  // RVertex's defaults until the caller sets them.
  v.color = DrawCurrentDeviceColor();
  return v;
}

void D3dPrimitiveEnd() {
  const int n = g_vertex_count;
  int primitives = 0;
  // The number of primitives the vertices form, by kind. For example, kind 4 with 7 vertices gives
  // 7 / 3 = 2, and kind 5 with 2 vertices gives 0, so nothing is drawn.
  switch (g_kind) {
    case 1:
      primitives = n;
      break;
    case 2:
      primitives = n / 2;
      break;
    case 3:
      primitives = n - 1;
      break;
    case 4:
      primitives = n / 3;
      break;
    case 5:
    case 6:
      primitives = n - 2;
      break;
    default:
      return;
  }
  if (primitives < 1) return;
  TextureBind(g_texture);
  CRenderDevice& d = RenderDevice();
  // The kind number is cast straight to RPrimitive, so the numbers 1 to 6 here have to stay in
  // step with that enum's values; the full count n is passed.
  d.Draw(static_cast<RPrimitive>(g_kind), g_vertices, n);
  // The texture is unbound after the draw, so later draws start without it.
  d.BindTexture(0);
}

int D3dVertexCount() { return g_vertex_count; }
// i should lie in 0..D3dVertexCount()-1, the entries filled since the last begin.
const RVertex& D3dVertexAt(int i) { return g_vertices[i]; }

// ---- Shapes ------------------------------------------------------------

namespace {

// Texture repeat is on while a shape draws; the setting before is put back
// when it is done.
class CRepeatForShape {
 public:
  // Saves the current repeat setting and switches repeat on. Because the destructor restores it,
  // the setting comes back on every return path, including the early return in D3dDrawWall.
  CRepeatForShape() : was_(g_display.texture_repeat) { DisplaySetTextureRepeat(true); }
  ~CRepeatForShape() { DisplaySetTextureRepeat(was_); }
  CRepeatForShape(const CRepeatForShape&) = delete;
  CRepeatForShape& operator=(const CRepeatForShape&) = delete;

 private:
  bool was_;
};

struct RCorner {
  double x, y, z, u, v;
};

// One fan of four corners with a shared normal.
void Fan4(int texture, RVector3 n, const RCorner (&c)[4]) {
  // Four corners make 4 - 2 = 2 primitives under kind 6.
  D3dPrimitiveBegin(6, texture);
  for (const RCorner& k : c) {
    RVertex v = D3dPlainVertex(k.x, k.y, k.z);
    v.nx = n.x, v.ny = n.y, v.nz = n.z;
    v.u = F(k.u), v.v = F(k.v);
    D3dAddVertex(v);
  }
  D3dPrimitiveEnd();
}

void Add(double x, double y, double z, double nx, double ny, double nz, double u, double v) {
  RVertex p = D3dPlainVertex(x, y, z);
  p.nx = F(nx), p.ny = F(ny), p.nz = F(nz);
  p.u = F(u), p.v = F(v);
  D3dAddVertex(p);
}

// The ring of a curved shape: n steps, centre and radii from the box.
struct RRing {
  int n;
  double cx, cy, cz, rx, ry, rz;
  double c[129], s[129];
  // Steps are clamped to 3..128. The arrays hold 129 entries because the loop fills index n as
  // well. That last entry repeats angle 0 at 2π, so strips and fans close on their first point.
  RRing(const RD3dBox& b, int steps) : n(std::clamp(steps, 3, 128)) {
    cx = (b.x1 + b.x2) / 2, cy = (b.y1 + b.y2) / 2, cz = (b.z1 + b.z2) / 2;
    // Half-extents keep their sign, so a box given with x2 < x1 gives a negative radius.
    rx = (b.x2 - b.x1) / 2, ry = (b.y2 - b.y1) / 2, rz = (b.z2 - b.z1) / 2;
    for (int i = 0; i <= n; ++i) c[i] = std::cos(2 * kPi * i / n), s[i] = std::sin(2 * kPi * i / n);
  }
  double Px(int i) const { return cx + rx * c[i]; }
  double Py(int i) const { return cy + ry * s[i]; }
};

// The closed bottom of cylinders and cones: P_n down to P_0 at z1.
void BottomFan(const RRing& r, double z1, int texture) {
  D3dPrimitiveBegin(6, texture);
  Add(r.cx, r.cy, z1, 0, 0, -1, 0, 0);
  // Walks the ring from n down to 0, the opposite order to the top cap in D3dDrawCylinder (0 up to
  // n), so the two caps wind in opposite directions.
  for (int i = r.n; i >= 0; --i) Add(r.Px(i), r.Py(i), z1, 0, 0, -1, 0, 0);
  D3dPrimitiveEnd();
}

}  // namespace

void D3dDrawBlock(const RD3dBox& b, int texture, double h, double v) {
  CRepeatForShape repeat;
  const double x1 = b.x1, y1 = b.y1, z1 = b.z1, x2 = b.x2, y2 = b.y2, z2 = b.z2;
  // Six faces, each with an outward axis normal. h and v are the largest texture coordinates,
  // which repeat across a face because repeat is on.
  Fan4(texture, {0, 0, -1},
       {{x1, y1, z1, 0, 0}, {x1, y2, z1, 0, v}, {x2, y2, z1, h, v}, {x2, y1, z1, h, 0}});
  Fan4(texture, {0, 0, 1},
       {{x1, y1, z2, 0, 0}, {x2, y1, z2, h, 0}, {x2, y2, z2, h, v}, {x1, y2, z2, 0, v}});
  Fan4(texture, {0, 1, 0},
       {{x1, y2, z1, 0, 0}, {x1, y2, z2, 0, v}, {x2, y2, z2, h, v}, {x2, y2, z1, h, 0}});
  Fan4(texture, {1, 0, 0},
       {{x2, y2, z1, 0, 0}, {x2, y2, z2, 0, v}, {x2, y1, z2, h, v}, {x2, y1, z1, h, 0}});
  Fan4(texture, {0, -1, 0},
       {{x2, y1, z1, 0, 0}, {x2, y1, z2, 0, v}, {x1, y1, z2, h, v}, {x1, y1, z1, h, 0}});
  Fan4(texture, {-1, 0, 0},
       {{x1, y1, z1, 0, 0}, {x1, y1, z2, 0, v}, {x1, y2, z2, h, v}, {x1, y2, z1, h, 0}});
}

void D3dDrawWall(const RD3dBox& b, int texture, double h, double v) {
  CRepeatForShape repeat;
  const double dx = b.x2 - b.x1, dy = b.y2 - b.y1;
  const double len = std::sqrt(dx * dx + dy * dy);
  // A wall whose two ends share x and y has no direction, so nothing is drawn.
  if (len == 0) return;
  // The normal is horizontal and perpendicular to the wall: from (0,0) to (10,0) it is (0,-1,0).
  Fan4(texture, {F(dy / len), F(-dx / len), 0},
       {{b.x1, b.y1, b.z1, 0, 0},
        {b.x2, b.y2, b.z1, h, 0},
        {b.x2, b.y2, b.z2, h, v},
        {b.x1, b.y1, b.z2, 0, v}});
}

void D3dDrawFloor(const RD3dBox& b, int texture, double h, double v) {
  CRepeatForShape repeat;
  // Corners at x1 use z1 and corners at x2 use z2, so a floor can slope along x while its normal
  // stays (0,0,1).
  Fan4(texture, {0, 0, 1},
       {{b.x1, b.y1, b.z1, 0, 0},
        {b.x1, b.y2, b.z1, 0, v},
        {b.x2, b.y2, b.z2, h, v},
        {b.x2, b.y1, b.z2, h, 0}});
}

void D3dDrawCylinder(const RD3dBox& b, int texture, double h, double v, bool closed, int steps) {
  CRepeatForShape repeat;
  const RRing r(b, steps);
  if (closed) {
    D3dPrimitiveBegin(6, texture);
    Add(r.cx, r.cy, b.z2, 0, 0, 1, 0, v);
    for (int i = 0; i <= r.n; ++i) Add(r.Px(i), r.Py(i), b.z2, 0, 0, 1, 0, v);
    D3dPrimitiveEnd();
  }
  D3dPrimitiveBegin(5, texture);
  for (int i = 0; i <= r.n; ++i) {
    // u runs from 0 to h around the ring; for example, h = 1 and n = 4 give 0, 0.25, 0.5, 0.75 and
    // 1.
    const double u = i * h / r.n;
    // The side normal is the ring's (cos, sin) direction, not scaled by the radii.
    Add(r.Px(i), r.Py(i), b.z2, r.c[i], r.s[i], 0, u, v);
    Add(r.Px(i), r.Py(i), b.z1, r.c[i], r.s[i], 0, u, 0);
  }
  D3dPrimitiveEnd();
  if (closed) BottomFan(r, b.z1, texture);
}

void D3dDrawCone(const RD3dBox& b, int texture, double h, double v, bool closed, int steps) {
  CRepeatForShape repeat;
  const RRing r(b, steps);
  D3dPrimitiveBegin(5, texture);
  for (int i = 0; i <= r.n; ++i) {
    const double u = i * h / r.n;
    // The apex is repeated at every step, paired with each base point, with an upward normal while
    // the base points take radial normals.
    Add(r.cx, r.cy, b.z2, 0, 0, 1, u, v);
    Add(r.Px(i), r.Py(i), b.z1, r.c[i], r.s[i], 0, u, 0);
  }
  D3dPrimitiveEnd();
  if (closed) BottomFan(r, b.z1, texture);
}

void D3dDrawEllipsoid(const RD3dBox& b, int texture, double h, double v, int steps) {
  CRepeatForShape repeat;
  const RRing r(b, steps);
  // The number of latitude bands is half the ring steps, rounded up; for example, 24 steps give 12
  // bands. Band q spans polar angles q·π/bands to (q+1)·π/bands, from the top at cz+rz down to the
  // bottom.
  const int bands = (r.n + 1) / 2;
  for (int q = 0; q < bands; ++q) {
    const double a = q * kPi / bands, bb = (q + 1) * kPi / bands;
    const double sa = std::sin(a), ca = std::cos(a), sb = std::sin(bb), cb = std::cos(bb);
    D3dPrimitiveBegin(5, texture);
    for (int i = 0; i <= r.n; ++i) {
      const double u = i * h / r.n;
      Add(r.cx + sa * r.rx * r.c[i], r.cy + sa * r.ry * r.s[i], r.cz + ca * r.rz, sa * r.c[i],
          sa * r.s[i], ca, u, q * v / bands);
      Add(r.cx + sb * r.rx * r.c[i], r.cy + sb * r.ry * r.s[i], r.cz + cb * r.rz, sb * r.c[i],
          sb * r.s[i], cb, u, (q + 1) * v / bands);
    }
    D3dPrimitiveEnd();
  }
}

// ---- Entries of a kind ---------------------------------------------------

void D3dAddVertexOfKind(int kind, const double* values, double dx, double dy, double dz) {
  // values holds x, y, z first, then a normal if the kind has one, then u and v, then the colour
  // pair. i tracks the next unread slot as each optional group is consumed.
  RVertex p = D3dPlainVertex(values[0] + dx, values[1] + dy, values[2] + dz);
  int i = 3;
  if (kind >= kModelVertexNormal) {
    p.nx = F(values[i]), p.ny = F(values[i + 1]), p.nz = F(values[i + 2]);
    i += 3;
  }
  const int variant = (kind - kModelVertex) % 4;  // 0 plain, 1 colour, 2 texture, 3 both
  if (variant >= 2) {
    p.u = F(values[i]), p.v = F(values[i + 1]);
    i += 2;
  }
  // The colour value goes through RealToInt64, and the value after it is passed alongside it to
  // DrawDeviceColor.
  if (variant % 2 == 1) p.color = DrawDeviceColor(RealToInt64(values[i]), values[i + 1]);
  D3dAddVertex(p);
}

void D3dDrawShapeOfKind(int kind, const double* values, int texture, double dx, double dy,
                        double dz) {
  // The shape layout is two corners in slots 0 to 5, offset by the model position, and texture
  // repeats in slots 6 and 7. Cylinders and cones read closed from slot 8 and steps from slot 9;
  // ellipsoids read steps from slot 8.
  const RD3dBox b{values[0] + dx, values[1] + dy, values[2] + dz,
                  values[3] + dx, values[4] + dy, values[5] + dz};
  const double h = values[6], v = values[7];
  switch (kind) {
    case kModelBlock:
      D3dDrawBlock(b, texture, h, v);
      break;
    case kModelCylinder:
      D3dDrawCylinder(b, texture, h, v, RealIsTrue(values[8]), RealToInt32(values[9]));
      break;
    case kModelCone:
      D3dDrawCone(b, texture, h, v, RealIsTrue(values[8]), RealToInt32(values[9]));
      break;
    case kModelEllipsoid:
      D3dDrawEllipsoid(b, texture, h, v, RealToInt32(values[8]));
      break;
    case kModelWall:
      D3dDrawWall(b, texture, h, v);
      break;
    case kModelFloor:
      D3dDrawFloor(b, texture, h, v);
      break;
    default:
      break;
  }
}

// ---- Cameras -----------------------------------------------------------

void D3dSetView(RVector3 from, RVector3 to, RVector3 up) {
  // Builds a left-handed look-at matrix from the eye point, the target and the up vector.
  RenderDevice().SetTransform(RTransform::View, MatrixLookAtLH(from, to, up));
}

void D3dSetPerspectiveProjection(double angle, double aspect, double znear, double zfar) {
  // The angle arrives in degrees and is converted to radians.
  RenderDevice().SetTransform(
      RTransform::Projection,
      MatrixPerspectiveFovLH(F(angle * kPi / 180), F(aspect), F(znear), F(zfar)));
}

// ---- World transform ---------------------------------------------------

// The matrix builders turn by the negated angle, which makes a positive
// angle counter-clockwise on the screen under the 2D camera.
RMatrix D3dRotationX(double degrees) { return MatrixRotationX(F(-degrees * kPi / 180)); }
RMatrix D3dRotationY(double degrees) { return MatrixRotationY(F(-degrees * kPi / 180)); }
RMatrix D3dRotationZ(double degrees) { return MatrixRotationZ(F(-degrees * kPi / 180)); }
RMatrix D3dRotationAxis(double xa, double ya, double za, double degrees) {
  return MatrixRotationAxis({F(xa), F(ya), F(za)}, F(-degrees * kPi / 180));
}

void D3dTransformSet(const RMatrix& m) { RenderDevice().SetTransform(RTransform::World, m); }

// The current world matrix is multiplied by m with m on the right, so the order of successive adds
// changes the result.
void D3dTransformAdd(const RMatrix& m) {
  CRenderDevice& d = RenderDevice();
  d.SetTransform(RTransform::World, MatrixMultiply(d.Transform(RTransform::World), m));
}

// Only empties the stack; the device's world transform is left as it is.
void D3dTransformStackClear() { g_stack_top = -1; }
bool D3dTransformStackEmpty() { return g_stack_top < 0; }

bool D3dTransformStackPush() {
  // The stack holds kTransformStackSlots matrices; a push onto a full stack fails without storing
  // anything.
  if (g_stack_top >= kTransformStackSlots - 1) return false;
  g_stack[++g_stack_top] = RenderDevice().Transform(RTransform::World);
  return true;
}

bool D3dTransformStackPop() {
  if (g_stack_top < 0) return false;
  // Pop restores the top matrix and removes it. Top (below) restores it without removing it, and
  // Discard removes it without restoring it.
  D3dTransformSet(g_stack[g_stack_top--]);
  return true;
}

bool D3dTransformStackTop() {
  if (g_stack_top < 0) return false;
  D3dTransformSet(g_stack[g_stack_top]);
  return true;
}

bool D3dTransformStackDiscard() {
  if (g_stack_top < 0) return false;
  --g_stack_top;
  return true;
}

// ---- Lights ------------------------------------------------------------

namespace {
RLight LightOfColour(RLightType type, std::int64_t colour) {
  RLight l;
  l.type = type;
  // The colour is split by bytes: the lowest byte is red, the next green and the third blue, each
  // scaled to 0..1. For example, 0xFF0000 gives blue 1 and red and green 0.
  l.r = F(double(colour & 0xFF) / 255);
  l.g = F(double((colour >> 8) & 0xFF) / 255);
  l.b = F(double((colour >> 16) & 0xFF) / 255);
  l.direction = {};
  l.attenuation0 = 0;
  return l;
}
bool LightIndex(int index) { return index >= 0 && index < kD3dLights; }
}  // namespace

void D3dLightDefineDirection(int index, double dx, double dy, double dz, std::int64_t colour) {
  if (!LightIndex(index)) return;
  RLight l = LightOfColour(RLightType::Directional, colour);
  // The direction is stored as given, without normalising.
  l.direction = {F(dx), F(dy), F(dz)};
  RenderDevice().SetLight(index, l);
}

void D3dLightDefinePoint(int index, double x, double y, double z, double range,
                         std::int64_t colour) {
  if (!LightIndex(index)) return;
  RLight l = LightOfColour(RLightType::Point, colour);
  l.position = {F(x), F(y), F(z)};
  l.range = F(range);
  l.attenuation0 = 1;
  // Linear attenuation is 4 / range; for example, range 200 gives 0.02, and a range of 0 or below
  // gives 0.
  l.attenuation1 = range > 0 ? F(4 / range) : 0;
  RenderDevice().SetLight(index, l);
}

void D3dLightEnable(int index, bool on) {
  // Indices outside 0..kD3dLights-1 are ignored, here and in both define functions.
  if (LightIndex(index)) RenderDevice().EnableLight(index, on);
}

// ---- Models ------------------------------------------------------------

CModelTable& D3dModels() {
  // A function-local static, so the table is created on the first call and shared by every caller
  // after that.
  static CModelTable table;
  return table;
}

void D3dModelDraw(const C3D_Model& model, double x, double y, double z, int texture) {
  // Replays the entries in order. A begin entry takes its primitive kind from values[0], while the
  // texture argument is used for every primitive and shape. Kinds up to
  // kModelVertexNormalTextureColor are vertices and all later kinds are shapes, each offset by x,
  // y and z.
  for (int i = 0; i < model.Count(); ++i) {
    const RModelEntry& e = model.Entry(i);
    if (e.kind == kModelPrimitiveBegin)
      D3dPrimitiveBegin(RealToInt32(e.values[0]), texture);
    else if (e.kind == kModelPrimitiveEnd)
      D3dPrimitiveEnd();
    else if (e.kind <= kModelVertexNormalTextureColor)
      D3dAddVertexOfKind(e.kind, e.values, x, y, z);
    else
      D3dDrawShapeOfKind(e.kind, e.values, texture, x, y, z);
  }
}
