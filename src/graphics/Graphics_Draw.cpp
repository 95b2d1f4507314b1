/*
 * Draws the 2D primitives of the script language on the render device and keeps the drawing state
 * they share. A lazily built RDrawState holds the current device colour, the alpha, the circle
 * precision and the cos/sin tables that ellipses and rounded rectangles sample; DrawSetColor and
 * DrawSetAlpha keep the colour's top byte in step with the alpha. Most untextured shapes write
 * their vertices into the shared g_shape buffer and draw them at once with no texture bound, while
 * primitive lists gather vertices in g_list between DrawPrimitiveBegin and DrawPrimitiveEnd.
 * Textured quads go through BeginQuad, which binds the texture with clamped addressing, and
 * EmitQuad, which places and turns four corners; sprites and backgrounds look up their texture and
 * forward to those quad routines. Game colours in 0xBBGGRR form are turned into device colours at
 * each call by DrawDeviceColor.
 */
#include "graphics/Graphics_Draw.h"

#include <algorithm>
#include <cmath>

#include "code/Code_Operator.h"
#include "data/Background_Class.h"
#include "data/Path_Class.h"
#include "data/Sprite_Class.h"
#include "data/Sprite_Main.h"
#include "graphics/Graphics_D3D.h"
#include "graphics/Graphics_Texture.h"
#include "platform/Platform_Render.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

// Drawing state shared by every call in this file; the tables hold precision + 1 points, so entry
// precision repeats angle 0 and can close a loop.
struct RDrawState {
  std::uint32_t colour = 0xFF000000u;  // device colour, alpha included
  double alpha = 1.0;
  // A multiple of 4 between 4 and 64 whenever it is set through DrawSetCirclePrecision, so
  // RoundRect can split the circle into four equal arcs; the 65 table entries cover index 64.
  int precision = 24;
  double cos_table[65] = {};
  double sin_table[65] = {};
};

RDrawState& State() {
  // Built on first use from a lambda, so the tables for the initial precision of 24 exist before
  // any shape is drawn, with no separate init call.
  static RDrawState s = [] {
    RDrawState t;
    for (int i = 0; i <= t.precision; ++i) {
      t.cos_table[i] = std::cos(2 * kPi * i / t.precision);
      t.sin_table[i] = std::sin(2 * kPi * i / t.precision);
    }
    return t;
  }();
  return s;
}

// Shape vertices are written here and drawn from memory: the largest shape
// is a rounded rectangle of 64 + 6 vertices.
RVertex g_shape[80];

// The primitive list.
RVertex g_list[kPrimitiveListMax];
// Vertex count, primitive kind and texture id of the list being built; DrawPrimitiveBegin sets
// them and DrawResetState empties them.
int g_list_count = 0;
int g_list_kind = 0;
int g_list_texture = -1;

// Composes a game colour with the current alpha, so the shape functions that take game colours
// draw with the alpha set by DrawSetAlpha.
std::uint32_t WithAlpha(std::int64_t c) { return DrawDeviceColor(c, State().alpha); }

// Sets position, depth and colour only; texture coordinates are left to callers that need them, as
// DrawVertexArgb does.
inline RVertex Plain(double x, double y, std::uint32_t argb) {
  RVertex v;
  v.x = float(x), v.y = float(y), v.z = float(g_display.depth);
  v.color = argb;
  return v;
}

// Draws the first count vertices of g_shape with texture 0 bound, replacing whatever texture an
// earlier quad or primitive list left bound.
void DrawShape(RPrimitive type, int count) {
  CRenderDevice& d = RenderDevice();
  d.BindTexture(0);
  d.Draw(type, g_shape, count);
}

// SortBox uses this to find right or bottom edges that sit exactly on a pixel boundary.
bool Whole(double v) { return v == std::floor(v); }

// Sorted corners with the right and bottom edges reaching over whole pixels.
void SortBox(double& x1, double& y1, double& x2, double& y2) {
  if (x2 < x1) std::swap(x1, x2);
  if (y2 < y1) std::swap(y1, y2);
  // Example: x1 = 0, x2 = 10 becomes x2 = 10.01, so a box given as 0..10 also covers the pixel
  // column starting at 10; x2 = 10.5 is left alone.
  if (Whole(x2)) x2 += 0.01;
  if (Whole(y2)) y2 += 0.01;
}

void Rectangle(double x1, double y1, double x2, double y2, std::uint32_t c1, std::uint32_t c2,
               std::uint32_t c3, std::uint32_t c4, bool outline) {
  SortBox(x1, y1, x2, y2);
  // Corners go clockwise on screen from the top-left: c1 top-left, c2 top-right, c3 bottom-right,
  // c4 bottom-left.
  g_shape[0] = Plain(x1, y1, c1);
  g_shape[1] = Plain(x2, y1, c2);
  g_shape[2] = Plain(x2, y2, c3);
  g_shape[3] = Plain(x1, y2, c4);
  if (outline) {
    // Repeating the first corner as a fifth vertex closes the outline strip.
    g_shape[4] = g_shape[0];
    DrawShape(RPrimitive::LineStrip, 5);
  } else {
    DrawShape(RPrimitive::TriangleFan, 4);
  }
}

void Triangle(double x1, double y1, double x2, double y2, double x3, double y3, std::uint32_t c1,
              std::uint32_t c2, std::uint32_t c3, bool outline) {
  g_shape[0] = Plain(x1, y1, c1);
  g_shape[1] = Plain(x2, y2, c2);
  g_shape[2] = Plain(x3, y3, c3);
  // A fourth vertex equal to the first closes the outline; the filled form is a single triangle of
  // three vertices.
  if (outline) {
    g_shape[3] = g_shape[0];
    DrawShape(RPrimitive::LineStrip, 4);
  } else {
    DrawShape(RPrimitive::TriangleList, 3);
  }
}

void Ellipse(double x1, double y1, double x2, double y2, std::uint32_t centre, std::uint32_t rim,
             bool outline) {
  // Corner order does not matter here, because the centre is the midpoint and fabs makes the radii
  // positive; unlike rectangles, no SortBox edge widening is applied.
  const RDrawState& s = State();
  const int n = s.precision;
  const double cx = (x1 + x2) / 2, cy = (y1 + y2) / 2;
  const double rx = std::fabs(x2 - x1) / 2, ry = std::fabs(y2 - y1) / 2;
  if (outline) {
    // Starts at rim point n - 1, then rim points 0 to n - 1.
    g_shape[0] = Plain(cx + rx * s.cos_table[n - 1], cy + ry * s.sin_table[n - 1], rim);
    // Ending on rim point n - 1, where the strip began, closes the outline with n segments; n = 24
    // gives 25 vertices.
    for (int i = 0; i < n; ++i)
      g_shape[i + 1] = Plain(cx + rx * s.cos_table[i], cy + ry * s.sin_table[i], rim);
    DrawShape(RPrimitive::LineStrip, n + 1);
    return;
  }
  g_shape[0] = Plain(cx, cy, centre);
  // A fan of the centre plus rim points 0..n, where table entry n repeats angle 0 and closes the
  // fan: n + 2 vertices, at most 66 of g_shape's 80.
  for (int i = 0; i <= n; ++i)
    g_shape[i + 1] = Plain(cx + rx * s.cos_table[i], cy + ry * s.sin_table[i], rim);
  DrawShape(RPrimitive::TriangleFan, n + 2);
}

void RoundRect(double x1, double y1, double x2, double y2, std::uint32_t centre, std::uint32_t rim,
               bool outline) {
  SortBox(x1, y1, x2, y2);
  const RDrawState& s = State();
  const int n = s.precision, q = n / 4;
  const double w = x2 - x1, h = y2 - y1;
  // Corner arcs span at most 10 by 10 and shrink to the box when it is smaller; the arc centres
  // sit (mx, my) from the box centre, so each arc touches two box edges.
  const double cw = std::min(10.0, w), ch = std::min(10.0, h);
  const double cx = (x1 + x2) / 2, cy = (y1 + y2) / 2;
  const double mx = (w - cw) / 2, my = (h - ch) / 2;
  // Rim points go from index 1 on; index 0 is the centre or the closing point.
  int k = 1;
  // Arc k samples quarter k of the circle around its own corner: with y growing downward, arc 0
  // (0..90 degrees, offset +mx, +my) is the bottom-right corner, then bottom-left, top-left and
  // top-right.
  const double sx[4] = {mx, -mx, -mx, mx}, sy[4] = {my, my, -my, -my};
  // Each arc has q + 1 points; neighbouring arcs share an angle but not a centre, and the step
  // between them draws a straight side. With n = 24 and q = 6 there are 28 rim points at 1..28,
  // the closing copy at 29, and k ends at 30.
  for (int arc = 0; arc < 4; ++arc)
    for (int i = arc * q; i <= (arc + 1) * q; ++i)
      g_shape[k++] = Plain(cx + sx[arc] + s.cos_table[i] * cw / 2,
                           cy + sy[arc] + s.sin_table[i] * ch / 2, rim);
  g_shape[k++] = g_shape[1];
  if (outline) {
    // Index 0 copies index 1, so the strip can start at index 0 without a segment to the centre.
    g_shape[0] = g_shape[1];
    DrawShape(RPrimitive::LineStrip, k);
  } else {
    g_shape[0] = Plain(cx, cy, centre);
    DrawShape(RPrimitive::TriangleFan, k);
  }
}

void ThickLine(double x1, double y1, double x2, double y2, double w, std::uint32_t c1,
               std::uint32_t c2) {
  const double dx = x2 - x1, dy = y2 - y1, l = std::sqrt(dx * dx + dy * dy);
  // A zero-length line has no direction for the perpendicular and would divide by zero, so nothing
  // is drawn.
  if (l == 0) return;
  // (ox, oy) is half the width along the perpendicular; example: (0, 0) to (10, 0) with w = 4
  // gives ox = 0, oy = 2 and corners (0, 2), (10, 2), (10, -2), (0, -2). c1 colours the start end,
  // c2 the far end.
  const double ox = dy * (w / 2) / l, oy = dx * (w / 2) / l;
  g_shape[0] = Plain(x1 - ox, y1 + oy, c1);
  g_shape[1] = Plain(x2 - ox, y2 + oy, c2);
  g_shape[2] = Plain(x2 + ox, y2 - oy, c2);
  g_shape[3] = Plain(x1 + ox, y1 - oy, c1);
  DrawShape(RPrimitive::TriangleFan, 4);
}

void Line(double x1, double y1, double x2, double y2, std::uint32_t c1, std::uint32_t c2) {
  g_shape[0] = Plain(x1, y1, c1);
  g_shape[1] = Plain(x2, y2, c2);
  DrawShape(RPrimitive::LineList, 2);
}

// ---- Textured quads --------------------------------------------------------

// Binds the texture with clamped addressing; null when the id does not exist.
const RTexture* BeginQuad(int texture) {
  const RTexture* t = TextureGet(texture);
  if (!t) return nullptr;
  CRenderDevice& d = RenderDevice();
  // The sampler is rewritten only when wrapping is on, so a run of quads does not issue the same
  // state change each time.
  if (d.Sampler().wrap) {
    RSamplerState s = d.Sampler();
    s.wrap = false;
    d.SetSampler(s);
  }
  d.BindTexture(t->texture);
  return t;
}

// Quads turned by less than this (radians) are drawn upright.
constexpr double kLeastTurn = 0.01;

// Corner offsets (left, top, right, bottom) from (x, y), turned by angle.
void EmitQuad(double x, double y, double l, double t, double r, double b, double angle, double u0,
              double v0, double u1, double v1, std::uint32_t c1, std::uint32_t c2, std::uint32_t c3,
              std::uint32_t c4) {
  RVertex v[4];
  const double dx[4] = {l, r, r, l}, dy[4] = {t, t, b, b};
  const double us[4] = {u0, u1, u1, u0}, vs[4] = {v0, v0, v1, v1};
  const std::uint32_t cs[4] = {c1, c2, c3, c4};
  // Angles under kLeastTurn skip the trigonometry and use exactly cos 1, sin 0, so near-upright
  // quads land on the same corners as unturned ones; TextureQuadFitsSprite uses the same
  // threshold.
  const bool turn = std::fabs(angle) >= kLeastTurn;
  const double ca = turn ? std::cos(angle) : 1, sa = turn ? std::sin(angle) : 0;
  const float z = float(g_display.depth);
  // Turns each corner offset about (x, y); with y growing downward, a positive angle turns
  // counter-clockwise on screen, e.g. offset (1, 0) at 90 degrees lands at (x, y - 1). Corners go
  // top-left, top-right, bottom-right, bottom-left around the fan.
  for (int i = 0; i < 4; ++i) {
    v[i].x = float(x + dx[i] * ca + dy[i] * sa);
    v[i].y = float(y - dx[i] * sa + dy[i] * ca);
    v[i].z = z;
    v[i].color = cs[i];
    v[i].u = float(us[i]);
    v[i].v = float(vs[i]);
  }
  RenderDevice().Draw(RPrimitive::TriangleFan, v, 4);
}

}  // namespace

// ---- Colours -----------------------------------------------------------------

std::uint32_t DrawDeviceColor(std::int64_t c, double a) {
  // Moves the red byte of the game colour to bits 16..23 and the blue byte to bits 0..7, keeps
  // green, and puts the clamped alpha in the top byte; bits of c above the low 24 are dropped.
  // Example: c = 0x0000FF (red) with a = 1 gives 0xFFFF0000.
  const std::uint32_t alpha = std::uint32_t(RealToInt32(std::min(std::max(a * 255, 0.0), 255.0)));
  return (alpha << 24) | (std::uint32_t(c & 0xFF) << 16) | (std::uint32_t((c >> 8) & 0xFF) << 8) |
         std::uint32_t((c >> 16) & 0xFF);
}

// Channels are not clamped; huge ones wrap around the 64 bits as the
// machine's integer arithmetic does.
std::int64_t MakeColorRgb(std::int64_t r, std::int64_t g, std::int64_t b) {
  // Unsigned 64-bit arithmetic is what makes the wraparound defined; example: (255, 128, 0) gives
  // 255 + 32768 = 0x80FF.
  const auto bits = [](std::int64_t v) { return static_cast<std::uint64_t>(v); };
  return static_cast<std::int64_t>(bits(r) + 256 * bits(g) + 65536 * bits(b));
}

// Channels come from division and remainder: for 0x80FF, red is 255, green 128 and blue 0. C++
// remainders take the sign of c, so a negative c gives channels in -255..0.
std::int64_t ColorGetRed(std::int64_t c) { return c % 256; }
std::int64_t ColorGetGreen(std::int64_t c) { return (c / 256) % 256; }
std::int64_t ColorGetBlue(std::int64_t c) { return (c / 65536) % 256; }

namespace {
struct RHsv {
  double h = 0, s = 0, v = 0;
};
// h is in degrees in 0..360 (360 excluded), while s and v are in 0..1; greys and black keep hue 0.
// Example: 0x0000FF gives h 0, s 1, v 1, and 0x00FF00 gives h 120.
RHsv ToHsv(std::int64_t c) {
  const double r = ColorGetRed(c) / 255.0, g = ColorGetGreen(c) / 255.0,
               b = ColorGetBlue(c) / 255.0;
  const double mx = std::max({r, g, b}), mn = std::min({r, g, b}), d = mx - mn;
  RHsv o;
  o.v = mx;
  o.s = mx == 0 ? 0 : d / mx;
  // This also covers d = 0, where the hue formulas below would divide by zero.
  if (o.s == 0) return o;
  if (r == mx)
    o.h = (g - b) * 60 / d;
  else if (g == mx)
    o.h = (b - r) * 60 / d + 120;
  else
    o.h = (r - g) * 60 / d + 240;
  // Red-dominant colours with more blue than green come out negative; magenta gives -60, which
  // becomes 300.
  if (o.h < 0) o.h += 360;
  return o;
}
}  // namespace

// Rescales to 0..255 and truncates: 120 degrees becomes 85, and saturation 1 becomes 255.
int ColorGetHue(std::int64_t c) { return int(std::trunc(ToHsv(c).h * 255 / 360)); }
int ColorGetSaturation(std::int64_t c) { return int(std::trunc(ToHsv(c).s * 255)); }
int ColorGetValue(std::int64_t c) { return int(std::trunc(ToHsv(c).v * 255)); }

std::int64_t MakeColorHsv(std::int64_t h, std::int64_t s, std::int64_t v) {
  // Each input keeps only its low byte, so 256 acts as 0; hue byte 255 maps to 360 degrees, which
  // is folded to 0.
  double hh = double(h & 0xFF) * 360 / 255;
  if (hh == 360) hh = 0;
  const double ss = double(s & 0xFF) / 255, vv = double(v & 0xFF) / 255;
  double r = vv, g = vv, b = vv;
  if (ss != 0) {
    // The sector in [0, 6) picks one of six 60-degree segments, f is the position inside it, and
    // p, q, t are the low, falling and rising channels. Example: h = 85 (120 degrees) with s = v =
    // 255 gives sector 2, f = 0, hence r = 0, g = 1, b = 0, which is 0x00FF00; sector 5 takes the
    // default case.
    const double sector = hh / 60;
    const int i = int(std::floor(sector));
    const double f = sector - i;
    const double p = vv * (1 - ss), q = vv * (1 - ss * f), t = vv * (1 - ss * (1 - f));
    switch (i) {
      case 0:
        r = vv, g = t, b = p;
        break;
      case 1:
        r = q, g = vv, b = p;
        break;
      case 2:
        r = p, g = vv, b = t;
        break;
      case 3:
        r = p, g = q, b = vv;
        break;
      case 4:
        r = t, g = p, b = vv;
        break;
      default:
        r = vv, g = p, b = q;
        break;
    }
  }
  return MakeColorRgb(std::int64_t(std::trunc(r * 255)), std::int64_t(std::trunc(g * 255)),
                      std::int64_t(std::trunc(b * 255)));
}

std::int64_t MergeColor(std::int64_t c1, std::int64_t c2, double amount) {
  std::int64_t ch[3];
  // Blends each byte (k = 0 red, 1 green, 2 blue) as a*(1 - amount) + b*amount. amount is not
  // clamped, so values outside 0..1 extrapolate, and MakeColorRgb packs the channels unclamped.
  for (int k = 0; k < 3; ++k) {
    const double a = double((c1 >> (8 * k)) & 0xFF), b = double((c2 >> (8 * k)) & 0xFF);
    ch[k] = RealToInt64(a * (1 - amount) + b * amount);
  }
  return MakeColorRgb(ch[0], ch[1], ch[2]);
}

// ---- Drawing state -----------------------------------------------------------

void SetDrawDepth(double depth) { g_display.depth = depth; }
double DrawDepth() { return g_display.depth; }

// Stores the device form with the current alpha, so a later DrawSetAlpha only has to replace the
// top byte.
void DrawSetColor(std::int64_t colour) { State().colour = WithAlpha(colour); }

std::int32_t DrawGetColor() { return ArgbToGameColor(State().colour) & 0xFFFFFF; }

std::uint32_t DrawCurrentDeviceColor() { return State().colour; }

void DrawSetAlpha(double alpha) {
  RDrawState& s = State();
  // std::clamp passes NaN through unchanged, so the NaN check after it is what makes NaN fully
  // transparent. The clamped alpha then replaces only the top byte of the stored colour; alpha 1
  // makes it 0xFF.
  s.alpha = std::clamp(alpha, 0.0, 1.0);
  if (std::isnan(alpha)) s.alpha = 0;
  s.colour = (s.colour & 0xFFFFFFu) | (std::uint32_t(RealToInt32(s.alpha * 255)) << 24);
}

double DrawGetAlpha() { return State().alpha; }

void DrawSetCirclePrecision(int n) {
  RDrawState& s = State();
  // Clamps to 4..64 and rounds down to a multiple of 4: 3 becomes 4, 30 becomes 28, 100 becomes
  // 64. The multiple of 4 lets RoundRect cut four equal arcs, and the cap of 64 keeps the 65-entry
  // tables and g_shape in bounds.
  n = std::min(64, std::max(4, n));
  n -= n % 4;
  s.precision = n;
  // Rebuilt up to and including index n, whose entry repeats angle 0 to close loops.
  for (int i = 0; i <= n; ++i) {
    s.cos_table[i] = std::cos(2 * kPi * i / n);
    s.sin_table[i] = std::sin(2 * kPi * i / n);
  }
}

int DrawCirclePrecision() { return State().precision; }

void DrawSetBlendModeExt(int source, int destination) {
  // Records the factors in g_display as well as setting them on the device.
  g_display.blend_src = source, g_display.blend_dst = destination;
  RenderDevice().SetBlend({source, destination});
}

void DrawSetBlendMode(int mode) {
  // Modes other than 1, 2 and 3 fall back to the factor pair of mode 0.
  switch (mode) {
    case 1:
      DrawSetBlendModeExt(5, 2);
      break;
    case 2:
      DrawSetBlendModeExt(5, 4);
      break;
    case 3:
      DrawSetBlendModeExt(1, 4);
      break;
    default:
      DrawSetBlendModeExt(5, 6);
      break;
  }
}

void DrawResetState() {
  // Alpha is reset before colour because DrawSetColor composes the colour with the alpha in force;
  // in the other order, black would keep the old alpha. The primitive list is emptied as well.
  DrawSetAlpha(1);
  DrawSetColor(0);
  DrawSetCirclePrecision(24);
  g_list_count = 0, g_list_kind = 0, g_list_texture = -1;
}

void DrawClear(int colour) { DisplayClear(colour, 1); }
void DrawClearAlpha(int colour, double alpha) { DisplayClear(colour, alpha); }

// ---- Untextured shapes -------------------------------------------------------

void DrawPoint(double x, double y) {
  g_shape[0] = Plain(x, y, State().colour);
  DrawShape(RPrimitive::PointList, 1);
}

void DrawPointColor(double x, double y, std::int64_t c) {
  g_shape[0] = Plain(x, y, WithAlpha(c));
  DrawShape(RPrimitive::PointList, 1);
}

void DrawLine(double x1, double y1, double x2, double y2) {
  Line(x1, y1, x2, y2, State().colour, State().colour);
}

void DrawLineColor(double x1, double y1, double x2, double y2, std::int64_t c1, std::int64_t c2) {
  Line(x1, y1, x2, y2, WithAlpha(c1), WithAlpha(c2));
}

void DrawLineWidth(double x1, double y1, double x2, double y2, double w) {
  ThickLine(x1, y1, x2, y2, w, State().colour, State().colour);
}

void DrawLineWidthColor(double x1, double y1, double x2, double y2, double w, std::int64_t c1,
                        std::int64_t c2) {
  ThickLine(x1, y1, x2, y2, w, WithAlpha(c1), WithAlpha(c2));
}

void DrawRectangle(double x1, double y1, double x2, double y2, bool outline) {
  const std::uint32_t c = State().colour;
  Rectangle(x1, y1, x2, y2, c, c, c, c, outline);
}

void DrawRectangleColor(double x1, double y1, double x2, double y2, std::int64_t c1,
                        std::int64_t c2, std::int64_t c3, std::int64_t c4, bool outline) {
  Rectangle(x1, y1, x2, y2, WithAlpha(c1), WithAlpha(c2), WithAlpha(c3), WithAlpha(c4), outline);
}

void DrawRoundRect(double x1, double y1, double x2, double y2, bool outline) {
  RoundRect(x1, y1, x2, y2, State().colour, State().colour, outline);
}

void DrawRoundRectColor(double x1, double y1, double x2, double y2, std::int64_t c1,
                        std::int64_t c2, bool outline) {
  RoundRect(x1, y1, x2, y2, WithAlpha(c1), WithAlpha(c2), outline);
}

void DrawTriangle(double x1, double y1, double x2, double y2, double x3, double y3, bool outline) {
  const std::uint32_t c = State().colour;
  Triangle(x1, y1, x2, y2, x3, y3, c, c, c, outline);
}

void DrawTriangleColor(double x1, double y1, double x2, double y2, double x3, double y3,
                       std::int64_t c1, std::int64_t c2, std::int64_t c3, bool outline) {
  Triangle(x1, y1, x2, y2, x3, y3, WithAlpha(c1), WithAlpha(c2), WithAlpha(c3), outline);
}

void DrawEllipse(double x1, double y1, double x2, double y2, bool outline) {
  Ellipse(x1, y1, x2, y2, State().colour, State().colour, outline);
}

void DrawEllipseColor(double x1, double y1, double x2, double y2, std::int64_t c1, std::int64_t c2,
                      bool outline) {
  Ellipse(x1, y1, x2, y2, WithAlpha(c1), WithAlpha(c2), outline);
}

void DrawCircle(double x, double y, double r, bool outline) {
  DrawEllipse(x - r, y - r, x + r, y + r, outline);
}

void DrawCircleColor(double x, double y, double r, std::int64_t c1, std::int64_t c2, bool outline) {
  DrawEllipseColor(x - r, y - r, x + r, y + r, c1, c2, outline);
}

void DrawArrow(double x1, double y1, double x2, double y2, double size) {
  const double dx = x2 - x1, dy = y2 - y1, l = std::sqrt(dx * dx + dy * dy);
  // A zero-length arrow draws nothing, and the head is never longer than the shaft.
  if (l == 0) return;
  size = std::min(size, l);
  const std::uint32_t c = State().colour;
  Line(x1, y1, x2, y2, c, c);
  // (ux, uy) is the shaft direction scaled to the head length; the head's base points sit size
  // back from the tip and size/3 to either side. Example: (0, 0) to (30, 0) with size 9 gives base
  // points (21, 3) and (21, -3).
  const double ux = dx * size / l, uy = dy * size / l;
  Triangle(x2, y2, x2 - ux - uy / 3, y2 - uy + ux / 3, x2 - ux + uy / 3, y2 - uy - ux / 3, c, c, c,
           false);
}

void DrawButton(double x1, double y1, double x2, double y2, bool up) {
  // Light fills the upper-left triangle and dark the lower-right, swapped for a pressed button;
  // both use the current alpha, and the face in the current colour is inset by 2 on each side.
  std::uint32_t light = WithAlpha(0xFFFFFF), dark = WithAlpha(0x808080);
  if (!up) std::swap(light, dark);
  Triangle(x1, y1, x2, y1, x1, y2, light, light, light, false);
  Triangle(x1, y2, x2, y1, x2, y2, dark, dark, dark, false);
  DrawRectangle(x1 + 2, y1 + 2, x2 - 2, y2 - 2, false);
}

void DrawHealthbar(double x1, double y1, double x2, double y2, double amount,
                   std::int64_t back_colour, std::int64_t min_colour, std::int64_t max_colour,
                   int direction, bool show_back, bool show_border) {
  // mid is the halfway colour; the bar runs from min to mid over amounts 0..50 and from mid to max
  // over 50..100.
  const std::int64_t mid = MergeColor(min_colour, max_colour, 0.5);
  const std::uint32_t black = WithAlpha(0);
  // The border around the back is drawn only together with the back; a second border below frames
  // the filled part.
  if (show_back) {
    const std::uint32_t b = WithAlpha(back_colour);
    Rectangle(x1, y1, x2, y2, b, b, b, b, false);
    if (show_border) Rectangle(x1, y1, x2, y2, black, black, black, black, true);
  }
  amount = std::clamp(amount, 0.0, 100.0);
  // Each case moves only the edge opposite the bar's start. Example: amount 75 with direction 0
  // keeps x1, moves x2 to 75% of the width, and colours the bar MergeColor(mid, max, 0.5).
  const double f = amount / 100;
  switch (direction) {
    case 1:
      x1 = x2 - (x2 - x1) * f;
      break;
    case 2:
      y2 = y1 + (y2 - y1) * f;
      break;
    case 3:
      y1 = y2 - (y2 - y1) * f;
      break;
    default:
      x2 = x1 + (x2 - x1) * f;
      break;
  }
  const std::uint32_t bar =
      WithAlpha(amount <= 50 ? MergeColor(min_colour, mid, amount / 50)
                             : MergeColor(mid, max_colour, (amount - 50) / 50));
  Rectangle(x1, y1, x2, y2, bar, bar, bar, bar, false);
  if (show_border) Rectangle(x1, y1, x2, y2, black, black, black, black, true);
}

bool DrawPath(int index, double x, double y, bool absolute) {
  const CPath* path = GetPath(index);
  if (!path) return false;
  // One strip point about every 4 units of path length, rounded: a length of 40 gives n = 10 and
  // 11 points at positions 0, 0.1, ..., 1.
  const double n = std::nearbyint(path->Length() / 4);
  // Written as !(n >= 1), so a NaN length draws nothing, as does a path shorter than about 2
  // units, while the path still counts as found.
  if (!(n >= 1)) return true;
  double ox = 0, oy = 0;
  // Relative drawing shifts the whole path so its start point lands on (x, y).
  if (!absolute) {
    const RPathPoint start = path->PositionAt(0);
    ox = x - start.x;
    oy = y - start.y;
  }
  // One line strip through the primitive list: at most its 1001 points,
  // which also bounds the work for a path of huge length.
  static RVertex strip[kPrimitiveListMax];
  // strip lives in static storage rather than on the stack; every point takes the current colour.
  const std::uint32_t colour = State().colour;
  int count = 0;
  // j counts in doubles up to n inclusive, and the count check stops at kPrimitiveListMax points,
  // before the path's end when n is 1000 or more.
  for (double j = 0; j <= n && count < kPrimitiveListMax; ++j) {
    const RPathPoint p = path->PositionAt(j / n);
    strip[count++] = Plain(p.x + ox, p.y + oy, colour);
  }
  CRenderDevice& d = RenderDevice();
  d.BindTexture(0);
  d.Draw(RPrimitive::LineStrip, strip, count);
  return true;
}

// ---- Primitive lists ---------------------------------------------------------

void DrawPrimitiveBegin(int kind, int texture) {
  // Only the counters are reset; vertices left in g_list from an earlier list are overwritten as
  // new ones arrive.
  g_list_count = 0;
  g_list_kind = kind;
  g_list_texture = texture;
}

void DrawVertex(double x, double y) { DrawVertexArgb(x, y, 0, 0, State().colour); }

void DrawVertexArgb(double x, double y, double u, double v, std::uint32_t argb) {
  // Once 1001 vertices are stored, further ones are dropped and the list still draws what it
  // holds.
  if (g_list_count >= kPrimitiveListMax) return;
  RVertex& p = g_list[g_list_count++];
  p = Plain(x, y, argb);
  p.u = float(u), p.v = float(v);
}

void DrawPrimitiveEnd() {
  // Kinds outside 1..6 draw nothing; the kind is cast directly, so RPrimitive values 1..6 have to
  // match the list kinds in the same order.
  if (g_list_kind < 1 || g_list_kind > 6) return;
  // The list's texture is bound for the draw and texture 0 is rebound after it. The count is left
  // as it is, so DrawPrimitiveCount still reports it and a second End draws the same list again.
  TextureBind(g_list_texture);
  CRenderDevice& d = RenderDevice();
  d.Draw(static_cast<RPrimitive>(g_list_kind), g_list, g_list_count);
  d.BindTexture(0);
}

int DrawPrimitiveCount() { return g_list_count; }

// ---- Textured quads ----------------------------------------------------------

void DrawTextureQuad(int texture, double x, double y) {
  const RTexture* t = BeginQuad(texture);
  if (!t) return;
  // The -0.5 offsets shift every corner half a pixel up and left. The far texture coordinate is
  // width/texture_width because the texture may be larger than the image; a 100-wide image in a
  // 128-wide texture reaches u = 0.78125. The corners are opaque white.
  EmitQuad(x, y, -0.5, -0.5, t->width - 0.5, t->height - 0.5, 0, 0, 0,
           double(t->width) / t->texture_width, double(t->height) / t->texture_height, 0xFFFFFFFFu,
           0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu);
}

namespace {
// The corner offsets (left, top, right, bottom) of DrawTextureQuadExt's quad.
struct RQuadOffsets {
  double l, t, r, b;
};
RQuadOffsets QuadExtOffsets(const RTexture* t, double xscale, double yscale, double ox, double oy) {
  // Places image pixel (ox, oy) on (x, y), scaled; example: width 32, ox 16, xscale 2 gives l =
  // -32.5 and r = 31.5. A negative scale swaps the sides, which mirrors the quad.
  return {-xscale * ox - 0.5, -yscale * oy - 0.5, xscale * (t->width - ox) - 0.5,
          yscale * (t->height - oy) - 0.5};
}
}  // namespace

void DrawTextureQuadExt(int texture, double x, double y, double xscale, double yscale, double angle,
                        int colour, double alpha, double ox, double oy) {
  const RTexture* t = BeginQuad(texture);
  if (!t) return;
  const std::uint32_t c = DrawDeviceColor(colour, alpha);
  const RQuadOffsets q = QuadExtOffsets(t, xscale, yscale, ox, oy);
  EmitQuad(x, y, q.l, q.t, q.r, q.b, angle, 0, 0, double(t->width) / t->texture_width,
           double(t->height) / t->texture_height, c, c, c, c);
}

double DrawQuadSpriteScale() {
  // 0 without a device, which TextureQuadFitsSprite treats as quads not being able to go as
  // sprites.
  return DisplayDeviceExists() ? RenderDevice().SpritePixelScale() : 0;
}

bool TextureQuadFitsSprite(int texture, double xscale, double yscale, double angle,
                           double pixel_scale) {
  // The negated comparisons make NaN scales or a NaN pixel scale fail too. A turn of kLeastTurn or
  // more is refused because EmitQuad would turn it, while both paths draw smaller angles upright.
  if (!(pixel_scale > 0) || !(xscale > 0) || !(yscale > 0) || std::fabs(angle) >= kLeastTurn)
    return false;
  // Example: a 64-wide image at xscale 2 with pixel_scale 1 needs 129 to be within MaxSpriteSize.
  const RTexture* t = TextureGet(texture);
  // The sprite reaches a little past the quad.
  return t && std::max(xscale * t->width, yscale * t->height) * pixel_scale + 1 <=
                  RenderDevice().MaxSpriteSize();
}

bool DrawTextureQuadAsSprite(int texture, double x, double y, double xscale, double yscale,
                             double angle, int colour, double alpha, double ox, double oy,
                             double pixel_scale) {
  if (!TextureQuadFitsSprite(texture, xscale, yscale, angle, pixel_scale)) return false;
  // TextureQuadFitsSprite passes only when TextureGet found this texture, which BeginQuad looks up
  // again.
  const RTexture* t = BeginQuad(texture);
  const RQuadOffsets q = QuadExtOffsets(t, xscale, yscale, ox, oy);
  // The corners as EmitQuad places them upright.
  RVertex v;
  v.x = float(x + q.l);
  v.y = float(y + q.t);
  // One sprite vertex carries both corners, top-left in x, y and bottom-right in nx, ny, with u, v
  // the far texture corner; the angle is unused because it is known to be below kLeastTurn.
  v.nx = float(x + q.r);
  v.ny = float(y + q.b);
  v.z = float(g_display.depth);
  v.color = DrawDeviceColor(colour, alpha);
  v.u = float(double(t->width) / t->texture_width);
  v.v = float(double(t->height) / t->texture_height);
  RenderDevice().DrawSprites(&v, 1);
  return true;
}

void DrawTextureQuadGeneral(int texture, double left, double top, double width, double height,
                            double x, double y, double xscale, double yscale, double angle, int c1,
                            int c2, int c3, int c4, double alpha) {
  const RTexture* t = BeginQuad(texture);
  if (!t) return;
  // Texture coordinates are the pixel rectangle left, top, width, height divided by the texture
  // size. The quad's top-left, not an origin, sits on (x, y) and is the point it turns about.
  // Corner colours go c1 top-left, c2 top-right, c3 bottom-right, c4 bottom-left, all with the
  // same alpha.
  const double tw = t->texture_width, th = t->texture_height;
  EmitQuad(x, y, -0.5, -0.5, xscale * width - 0.5, yscale * height - 0.5, angle, left / tw,
           top / th, (left + width) / tw, (top + height) / th, DrawDeviceColor(c1, alpha),
           DrawDeviceColor(c2, alpha), DrawDeviceColor(c3, alpha), DrawDeviceColor(c4, alpha));
}

void DrawTextureQuadPart(int texture, double left, double top, double width, double height,
                         double x, double y, double xscale, double yscale, double angle, int colour,
                         double alpha) {
  DrawTextureQuadGeneral(texture, left, top, width, height, x, y, xscale, yscale, angle, colour,
                         colour, colour, colour, alpha);
}

namespace {
// The first column (or row) of a tiling and its step; step 0 means one only.
int TileStart(double pos, int size, double area_start, bool tile) {
  // Example: pos 10, size 32, area start 100: s = 10 becomes -22, then jumps ceil(90 / 32) = 3
  // steps to 74, the last start whose tile (74..106) still reaches 100. Without tiling, the
  // rounded position is returned as it is.
  const int p = RealToInt32(pos);
  if (!tile) return p;
  // size is at least 1, because DrawTextureQuadTiled returns before that otherwise. The C++
  // remainder keeps p's sign, and a positive remainder is moved one size back, so s starts in
  // -size + 1..0.
  int s = p % size;
  if (s > 0) s -= size;
  // Steps forward to the last start that still reaches the area, in one go:
  // an area far from the image would otherwise take as many steps.
  if (s + size < area_start) s += size * RealToInt32(std::ceil((area_start - size - s) / size));
  if (s + size < area_start) s += size;  // when the division landed exactly on the edge
  return s;
}
}  // namespace

void DrawTextureQuadTiled(int texture, double x, double y, double xscale, double yscale, int colour,
                          double alpha, double ox, double oy, double area_left, double area_top,
                          double area_width, double area_height, bool across, bool down) {
  const RTexture* t = BeginQuad(texture);
  if (!t) return;
  const int w = t->width, h = t->height;
  // Tile steps are the scaled image size rounded to whole pixels; a tile under one pixel in either
  // direction draws nothing.
  const int tw = RealToInt32(w * xscale), th = RealToInt32(h * yscale);
  if (tw < 1 || th < 1) return;
  const std::uint32_t c = DrawDeviceColor(colour, alpha);
  const double u1 = double(w) / t->texture_width, v1 = double(h) / t->texture_height;
  // The same corner offsets as QuadExtOffsets, computed once for all tiles.
  const double l = -xscale * ox - 0.5, r = xscale * (w - ox) - 0.5;
  const double top = -yscale * oy - 0.5, bottom = yscale * (h - oy) - 0.5;
  const int y0 = TileStart(y, th, area_top, down);
  // Columns start at TileStart and step by tw until the area's right edge, and rows likewise by
  // th. Without across or down, TileStart returns the rounded position, and the breaks end that
  // loop after its first pass.
  for (int cx = TileStart(x, tw, area_left, across); cx < area_left + area_width; cx += tw) {
    for (int cy = y0; cy < area_top + area_height; cy += th) {
      EmitQuad(cx, cy, l, top, r, bottom, 0, 0, 0, u1, v1, c, c, c, c);
      if (!down) break;
    }
    if (!across) break;
  }
}

// ---- Sprites and backgrounds -------------------------------------------------

namespace {
// The texture of a sprite's subimage, or -1 (without images); null sprite
// when it does not exist.
const CSprite* SpriteAndTexture(int sprite, int subimage, int& texture) {
  const CSprite* s = GetSprite(sprite);
  texture = s ? s->ImageTexture(subimage) : -1;
  return s;
}
}  // namespace

bool DrawSprite(int sprite, int subimage, double x, double y) {
  int t;
  const CSprite* s = SpriteAndTexture(sprite, subimage, t);
  if (!s) return false;
  // Unscaled and unturned, so subtracting the origin puts the origin on (x, y).
  DrawTextureQuad(t, x - s->xorigin, y - s->yorigin);
  return true;
}

bool DrawSpriteExt(int sprite, int subimage, double x, double y, double xscale, double yscale,
                   double angle_degrees, int colour, double alpha) {
  int t;
  const CSprite* s = SpriteAndTexture(sprite, subimage, t);
  if (!s) return false;
  // The sprite's origin lands on (x, y) and is the point it turns about; degrees become radians
  // here.
  DrawTextureQuadExt(t, x, y, xscale, yscale, angle_degrees * kPi / 180, colour, alpha, s->xorigin,
                     s->yorigin);
  return true;
}

bool DrawSpriteStretched(int sprite, int subimage, double x, double y, double width, double height,
                         int colour, double alpha) {
  int t;
  const CSprite* s = SpriteAndTexture(sprite, subimage, t);
  if (!s) return false;
  // Non-positive sizes draw nothing but still count as success; the check also keeps the scale
  // divisions from dividing by a zero sprite size. The image is stretched to width by height with
  // its top-left at (x, y).
  if (width <= 0 || height <= 0 || s->width <= 0 || s->height <= 0) return true;
  DrawTextureQuadExt(t, x, y, width / s->width, height / s->height, 0, colour, alpha, 0, 0);
  return true;
}

bool DrawSpritePart(int sprite, int subimage, int left, int top, int width, int height, double x,
                    double y, double xscale, double yscale, int colour, double alpha) {
  int t;
  const CSprite* s = SpriteAndTexture(sprite, subimage, t);
  if (!s) return false;
  // Neither origin nor angle applies: the part's top-left sits on (x, y).
  DrawTextureQuadPart(t, left, top, width, height, x, y, xscale, yscale, 0, colour, alpha);
  return true;
}

bool DrawSpriteGeneral(int sprite, int subimage, int left, int top, int width, int height, double x,
                       double y, double xscale, double yscale, double angle_degrees, int c1, int c2,
                       int c3, int c4, double alpha) {
  int t;
  const CSprite* s = SpriteAndTexture(sprite, subimage, t);
  if (!s) return false;
  DrawTextureQuadGeneral(t, left, top, width, height, x, y, xscale, yscale,
                         angle_degrees * kPi / 180, c1, c2, c3, c4, alpha);
  return true;
}

bool DrawSpriteTiled(int sprite, int subimage, double x, double y, double xscale, double yscale,
                     int colour, double alpha, double area_left, double area_top, double area_width,
                     double area_height) {
  int t;
  const CSprite* s = SpriteAndTexture(sprite, subimage, t);
  if (!s) return false;
  // Tiles in both directions, offset by the sprite's origin.
  DrawTextureQuadTiled(t, x, y, xscale, yscale, colour, alpha, s->xorigin, s->yorigin, area_left,
                       area_top, area_width, area_height, true, true);
  return true;
}

bool DrawBackground(int background, double x, double y) {
  const CBackground* b = GetBackground(background);
  if (!b) return false;
  // Backgrounds have no origin, so the top-left goes on (x, y).
  DrawTextureQuad(b->texture, x, y);
  return true;
}

bool DrawBackgroundExt(int background, double x, double y, double xscale, double yscale,
                       double angle_degrees, int colour, double alpha) {
  const CBackground* b = GetBackground(background);
  if (!b) return false;
  DrawTextureQuadExt(b->texture, x, y, xscale, yscale, angle_degrees * kPi / 180, colour, alpha, 0,
                     0);
  return true;
}

bool DrawBackgroundStretched(int background, double x, double y, double width, double height,
                             int colour, double alpha) {
  const CBackground* b = GetBackground(background);
  if (!b) return false;
  // Same guard as DrawSpriteStretched: success without drawing for empty sizes.
  if (width <= 0 || height <= 0 || b->width <= 0 || b->height <= 0) return true;
  DrawTextureQuadExt(b->texture, x, y, width / b->width, height / b->height, 0, colour, alpha, 0,
                     0);
  return true;
}

bool DrawBackgroundPart(int background, int left, int top, int width, int height, double x,
                        double y, double xscale, double yscale, int colour, double alpha) {
  const CBackground* b = GetBackground(background);
  if (!b) return false;
  DrawTextureQuadPart(b->texture, left, top, width, height, x, y, xscale, yscale, 0, colour, alpha);
  return true;
}

bool DrawBackgroundGeneral(int background, int left, int top, int width, int height, double x,
                           double y, double xscale, double yscale, double angle_degrees, int c1,
                           int c2, int c3, int c4, double alpha) {
  const CBackground* b = GetBackground(background);
  if (!b) return false;
  DrawTextureQuadGeneral(b->texture, left, top, width, height, x, y, xscale, yscale,
                         angle_degrees * kPi / 180, c1, c2, c3, c4, alpha);
  return true;
}

bool DrawBackgroundTiled(int background, double x, double y, double xscale, double yscale,
                         int colour, double alpha, double area_left, double area_top,
                         double area_width, double area_height, bool across, bool down) {
  const CBackground* b = GetBackground(background);
  if (!b) return false;
  // Origin 0, with across and down passed through, unlike sprites, which always tile both ways.
  DrawTextureQuadTiled(b->texture, x, y, xscale, yscale, colour, alpha, 0, 0, area_left, area_top,
                       area_width, area_height, across, down);
  return true;
}
