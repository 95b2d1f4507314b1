// The fourteen built-in particle shapes: grey-level pictures of 64 x 64
// pixels computed here (white where the shape is solid, black where it is
// empty), turned into white textures whose alpha is the grey level. The
// centre of each picture is the particle's position.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <numbers>

#include "graphics/Graphics_D3D.h"
#include "graphics/Graphics_Texture.h"
#include "particles/Particle_System.h"

namespace {

constexpr int kSide = 64;
constexpr double kPi = std::numbers::pi;

using Mask = std::array<std::uint8_t, kSide * kSide>;

// 1 inside, 0 outside, with a one-pixel soft edge at signed distance d
// (negative inside).
double Edge(double d) { return std::clamp(0.5 - d, 0.0, 1.0); }

// Distance from (px, py) to the segment (ax, ay)-(bx, by).
double SegmentDistance(double px, double py, double ax, double ay, double bx, double by) {
  const double vx = bx - ax, vy = by - ay;
  const double t = std::clamp(((px - ax) * vx + (py - ay) * vy) / (vx * vx + vy * vy), 0.0, 1.0);
  const double dx = px - ax - t * vx, dy = py - ay - t * vy;
  return std::sqrt(dx * dx + dy * dy);
}

// Smooth value noise in [0, 1] over a lattice of the given cell size.
double Hash(int x, int y, int salt) {
  std::uint32_t h = static_cast<std::uint32_t>(x) * 374761393u +
                    static_cast<std::uint32_t>(y) * 668265263u +
                    static_cast<std::uint32_t>(salt) * 2246822519u;
  h = (h ^ (h >> 13)) * 1274126177u;
  return double((h ^ (h >> 16)) & 0xFFFF) / 65535.0;
}
double Noise(double x, double y, double cell, int salt) {
  const double fx = x / cell, fy = y / cell;
  const int ix = static_cast<int>(std::floor(fx)), iy = static_cast<int>(std::floor(fy));
  double tx = fx - ix, ty = fy - iy;
  tx = tx * tx * (3 - 2 * tx), ty = ty * ty * (3 - 2 * ty);
  const double a = Hash(ix, iy, salt), b = Hash(ix + 1, iy, salt);
  const double c = Hash(ix, iy + 1, salt), d = Hash(ix + 1, iy + 1, salt);
  return (a + (b - a) * tx) + ((c + (d - c) * tx) - (a + (b - a) * tx)) * ty;
}
// Two octaves of noise.
double Turbulence(double x, double y, int salt) {
  return (2 * Noise(x, y, 12, salt) + Noise(x, y, 6, salt + 1)) / 3;
}

// Signed distance to a regular five-pointed star of outer radius r.
double StarDistance(double x, double y, double r) {
  const double inner = r * 0.42;
  // The star as a polygon of ten vertices, pointing up.
  double px[10], py[10];
  for (int i = 0; i < 10; ++i) {
    const double a = -kPi / 2 + i * kPi / 5;
    const double rad = (i % 2 == 0) ? r : inner;
    px[i] = std::cos(a) * rad, py[i] = std::sin(a) * rad;
  }
  double d = 1e9;
  bool inside = false;
  for (int i = 0, j = 9; i < 10; j = i++) {
    d = std::min(d, SegmentDistance(x, y, px[j], py[j], px[i], py[i]));
    if ((py[i] > y) != (py[j] > y) && x < (px[j] - px[i]) * (y - py[i]) / (py[j] - py[i]) + px[i])
      inside = !inside;
  }
  return inside ? -d : d;
}

// Brightness of shape s at (x, y), relative to the centre, in 0 .. 1.
double ShapeValue(int s, double x, double y) {
  const double r = std::sqrt(x * x + y * y);
  switch (s) {
    case 0:  // pixel: a small solid dot
      return Edge(std::max(std::abs(x), std::abs(y)) - 2);
    case 1:  // disk
      return Edge(r - 30);
    case 2:  // square
      return Edge(std::max(std::abs(x), std::abs(y)) - 28);
    case 3:  // line: a thin horizontal bar across the picture, ends softened
      return Edge(std::abs(y) - 2) * std::clamp((32 - std::abs(x)) / 4, 0.0, 1.0);
    case 4:  // star
      return Edge(StarDistance(x, y, 30));
    case 5:  // circle: a thin outline
      return Edge(std::abs(r - 28) - 1.5);
    case 6: {  // ring: a soft band
      const double d = (r - 24) / 5;
      return std::exp(-d * d);
    }
    case 7:  // sphere: a disk lit brightest at its centre
      return r >= 30 ? 0.0 : std::sqrt(1 - (r / 30) * (r / 30));
    case 8: {  // flare: a bright core with a glow and long thin rays
      const double glow = std::exp(-r / 7);
      const double rays = std::exp(-std::abs(x) / 1.2) * std::max(0.0, 1 - std::abs(y) / 31) +
                          std::exp(-std::abs(y) / 1.2) * std::max(0.0, 1 - std::abs(x) / 31);
      return std::min(1.0, glow + 0.6 * rays);
    }
    case 9: {  // spark: four rays and four shorter diagonal ones
      const double fade = std::max(0.0, 1 - r / 31);
      const double axes = std::exp(-std::min(std::abs(x), std::abs(y)) / 1.0);
      const double diagonals =
          std::exp(-std::abs(std::abs(x) - std::abs(y)) / 1.2) * std::max(0.0, 1 - r / 20);
      return std::min(1.0, (axes + 0.7 * diagonals) * fade + std::exp(-r / 3));
    }
    case 10: {  // explosion: a ragged blob, brighter inside
      const double a = std::atan2(y, x);
      const double edge = 22 + 4 * std::sin(5 * a) + 3 * std::sin(9 * a + 1) +
                          6 * (Turbulence(x + 32, y + 32, 10) - 0.5);
      const double body = std::clamp((edge - r) / 8, 0.0, 1.0);
      return body * (0.55 + 0.45 * Turbulence(x + 32, y + 32, 20));
    }
    case 11: {  // cloud: overlapping soft puffs
      static constexpr double puffs[5][3] = {
          {0, 4, 14}, {-14, 6, 10}, {14, 6, 10}, {-6, -6, 11}, {8, -5, 10}};
      double v = 0;
      for (const auto& p : puffs) {
        const double dx = x - p[0], dy = y - p[1];
        v = std::max(v, 1 - (dx * dx + dy * dy) / (p[2] * p[2] * 1.6));
      }
      return std::clamp(v * 1.4, 0.0, 1.0);
    }
    case 12: {  // smoke: a faint wispy blob
      const double fall = std::max(0.0, 1 - r / 30);
      return std::clamp(fall * fall * (0.3 + 1.1 * Turbulence(x + 32, y + 32, 30)), 0.0, 1.0);
    }
    case 13: {  // snow: a flake of six arms with side branches
      double d = 1e9;
      for (int arm = 0; arm < 6; ++arm) {
        const double a = arm * kPi / 3, ca = std::cos(a), sa = std::sin(a);
        d = std::min(d, SegmentDistance(x, y, 0, 0, ca * 28, sa * 28));
        for (double at : {14.0, 21.0}) {
          const double bx = ca * at, by = sa * at, len = at == 14.0 ? 8 : 5;
          for (double side : {-1.0, 1.0}) {
            const double ba = a + side * kPi / 4;
            d = std::min(
                d, SegmentDistance(x, y, bx, by, bx + std::cos(ba) * len, by + std::sin(ba) * len));
          }
        }
      }
      return Edge(d - 1.5);
    }
    default:
      return 0;
  }
}

Mask MakeMask(int s) {
  Mask mask{};
  for (int py = 0; py < kSide; ++py)
    for (int px = 0; px < kSide; ++px) {
      const double v = ShapeValue(s, px + 0.5 - kSide / 2, py + 0.5 - kSide / 2);
      mask[std::size_t(py) * kSide + px] = static_cast<std::uint8_t>(std::lround(255 * v));
    }
  return mask;
}

const std::array<Mask, kShapeCount>& Masks() {
  static const std::array<Mask, kShapeCount> masks = [] {
    std::array<Mask, kShapeCount> made;
    for (int s = 0; s < kShapeCount; ++s) made[std::size_t(s)] = MakeMask(s);
    return made;
  }();
  return masks;
}

int g_textures[kShapeCount] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};

}  // namespace

const std::uint8_t* PartShapeMask(int shape) {
  if (shape < 0 || shape >= kShapeCount) return nullptr;
  return Masks()[std::size_t(shape)].data();
}

int PartShapeTexture(int shape) {
  if (shape < 0 || shape >= kShapeCount || !DisplayDeviceExists()) return -1;
  int& texture = g_textures[shape];
  // A texture table emptied by a new device loses the shapes: make them again.
  const RTexture* t = TextureGet(texture);
  if (!t || t->width != kSide || t->height != kSide) texture = -1;
  if (texture < 0) texture = TextureFromAlphaMap(kSide, kSide, PartShapeMask(shape));
  return texture;
}
