// Drawing on the off-screen device: colour functions, the drawing state,
// shapes by sampled pixels, textured quads, sprites and backgrounds, and
// how many draws reach the device.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "code/Code_Error.h"
#include "code/Code_Function.h"
#include "data/Background_Class.h"
#include "data/Bitmap_Class.h"
#include "data/Sprite_Class.h"
#include "data/Sprite_Main.h"
#include "graphics/Graphics_D3D.h"
#include "graphics/Graphics_Draw.h"
#include "graphics/Graphics_Texture.h"
#include "platform/Platform_Render.h"
#include "run/Instance_Class.h"

namespace {

constexpr int kSize = 64;

RValue Call(const char* name, std::vector<double> args, CInstance* self = nullptr) {
  const int id = BuiltinFunctionIndex(name);
  EXPECT_GE(id, 0) << name;
  std::vector<RValue> a;
  for (double v : args) a.push_back(RValue::Real(v));
  EXPECT_EQ(BuiltinFunction(id).argc, int(a.size())) << name;
  RValue result;
  BuiltinFunction(id).handler(self, nullptr, int(a.size()), result, a.data());
  return result;
}
double Fn(const char* name, std::vector<double> args) { return Call(name, args).real; }

TEST(GraphicsFamily, RegisteredInItsListedOrder) {
  const char* order[] = {"display_get_width",
                         "draw_getpixel",
                         "draw_set_color",
                         "make_color",
                         "make_color_rgb",
                         "draw_set_circle_precision",
                         "draw_point",
                         "draw_ellipse_color",
                         "draw_primitive_begin",
                         "draw_vertex_texture_color",
                         "sprite_get_texture",
                         "background_get_texture",
                         "texture_exists",
                         "texture_set_interpolation",
                         "texture_set_priority",
                         "draw_sprite",
                         "draw_background_tiled_ext"};
  for (std::size_t i = 1; i < std::size(order); ++i)
    EXPECT_LT(BuiltinFunctionIndex(order[i - 1]), BuiltinFunctionIndex(order[i])) << order[i];
  const std::pair<const char*, const char*> adjacent[] = {
      {"draw_getpixel", "draw_set_color"},
      {"draw_set_circle_precision", "draw_point"},
      {"draw_ellipse_color", "draw_primitive_begin"},
      {"draw_vertex_texture_color", "sprite_get_texture"},
      {"texture_set_priority", "draw_sprite"}};
  for (auto [a, b] : adjacent) EXPECT_EQ(BuiltinFunctionIndex(a) + 1, BuiltinFunctionIndex(b)) << a;
}

TEST(DrawColour, ColourFunctions) {
  struct Case {
    const char* name;
    std::vector<double> args;
    double want;
  } cases[] = {
      {"make_color_rgb", {255, 128, 1}, 255 + 128 * 256 + 65536},
      {"make_color_rgb", {300, 0, 0}, 300},  // the channel spills into green
      {"make_color_rgb", {0.5, 1.5, 2.5}, 0 + 2 * 256 + 2 * 65536},  // halves to even
      {"make_color_rgb", {0, 72057594037927936.0, 1}, 65536},        // 2^56 * 256 wraps to 0
      {"color_get_red", {0x123456}, 0x56},
      {"color_get_green", {0x123456}, 0x34},
      {"color_get_blue", {0x123456}, 0x12},
      {"color_get_red", {-1}, -1},  // truncating remainder
      {"color_get_hue", {0x0000FF}, 0},
      {"color_get_hue", {0x00FF00}, 85},
      {"color_get_hue", {0xFF0000}, 170},
      {"color_get_hue", {0xFF00FF}, 212},  // magenta: 300 degrees
      {"color_get_saturation", {0xFFFFFF}, 0},
      {"color_get_saturation", {0x0000FF}, 255},
      {"color_get_saturation", {0x404080}, 127},
      {"color_get_value", {0x808080}, 128},
      {"make_color_hsv", {0, 255, 255}, 0x0000FF},
      {"make_color_hsv", {85, 255, 255}, 0x00FF00},
      {"make_color_hsv", {170, 255, 255}, 0xFF0000},
      {"make_color_hsv", {255, 255, 255}, 0x0000FF},  // 360 degrees is 0
      {"make_color_hsv", {0, 0, 200}, 200 * 0x010101},
      {"make_color_hsv", {42, 255, 255}, 0x00FCFF},  // sector 0 at f = 0.988: green 252
      {"merge_color", {0x0000FF, 0xFF0000, 0.5}, 128 + 128 * 65536},
      {"merge_color", {0x000000, 0x0000FF, 0.25}, 64},
      {"merge_color", {0x000000, 0x000064, 2}, 200},                  // the amount is not clamped
      {"merge_color", {0x0000FF, 0, 1e300}, -9223372036854775808.0},  // red beyond 64 bits
  };
  for (const Case& c : cases) EXPECT_EQ(Fn(c.name, c.args), c.want) << c.name << " " << c.args[0];
  for (double r : {-3.0, 0.0, 17.0, 300.0})
    for (double b : {0.0, 255.0, 1000.0})
      EXPECT_EQ(Fn("make_color", {r, 7, b}), Fn("make_color_rgb", {r, 7, b}));
  EXPECT_EQ(BuiltinFunction(BuiltinFunctionIndex("make_color")).handler,
            BuiltinFunction(BuiltinFunctionIndex("make_color_rgb")).handler);
}

TEST(DrawState, ColourAlphaAndPrecision) {
  const std::pair<double, int> precision[] = {{30, 28}, {3, 4}, {100, 64}, {24, 24}, {-5, 4}};
  for (auto [n, want] : precision) {
    Call("draw_set_circle_precision", {n});
    EXPECT_EQ(DrawCirclePrecision(), want) << n;
  }
  Call("draw_set_alpha", {2});
  EXPECT_EQ(Fn("draw_get_alpha", {}), 1);
  Call("draw_set_alpha", {-1});
  EXPECT_EQ(Fn("draw_get_alpha", {}), 0);
  Call("draw_set_alpha", {0.5});
  Call("draw_set_color", {0x123456});
  EXPECT_EQ(Fn("draw_get_color", {}), 0x123456);
  EXPECT_EQ(DrawCurrentDeviceColor(), 0x80563412u);  // red from the low byte, alpha 128
  Call("draw_set_alpha", {1});
  EXPECT_EQ(DrawCurrentDeviceColor(), 0xFF563412u);
  DrawResetState();
  EXPECT_EQ(DrawCurrentDeviceColor(), 0xFF000000u);
}

class DrawDevice : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    ASSERT_TRUE(DisplayCreateDevice(kSize, kSize, false));
    DisplaySetInterpolation(false);
    TextureTableClear();
  }
  static void TearDownTestSuite() {
    SpriteStore().Clear();
    BackgroundStore().Clear();
    DisplayReleaseDevice();
  }
  void SetUp() override {
    DrawResetState();
    DrawSetBlendMode(0);
    SetDrawDepth(0);
    DrawClear(0);
  }

  static std::uint32_t Pixel(int x, int y) {
    std::uint32_t p = 0;
    EXPECT_TRUE(RenderDevice().ReadPixels(x, y, 1, 1, &p));
    return p & 0xFFFFFFu;
  }
  // Whether a pixel next to (x, y) or itself is white: rims fall on
  // vertices, where rasterisers may pick either neighbour.
  static bool WhiteNear(int x, int y) {
    for (int dy = -1; dy <= 1; ++dy)
      for (int dx = -1; dx <= 1; ++dx)
        if (Pixel(x + dx, y + dy) == 0xFFFFFFu) return true;
    return false;
  }
  // How many pixels of the target are not black.
  static int Covered() {
    std::vector<std::uint32_t> px(kSize * kSize);
    EXPECT_TRUE(RenderDevice().ReadPixels(0, 0, kSize, kSize, px.data()));
    int n = 0;
    for (std::uint32_t p : px) n += (p & 0xFFFFFFu) != 0;
    return n;
  }
  // A sprite of one solid w x h image per colour (0xRRGGBB pixels).
  static int AddSprite(std::vector<std::uint32_t> colours, int w, int h, int xo = 0, int yo = 0) {
    auto s = std::make_unique<CSprite>();
    s->CreateFromBitmap(CBitmap32(w, h, 0xFF000000u | colours[0]), true, xo, yo, false, false, true,
                        false);
    for (std::size_t i = 1; i < colours.size(); ++i)
      s->AddImage(CBitmap32(w, h, 0xFF000000u | colours[i]), true);
    return SpriteStore().Append(std::move(s));
  }
};

TEST_F(DrawDevice, RectangleCoversWholePixelsInclusive) {
  DrawSetColor(0xFFFFFF);
  DrawRectangle(10, 10, 0, 0, false);  // corners in any order
  EXPECT_EQ(Covered(), 11 * 11);
  DrawClear(0);
  DrawRectangle(0.5, 0.5, 10.5, 10.5, false);
  EXPECT_EQ(Covered(), 10 * 10);
  DrawClear(0x00FF00);
  EXPECT_EQ(Pixel(5, 5), 0x00FF00u);  // clear takes the game colour's red from the low byte
  DrawClear(0x0000FF);
  EXPECT_EQ(Pixel(5, 5), 0xFF0000u);
}

// Each shape around (32, 32): filled it covers the centre, outlined it leaves
// the centre empty and draws the rim.
TEST_F(DrawDevice, FilledAndOutlinedShapesBySampledPixels) {
  struct Case {
    const char* name;
    std::vector<double> args;  // the outline flag is appended
    int rim_x, rim_y;
  } cases[] = {
      {"draw_rectangle", {12, 12, 52, 52}, 12, 32},
      {"draw_roundrect", {12, 12, 52, 52}, 52, 32},
      {"draw_ellipse", {12, 20, 52, 44}, 12, 32},
      {"draw_circle", {32, 32, 20}, 32, 12},
      {"draw_triangle", {12, 12, 60, 12, 12, 60}, 32, 12},
      {"draw_rectangle_color", {12, 12, 52, 52, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF}, 52, 40},
      {"draw_circle_color", {32, 32, 20, 0xFFFFFF, 0xFFFFFF}, 12, 32},
  };
  for (const Case& c : cases) {
    for (bool outline : {false, true}) {
      DrawClear(0);
      DrawSetColor(0xFFFFFF);
      std::vector<double> a = c.args;
      a.push_back(outline);
      Call(c.name, a);
      EXPECT_EQ(Pixel(32, 32), outline ? 0u : 0xFFFFFFu) << c.name << " outline " << outline;
      EXPECT_TRUE(WhiteNear(c.rim_x, c.rim_y)) << c.name << " outline " << outline;
      EXPECT_EQ(Pixel(2, 2), 0u) << c.name;
    }
  }
}

TEST_F(DrawDevice, ColourVariantsPutEachColourAtItsCorner) {
  DrawSetColor(0xFFFFFF);
  Call("draw_rectangle_color", {20, 20, 0, 0, 0x0000FF, 0x00FF00, 0xFF0000, 0xFFFFFF, 0});
  EXPECT_EQ(Pixel(0, 0), 0xFF0000u);  // c1 at the top left after sorting
  EXPECT_EQ(Pixel(20, 0), 0x00FF00u);
  EXPECT_EQ(Pixel(20, 20), 0x0000FFu);
  EXPECT_EQ(Pixel(0, 20), 0xFFFFFFu);
  DrawClear(0);
  Call("draw_set_alpha", {0.5});
  Call("draw_point_color", {5, 5, 0x0000FF});  // the colour argument takes the current alpha
  EXPECT_NEAR(double(Pixel(5, 5) >> 16), 128, 1);
}

TEST_F(DrawDevice, HealthbarColourFollowsTheAmount) {
  // min red, max blue: the mid colour is (128, 0, 128).
  const struct {
    double amount;
    int x;  // a pixel inside the bar
    std::uint32_t want;
    int empty_x;  // a pixel past the bar (-1: none)
  } cases[] = {
      {0, 10, 0xFF0000u, 11},
      {50, 10, 0x800080u, 40},
      {100, 50, 0x0000FFu, -1},
      {150, 50, 0x0000FFu, 51},
  };
  for (const auto& c : cases) {
    DrawClear(0);
    Call("draw_healthbar", {10, 10, 50, 20, c.amount, 0, 0x0000FF, 0xFF0000, 0, 0, 0});
    EXPECT_EQ(Pixel(c.x, 15), c.want) << c.amount;
    if (c.empty_x >= 0) {
      EXPECT_EQ(Pixel(c.empty_x, 15), 0u) << c.amount;
    }
  }
  // Direction 1 grows from the right; the back and the border come first.
  DrawClear(0);
  Call("draw_healthbar", {10, 10, 50, 20, 25, 0x00FF00, 0x0000FF, 0xFF0000, 1, 1, 1});
  EXPECT_EQ(Pixel(10, 15), 0u);         // border
  EXPECT_EQ(Pixel(20, 15), 0x00FF00u);  // back
  // The right quarter at amount 25: halfway from red to the mid colour, (192, 0, 64).
  EXPECT_EQ(Pixel(45, 15), 0xC00040u);
  EXPECT_EQ(Pixel(39, 15), 0x00FF00u);
}

TEST_F(DrawDevice, DegenerateShapesDrawNothing) {
  CRenderDevice& d = RenderDevice();
  d.Flush();
  const std::uint64_t before = d.Counters().vertices;
  Call("draw_line_width_color", {20, 20, 20, 20, 5, 0xFFFFFF, 0xFFFFFF});
  Call("draw_line_width", {20, 20, 20, 20, 5});
  Call("draw_arrow", {20, 20, 20, 20, 10});
  d.Flush();
  EXPECT_EQ(d.Counters().vertices, before);
  EXPECT_EQ(Covered(), 0);
  DrawSetColor(0xFFFFFF);
  Call("draw_line_width", {10, 20, 50, 20, 5});
  EXPECT_EQ(Covered(), 40 * 5);
}

TEST_F(DrawDevice, ArrowHeadIsAtMostTheLineLength) {
  DrawSetColor(0xFFFFFF);
  Call("draw_arrow", {10, 30, 30, 30, 30});  // a head of 30 on a line of 20 is 20 long
  EXPECT_EQ(Pixel(12, 30), 0xFFFFFFu);
  EXPECT_EQ(Pixel(12, 25), 0xFFFFFFu);  // the head is a third of its length wide each side
  EXPECT_EQ(Pixel(5, 30), 0u);          // nothing before the line's start
  EXPECT_EQ(Pixel(12, 22), 0u);
}

TEST_F(DrawDevice, BlendModesSetTheirFactors) {
  const struct {
    int mode;
    RBlendState want;
  } cases[] = {{0, {5, 6}}, {1, {5, 2}}, {2, {5, 4}}, {3, {1, 4}}, {9, {5, 6}}};
  for (const auto& c : cases) {
    Call("draw_set_blend_mode", {double(c.mode)});
    EXPECT_EQ(RenderDevice().Blend(), c.want) << c.mode;
  }
  Call("draw_set_blend_mode_ext", {3, 9});
  EXPECT_EQ(RenderDevice().Blend(), (RBlendState{3, 9}));
  // Additive: red over blue gives magenta.
  DrawClear(0xFF0000);
  Call("draw_set_blend_mode", {1});
  DrawSetColor(0x0000FF);
  DrawRectangle(0, 0, 5, 5, false);
  EXPECT_EQ(Pixel(2, 2), 0xFF00FFu);
}

TEST_F(DrawDevice, PrimitiveListKeepsAtMost1001Vertices) {
  CRenderDevice& d = RenderDevice();
  DrawSetColor(0xFFFFFF);
  Call("draw_primitive_begin", {1});
  for (int i = 0; i < 1500; ++i) Call("draw_vertex", {double(i % 64), double(i / 64)});
  EXPECT_EQ(DrawPrimitiveCount(), kPrimitiveListMax);
  d.Flush();
  const std::uint64_t before = d.Counters().vertices;
  Call("draw_primitive_end", {});
  d.Flush();
  EXPECT_EQ(d.Counters().vertices - before, 1001u);
  EXPECT_EQ(Pixel(1000 % 64, 1000 / 64), 0xFFFFFFu);
  EXPECT_EQ(Pixel(1001 % 64, 1001 / 64), 0u);
  // A triangle strip with its own vertex colours; an unknown kind draws nothing.
  DrawClear(0);
  Call("draw_primitive_begin", {5});
  Call("draw_vertex_color", {0, 0, 0x00FF00, 1});
  Call("draw_vertex_color", {20, 0, 0x00FF00, 1});
  Call("draw_vertex_color", {0, 20, 0x00FF00, 1});
  Call("draw_vertex_color", {20, 20, 0x00FF00, 1});
  Call("draw_primitive_end", {});
  EXPECT_EQ(Pixel(10, 10), 0x00FF00u);
  DrawClear(0);
  Call("draw_primitive_begin", {7});
  Call("draw_vertex", {0, 0});
  Call("draw_primitive_end", {});
  EXPECT_EQ(Covered(), 0);
}

TEST_F(DrawDevice, SpriteSubimageIsTakenModuloTheCount) {
  const int s = AddSprite({0x0000FF, 0x00FF00, 0xFF0000}, 4, 4);
  const struct {
    int sub;
    std::uint32_t want;  // 0xRRGGBB read back
  } cases[] = {{0, 0x0000FFu}, {4, 0x00FF00u}, {-1, 0xFF0000u}, {-5, 0x00FF00u}, {-3, 0x0000FFu}};
  for (const auto& c : cases) {
    DrawSprite(s, c.sub, 10, 10);
    EXPECT_EQ(Pixel(11, 11), c.want) << c.sub;
  }
  // Through the function a negative subimage is the caller's image, rounded down.
  CInstance self(100001, 0, 0, 0);
  self.image_index = 2.7;
  Call("draw_sprite", {double(s), -1, 20, 20}, &self);
  EXPECT_EQ(Pixel(21, 21), 0xFF0000u);
  // A sprite without images draws nothing; a missing one is reported.
  const int empty = SpriteAddEmpty();
  EXPECT_TRUE(DrawSprite(empty, 0, 40, 40));
  EXPECT_EQ(Pixel(41, 41), 0u);
  SetErrorLast(RString(""));
  Call("draw_sprite", {999, 0, 0, 0});
  EXPECT_NE(std::string(ErrorLast().view()).find("Trying to draw non-existing sprite."),
            std::string::npos);
  Call("draw_background", {999, 0, 0});
  EXPECT_NE(std::string(ErrorLast().view()).find("Trying to draw non-existing background."),
            std::string::npos);
}

TEST_F(DrawDevice, SpritesAreDrawnAtTheirOriginAndTurnCounterClockwise) {
  // A 20 x 2 white bar with its origin at its left end.
  const int s = AddSprite({0xFFFFFF}, 20, 2, 0, 1);
  DrawSprite(s, 0, 30, 30);
  EXPECT_EQ(Pixel(30, 29), 0xFFFFFFu);
  EXPECT_EQ(Pixel(49, 30), 0xFFFFFFu);
  EXPECT_EQ(Pixel(29, 30), 0u);
  // 90 degrees: the bar points up the screen.
  DrawClear(0);
  Call("draw_sprite_ext", {double(s), 0, 30, 30, 1, 1, 90, 0xFFFFFF, 1});
  EXPECT_EQ(Pixel(30, 15), 0xFFFFFFu);
  EXPECT_EQ(Pixel(30, 45), 0u);
  EXPECT_EQ(Pixel(45, 30), 0u);
  // Below 0.01 radians the quad stays axis-aligned. A 64-wide, 1-high bar:
  // at 0.6 degrees its far end has risen by two thirds of a pixel.
  const int bar = AddSprite({0xFFFFFF}, 64, 1);
  for (double angle : {0.5, 0.6}) {
    DrawClear(0);
    DrawSpriteExt(bar, 0, 0, 32, 1, 1, angle, 0xFFFFFF, 1);
    EXPECT_EQ(Pixel(63, 31), angle < 0.57 ? 0u : 0xFFFFFFu) << angle;
  }
  // Stretched with a blend colour: scaled to 10 x 6 and tinted.
  DrawClear(0);
  Call("draw_sprite_stretched_ext", {double(s), 0, 5, 5, 10, 6, 0x0000FF, 1});
  EXPECT_EQ(Pixel(14, 10), 0xFF0000u);
  EXPECT_EQ(Pixel(15, 10), 0u);
  EXPECT_EQ(Pixel(14, 11), 0u);
}

TEST_F(DrawDevice, BackgroundsTileFromTheFirstColumnBeforeTheArea) {
  // An 8 x 8 background black but for its top-left pixel.
  CBitmap32 image(8, 8, 0xFF000000u);
  image.Pixels()[0] = 0xFFFFFFFFu;
  auto b = std::make_unique<CBackground>();
  b->width = b->height = 8;
  b->texture = TextureFromBitmap(&image);
  const int id = BackgroundStore().Append(std::move(b));
  DrawBackgroundTiled(id, 3, 3, 1, 1, 0xFFFFFF, 1, 0, 0, kSize, kSize, true, true);
  EXPECT_EQ(Pixel(3, 3), 0xFFFFFFu);
  EXPECT_EQ(Pixel(59, 59), 0xFFFFFFu);
  EXPECT_EQ(Pixel(11, 3), 0xFFFFFFu);
  EXPECT_EQ(Pixel(4, 4), 0u);
  EXPECT_EQ(Covered(), 8 * 8);
  // Across only: one row.
  DrawClear(0);
  DrawBackgroundTiled(id, -13, 3, 1, 1, 0xFFFFFF, 1, 0, 0, kSize, kSize, true, false);
  EXPECT_EQ(Covered(), 8);
  EXPECT_EQ(Pixel(3, 3), 0xFFFFFFu);
  // Part: the 2 x 2 top-left corner scaled by 3 is 6 x 6 with its marked pixel 3 x 3.
  DrawClear(0);
  Call("draw_background_part_ext", {double(id), 0, 0, 2, 2, 20, 20, 3, 3, 0xFFFFFF, 1});
  EXPECT_EQ(Covered(), 9);
}

TEST_F(DrawDevice, QuadsOfOneTextureReachTheDeviceAsOneDraw) {
  const int s = AddSprite({0x00FF00, 0x0000FF}, 4, 4);
  CRenderDevice& d = RenderDevice();
  d.Flush();
  const std::uint64_t before = d.Counters().batches;
  for (int i = 0; i < 200; ++i) DrawSprite(s, 0, i % 60, i / 4);
  d.Flush();
  EXPECT_EQ(d.Counters().batches - before, 1u);
  // Another subimage is another texture: one more draw for each change.
  for (int i = 0; i < 4; ++i) DrawSprite(s, i, 0, 0);
  d.Flush();
  EXPECT_EQ(d.Counters().batches - before, 5u);
}

}  // namespace

namespace {

// A textured list with u from 0 to 2 over pixels 0..7 of row 60: repeated it
// reads red, green, red, green in pairs; clamped the second half stays green.
TEST_F(DrawDevice, TexturedQuadsLeaveClampedAddressingUntilTheRepeatFlagIsApplied) {
  CBitmap32 image(2, 1, 0xFFFF0000u);
  image.Pixels()[1] = 0xFF00FF00u;
  const int tex = TextureFromBitmap(&image);
  ASSERT_EQ(TextureGet(tex)->texture_width, 2);
  auto strip = [&] {
    DrawClear(0);
    Call("draw_primitive_begin_texture", {5, double(tex)});
    Call("draw_vertex_texture_color", {-0.5, 59.5, 0, 0, 0xFFFFFF, 1});
    Call("draw_vertex_texture_color", {7.5, 59.5, 2, 0, 0xFFFFFF, 1});
    Call("draw_vertex_texture_color", {-0.5, 60.5, 0, 1, 0xFFFFFF, 1});
    Call("draw_vertex_texture_color", {7.5, 60.5, 2, 1, 0xFFFFFF, 1});
    Call("draw_primitive_end", {});
    return Pixel(5, 60);
  };
  Call("texture_set_repeat", {1});
  EXPECT_EQ(strip(), 0xFF0000u);
  DrawTextureQuad(tex, 40, 40);
  EXPECT_EQ(strip(), 0x00FF00u);
  Call("texture_set_interpolation", {0});  // other render states keep the addressing
  Call("draw_set_blend_mode", {0});
  EXPECT_EQ(strip(), 0x00FF00u);
  Call("texture_set_repeat", {1});
  EXPECT_EQ(strip(), 0xFF0000u);
  Call("texture_set_repeat", {0});
  TextureFree(tex);
}

}  // namespace

namespace {

// Upright quads drawn as point sprites must light exactly the pixels of the
// quads they stand for, in the same colours: places and sizes off the pixel
// grid (under a pixel, partly off the target, wider than high), colours,
// alphas, blend modes and both filters, on a texture whose every texel
// differs so that a texel weighed differently shows. The texture
// coordinate of a pixel is worked out by another sum than the rasteriser's
// for the quad's triangles; in about one quad in a thousand a weight
// between two texels then rounds the other way, and one or two pixels
// differ by one level. The same under a world transform that scales, evenly
// or not.
TEST_F(DrawDevice, QuadSpritesDrawTheirQuads) {
  CBitmap32 image(16, 16, 0);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x)
      image.At(x, y) = (std::uint32_t((x * 16 + y * 5 + 7) & 0xFF) << 24) |
                       std::uint32_t(x * 0x0F1020 + y * 0x100C03 + 0x0A0B0C);
  const int texture = TextureFromBitmap(&image);
  ASSERT_GE(texture, 0);
  CRenderDevice& d = RenderDevice();
  struct Case {
    double x, y, xscale, yscale;  // scales of the 16-texel image, about its centre
    int colour;
    double alpha;
    int blend;
  };
  std::vector<Case> cases = {
      {20, 20, 1, 1, 0xFFFFFF, 1, 0},          // on the grid
      {20.5, 20.5, 0.5, 0.5, 0xFFFFFF, 1, 0},  // centres on pixel edges
      {31.3, 17.71, 0.3371, 0.3371, 0x40A0FF, 0.8, 0},
      {10.01, 50.99, 2.718, 2.718, 0xFFFFFF, 0.33, 1},
      {40.25, 30.125, 0.0625, 0.0625, 0x00FF80, 1, 2},  // one pixel
      {33.3, 33.3, 0.03, 0.03, 0xFFFFFF, 1, 0},         // under a pixel
      {5.5, 60.2, 1.234, 1.234, 0x123456, 0.5, 3},      // partly off the target
      {-3.7, 66.1, 0.9, 0.9, 0xFFFFFF, 1, 0},           // centre off the target
      {30.6, 30.2, 2.2, 0.41, 0xFFFFFF, 0.7, 0},        // wider than high
  };
  std::uint32_t seed = 12345;
  const auto next = [&seed] {
    seed = seed * 1664525u + 1013904223u;
    return double(seed >> 8) / double(1u << 24);
  };
  for (int i = 0; i < 300; ++i) {
    const double s = 0.02 + next() * 2;
    cases.push_back({-4 + next() * 72, -4 + next() * 72, s, i % 5 ? s : s * (0.5 + next()),
                     0xFFFFFF - i * 0x010305, 0.2 + next() * 0.8, i % 4});
  }
  const std::uint32_t background = 0xFF403020u;
  std::vector<std::uint32_t> want(kSize * kSize), got(kSize * kSize);
  int lit = 0, differing = 0;
  const struct {
    RMatrix world;
    double scale;
  } worlds[] = {{MatrixIdentity(), 1},
                {MatrixScaling(0.5f, 0.5f, 1), 0.5},
                {MatrixScaling(0.75f, 1.5f, 1), 1.5}};
  for (const auto& [world, want_scale] : worlds)
    for (const bool linear : {true, false}) {
      DisplaySetInterpolation(linear);
      d.SetTransform(RTransform::World, world);
      const double scale = DrawQuadSpriteScale();
      ASSERT_EQ(scale, want_scale);
      for (const Case& c : cases) {
        DrawSetBlendMode(c.blend);
        DrawClear(0x203040);
        DrawTextureQuadExt(texture, c.x, c.y, c.xscale, c.yscale, 0, c.colour, c.alpha, 8, 8);
        ASSERT_TRUE(d.ReadPixels(0, 0, kSize, kSize, want.data()));
        DrawClear(0x203040);
        ASSERT_TRUE(DrawTextureQuadAsSprite(texture, c.x, c.y, c.xscale, c.yscale, 0, c.colour,
                                            c.alpha, 8, 8, scale));
        ASSERT_TRUE(d.ReadPixels(0, 0, kSize, kSize, got.data()));
        for (int i = 0; i < kSize * kSize; ++i) {
          const std::uint32_t g = got[std::size_t(i)], w = want[std::size_t(i)];
          lit += w != background;
          if (g == w) continue;
          ++differing;
          ASSERT_NE(g, background) << "at " << i % kSize << ", " << i / kSize << ": x " << c.x
                                   << " y " << c.y << " linear " << linear;
          ASSERT_NE(w, background) << "at " << i % kSize << ", " << i / kSize << ": x " << c.x
                                   << " y " << c.y << " linear " << linear;
          for (int shift = 0; shift < 24; shift += 8)
            ASSERT_LE(std::abs(int((g >> shift) & 0xFF) - int((w >> shift) & 0xFF)), 1)
                << "at " << i % kSize << ", " << i / kSize << ": x " << c.x << " y " << c.y
                << " linear " << linear;
        }
      }
    }
  d.SetTransform(RTransform::World, MatrixIdentity());
  EXPECT_GT(lit, 100000);
  EXPECT_LE(differing, lit / 10000) << differing << " of " << lit << " pixels";
  DrawSetBlendMode(0);
  DisplaySetInterpolation(false);
}

}  // namespace
