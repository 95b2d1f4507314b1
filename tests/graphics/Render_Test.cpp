// The drawing device on the off-screen context: what is drawn is read back
// and compared with the colours the fixed-function rules give.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <vector>

#include "platform/Platform_Render.h"

namespace {

constexpr int kSize = 64;

class RenderTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ASSERT_TRUE(RenderDevice().Create(nullptr, kSize, kSize)) << RenderDevice().LastError(); }
  static void TearDownTestSuite() { RenderDevice().Release(); }

  void SetUp() override {
    CRenderDevice& d = RenderDevice();
    d.SetRenderTarget(0);
    d.SetViewport(0, 0, kSize, kSize);
    d.SetBlend({});
    d.SetSampler({false, false});
    d.SetRaster({});
    d.SetShade({});
    d.BindTexture(0);
    // The 2D camera over the room rectangle (0, 0, kSize, kSize).
    const float c = kSize / 2.0f;
    d.SetTransform(RTransform::World, MatrixIdentity());
    d.SetTransform(RTransform::View, MatrixLookAtLH({c, c, -16000}, {c, c, 0}, {0, 1, 0}));
    d.SetTransform(RTransform::Projection, MatrixOrthoLH(kSize, -kSize, 1, 32000));
  }

  static std::uint32_t Pixel(int x, int y) {
    std::uint32_t p = 0;
    EXPECT_TRUE(RenderDevice().ReadPixels(x, y, 1, 1, &p));
    return p;
  }

  // A quad covering pixels x0..x1-1, y0..y1-1 with texture coordinates (u0, v0)..(u1, v1).
  static void Quad(float x0, float y0, float x1, float y1, std::uint32_t color, float u0 = 0,
                   float v0 = 0, float u1 = 1, float v1 = 1) {
    RVertex v[4];
    v[0] = {x0 - 0.5f, y0 - 0.5f, 0, 0, 0, 0, color, u0, v0};
    v[1] = {x1 - 0.5f, y0 - 0.5f, 0, 0, 0, 0, color, u1, v0};
    v[2] = {x0 - 0.5f, y1 - 0.5f, 0, 0, 0, 0, color, u0, v1};
    v[3] = {x1 - 0.5f, y1 - 0.5f, 0, 0, 0, 0, color, u1, v1};
    RenderDevice().Draw(RPrimitive::TriangleStrip, v, 4);
  }

  static RTextureHandle Texture(int w, int h, const std::vector<std::uint32_t>& px) {
    int tw = 0, th = 0;
    RTextureHandle t = RenderDevice().CreateTexture(w, h, false, &tw, &th);
    EXPECT_NE(t, 0u);
    EXPECT_TRUE(RenderDevice().FillTexture(t, 0, 0, w, h, px.data(), w));
    return t;
  }
};

// Per-channel closeness: rasterisers may round the last bit differently.
::testing::AssertionResult Near(std::uint32_t got, std::uint32_t want, int tol = 2) {
  for (int s = 0; s < 32; s += 8) {
    const int a = (got >> s) & 0xFF, b = (want >> s) & 0xFF;
    if (std::abs(a - b) > tol) {
      char text[64];
      std::snprintf(text, sizeof text, "got 0x%08X want 0x%08X", got, want);
      return ::testing::AssertionFailure() << text;
    }
  }
  return ::testing::AssertionSuccess();
}

TEST_F(RenderTest, ClearFillsTheTargetAndReadsBackOpaque) {
  for (std::uint32_t c : {0xFF000000u, 0xFFFF0000u, 0xFF00FF00u, 0x000000FFu, 0x80123456u}) {
    RenderDevice().Clear(c);
    EXPECT_EQ(Pixel(0, 0), c | 0xFF000000u);
    EXPECT_EQ(Pixel(kSize - 1, kSize - 1), c | 0xFF000000u);
  }
}

TEST_F(RenderTest, PixelRowsRunFromTheTopAndQuadsCoverWholePixels) {
  RenderDevice().Clear(0xFF000000);
  Quad(2, 1, 5, 3, 0xFFFF0000);
  std::vector<std::uint32_t> px(8 * 4);
  ASSERT_TRUE(RenderDevice().ReadPixels(0, 0, 8, 4, px.data()));
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 8; ++x) {
      const bool inside = x >= 2 && x < 5 && y >= 1 && y < 3;
      EXPECT_EQ(px[y * 8 + x], inside ? 0xFFFF0000u : 0xFF000000u) << x << "," << y;
    }
}

TEST_F(RenderTest, BlendFactorsCombineSourceAndDestination) {
  // Source: a texture of (r 200, g 100, b 50, a 0.5) times white; destination (40, 80, 160).
  const std::uint32_t src = 0x80C86432u, dst = 0xFF2850A0u;
  const double sa = 128 / 255.0;
  const double s[3] = {200 / 255.0, 100 / 255.0, 50 / 255.0}, dc[3] = {40 / 255.0, 80 / 255.0, 160 / 255.0};
  auto factor = [&](int f, int ch) -> double {
    switch (f) {
      case 1: return 0;
      case 2: return 1;
      case 3: return s[ch];
      case 4: return 1 - s[ch];
      case 5: return sa;
      case 6: return 1 - sa;
      case 7: return 1;  // the back buffer has no alpha: it reads as 1
      case 8: return 0;
      case 9: return dc[ch];
      case 10: return 1 - dc[ch];
      case 11: return std::min(sa, 1 - 1.0);  // min(source alpha, 1 - destination alpha)
    }
    return 0;
  };
  RTextureHandle t = Texture(1, 1, {src});
  RenderDevice().BindTexture(t);
  // Each source factor against a zero destination, each destination factor
  // against a zero source (every pair would only repeat the arithmetic).
  std::vector<std::pair<int, int>> pairs;
  for (int f = 1; f <= 11; ++f) pairs.push_back({f, 1});
  for (int f = 2; f <= 10; ++f) pairs.push_back({1, f});
  pairs.push_back({5, 6});
  for (auto [sf, df] : pairs) {
    RenderDevice().SetBlend({2, 1});
    RenderDevice().Clear(dst);
    RenderDevice().SetBlend({sf, df});
    Quad(0, 0, 4, 4, 0xFFFFFFFF);
    std::uint32_t want = 0xFF000000;
    for (int ch = 0; ch < 3; ++ch) {
      const double v = std::min(1.0, s[ch] * factor(sf, ch) + dc[ch] * factor(df, ch));
      want |= std::uint32_t(std::lround(v * 255)) << (16 - 8 * ch);
    }
    EXPECT_TRUE(Near(Pixel(1, 1), want)) << "blend " << sf << "," << df;
  }
  RenderDevice().SetBlend({});
  RenderDevice().FreeTexture(t);
}
TEST_F(RenderTest, TextureTimesVertexColourOrTextureAlone) {
  RTextureHandle t = Texture(1, 1, {0xFF80FF40u});
  RenderDevice().BindTexture(t);
  RenderDevice().SetBlend({2, 1});
  RenderDevice().Clear(0xFF000000);
  Quad(0, 0, 2, 2, 0xFF80FF00u);  // texture x vertex colour
  EXPECT_TRUE(Near(Pixel(0, 0), 0xFF40FF00u));
  RShadeState alone;
  alone.texture_blend = false;
  RenderDevice().SetShade(alone);
  Quad(0, 0, 2, 2, 0xFF80FF00u);
  EXPECT_TRUE(Near(Pixel(0, 0), 0xFF80FF40u));
  // Without a texture the vertex colour alone is drawn.
  RenderDevice().SetShade({});
  RenderDevice().BindTexture(0);
  Quad(0, 0, 2, 2, 0xFF123456u);
  EXPECT_EQ(Pixel(1, 1), 0xFF123456u);
  RenderDevice().FreeTexture(t);
}

TEST_F(RenderTest, AlphaTestDropsFragmentsAtOrBelowTheReference) {
  // Left texel alpha 0, right texel alpha 1/255: with the test on only the
  // right one lands, even with blending that would otherwise paint both.
  RTextureHandle t = Texture(2, 1, {0x00FF0000u, 0x01FF0000u});
  RenderDevice().BindTexture(t);
  RenderDevice().SetBlend({2, 1});
  RRasterState r;
  r.alpha_test = true;
  RenderDevice().SetRaster(r);
  RenderDevice().Clear(0xFF0000FF);
  Quad(0, 0, 2, 1, 0xFFFFFFFF);
  EXPECT_EQ(Pixel(0, 0), 0xFF0000FFu);
  EXPECT_EQ(Pixel(1, 0), 0xFFFF0000u);
  RenderDevice().SetRaster({});
  Quad(0, 0, 2, 1, 0xFFFFFFFF);
  EXPECT_EQ(Pixel(0, 0), 0xFFFF0000u);
  RenderDevice().FreeTexture(t);
}

TEST_F(RenderTest, ClampRepeatsTheEdgeAndWrapRepeatsTheImage) {
  // A 2x1 texture red|green drawn over 8 pixels with u from 0 to 2.
  RTextureHandle t = Texture(2, 1, {0xFFFF0000u, 0xFF00FF00u});
  RenderDevice().BindTexture(t);
  RenderDevice().Clear(0xFF000000);
  RenderDevice().SetSampler({false, false});
  Quad(0, 0, 8, 1, 0xFFFFFFFF, 0, 0, 2, 1);
  RenderDevice().SetSampler({false, true});
  Quad(0, 1, 8, 2, 0xFFFFFFFF, 0, 0, 2, 1);
  const std::uint32_t r = 0xFFFF0000u, g = 0xFF00FF00u;
  const std::uint32_t clamp[8] = {r, r, g, g, g, g, g, g}, wrap[8] = {r, r, g, g, r, r, g, g};
  for (int x = 0; x < 8; ++x) {
    EXPECT_EQ(Pixel(x, 0), clamp[x]) << x;
    EXPECT_EQ(Pixel(x, 1), wrap[x]) << x;
  }
  RenderDevice().FreeTexture(t);
}

// Texture and sampler changes reach the batch only when something is drawn
// under them: set and set back between two draws they cost no batch, yet
// each primitive is drawn with what was in force when it was given, and a
// texture freed while bound is drawn as none.
TEST_F(RenderTest, TextureAndSamplerChangesBetweenDrawsKeepOneBatch) {
  CRenderDevice& d = RenderDevice();
  RTextureHandle t = Texture(2, 1, {0xFFFF0000u, 0xFF00FF00u});
  d.Clear(0xFF000000);
  d.Flush();
  const std::uint64_t batches = d.Counters().batches;
  for (int y = 0; y < 4; ++y) {
    d.BindTexture(t);
    d.SetSampler({false, true});
    Quad(0, float(y), 8, float(y + 1), 0xFFFFFFFF, 0, 0, 2, 1);
    d.SetSampler({false, false});
    d.BindTexture(0);
  }
  d.Flush();
  EXPECT_EQ(d.Counters().batches, batches + 1);
  // Then clamped and untextured, each in a batch of its own.
  d.BindTexture(t);
  Quad(0, 4, 8, 5, 0xFFFFFFFF, 0, 0, 2, 1);
  d.BindTexture(0);
  Quad(0, 5, 8, 6, 0xFF0000FFu);
  d.BindTexture(t);
  d.FreeTexture(t);
  EXPECT_EQ(d.BoundTexture(), 0u);
  Quad(0, 6, 8, 7, 0xFF0000FFu);
  const std::uint32_t r = 0xFFFF0000u, g = 0xFF00FF00u, b = 0xFF0000FFu;
  const std::uint32_t wrap[8] = {r, r, g, g, r, r, g, g}, clamp[8] = {r, r, g, g, g, g, g, g};
  for (int x = 0; x < 8; ++x) {
    for (int y = 0; y < 4; ++y) EXPECT_EQ(Pixel(x, y), wrap[x]) << x << " " << y;
    EXPECT_EQ(Pixel(x, 4), clamp[x]) << x;
    EXPECT_EQ(Pixel(x, 5), b) << x;
    EXPECT_EQ(Pixel(x, 6), b) << x;
  }
}

TEST_F(RenderTest, PointFilteringKeepsTexelsLinearFilteringMixesThem) {
  // Black|white magnified to 8 pixels: point gives two hard halves, linear a ramp.
  RTextureHandle t = Texture(2, 1, {0xFF000000u, 0xFFFFFFFFu});
  RenderDevice().BindTexture(t);
  RenderDevice().Clear(0xFF000000);
  RenderDevice().SetSampler({false, false});
  Quad(0, 0, 8, 1, 0xFFFFFFFF);
  RenderDevice().SetSampler({true, false});
  Quad(0, 1, 8, 2, 0xFFFFFFFF);
  EXPECT_EQ(Pixel(3, 0), 0xFF000000u);
  EXPECT_EQ(Pixel(4, 0), 0xFFFFFFFFu);
  // Pixel 3's centre is at u = 3.5 / 8, 0.375 of the way from texel centre 0 to 1.
  EXPECT_TRUE(Near(Pixel(3, 1), 0xFF606060u, 3));
  EXPECT_EQ(Pixel(0, 1), 0xFF000000u);
  EXPECT_EQ(Pixel(7, 1), 0xFFFFFFFFu);
  RenderDevice().FreeTexture(t);
}

TEST_F(RenderTest, RenderTargetTexturesKeepAlphaAndReadBack) {
  int tw = 0, th = 0;
  RTextureHandle rt = RenderDevice().CreateTexture(4, 4, true, &tw, &th);
  ASSERT_NE(rt, 0u);
  ASSERT_TRUE(RenderDevice().SetRenderTarget(rt));
  RenderDevice().SetViewport(0, 0, 4, 4);
  RenderDevice().SetTransform(RTransform::View, MatrixLookAtLH({2, 2, -16000}, {2, 2, 0}, {0, 1, 0}));
  RenderDevice().SetTransform(RTransform::Projection, MatrixOrthoLH(4, -4, 1, 32000));
  RenderDevice().Clear(0x00000000);
  RenderDevice().SetBlend({2, 1});
  Quad(0, 0, 2, 1, 0x80FF0000u);
  std::vector<std::uint32_t> px;
  int w = 0, h = 0;
  ASSERT_TRUE(RenderDevice().ReadTexture(rt, px, &w, &h));
  ASSERT_EQ(w * h, 16);
  EXPECT_EQ(px[0], 0x80FF0000u);
  EXPECT_EQ(px[2], 0x00000000u);
  EXPECT_EQ(px[4], 0x00000000u);
  RenderDevice().SetRenderTarget(0);
  RenderDevice().FreeTexture(rt);
}

// A render-target texture has no depth buffer: with the depth test on, a far
// quad drawn after a near one still covers it, in this use and the next.
TEST_F(RenderTest, RenderTargetTexturesDrawInOrderWithoutDepth) {
  CRenderDevice& d = RenderDevice();
  int tw = 0, th = 0;
  RTextureHandle rt = d.CreateTexture(4, 4, true, &tw, &th);
  ASSERT_NE(rt, 0u);
  RRasterState raster;
  raster.depth_test = true;
  const auto quad_at = [](float z, std::uint32_t color) {
    RVertex v[4];
    v[0] = {-0.5f, -0.5f, z, 0, 0, 0, color, 0, 0};
    v[1] = {3.5f, -0.5f, z, 0, 0, 0, color, 0, 0};
    v[2] = {-0.5f, 3.5f, z, 0, 0, 0, color, 0, 0};
    v[3] = {3.5f, 3.5f, z, 0, 0, 0, color, 0, 0};
    RenderDevice().Draw(RPrimitive::TriangleStrip, v, 4);
  };
  for (int use = 0; use < 2; ++use) {
    ASSERT_TRUE(d.SetRenderTarget(rt));
    d.SetViewport(0, 0, 4, 4);
    d.SetTransform(RTransform::View, MatrixLookAtLH({2, 2, -16000}, {2, 2, 0}, {0, 1, 0}));
    d.SetTransform(RTransform::Projection, MatrixOrthoLH(4, -4, 1, 32000));
    d.SetRaster(raster);
    d.Clear(0xFF000000u);
    quad_at(-100, 0xFFFF0000u);
    quad_at(100, use == 0 ? 0xFF00FF00u : 0xFF0000FFu);
    std::vector<std::uint32_t> px;
    int w = 0, h = 0;
    ASSERT_TRUE(d.ReadTexture(rt, px, &w, &h));
    ASSERT_EQ(w * h, 16);
    EXPECT_EQ(px[5], use == 0 ? 0xFF00FF00u : 0xFF0000FFu) << "use " << use;
  }
  d.SetRaster({});
  d.SetRenderTarget(0);
  d.FreeTexture(rt);
}
}  // namespace

namespace {

// The scissor cuts drawing (not clearing) to its rectangle, rows counted
// from the top of the target, and stays on across a clear.
TEST_F(RenderTest, ScissorCutsDrawingToItsRectangle) {
  CRenderDevice& d = RenderDevice();
  d.Clear(0xFF000000u);
  d.SetScissor(true, {8, 4, 10, 6});
  d.Clear(0xFF0000FFu);
  EXPECT_EQ(Pixel(0, 0), 0xFF0000FFu);  // the clear covers the whole target
  Quad(0, 0, kSize, kSize, 0xFFFF0000u);
  d.SetScissor(false);
  Quad(0, 40, kSize, kSize, 0xFF00FF00u);
  EXPECT_FALSE(d.ScissorOn());
  EXPECT_EQ(Pixel(8, 4), 0xFFFF0000u);
  EXPECT_EQ(Pixel(17, 9), 0xFFFF0000u);
  EXPECT_EQ(Pixel(7, 4), 0xFF0000FFu);
  EXPECT_EQ(Pixel(18, 9), 0xFF0000FFu);
  EXPECT_EQ(Pixel(8, 3), 0xFF0000FFu);
  EXPECT_EQ(Pixel(8, 10), 0xFF0000FFu);
  EXPECT_EQ(Pixel(30, 50), 0xFF00FF00u);  // off again
}

}  // namespace

// A sprite covers the same pixels with the same texels as the quad of its
// square, its texture upright; its (u, v) crops the image from the top left.
// Sprites stand for quads only where the transforms keep quads upright and
// unmirrored, with no projection and no lighting.
TEST_F(RenderTest, SpritesOnlyWhereQuadsStayUpright) {
  CRenderDevice& d = RenderDevice();
  const float c = kSize / 2.0f;
  const RMatrix camera = MatrixLookAtLH({c, c, -16000}, {c, c, 0}, {0, 1, 0});
  struct Case {
    const char* name;
    RMatrix world, view, projection;
    float want;
  } cases[] = {
      {"room", MatrixIdentity(), camera, MatrixOrthoLH(kSize, -kSize, 1, 32000), 1},
      {"zoomed", MatrixIdentity(), camera, MatrixOrthoLH(kSize / 4.0f, -kSize / 4.0f, 1, 32000), 4},
      {"stretched", MatrixScaling(3, 1, 1), camera, MatrixOrthoLH(kSize, -kSize, 1, 32000), 3},
      {"turned", MatrixRotationZ(0.5f), camera, MatrixOrthoLH(kSize, -kSize, 1, 32000), 0},
      {"mirrored", MatrixScaling(-1, 1, 1), camera, MatrixOrthoLH(kSize, -kSize, 1, 32000), 0},
      {"projected", MatrixIdentity(), camera, MatrixPerspectiveLH(1, 1, 1, 32000), 0},
  };
  for (const Case& k : cases) {
    d.SetTransform(RTransform::World, k.world);
    d.SetTransform(RTransform::View, k.view);
    d.SetTransform(RTransform::Projection, k.projection);
    EXPECT_FLOAT_EQ(d.SpritePixelScale(), k.want) << k.name;
  }
  RShadeState lit;
  lit.lighting = true;
  d.SetShade(lit);
  EXPECT_EQ(d.SpritePixelScale(), 0) << "lit";
  d.SetShade({});
  SetUp();
}

TEST_F(RenderTest, SpritesDrawLikeTheirQuads) {
  CRenderDevice& d = RenderDevice();
  // Five texels a side: no pixel centre of these quads falls on a texel
  // boundary, where the two ways may round to either texel.
  std::vector<std::uint32_t> px(25);
  for (int i = 0; i < 25; ++i)
    px[std::size_t(i)] = 0xFF000000u | std::uint32_t(i * 0x0A0830 + 0x20);
  RTextureHandle t = Texture(5, 5, px);
  d.BindTexture(t);
  struct Case {
    float x0, y0, side, u, v;
  } cases[] = {{10, 20, 8, 1, 1}, {37, 3, 5, 1, 1}, {30, 40, 16, 0.5f, 0.5f}, {60, 62, 5, 1, 1}};
  for (const Case& c : cases) {
    std::vector<std::uint32_t> want(kSize * kSize), got(kSize * kSize);
    d.Clear(0xFF000000);
    Quad(c.x0, c.y0, c.x0 + c.side, c.y0 + c.side, 0xFFFFFFFF, 0, 0, c.u, c.v);
    ASSERT_TRUE(d.ReadPixels(0, 0, kSize, kSize, want.data()));
    d.Clear(0xFF000000);
    RVertex s{c.x0 - 0.5f, c.y0 - 0.5f, 0,  c.x0 + c.side - 0.5f, c.y0 + c.side - 0.5f, 0,
              0xFFFFFFFF,  c.u,         c.v};
    d.DrawSprites(&s, 1);
    ASSERT_TRUE(d.ReadPixels(0, 0, kSize, kSize, got.data()));
    EXPECT_NE(want[std::size_t(c.y0) * kSize + std::size_t(c.x0)], 0xFF000000u);
    for (int i = 0; i < kSize * kSize; ++i)
      ASSERT_EQ(got[std::size_t(i)], want[std::size_t(i)])
          << "side " << c.side << " at " << i % kSize << ", " << i / kSize;
  }
  EXPECT_GE(d.MaxSpriteSize(), 64.0f);
  d.FreeTexture(t);
}
