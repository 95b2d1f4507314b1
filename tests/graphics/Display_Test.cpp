// The display's geometry (region rectangle, position conversions, the view
// mapping table) and what it writes: captures cut to the render area, screen
// saves as bitmap files (secure mode included) and --capture frames as PNG.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <limits>

#include "code/Code_Function.h"
#include "graphics/Graphics_D3D.h"
#include "pack/Pack_Game.h"
#include "pack/Pack_Room.h"
#include "platform/Platform_Display.h"
#include "platform/Platform_Image.h"
#include "platform/Platform_Render.h"
#include "platform/Platform_System.h"
#include "support/Encore_Process.h"

namespace {

TEST(DisplayGeometry, RegionRectangleForEveryScale) {
  struct Case {
    int cw, ch, rw, rh;
    double scale;
    RRect32 want;
  } cases[] = {
      {1001, 767, 640, 480, 0, {0, 0, 1001, 767}},       // stretched over the client area
      {1000, 500, 640, 480, -1, {166, 0, 667, 500}},     // scale 500/480: 666.67 -> 667, centred
      {1001, 767, 640, 480, -1, {0, 8, 1001, 751}},      // width limits: 1001/640
      {641, 481, 640, 480, 1, {0, 0, 640, 480}},          // odd margins round down
      {1001, 767, 320, 240, 2, {180, 143, 640, 480}},
      {501, 401, 640, 480, 0.5, {90, 80, 320, 240}},
      {100, 100, 640, 480, 1, {-270, -190, 640, 480}},   // larger than the client area
  };
  for (const Case& c : cases) {
    const RRect32 r = RegionRectangle(c.cw, c.ch, c.rw, c.rh, c.scale);
    EXPECT_EQ((std::vector{r.x, r.y, r.w, r.h}), (std::vector{c.want.x, c.want.y, c.want.w, c.want.h}))
        << c.cw << "x" << c.ch << " scale " << c.scale;
  }
}

// Scales and sizes from game files and game code beyond what a display
// holds: sizes are held to kMaxWindowSide, never wrapped into negative ones,
// and the window placed from them stays within int (UBSan checks the sums).
TEST(DisplayGeometry, OutsizedScalesAndSizesAreHeld) {
  struct Case {
    int side;
    double scale;
    int want;
  } cases[] = {
      {640, 21139293.16, kMaxWindowSide},  // a scaling setting of 2113929316
      {640, 1e300, kMaxWindowSide},
      {640, std::numeric_limits<double>::infinity(), kMaxWindowSide},
      {640, std::numeric_limits<double>::quiet_NaN(), 0},
      {2147483647, 2, kMaxWindowSide},
      {640, -3, 0},
      {640, 1.5, 960},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ScaledSide(c.side, c.scale), c.want) << c.side << " x " << c.scale;
    const RRect32 r = RegionRectangle(1000, 800, c.side, c.side, c.scale);
    if (!(c.scale < 0)) {  // a negative scale fits the region to the client area
      EXPECT_EQ(r.w, c.want) << c.side << " x " << c.scale;
    }
    int sx, sy;
    RegionToScreen(2147483647, -2147483647, 2147483647, 100, 1000, 800, c.side, c.side, c.scale, sx,
                   sy);
    int x, y;
    ScreenToRegion(2147483647, 0, -2147483647, 0, 1000, 800, c.side, c.side, c.scale, x, y);
  }
  const RRegionState was = g_display.region;
  g_display.region = {640, 480, 21139293.16};
  WindowDefault();
  EXPECT_EQ(g_display.window.client_w, kMaxWindowSide);
  EXPECT_EQ(g_display.window.client_h, kMaxWindowSide);
  g_display.region = {640, 480, 1};
  WindowSetRectangle(-2147483647 - 1, 2147483647, 2147483647, -5);
  const RWindowState& w = g_display.window;
  EXPECT_EQ((std::vector{w.client_x, w.client_y, w.client_w, w.client_h}),
            (std::vector{-kMaxWindowSide, kMaxWindowSide, kMaxWindowSide, 480}));
  WindowCenter();
  g_display.region = was;
}

TEST(DisplayGeometry, ScreenToRegionAndBack) {
  // Client area at (100, 50); region 640 x 480.
  struct Case {
    int cw, ch;
    double scale;
    int mx, my, rx, ry;
  } cases[] = {
      {1280, 960, 0, 100 + 640, 50 + 480, 320, 240},   // stretched: region / client per axis
      {1280, 480, 0, 100 + 640, 50 + 240, 320, 240},
      {1000, 500, -1, 100 + 166 + 250, 50 + 125, 240, 120},  // 500/480, centred by 166
      {640, 480, 1, 110, 70, 10, 20},
      {840, 580, 1, 100 + 100 + 10, 50 + 50 + 20, 10, 20},    // 100 and 50 margins
      {1280, 960, 2, 120, 90, 10, 20},
  };
  for (const Case& c : cases) {
    int x, y;
    ScreenToRegion(c.mx, c.my, 100, 50, c.cw, c.ch, 640, 480, c.scale, x, y);
    EXPECT_EQ(x, c.rx) << c.cw << "x" << c.ch << " " << c.scale;
    EXPECT_EQ(y, c.ry) << c.cw << "x" << c.ch << " " << c.scale;
    // Placing the mouse at that region position reads back the same (the
    // centring of a negative scale rounds differently each way).
    if (c.scale < 0) continue;
    int sx, sy, bx, by;
    RegionToScreen(c.rx, c.ry, 100, 50, c.cw, c.ch, 640, 480, c.scale, sx, sy);
    ScreenToRegion(sx, sy, 100, 50, c.cw, c.ch, 640, 480, c.scale, bx, by);
    EXPECT_EQ((std::vector{bx, by}), (std::vector{c.rx, c.ry})) << c.cw << "x" << c.ch;
  }
}

class ViewTable : public ::testing::Test {
 protected:
  void SetUp() override {
    for (auto& v : g_display.views) v = RViewMapping{};
  }
  void TearDown() override { SetUp(); }
};

TEST_F(ViewTable, RegionToRoomThroughPlainAndRotatedViews) {
  // Slot 0: room (100, 200, 320, 240) shown in a port (0, 0, 640, 480): scale 2.
  g_display.views[0] = {true, 100, 200, 320, 240, 0, 0, 640, 480, 0};
  // Slot 1: the same, rotated 90 degrees.
  g_display.views[1] = {true, 100, 200, 320, 240, 0, 0, 640, 480, 90};
  // Slot 2: 0.005 degrees counts as unrotated.
  g_display.views[2] = {true, 100, 200, 320, 240, 0, 0, 640, 480, 0.005};
  struct Case {
    int v, rx, ry, x, y;
  } cases[] = {
      {0, 0, 0, 100, 200},
      {0, 640, 480, 420, 440},
      {0, 21, 41, 110, 220},     // 10.5 -> 10 and 20.5 -> 20: halves to even
      {1, 320, 240, 260, 320},   // the centre stays
      {1, 320, 0, 380, 320},     // the top of the port: 120 right of the centre
      {2, 640, 480, 420, 440},
      {5, 33, 44, 33, 44},       // inactive slot: unchanged
      {40, 33, 44, 33, 44},      // outside the table
  };
  for (const Case& c : cases) {
    int x, y;
    RegionToRoom(c.v, c.rx, c.ry, x, y);
    EXPECT_EQ((std::vector{x, y}), (std::vector{c.x, c.y})) << "slot " << c.v << " " << c.rx;
    if (c.v <= 2) {
      int bx, by;
      RoomToRegion(c.v, x, y, bx, by);
      EXPECT_NEAR(bx, c.rx, 1) << "slot " << c.v;
      EXPECT_NEAR(by, c.ry, 1) << "slot " << c.v;
    }
  }
}

TEST_F(ViewTable, ViewsMousePositionPicksTheHighestSlotContainingIt) {
  g_display.region = {640, 480, 1};
  PlatformWindowSetClient({0, 0, 640, 480});
  PlatformMouseSetScreen(100, 50);
  int x, y;
  ViewsMousePosition(x, y);  // no slot active: the region position
  EXPECT_EQ((std::vector{x, y}), (std::vector{100, 50}));
  // Slot 0 1:1 over the whole region, seeing room (1000, 2000).
  g_display.views[0] = {true, 1000, 2000, 640, 480, 0, 0, 640, 480, 0};
  ViewsMousePosition(x, y);
  EXPECT_EQ((std::vector{x, y}), (std::vector{1100, 2050}));
  // Slot 3 covers the left half of the region at room (0, 0): it wins there.
  g_display.views[3] = {true, 0, 0, 320, 480, 0, 0, 320, 480, 0};
  ViewsMousePosition(x, y);
  EXPECT_EQ((std::vector{x, y}), (std::vector{100, 50}));
  // Outside slot 3's view the lower slot answers.
  PlatformMouseSetScreen(500, 50);
  ViewsMousePosition(x, y);
  EXPECT_EQ((std::vector{x, y}), (std::vector{1500, 2050}));
  // Inside none: the mapping through the lowest active slot.
  g_display.views[0] = {true, 1000, 2000, 100, 100, 0, 0, 100, 100, 0};
  ViewsMousePosition(x, y);
  EXPECT_EQ((std::vector{x, y}), (std::vector{1500, 2050}));
}

TEST(DisplayWindow, SizeIsRaisedToTheScaledRegionAndFullScreenComesBack) {
  g_display.region = {640, 480, 1};
  g_display.window.fullscreen = false;
  WindowSetRectangle(100, 100, 800, 600);
  WindowSetSize(100, 100);
  EXPECT_EQ(PlatformWindowClient().w, 640);
  EXPECT_EQ(PlatformWindowClient().h, 480);
  WindowSetPosition(30, 40);
  WindowSetFullscreen(true);
  const RDisplayMode m = PlatformDisplayMode();
  EXPECT_EQ(PlatformWindowClient().w, m.width);
  WindowSetFullscreen(false);
  const RWindowRect c = PlatformWindowClient();
  EXPECT_EQ((std::vector{c.x, c.y, c.w, c.h}), (std::vector{30, 40, 640, 480}));
}

// Calls a built-in function by name.
RValue Call(const char* name, std::vector<RValue> args) {
  const int id = BuiltinFunctionIndex(name);
  EXPECT_GE(id, 0) << name;
  RValue result;
  BuiltinFunction(id).handler(nullptr, nullptr, static_cast<int>(args.size()), result, args.data());
  return result;
}

// A 32-bit bitmap file: size and pixel (x, y) counted from the top.
struct RBmp {
  int w = 0, h = 0;
  std::vector<std::uint8_t> bytes;
  std::uint32_t At(int x, int y) const {
    const std::size_t at = 54 + (std::size_t(h - 1 - y) * w + x) * 4;
    return bytes[at] | (bytes[at + 1] << 8) | (bytes[at + 2] << 16) | (std::uint32_t(bytes[at + 3]) << 24);
  }
};

bool ReadBmp(const std::string& file, RBmp& out) {
  if (!PlatformReadFile(file, out.bytes) || out.bytes.size() < 54) return false;
  auto u32 = [&](int at) {
    return std::uint32_t(out.bytes[at]) | (std::uint32_t(out.bytes[at + 1]) << 8) |
           (std::uint32_t(out.bytes[at + 2]) << 16) | (std::uint32_t(out.bytes[at + 3]) << 24);
  };
  if (out.bytes[0] != 'B' || out.bytes[1] != 'M' || u32(2) != out.bytes.size()) return false;
  out.w = int(u32(18));
  out.h = int(u32(22));
  return u32(10) == 54 && (out.bytes[28] | (out.bytes[29] << 8)) == 32 &&
         out.bytes.size() == 54 + std::size_t(out.w) * out.h * 4;
}

class DisplayDevice : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ASSERT_TRUE(DisplayCreateDevice(200, 100, false)); }
  static void TearDownTestSuite() { DisplayReleaseDevice(); }
  void SetUp() override {
    char tmpl[] = "/tmp/encore_display_XXXXXX";
    dir_ = mkdtemp(tmpl);
    // Left half red, right half blue (region pixels), drawn by clearing.
    DisplayClear(0x0000FF, 1);
    RVertex v[4];
    const std::uint32_t blue = 0xFF0000FFu;
    v[0] = {99.5f, -0.5f, 0, 0, 0, 0, blue, 0, 0};
    v[1] = {199.5f, -0.5f, 0, 0, 0, 0, blue, 0, 0};
    v[2] = {99.5f, 99.5f, 0, 0, 0, 0, blue, 0, 0};
    v[3] = {199.5f, 99.5f, 0, 0, 0, 0, blue, 0, 0};
    RenderDevice().BindTexture(0);
    RenderDevice().Draw(RPrimitive::TriangleStrip, v, 4);
  }
  void TearDown() override {
    std::filesystem::remove_all(dir_);
    SetSecureMode(false);
  }
  std::string dir_;
};

TEST_F(DisplayDevice, CaptureIsCutToTheRenderArea) {
  EXPECT_EQ(g_display.render_w, 200);
  CBitmap32 b = DisplayCapture(-10, -10, 50, 50);
  ASSERT_TRUE(b.Exists());
  EXPECT_EQ((std::vector{b.Width(), b.Height()}), (std::vector{50, 50}));
  EXPECT_EQ(b.At(0, 0), 0xFFFF0000u);
  b = DisplayCapture(180, 90, 50, 50);  // reaches past the right and bottom
  EXPECT_EQ((std::vector{b.Width(), b.Height()}), (std::vector{20, 10}));
  EXPECT_EQ(b.At(0, 0), 0xFF0000FFu);
  EXPECT_FALSE(DisplayCapture(200, 0, 5, 5).Exists());
  EXPECT_FALSE(DisplayCapture(0, 0, 0, 5).Exists());
  EXPECT_EQ(DisplayPixel(10, 10), 0x0000FF);   // game colour: red in the low byte
  EXPECT_EQ(DisplayPixel(150, 10), 0xFF0000);
  EXPECT_EQ(Call("draw_getpixel", {RValue::Real(150), RValue::Real(10)}).real, 0xFF0000);
}

TEST_F(DisplayDevice, ScreenSaveWritesBitmapFiles) {
  const std::string whole = dir_ + "/whole.bmp", part = dir_ + "/part.bmp";
  Call("screen_save", {RValue::String(whole)});
  RBmp bmp;
  ASSERT_TRUE(ReadBmp(whole, bmp));
  EXPECT_EQ((std::vector{bmp.w, bmp.h}), (std::vector{200, 100}));
  EXPECT_EQ(bmp.At(0, 0) & 0xFFFFFF, 0xFF0000u);
  EXPECT_EQ(bmp.At(199, 99) & 0xFFFFFF, 0x0000FFu);
  Call("screen_save_part", {RValue::String(part), RValue::Real(-10), RValue::Real(-10),
                            RValue::Real(150), RValue::Real(50)});
  ASSERT_TRUE(ReadBmp(part, bmp));
  EXPECT_EQ((std::vector{bmp.w, bmp.h}), (std::vector{150, 50}));
  EXPECT_EQ(bmp.At(99, 0) & 0xFFFFFF, 0xFF0000u);
  EXPECT_EQ(bmp.At(100, 0) & 0xFFFFFF, 0x0000FFu);

  // Secure mode: only names in the current folder may be written.
  SetSecureMode(true);
  const std::string refused = dir_ + "/secure.bmp";
  testing::internal::CaptureStderr();
  Call("screen_save", {RValue::String(refused)});
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_FALSE(PlatformFileExists(refused));
  EXPECT_NE(err.find("In secure mode you cannot write file " + refused), std::string::npos) << err;
  testing::internal::CaptureStderr();
  Call("screen_save", {RValue::String("")});
  EXPECT_NE(testing::internal::GetCapturedStderr().find(
                "Trying to save screen to empty image file name."),
            std::string::npos);
}

TEST_F(DisplayDevice, ScreenSaveNamesFromWindowsGamesLandInTheExistingFolder) {
  // Games written for Windows name the folder sub/ as "Sub\Shot.bmp" or "SUB\part.BMP".
  std::filesystem::create_directory(dir_ + "/sub");
  const std::filesystem::path before = std::filesystem::current_path();
  std::filesystem::current_path(dir_);
  Call("screen_save", {RValue::String("Sub\\Shot.bmp")});
  Call("screen_save_part", {RValue::String("SUB\\part.BMP"), RValue::Real(0), RValue::Real(0),
                            RValue::Real(10), RValue::Real(5)});
  Call("screen_save", {RValue::String("sub\\PART.bmp")});  // rewrites the file of another case
  std::filesystem::current_path(before);
  RBmp bmp;
  EXPECT_TRUE(ReadBmp(dir_ + "/sub/Shot.bmp", bmp));
  ASSERT_TRUE(ReadBmp(dir_ + "/sub/part.BMP", bmp));
  EXPECT_EQ((std::vector{bmp.w, bmp.h}), (std::vector{200, 100}));
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(dir_))
    names.push_back(entry.path().lexically_relative(dir_).string());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"sub", "sub/Shot.bmp", "sub/part.BMP"}));
}

TEST(DisplayRun, CaptureWritesTheDrawnFrameAsPng) {
  GameWriter game;
  PackRoom room;
  room.creation_code = "window_set_region_size(40, 30, true);";
  AddRoom(game, "room0", room);
  const std::string dir = encore_test::MakeScratchFolder();
  const std::string file = dir + "/capture.game", png = dir + "/frame.png";
  ASSERT_TRUE(game.WriteFile(file));
  const REncoreRun run = encore_test::RunEncore(
      {"--headless", "--unthrottled", "--max-steps", "3", "--capture", "2:" + png, file});
  EXPECT_EQ(run.status, 0) << run.err;
  RPicture picture;
  ASSERT_TRUE(PlatformLoadPicture(png, picture)) << run.err;
  EXPECT_EQ((std::vector{picture.width, picture.height}), (std::vector{40, 30}));
  std::filesystem::remove_all(dir);
}

}  // namespace
