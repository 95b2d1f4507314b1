// Drawn frames compared with reference frames (the PNG files beside this
// test). Some frames come from whole games run headless with --capture,
// others are drawn in this process through the room drawing of a room built
// here (for settings that game code cannot reach yet, such as a view angle).
// Golden_Frames.h compares the frames and says how to write them anew.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "data/Background_Class.h"
#include "data/Bitmap_Class.h"
#include "data/Font_Class.h"
#include "data/Sprite_Main.h"
#include "golden/Golden_Frames.h"
#include "graphics/Graphics_D3D.h"
#include "graphics/Graphics_Draw.h"
#include "graphics/Graphics_Surface.h"
#include "graphics/Graphics_Texture.h"
#include "graphics/Graphics_Transition.h"
#include "graphics/Room_Draw.h"
#include "graphics/Room_Draw_State.h"
#include "pack/Pack_Font.h"
#include "pack/Pack_Game.h"
#include "pack/Pack_Object.h"
#include "pack/Pack_Room.h"
#include "pack/Pack_Sprite.h"
#include "platform/Platform_Display.h"
#include "platform/Platform_Image.h"
#include "platform/Platform_Render.h"
#include "run/Event_Main.h"
#include "run/Fake_Resources.h"
#include "run/Object_Lists.h"
#include "run/Run_Main.h"
#include "support/Encore_Process.h"

namespace {

using golden::CaptureGame;
using golden::ExpectMatchesGolden;

// ---- Pictures ---------------------------------------------------------------

CBitmap32 Solid(int w, int h, std::uint32_t argb) { return CBitmap32(w, h, argb); }

CBitmap32 Checker(int w, int h, int cell, std::uint32_t a, std::uint32_t b) {
  CBitmap32 image(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) image.At(x, y) = ((x / cell + y / cell) % 2) ? b : a;
  return image;
}

// An arrow-like sprite picture: red body, yellow tip, a blue stripe at the
// top, transparent corners; its orientation shows in every transform.
CBitmap32 Arrow(int w, int h) {
  CBitmap32 image(w, h, 0);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const bool tip = x >= w * 2 / 3;
      if (tip && std::abs(2 * y - h) > (w - x) * h / (w - w * 2 / 3)) continue;
      image.At(x, y) = y < h / 4 ? 0xFF2040FFu : tip ? 0xFFFFE000u : 0xFFE02020u;
    }
  return image;
}

// ---- Whole games --------------------------------------------------------------

int AddPackSprite(GameWriter& game, const CBitmap32& image, int xorigin, int yorigin) {
  CSprite sprite;
  sprite.width = image.Width(), sprite.height = image.Height();
  sprite.xorigin = xorigin, sprite.yorigin = yorigin;
  sprite.transparent = false, sprite.precise = false;
  sprite.images.push_back(image);
  static int n = 0;
  return PackSprite(game, "spr" + std::to_string(n++), sprite);
}

int AddPackObject(GameWriter& game, int sprite, int depth) {
  PackObject object;
  object.sprite_index = sprite;
  object.depth = depth;
  static int n = 0;
  return AddObject(game, "obj" + std::to_string(n++), object);
}

TEST(GoldenGame, ViewFollowsAnInstanceWithABorder) {
  GameWriter game;
  const int marker = AddPackSprite(game, Checker(16, 16, 4, 0xFFFFFFFFu, 0xFF000000u), 8, 8);
  const int hero = AddPackSprite(game, Arrow(24, 16), 12, 8);
  const int markers = AddPackObject(game, marker, 10);
  const int follow = AddPackObject(game, hero, 0);
  PackRoom room;
  room.width = 640, room.height = 480;
  room.background_color = 0x703020;
  room.views_enabled = true;
  // The view starts at (0, 0) and follows to keep the instance 40 pixels
  // inside its borders: view (300 + 40 - 160, 200 + 40 - 120) = (180, 120).
  room.views[0] = {true, 0, 0, 160, 120, 0, 0, 160, 120, 40, 40, -1, -1, follow};
  int id = 100001;
  for (int y = 0; y < 480; y += 40)
    for (int x = 0; x < 640; x += 40) room.instances.push_back({x, y, markers, id++, ""});
  room.instances.push_back({300, 200, follow, id++, ""});
  AddRoom(game, "room", room);
  ExpectMatchesGolden("view_follow", CaptureGame(game, 1));
}

// The instance runs right at 6 pixels a step; the view may move only 4, so
// after ten steps the instance has passed the border and the view lags.
TEST(GoldenGame, ViewWithASpeedLimitLagsBehindItsInstance) {
  GameWriter game;
  const int marker = AddPackSprite(game, Checker(16, 16, 4, 0xFFFFFFFFu, 0xFF000000u), 8, 8);
  PackObject runner;
  runner.sprite_index = AddPackSprite(game, Arrow(24, 16), 12, 8);
  runner.events.push_back({0, 0, {PackCodeAction("hspeed = 6;")}});
  const int markers = AddPackObject(game, marker, 10);
  const int follow = AddObject(game, "runner", runner);
  PackRoom room;
  room.width = 640, room.height = 240;
  room.background_color = 0x204020;
  room.views_enabled = true;
  room.views[0] = {true, 0, 0, 160, 120, 0, 0, 160, 120, 40, 40, 4, 4, follow};
  int id = 100001;
  for (int y = 0; y < 240; y += 40)
    for (int x = 0; x < 640; x += 40) room.instances.push_back({x, y, markers, id++, ""});
  room.instances.push_back({100, 60, follow, id++, ""});
  AddRoom(game, "room", room);
  ExpectMatchesGolden("view_speed", CaptureGame(game, 10));
}

TEST(GoldenGame, ShapesWithOutlineAndFill) {
  GameWriter game;
  PackObject painter;
  // Outlines in the top row, the same shapes filled below them.
  const char* code =
      "draw_set_color(make_color_rgb(255, 255, 255));"
      "draw_rectangle(4, 4, 36, 28, 1); draw_rectangle(4, 34, 36, 58, 0);"
      "draw_set_color(make_color_rgb(255, 200, 40));"
      "draw_roundrect(44, 4, 76, 28, 1); draw_roundrect(44, 34, 76, 58, 0);"
      "draw_set_color(make_color_rgb(80, 220, 120));"
      "draw_ellipse(84, 4, 116, 28, 1); draw_ellipse(84, 34, 116, 58, 0);"
      "draw_set_color(make_color_rgb(120, 160, 255));"
      "draw_circle(136, 16, 12, 1); draw_circle(136, 46, 12, 0);"
      "draw_set_color(make_color_rgb(255, 90, 90));"
      "draw_triangle(4, 64, 36, 70, 14, 88, 1); draw_triangle(4, 94, 36, 100, 14, 118, 0);"
      "draw_set_alpha(0.5);"
      "draw_rectangle_color(44, 64, 76, 88, make_color_rgb(255, 0, 0), make_color_rgb(0, 255, 0),"
      "  make_color_rgb(0, 0, 255), make_color_rgb(255, 255, 255), 0);"
      "draw_set_alpha(1);"
      "draw_circle_color(60, 106, 11, make_color_rgb(255, 255, 0), make_color_rgb(255, 0, 255), 0);"
      "draw_set_color(make_color_rgb(255, 255, 255));"
      "draw_line(84, 64, 116, 88); draw_line_width(84, 94, 116, 116, 3);"
      "draw_arrow(124, 88, 156, 64, 10); draw_point(140, 106);"
      "draw_ellipse_color(124, 96, 156, 118, make_color_rgb(0, 0, 0), make_color_rgb(0, 255, 255), "
      "1);";
  painter.events.push_back({8, 0, {PackCodeAction(code)}});
  const int object = AddObject(game, "painter", painter);
  PackRoom room;
  room.width = 160, room.height = 120;
  room.background_color = 0x302010;
  room.instances = {{0, 0, object, 100001, ""}};
  AddRoom(game, "room", room);
  ExpectMatchesGolden("shapes", CaptureGame(game, 1));
}

// The frame of step 1 of a 320 x 180 room holding one instance that runs
// create_code when created and draw_code to draw.
CBitmap32 CapturePainter(GameWriter& game, const char* create_code, const char* draw_code) {
  PackObject painter;
  painter.events.push_back({0, 0, {PackCodeAction(create_code)}});
  painter.events.push_back({8, 0, {PackCodeAction(draw_code)}});
  PackRoom room;
  room.width = 320, room.height = 180;
  room.background_color = 0x302010;
  room.instances = {{0, 0, AddObject(game, "painter", painter), 100001, ""}};
  AddRoom(game, "room", room);
  return CaptureGame(game, 1);
}

// Text with the default font at a point marked by a cross: the nine
// combinations of horizontal and vertical alignment.
TEST(GoldenGame, TextAlignedAroundAPoint) {
  GameWriter game;
  const char* code =
      "for (i = 0; i < 3; i += 1) for (j = 0; j < 3; j += 1) {"
      "  x = 50 + i * 110; y = 30 + j * 60;"
      "  draw_set_color(c_red); draw_line(x - 6, y, x + 7, y); draw_line(x, y - 6, x, y + 7);"
      "  draw_set_color(c_white); draw_set_halign(i); draw_set_valign(j);"
      "  draw_text(x, y, 'Ag' + string(i) + string(j));"
      "}";
  ExpectMatchesGolden("text_align", CapturePainter(game, "", code));
}

// A paragraph wrapped at 140 pixels with a hash break and an escaped hash,
// a rotated and scaled string, a colour gradient in a game font, and a
// proportional sprite font made while the game runs.
TEST(GoldenGame, TextWrappedTransformedColouredAndFromASprite) {
  GameWriter game;
  CFont serif;
  serif.CreateFromFont("Times New Roman", 16, true, false, 32, 127);
  AddFont(game, "fnt_serif", serif);
  CSprite bars;
  bars.width = 8, bars.height = 12;
  bars.transparent = false, bars.precise = false;
  for (int i = 0; i < 4; ++i) {
    CBitmap32 image(8, 12, 0);
    for (int y = 0; y < 12; ++y)
      for (int x = 0; x <= i * 2 + 1; ++x) image.At(x, y) = y < 6 ? 0xFFFFE000u : 0xFF20C0FFu;
    bars.images.push_back(image);
  }
  PackSprite(game, "spr_bars", bars);
  const char* code =
      "draw_set_font(-1); draw_set_color(c_white);"
      "draw_text_ext(6, 4, 'A paragraph that wraps at its width limit.#Costs \\#5 each.', 18, 140);"
      "draw_text_transformed(230, 120, 'Turned', 1.5, 2, 40);"
      "draw_set_font(fnt_serif);"
      "draw_text_color(6, 120, 'Gradient', c_red, c_yellow, c_lime, c_blue, 1);"
      "draw_set_font(global.bars); draw_text(6, 160, '1234 4321');";
  ExpectMatchesGolden(
      "text_styles",
      CapturePainter(game, "global.bars = font_add_sprite(spr_bars, 49, 1, 2);", code));
}

// A picture drawn into a surface (a transparent ground, shapes, a line),
// then the surface drawn plainly, scaled and rotated, stretched, and in part
// tinted and half transparent.
TEST(GoldenGame, SurfaceDrawnScaledAndRotated) {
  GameWriter game;
  const char* draw =
      "surface_set_target(s); draw_clear_alpha(c_black, 0);"
      "draw_set_color(c_red); draw_rectangle(0, 0, 19, 14, 0);"
      "draw_set_color(c_yellow); draw_circle(30, 20, 8, 0);"
      "draw_set_color(c_white); draw_line(0, 29, 39, 0);"
      "surface_reset_target();"
      "draw_surface(s, 10, 10);"
      "draw_surface_ext(s, 120, 90, 2, 1.5, 30, c_white, 1);"
      "draw_surface_stretched(s, 200, 10, 100, 40);"
      "draw_surface_part_ext(s, 10, 5, 25, 20, 230, 100, 2, 2, c_aqua, 0.8);";
  ExpectMatchesGolden("surface_transformed",
                      CapturePainter(game, "s = surface_create(40, 30);", draw));
}

// Half-transparent shapes kept in a surface, tiled faintly over the room's
// stripes and drawn over them (the surface's own alpha blends them), and
// copies of parts between two surfaces drawn beside it.
TEST(GoldenGame, SurfaceWithAlphaOverTheRoomAndCopiedParts) {
  GameWriter game;
  const char* draw =
      "draw_set_color(c_white);"
      "for (i = 0; i < 320; i += 20) draw_rectangle(i, 0, i + 9, 179, 0);"
      "surface_set_target(a); draw_clear_alpha(c_blue, 0.25);"
      "draw_set_alpha(0.5); draw_set_color(c_red); draw_circle(40, 40, 30, 0);"
      "draw_set_alpha(1); draw_set_color(c_lime); draw_rectangle(50, 10, 70, 30, 0);"
      "surface_reset_target();"
      "draw_surface_tiled_ext(a, 0, 150, 0.5, 0.25, c_white, 0.5);"
      "draw_surface(a, 10, 10);"
      "surface_set_target(b); draw_clear(c_gray); surface_reset_target();"
      "surface_copy_part(b, 5, 5, a, 20, 0, 60, 40);"
      "surface_copy_part(b, 70, 30, a, -10, -10, 40, 40);"
      "surface_copy(b, -60, 50, a);"
      "draw_surface(b, 110, 10);";
  ExpectMatchesGolden(
      "surface_alpha_copy",
      CapturePainter(game, "a = surface_create(80, 80); b = surface_create(100, 90);", draw));
}

// A surface as the target inside a view: surface coordinates while it is the
// target; after the reset the camera is the whole region's, not the view's,
// so the last rectangle lands at region (0, 0) and is not scaled.
TEST(GoldenGame, SurfaceAsTargetInsideAView) {
  GameWriter game;
  PackObject painter;
  painter.events.push_back({0, 0, {PackCodeAction("s = surface_create(40, 40);")}});
  painter.events.push_back(
      {8,
       0,
       {PackCodeAction("surface_set_target(s); draw_clear(c_navy);"
                       "draw_set_color(c_yellow); draw_rectangle(5, 5, 34, 14, 0);"
                       "surface_reset_target();"
                       "draw_surface(s, 110, 60);"
                       "draw_set_color(c_red); draw_rectangle(0, 0, 19, 9, 0);")}});
  const int marker = AddPackSprite(game, Checker(16, 16, 4, 0xFFFFFFFFu, 0xFF000000u), 0, 0);
  const int markers = AddPackObject(game, marker, 10);
  PackRoom room;
  room.width = 320, room.height = 180;
  room.background_color = 0x404040;
  room.views_enabled = true;
  room.views[0] = {true, 100, 50, 160, 90, 0, 0, 320, 180, 0, 0, -1, -1, -1};
  room.instances = {{100, 50, markers, 100001, ""},
                    {240, 120, markers, 100002, ""},
                    {0, 0, AddObject(game, "painter", painter), 100003, ""}};
  AddRoom(game, "room", room);
  ExpectMatchesGolden("surface_in_view", CaptureGame(game, 1));
}

// ---- Drawn in this process ---------------------------------------------------------

class GoldenRoom : public ::testing::Test {
 protected:
  // The device stays until the program ends: releasing it unloads the OpenGL
  // driver, whose thread-local storage the leak checker then misreads.
  static void SetUpTestSuite() {
    if (!RenderDevice().Exists()) {
      ASSERT_TRUE(DisplayCreateDevice(kWidth, kHeight, false));
    }
  }

  void SetUp() override {
    fake.AddObject(0);
    room.width = kWidth, room.height = kHeight;
    g_current_room = &room;
    g_run = RRunState();
    g_display.region.width = kWidth, g_display.region.height = kHeight;
  }
  void TearDown() override {
    g_current_room = nullptr;
    g_run = RRunState();
    for (RViewMapping& m : g_display.views) m = RViewMapping();
    SpriteStore().Clear();
    BackgroundStore().Clear();
  }

  static int MakeSprite(const CBitmap32& image, int xorigin, int yorigin) {
    auto sprite = std::make_unique<CSprite>();
    sprite->CreateFromBitmap(image, true, xorigin, yorigin, false, false, true, false);
    return SpriteStore().Append(std::move(sprite));
  }
  static int MakeBackground(const CBitmap32& image) {
    auto b = std::make_unique<CBackground>();
    b->width = image.Width(), b->height = image.Height();
    b->image = std::make_unique<CBitmap32>(image);
    b->texture = TextureFromBitmap(b->image.get());
    return BackgroundStore().Append(std::move(b));
  }
  CInstance* Add(int sprite, double x, double y, double depth = 0) {
    CInstance* inst = CreateInstance(room, 0, x, y);
    inst->sprite_index = sprite;
    inst->depth = depth;
    return inst;
  }
  static CBitmap32 Frame() {
    DrawFrame();
    return DisplayCapture(0, 0, g_display.region.width, g_display.region.height);
  }
  static std::uint32_t Rgb(const CBitmap32& frame, int x, int y) {
    return frame.At(x, y) & 0xFFFFFFu;
  }

  static constexpr int kWidth = 160, kHeight = 120;
  FakeResources fake;
  CRoom room;
};

TEST_F(GoldenRoom, TiledScrollingBackgroundAndForeground) {
  CBack& back = room.layers[0];
  back.visible = true;
  back.background = MakeBackground(Checker(16, 16, 8, 0xFF3060A0u, 0xFF90C0E0u));
  back.hspeed = 3, back.vspeed = 1;
  // The foreground: tiled across only; its transparent cells show the back.
  CBack& front = room.layers[1];
  front.visible = front.foreground = true;
  front.background = MakeBackground(Checker(24, 12, 4, 0xFF208020u, 0x00000000u));
  front.x = 10, front.y = 90, front.vtiled = false, front.hspeed = -2;
  Add(MakeSprite(Arrow(32, 16), 16, 8), 80, 96);  // behind the foreground
  for (int step = 0; step < 4; ++step) room.ScrollLayers();
  // The back has moved (12, 4), the front (-8, 0).
  ExpectMatchesGolden("scrolling_background", Frame());
}

TEST_F(GoldenRoom, TilesAndInstancesInterleavedByDepth) {
  const int tiles = MakeBackground(Checker(32, 32, 16, 0xFF2020C0u, 0xFF20C020u));
  const int red = MakeSprite(Solid(24, 24, 0xFFE03030u), 0, 0);
  const int yellow = MakeSprite(Solid(24, 24, 0xFFE0E020u), 0, 0);
  room.background_color = 0x404040;
  auto tile = [&](double x, double y, int left, int top, int w, int h, double depth) {
    RTile t;
    t.background = tiles, t.left = left, t.top = top, t.width = w, t.height = h;
    t.x = x, t.y = y, t.depth = depth;
    room.AddTile(t);
  };
  // A diagonal chain, each covering the one before: tile 100, instance 50,
  // an instance of depth 0 under a tile of depth 0, instance -50, tile -100
  // (added out of order: the frame sorts them).
  tile(90, 70, 0, 16, 32, 16, -100);
  tile(10, 10, 0, 0, 32, 32, 100);
  tile(50, 50, 16, 0, 16, 32, 0);
  Add(yellow, 75, 65, -50);
  Add(red, 30, 30, 50);
  Add(red, 45, 45, 0);
  // A scaled, tinted, half-transparent tile on top of everything.
  tile(110, 10, 0, 0, 32, 32, -200);
  room.tiles.back().xscale = 1.5, room.tiles.back().yscale = 0.5;
  room.tiles.back().blend = 0x00FFFF, room.tiles.back().alpha = 0.5;
  ExpectMatchesGolden("depth_interleave", Frame());
}

TEST_F(GoldenRoom, RotatedScaledAlphaBlendedSprite) {
  room.background_color = 0x404040;
  const int arrow = MakeSprite(Arrow(32, 16), 16, 8);
  const int white = MakeSprite(Solid(40, 40, 0xFFFFFFFFu), 0, 0);
  Add(white, 60, 40, 1);
  CInstance* a = Add(arrow, 80, 60);
  a->image_xscale = 2, a->image_yscale = -1.5, a->image_angle = 30;
  a->image_blend = 0x80FF80, a->image_alpha = 0.6;
  CInstance* b = Add(arrow, 30, 90);  // the same sprite plainly, for comparison
  (void)b;
  ExpectMatchesGolden("sprite_transformed", Frame());
}

TEST_F(GoldenRoom, TwoViewsWithDifferentPortsOneRotated) {
  g_display.window.color = 0x800080;
  room.width = 320, room.height = 240;
  room.background_color = 0x202020;
  room.layers[0].visible = true;
  room.layers[0].background = MakeBackground(Checker(32, 32, 16, 0xFF304050u, 0xFF506070u));
  const int arrow = MakeSprite(Arrow(32, 16), 16, 8);
  for (int i = 0; i < 6; ++i) Add(arrow, 40 + i * 45, 30 + i * 35);
  room.views_enabled = true;
  // View 0: the whole room at half size in the left port.
  room.views[0] = CView();
  room.views[0].visible = true;
  room.views[0].xview = 0, room.views[0].yview = 0, room.views[0].wview = 160,
  room.views[0].hview = 240;
  room.views[0].xport = 2, room.views[0].yport = 2, room.views[0].wport = 76,
  room.views[0].hport = 116;
  // View 1: a part of the room, turned by 30 degrees, in the right port.
  room.views[1] = room.views[0];
  room.views[1].xview = 120, room.views[1].yview = 80, room.views[1].wview = 100,
  room.views[1].hview = 100;
  room.views[1].xport = 82, room.views[1].yport = 20, room.views[1].wport = 76,
  room.views[1].hport = 80;
  room.views[1].angle = 30;
  ExpectMatchesGolden("two_views_rotated", Frame());
  // The window colour shows between the ports.
  const CBitmap32 frame = DisplayCapture(0, 0, kWidth, kHeight);
  EXPECT_EQ(Rgb(frame, 0, 0), 0x800080u);
  EXPECT_EQ(Rgb(frame, 80, 60), 0x800080u);
}

TEST_F(GoldenRoom, ViewsOnWithoutAVisibleViewDrawOnlyTheWindowColour) {
  g_display.window.color = 0x00FF00;
  room.background_color = 0xFF0000;
  Add(MakeSprite(Solid(8, 8, 0xFFFFFFFFu), 0, 0), 0, 0);
  room.views_enabled = true;
  const CBitmap32 frame = Frame();
  for (int y : {0, 60, kHeight - 1})
    for (int x : {0, 80, kWidth - 1}) EXPECT_EQ(Rgb(frame, x, y), 0x00FF00u) << x << "," << y;
}

// The cursor sprite comes last, over every instance, with the cursor
// subimage counter, at the mouse's room position: once in every view.
TEST_F(GoldenRoom, CursorSpriteIsDrawnOnTopInEveryView) {
  const RWindowRect saved_client = PlatformWindowClient();
  PlatformWindowSetClient({0, 0, kWidth, kHeight});
  g_display.region.scale = 1;
  auto cursor = std::make_unique<CSprite>();
  cursor->CreateFromBitmap(Solid(6, 6, 0xFFFF0000u), true, 0, 0, false, false, true, false);
  cursor->AddImage(Solid(6, 6, 0xFF00FF00u), true);
  g_run.cursor_sprite = SpriteStore().Append(std::move(cursor));
  g_run.cursor_subimage = 1;
  room.background_color = 0;
  Add(MakeSprite(Solid(40, 40, 0xFF0000FFu), 0, 0), 10, 30, -50000);
  PlatformMouseSetScreen(50, 40);
  const CBitmap32 plain = Frame();
  EXPECT_EQ(Rgb(plain, 52, 42), 0x00FF00u);
  EXPECT_EQ(Rgb(plain, 48, 42), 0x0000FFu);
  // Two views of the same part of the room side by side; the mouse over the
  // right one points at room position (20, 40).
  room.views_enabled = true;
  for (int v : {0, 1}) {
    CView& view = room.views[v];
    view = CView();
    view.visible = true;
    view.wview = view.wport = 80, view.hview = view.hport = kHeight;
    view.xport = 80 * v;
  }
  PlatformMouseSetScreen(100, 40);
  const CBitmap32 views = Frame();
  EXPECT_EQ(Rgb(views, 22, 42), 0x00FF00u);
  EXPECT_EQ(Rgb(views, 102, 42), 0x00FF00u);
  EXPECT_EQ(Rgb(views, 48, 42), 0x0000FFu);
  PlatformWindowSetClient(saved_client);
}

TEST_F(GoldenRoom, DepthDecidesWhatCoversWhat) {
  const int red = MakeSprite(Solid(10, 10, 0xFFFF0000u), 0, 0);
  const int green = MakeSprite(Solid(10, 10, 0xFF00FF00u), 0, 0);
  const int blue = MakeBackground(Solid(10, 10, 0xFF0000FFu));
  auto tile = [&](double x, double depth) {
    RTile t;
    t.background = blue, t.width = t.height = 10, t.x = x, t.depth = depth;
    room.AddTile(t);
  };
  // At x 0: an instance and a tile of equal depth: the instance first, the tile over it.
  Add(red, 0, 0, 5);
  tile(0, 5);
  // At x 20: two instances of equal depth: in list order, the later on top.
  Add(red, 20, 0, 3);
  Add(green, 20, 0, 3);
  // At x 40: the nearer (lower depth) instance covers the tile whatever the order.
  Add(green, 40, 0, -1);
  tile(40, 2);
  // At x 60: an instance whose Draw event draws nothing is not drawn.
  fake.AddObject(1);
  fake.AddEvent(1, ev_draw, 0, [](CInstance*, CInstance*) {});
  BuildEventLists();
  CreateInstance(room, 1, 60, 0)->sprite_index = red;
  // At x 80: an invisible tile and an invisible instance leave the background.
  room.background_color = 0x000000;
  Add(red, 80, 0)->visible = false;
  tile(80, -5);
  room.tiles.back().visible = false;
  const CBitmap32 frame = Frame();
  EXPECT_EQ(Rgb(frame, 5, 5), 0x0000FFu);
  EXPECT_EQ(Rgb(frame, 25, 5), 0x00FF00u);
  EXPECT_EQ(Rgb(frame, 45, 5), 0x00FF00u);
  EXPECT_EQ(Rgb(frame, 65, 5), 0x000000u);
  EXPECT_EQ(Rgb(frame, 85, 5), 0x000000u);
}

// Three frames (fractions 0.2, 0.5 and 0.8 of ten steps) of several kinds
// of room transition, side by side, from an old picture of red and yellow
// squares to a new one of blue with a white frame and an arrow.
TEST_F(GoldenRoom, TransitionFrames) {
  g_display.render_w = kWidth, g_display.render_h = kHeight;
  g_room_draw.transition_steps = 10;
  const int old_picture = SurfaceCreate(kWidth, kHeight);
  const int new_picture = SurfaceCreate(kWidth, kHeight);
  ASSERT_GE(old_picture, 0);
  ASSERT_GE(new_picture, 0);
  const int arrow = MakeSprite(Arrow(64, 32), 32, 16);
  SurfaceSetTarget(old_picture);
  for (int y = 0; y < kHeight; y += 20)
    for (int x = 0; x < kWidth; x += 20) {
      DrawSetColor(((x + y) / 20) % 2 ? 0x0000FF : 0x00FFFF);
      DrawRectangle(x, y, x + 19, y + 19, false);
    }
  SurfaceSetTarget(new_picture);
  DrawClear(0x804000);
  DrawSetColor(0xFFFFFF);
  DrawRectangle(2, 2, kWidth - 3, kHeight - 3, true);
  DrawSprite(arrow, 0, kWidth / 2, kHeight / 2);
  SurfaceResetTarget();
  const struct {
    int kind;
    const char* name;
  } kinds[] = {{1, "transition_create_left"},
               {5, "transition_create_centre"},
               {7, "transition_shift_right"},
               {10, "transition_interlace_left"},
               {13, "transition_interlace_bottom"},
               {16, "transition_push_top"},
               {18, "transition_rotate"},
               {20, "transition_blend"},
               {21, "transition_fade"}};
  for (const auto& k : kinds) {
    CBitmap32 strip(kWidth * 3, kHeight);
    int slot = 0;
    for (int count : {2, 5, 8}) {
      DisplayClear(0xFF00FF, 1);
      TransitionDrawBuiltIn(k.kind, count / 10.0, old_picture, new_picture, kWidth, kHeight);
      const CBitmap32 frame = DisplayCapture(0, 0, kWidth, kHeight);
      ASSERT_TRUE(frame.Exists());
      for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) strip.At(slot * kWidth + x, y) = frame.At(x, y);
      ++slot;
    }
    ExpectMatchesGolden(k.name, strip);
  }
  // Every kind shows the new picture whole at the end, and kinds 1 to 9 and
  // 14 to 21 the old one unchanged at the start (21 at 0.5: black).
  const CBitmap32 old_whole = SurfaceReadBack(old_picture, 0, 0, kWidth, kHeight);
  const CBitmap32 new_whole = SurfaceReadBack(new_picture, 0, 0, kWidth, kHeight);
  for (int kind = 1; kind <= 21; ++kind) {
    for (double f : {0.0, 1.0}) {
      if (f == 0 && kind >= 10 && kind <= 13) continue;
      DisplayClear(0xFF00FF, 1);
      TransitionDrawBuiltIn(kind, f, old_picture, new_picture, kWidth, kHeight);
      const CBitmap32 frame = DisplayCapture(0, 0, kWidth, kHeight);
      const CBitmap32& want = f == 0 ? old_whole : new_whole;
      int missed = 0;
      for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
          missed += (frame.At(x, y) & 0xFFFFFF) != (want.At(x, y) & 0xFFFFFF);
      EXPECT_LE(missed, golden::kOutliers) << "kind " << kind << " at " << f;
    }
  }
  DisplayClear(0xFF00FF, 1);
  TransitionDrawBuiltIn(21, 0.5, old_picture, new_picture, kWidth, kHeight);
  EXPECT_EQ(Rgb(DisplayCapture(0, 0, kWidth, kHeight), 80, 60), 0u);
  SurfaceFree(old_picture);
  SurfaceFree(new_picture);
  g_room_draw.transition_steps = 80;
}

}  // namespace
