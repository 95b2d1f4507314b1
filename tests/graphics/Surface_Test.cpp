// Surfaces through the built-in functions: creation and its size limits,
// the drawing target, reading pixels back, copies between surfaces, saving
// (secure mode for every picture writer), pictures made from surfaces, and
// the device's own count of textures and framebuffers, so that nothing a
// surface or a room transition made is left behind.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "code/Code_Function.h"
#include "data/Background_Class.h"
#include "data/Sprite_Main.h"
#include "graphics/Graphics_D3D.h"
#include "graphics/Graphics_Draw.h"
#include "graphics/Graphics_Surface.h"
#include "graphics/Graphics_Texture.h"
#include "graphics/Graphics_Transition.h"
#include "graphics/Room_Draw_State.h"
#include "platform/Platform_Image.h"
#include "platform/Platform_Render.h"
#include "platform/Platform_System.h"

namespace {

RValue Call(const char* name, std::vector<RValue> args) {
  const int id = BuiltinFunctionIndex(name);
  EXPECT_GE(id, 0) << name;
  RValue result;
  if (id < 0) return result;
  args.resize(16);
  BuiltinFunction(id).handler(nullptr, nullptr, BuiltinFunction(id).argc, result, args.data());
  return result;
}
RValue R(double v) { return RValue::Real(v); }
RValue S(const std::string& s) { return RValue::String(s); }

// What the error channel printed while `f` ran.
template <typename F>
std::string Errors(F&& f) {
  testing::internal::CaptureStderr();
  f();
  return testing::internal::GetCapturedStderr();
}

class Surfaces : public ::testing::Test {
 protected:
  // The device stays until the program ends (see the golden-frame tests).
  static void SetUpTestSuite() {
    if (!RenderDevice().Exists()) {
      ASSERT_TRUE(DisplayCreateDevice(kWidth, kHeight, false));
    }
  }
  void SetUp() override {
    g_display.render_w = kWidth, g_display.render_h = kHeight;
    textures_ = RenderDevice().LiveTextures();
    framebuffers_ = RenderDevice().LiveFramebuffers();
    char tmpl[] = "/tmp/encore_surface_XXXXXX";
    dir_ = mkdtemp(tmpl);
  }
  void TearDown() override {
    SurfaceResetTarget();
    SurfaceFreeAll();
    SpriteStore().Clear();
    BackgroundStore().Clear();
    SetSecureMode(false);
    std::filesystem::remove_all(dir_);
    // Whatever a test made is gone again.
    EXPECT_EQ(RenderDevice().LiveTextures(), textures_);
    EXPECT_EQ(RenderDevice().LiveFramebuffers(), framebuffers_);
  }
  // A surface of w x h cleared to the game colour, opaque.
  static int Filled(int w, int h, int colour) {
    const int s = SurfaceCreate(w, h);
    EXPECT_GE(s, 0);
    SurfaceSetTarget(s);
    DrawClear(colour);
    SurfaceResetTarget();
    return s;
  }
  static double Pixel(int s, int x, int y) {
    return Call("surface_getpixel", {R(s), R(x), R(y)}).real;
  }

  static constexpr int kWidth = 160, kHeight = 120;
  int textures_ = 0, framebuffers_ = 0;
  std::string dir_;
};

TEST_F(Surfaces, CreateKeepsTheRequestedSizeAndRefusesBadSizes) {
  const int s = Call("surface_create", {R(100), R(60)}).real;
  EXPECT_EQ(s, 0);
  EXPECT_EQ(Call("surface_get_width", {R(s)}).real, 100);
  EXPECT_EQ(Call("surface_get_height", {R(s)}).real, 60);
  const int texture = Call("surface_get_texture", {R(s)}).real;
  EXPECT_TRUE(TextureExists(texture));
  EXPECT_EQ(RenderDevice().LiveFramebuffers(), framebuffers_ + 1);
  const int max = RenderDevice().MaxTextureSize();
  struct Case {
    double w, h;
  } refused[] = {
      {0, 10},        {10, 0}, {-5, 10}, {10, -1}, {double(max) + 1, 1},  // beyond the device
      {70000, 70000},  // the product does not fit 32 bits
      {8193, 8192},    // more pixels than any picture may have
  };
  for (const Case& c : refused) {
    EXPECT_EQ(Call("surface_create", {R(c.w), R(c.h)}).real, -1) << c.w << " x " << c.h;
  }
  // Nothing was made by the refused requests.
  EXPECT_EQ(RenderDevice().LiveTextures(), textures_ + 1);
  EXPECT_EQ(RenderDevice().LiveFramebuffers(), framebuffers_ + 1);
  // Missing surfaces: getters -1, exists false, no message.
  const std::string quiet = Errors([] {
    EXPECT_EQ(Call("surface_get_width", {R(7)}).real, -1);
    EXPECT_EQ(Call("surface_get_texture", {R(-1)}).real, -1);
    EXPECT_EQ(Call("surface_exists", {R(7)}).real, 0);
    EXPECT_EQ(Call("surface_set_target", {R(7)}).real, 0);
    Call("surface_free", {R(7)});
  });
  EXPECT_EQ(quiet, "");
  Call("surface_free", {R(s)});
  EXPECT_EQ(Call("surface_exists", {R(s)}).real, 0);
  EXPECT_FALSE(TextureExists(texture));
}

TEST_F(Surfaces, FunctionsNamingAMissingSurfaceReportIt) {
  const std::vector<std::pair<const char*, std::vector<RValue>>> calls = {
      {"draw_surface", {R(3), R(0), R(0)}},
      {"draw_surface_ext", {R(3), R(0), R(0), R(1), R(1), R(0), R(0xFFFFFF), R(1)}},
      {"draw_surface_stretched", {R(3), R(0), R(0), R(5), R(5)}},
      {"draw_surface_part", {R(3), R(0), R(0), R(5), R(5), R(0), R(0)}},
      {"draw_surface_general", {R(3)}},
      {"draw_surface_tiled", {R(3), R(0), R(0)}},
      {"surface_save", {R(3), S("x.png")}},
      {"surface_getpixel", {R(3), R(0), R(0)}},
      {"surface_copy", {R(3), R(0), R(0), R(3)}},
      {"surface_copy_part", {R(3), R(0), R(0), R(3), R(0), R(0), R(1), R(1)}},
      {"sprite_create_from_surface", {R(3), R(0), R(0), R(1), R(1)}},
      {"background_create_from_surface", {R(3), R(0), R(0), R(1), R(1)}},
  };
  for (const auto& [name, args] : calls) {
    const std::string err = Errors([&] { Call(name, args); });
    EXPECT_NE(err.find("Trying to use non-existing surface."), std::string::npos) << name;
  }
}

TEST_F(Surfaces, TargetTakesTheDrawingAndResetReturnsItToTheScreen) {
  const int a = Filled(40, 30, 0x0000FF);  // red
  const int b = SurfaceCreate(20, 10);
  DisplayClear(0x00FF00, 1);  // the screen green
  EXPECT_EQ(Call("surface_set_target", {R(a)}).real, 1);
  EXPECT_EQ(Call("surface_set_target", {R(a)}).real, 1);  // already the target
  EXPECT_EQ(RenderDevice().Viewport().w, 40);
  DrawSetColor(0xFF0000);  // blue
  DrawRectangle(10, 10, 19, 19, false);
  // Switching to another surface resets the first one; the screen is kept
  // as the target to come back to.
  EXPECT_EQ(Call("surface_set_target", {R(b)}).real, 1);
  DrawClear(0xFFFFFF);
  EXPECT_EQ(Call("surface_reset_target", {}).real, 1);
  EXPECT_EQ(Call("surface_reset_target", {}).real, 0);  // nothing saved any more
  EXPECT_EQ(RenderDevice().RenderTarget(), 0u);
  EXPECT_EQ(RenderDevice().Viewport().w, kWidth);
  EXPECT_EQ(Pixel(a, 15, 15), 0xFF0000);
  EXPECT_EQ(Pixel(a, 5, 5), 0x0000FF);
  EXPECT_EQ(Pixel(b, 19, 9), 0xFFFFFF);
  EXPECT_EQ(Pixel(a, 40, 0), 0);              // outside
  EXPECT_EQ(DisplayPixel(15, 15), 0x00FF00);  // the screen was not drawn on
  // Freeing the surface that is the target sends drawing back to the screen.
  SurfaceSetTarget(b);
  Call("surface_free", {R(b)});
  EXPECT_EQ(SurfaceTarget(), -1);
  EXPECT_EQ(RenderDevice().RenderTarget(), 0u);
  DrawClear(0x808080);
  EXPECT_EQ(DisplayPixel(15, 15), 0x808080);
}

TEST_F(Surfaces, CopyPartClipsAgainstBothSurfaces) {
  // Source: 40 x 20, left half red, right half blue. Destination: 60 x 30 white.
  const int src = Filled(40, 20, 0x0000FF);
  SurfaceSetTarget(src);
  DrawSetColor(0xFF0000);
  DrawRectangle(20, 0, 39, 19, false);
  SurfaceResetTarget();
  struct Case {
    int x, y, xs, ys, ws, hs;
    int red_from, red_to,
        blue_to;  // columns of row 5 of the destination: [from, to) red, then blue
  } cases[] = {
      {0, 0, 0, 0, 40, 20, 0, 20, 40},    {5, 0, 0, 0, 40, 20, 5, 25, 45},
      {0, 0, -10, 0, 50, 20, 10, 30, 50},  // xs -10, ws 50: 40 pixels at x + 10
      {-10, 0, 0, 0, 40, 20, 0, 10, 30},   // x -10: the source starts 10 further
      {50, 0, 0, 0, 40, 20, 50, 60, 60},   // cut at the destination's right edge
      {0, 0, 30, 0, 100, 20, 0, 0, 10},    // cut at the source's right edge
      {0, 0, 0, 0, 0, 20, 0, 0, 0},        // nothing
  };
  for (const Case& c : cases) {
    const int dst = Filled(60, 30, 0xFFFFFF);
    Call("surface_copy_part", {R(dst), R(c.x), R(c.y), R(src), R(c.xs), R(c.ys), R(c.ws), R(c.hs)});
    for (int x = 0; x < 60; ++x) {
      const double want = x >= c.red_from && x < c.red_to  ? 0x0000FF
                          : x >= c.red_to && x < c.blue_to ? 0xFF0000
                                                           : 0xFFFFFF;
      ASSERT_EQ(Pixel(dst, x, 5), want) << "x " << x << " case xs " << c.xs << " x " << c.x;
    }
    SurfaceFree(dst);
  }
  // The whole source, unblended: its alpha is copied too.
  const int dst = Filled(60, 30, 0xFFFFFF);
  SurfaceSetTarget(src);
  DrawClearAlpha(0x00FF00, 0.25);
  SurfaceResetTarget();
  Call("surface_copy", {R(dst), R(10), R(10), R(src)});
  const CBitmap32 b = SurfaceReadBack(dst, 10, 10, 1, 1);
  ASSERT_TRUE(b.Exists());
  EXPECT_NEAR(int(b.At(0, 0) >> 24), 64, 1);
  EXPECT_EQ(b.At(0, 0) & 0xFFFFFF, 0x00FF00u);
}

TEST_F(Surfaces, SaveWritesAPngThatReadsBackWithTheSamePixels) {
  const int s = Filled(30, 20, 0x204080);
  SurfaceSetTarget(s);
  DrawClearAlpha(0x102030, 0.5);
  DrawSetColor(0x00FFFF);
  DrawSetAlpha(1);
  DrawRectangle(5, 5, 14, 9, false);
  SurfaceResetTarget();
  const std::string whole = dir_ + "/whole.png", part = dir_ + "/part.png";
  Call("surface_save", {R(s), S(whole)});
  Call("surface_save_part", {R(s), S(part), R(-5), R(4), R(20), R(100)});
  const CBitmap32 want = SurfaceReadBack(s, 0, 0, 30, 20);
  RPicture png;
  ASSERT_TRUE(PlatformLoadPicture(whole, png));
  ASSERT_EQ((std::vector{png.width, png.height}), (std::vector{30, 20}));
  EXPECT_TRUE(png.has_alpha);
  for (int i = 0; i < 30 * 20; ++i) ASSERT_EQ(png.pixels[i], want.Pixels()[i]) << i;
  EXPECT_EQ(png.pixels[7 * 30 + 7], 0xFFFFFF00u);
  ASSERT_TRUE(PlatformLoadPicture(part, png));  // (0, 4, 20, 16): cut to the surface
  ASSERT_EQ((std::vector{png.width, png.height}), (std::vector{20, 16}));
  EXPECT_EQ(png.pixels[1 * 20 + 5], 0xFFFFFF00u);
  const std::string err = Errors([&] { Call("surface_save", {R(s), S("")}); });
  EXPECT_NE(err.find("Trying to save surface to empty image file name."), std::string::npos);
}

TEST_F(Surfaces, EveryPictureWriterRefusesAPathInSecureMode) {
  const int s = Filled(8, 8, 0x0000FF);
  auto sprite = std::make_unique<CSprite>();
  sprite->CreateFromBitmap(CBitmap32(4, 4, 0xFFFF0000u), true, 0, 0, false, false, true, false);
  const int spr = SpriteStore().Append(std::move(sprite));
  auto back = std::make_unique<CBackground>();
  back->width = back->height = 4;
  back->image = std::make_unique<CBitmap32>(4, 4, 0xFF00FF00u);
  const int bg = BackgroundStore().Append(std::move(back));
  std::filesystem::create_directory(dir_ + "/sub");
  struct Case {
    const char* function;
    std::vector<RValue> args;  // the file name is added at `at`
    std::size_t at;
  } cases[] = {
      {"surface_save", {R(s)}, 1},
      {"surface_save_part", {R(s), R(0), R(0), R(4), R(4)}, 1},
      {"screen_save", {}, 0},
      {"screen_save_part", {R(0), R(0), R(4), R(4)}, 0},
      {"sprite_save", {R(spr), R(0)}, 2},
      {"background_save", {R(bg)}, 1},
  };
  SetSecureMode(true);
  for (const char* sep : {"/", "\\"}) {
    for (Case& c : cases) {
      const std::string name = dir_ + sep + "sub" + sep + c.function + ".png";
      std::vector<RValue> args = c.args;
      args.insert(args.begin() + static_cast<std::ptrdiff_t>(c.at), S(name));
      const std::string err = Errors([&] { Call(c.function, args); });
      EXPECT_NE(err.find("In secure mode you cannot write file " + name), std::string::npos)
          << c.function << ": " << err;
    }
  }
  EXPECT_TRUE(std::filesystem::is_empty(dir_ + "/sub"));
  // A plain name in the current folder is still written.
  const std::filesystem::path before = std::filesystem::current_path();
  std::filesystem::current_path(dir_);
  Call("surface_save", {R(s), S("plain.png")});
  std::filesystem::current_path(before);
  EXPECT_TRUE(std::filesystem::exists(dir_ + "/plain.png"));
}

TEST_F(Surfaces, SpritesAndBackgroundsFromASurfaceKeepItsAlpha) {
  const int s = Filled(20, 10, 0x0000FF);
  SurfaceSetTarget(s);
  DrawClearAlpha(0xFF0000, 0.5);
  SurfaceResetTarget();
  const int spr = Call("sprite_create_from_surface",
                       {R(s), R(-4), R(0), R(10), R(50), R(0), R(0), R(0), R(0), R(3), R(4)})
                      .real;
  const CSprite* sprite = GetSprite(spr);
  ASSERT_NE(sprite, nullptr);
  // x below 0 becomes 0; the width is then cut to the surface only.
  EXPECT_EQ((std::vector{sprite->width, sprite->height}), (std::vector{10, 10}));
  EXPECT_EQ((std::vector{sprite->xorigin, sprite->yorigin}), (std::vector{3, 4}));
  EXPECT_NEAR(int(sprite->images[0].At(0, 0) >> 24), 128, 1);
  EXPECT_EQ(sprite->images[0].At(0, 0) & 0xFFFFFF, 0x0000FFu);  // blue as 0xRRGGBB
  Call("sprite_add_from_surface", {R(spr), R(s), R(0), R(0), R(6), R(10)});
  EXPECT_EQ(GetSprite(spr)->ImageCount(), 2);
  const int bg =
      Call("background_create_from_surface", {R(s), R(0), R(0), R(20), R(10), R(0), R(0), R(0)})
          .real;
  const CBackground* back = GetBackground(bg);
  ASSERT_NE(back, nullptr);
  ASSERT_TRUE(back->image);
  EXPECT_NEAR(int(back->image->At(19, 9) >> 24), 128, 1);
  const std::string err = Errors([&] { Call("sprite_add_from_surface", {R(99), R(s)}); });
  EXPECT_NE(err.find("Trying to add to non-existing sprite."), std::string::npos);
}

// A thousand surfaces made, drawn into and freed leave no texture or
// framebuffer in the device (the sanitizers watch the memory meanwhile).
TEST_F(Surfaces, AThousandSurfacesLeaveNothingBehind) {
  std::vector<int> made;
  for (int i = 0; i < 1000; ++i) {
    const int s = SurfaceCreate(16 + i % 7, 8 + i % 5);
    ASSERT_EQ(s, i);
    made.push_back(s);
    if (i % 100 == 0) {
      SurfaceSetTarget(s);
      DrawClear(i);
    }
  }
  SurfaceResetTarget();
  EXPECT_EQ(RenderDevice().LiveTextures(), textures_ + 1000);
  EXPECT_EQ(RenderDevice().LiveFramebuffers(), framebuffers_ + 1000);
  // Free slots are reused lowest first.
  SurfaceFree(500);
  SurfaceFree(20);
  EXPECT_EQ(SurfaceCreate(4, 4), 20);
  for (int s : made) Call("surface_free", {R(s)});
  EXPECT_EQ(SurfaceCount(), 0);
  EXPECT_EQ(RenderDevice().LiveTextures(), textures_);
  EXPECT_EQ(RenderDevice().LiveFramebuffers(), framebuffers_);
}

TEST_F(Surfaces, ADeviceResetFreesEverySurface) {
  const int s = Filled(10, 10, 0x0000FF);
  SurfaceSetTarget(s);
  ASSERT_TRUE(DisplayResetDevice());
  EXPECT_FALSE(SurfaceExists(s));
  EXPECT_EQ(RenderDevice().RenderTarget(), 0u);
}

// ---- Room transitions ------------------------------------------------------

TEST_F(Surfaces, TransitionKindsDefinedAndBuiltIn) {
  struct Case {
    int kind;
    const char* name;
    bool found;
  } defines[] = {
      {30, "draw_clear", true},       // a built-in function's name is accepted
      {0, "draw_clear", true},        // found, but kind 0 cannot be defined
      {1000000, "draw_clear", true},  // nor a kind beyond 999999
      {31, "no_such_function", false},
  };
  for (const Case& c : defines)
    EXPECT_EQ(Call("transition_define", {R(c.kind), S(c.name)}).real, c.found ? 1 : 0) << c.kind;
  struct Exists {
    int kind;
    bool exists;
  } exists[] = {{0, false},  {1, true},   {21, true},       {22, false},    {30, true},
                {31, false}, {-1, false}, {1000000, false}, {999999, false}};
  for (const Exists& e : exists)
    EXPECT_EQ(Call("transition_exists", {R(e.kind)}).real, e.exists ? 1 : 0) << e.kind;
}

// A captured transition that the room start does not play (automatic drawing
// off, or another room change pending) gives the drawing back to the screen
// and frees both surfaces.
TEST_F(Surfaces, ATransitionNotPlayedFreesItsSurfaces) {
  TransitionCapture(21);
  EXPECT_EQ(TransitionCurrent(), 21);
  EXPECT_EQ(RenderDevice().LiveTextures(), textures_ + 2);
  EXPECT_EQ(RenderDevice().LiveFramebuffers(), framebuffers_ + 2);
  EXPECT_NE(RenderDevice().RenderTarget(), 0u);  // the new room's frame goes to a surface
  TransitionDrop();
  EXPECT_EQ(TransitionCurrent(), -1);
  EXPECT_EQ(RenderDevice().RenderTarget(), 0u);
  EXPECT_EQ(SurfaceTarget(), -1);
  EXPECT_EQ(RenderDevice().LiveTextures(), textures_);
  // Played: the frames are shown and the surfaces freed as well.
  g_room_draw.transition_steps = 2;
  TransitionCapture(20);
  EXPECT_EQ(RenderDevice().LiveTextures(), textures_ + 2);
  DrawClear(0x00FF00);  // the new room's first frame
  TransitionPerform();
  EXPECT_EQ(DisplayPixel(5, 5), 0x00FF00);  // the last frame shows the new picture whole
  EXPECT_EQ(RenderDevice().RenderTarget(), 0u);
  EXPECT_EQ(RenderDevice().LiveTextures(), textures_);
  // A kind that does not exist captures nothing.
  TransitionCapture(0);
  EXPECT_EQ(RenderDevice().LiveTextures(), textures_);
  EXPECT_EQ(RenderDevice().RenderTarget(), 0u);
  g_room_draw.transition_steps = 80;
}

}  // namespace
