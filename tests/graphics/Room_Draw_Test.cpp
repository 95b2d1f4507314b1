// Room drawing without pixels: view following and the view mapping slots,
// the caption, the Draw event per view, and the tile functions.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "code/Code_Error.h"
#include "data/Background_Class.h"
#include "data/Game_Sections.h"
#include "graphics/Graphics_D3D.h"
#include "graphics/Graphics_Draw.h"
#include "graphics/Room_Draw.h"
#include "graphics/Room_Draw_State.h"
#include "run/Fake_Resources.h"
#include "run/Event_Main.h"
#include "run/Object_Lists.h"
#include "run/Run_Main.h"
#include "code/Code_Function.h"

namespace {

// Fixture for the room drawing tests. SetUp and TearDown both reset the global run state and
// room-draw state, so every test starts from defaults. SetUp registers object 0 and object 1 in
// the fake resources, and points the current room at the member `room`.
class RoomDrawTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_run = RRunState();
    g_room_draw = RRoomDrawState();
    fake.AddObject(0);
    fake.AddObject(1, 0);  // a child of object 0
    // The functions under test read the room through this global. Tests that swap in a local CRoom
    // must point it back here before that room goes out of scope.
    g_current_room = &room;
  }
  // Clears the global room pointer so it does not outlive the fixture's room. It also resets every
  // view mapping, because UpdateViews writes `g_display.views` and nothing else in the fixture
  // resets them.
  void TearDown() override {
    g_current_room = nullptr;
    g_run = RRunState();
    g_room_draw = RRoomDrawState();
    for (RViewMapping& m : g_display.views) m = RViewMapping();
  }

  // Creates an instance in the fixture's room rather than in whatever room is current.
  CInstance* Add(int object, double x, double y) { return CreateInstance(room, object, x, y); }

  // Runs a built-in by its registered name with null self and other, passing the argument count
  // from the vector. An unknown name fails the expectation and returns a default RValue without
  // calling anything.
  static RValue Call(const char* name, std::vector<RValue> args) {
    RValue result;
    const int id = BuiltinFunctionIndex(name);
    EXPECT_GE(id, 0) << name;
    if (id >= 0)
      BuiltinFunction(id).handler(nullptr, nullptr, static_cast<int>(args.size()), result,
                                  args.data());
    return result;
  }
  static RValue R(double v) { return RValue::Real(v); }

  FakeResources fake;
  CRoom room;
};

// Each case runs twice, once on the horizontal axis and once on the vertical, by writing the same
// numbers into the x or y fields. Example, "past the right border": the target may reach at most 0
// + 300 - 32 = 268, so 500 moves the view to 500 - 268 = 232. Clamping at the room's end then
// gives 990 - 268 = 722, cut to 1000 - 300 = 700. When the view is wider than the room, that end
// limit wins over 0, giving 200 - 300 = -100.
TEST_F(RoomDrawTest, ViewFollowsWithBorderSpeedAndRoomLimits) {
  struct Case {
    const char* what;
    int room_size, pos, size, border, speed;
    double target;
    int want;
  } cases[] = {
      {"inside the borders: stays", 1000, 100, 300, 32, -1, 250, 100},
      {"past the right border", 1000, 0, 300, 32, -1, 500, 232},
      {"past the left border", 1000, 400, 300, 32, -1, 410, 378},
      {"position rounded halves to even", 1000, 400, 300, 32, -1, 410.5, 378},
      {"2 x border >= size: centred", 1000, 0, 300, 200, -1, 500, 350},
      {"2 x border == size: centred", 1000, 0, 300, 150, -1, 500, 350},
      {"clamped at 0", 1000, 100, 300, 32, -1, 10, 0},
      {"clamped at the room's end", 1000, 600, 300, 32, -1, 990, 700},
      {"wider than the room: negative", 200, 0, 300, 32, -1, 100, -100},
      {"speed 0 never moves", 1000, 0, 300, 32, 0, 500, 0},
      {"speed -1 jumps", 1000, 0, 300, 32, -1, 900, 632},
      {"speed 10 moves 10", 1000, 0, 300, 32, 10, 500, 10},
      {"speed 10 moves 10 back", 1000, 400, 300, 32, 10, 100, 390},
      {"speed larger than the distance", 1000, 220, 300, 32, 50, 500, 232},
  };
  for (const Case& c : cases) {
    for (bool vertical : {false, true}) {
      // A fresh room per case, so no instance or field from an earlier case is followed.
      CRoom r;
      g_current_room = &r;
      r.views_enabled = true;
      (vertical ? r.height : r.width) = c.room_size;
      CView& v = r.views[0];
      v.visible = true;
      v.object = 0;
      (vertical ? v.yview : v.xview) = c.pos;
      (vertical ? v.hview : v.wview) = c.size;
      (vertical ? v.vborder : v.hborder) = c.border;
      (vertical ? v.vspeed : v.hspeed) = c.speed;
      // The instance sits at 0 on the axis not under test, so only one axis of the view can
      // change.
      CreateInstance(r, 0, vertical ? 0 : c.target, vertical ? c.target : 0);
      UpdateViews(r);
      EXPECT_EQ(vertical ? v.yview : v.xview, c.want) << c.what << (vertical ? " (vertical)" : "");
    }
  }
  // Restores the fixture's room, because `r` is destroyed at the end of each loop pass.
  g_current_room = &room;
}

// With hborder 50 on a view 100 wide, the view centres on its target: 1000 - 50 = 950. Following
// object 0 picks the first live instance of its family, and `a` is the child created first.
// Following an instance id that is destroyed, or an object with no instances, leaves the view
// where it was.
TEST_F(RoomDrawTest, ViewFindsItsInstanceByIdOrFamilyAndSkipsDestroyed) {
  room.views_enabled = true;
  room.width = room.height = 10000;
  CView& v = room.views[0];
  v.visible = true;
  v.wview = v.hview = 100;
  v.hborder = v.vborder = 50;  // centred
  CInstance* a = Add(1, 1000, 1000);  // a child: in object 0's family
  CInstance* b = Add(0, 2000, 2000);
  v.object = 0;
  UpdateViews(room);
  EXPECT_EQ(v.xview, 950) << "first of the family list";
  a->destroyed = true;
  UpdateViews(room);
  EXPECT_EQ(v.xview, 1950);
  // An instance id instead of an object index: only that instance is followed.
  v.object = a->id;
  UpdateViews(room);
  EXPECT_EQ(v.xview, 1950) << "a destroyed instance is never followed";
  a->destroyed = false;
  UpdateViews(room);
  EXPECT_EQ(v.xview, 950);
  v.object = 5;  // no such object
  // `b` is moved so that a wrongly followed instance would show up as a changed xview.
  b->SetPosition(3000, 3000);
  UpdateViews(room);
  EXPECT_EQ(v.xview, 950);
  v.object = b->id;
  v.visible = false;  // invisible views do not follow
  UpdateViews(room);
  EXPECT_EQ(v.xview, 950);
}

// With views disabled, UpdateViews clears the room's eight mapping slots and leaves slot 9 alone.
// With views enabled, each visible view copies its view rectangle, port and angle into the slot of
// the same index, and the slots of hidden views are cleared.
TEST_F(RoomDrawTest, ViewMappingSlotsFollowTheVisibleViews) {
  g_display.views[3].active = true;
  g_display.views[9].active = true;  // beyond the room's eight views
  room.views_enabled = false;
  UpdateViews(room);
  for (int i = 0; i < 8; ++i) EXPECT_FALSE(g_display.views[i].active) << i;
  EXPECT_TRUE(g_display.views[9].active);

  room.views_enabled = true;
  CView& v = room.views[1];
  v = CView();
  v.visible = true;
  v.xview = 10, v.yview = 20, v.wview = 30, v.hview = 40;
  v.xport = 1, v.yport = 2, v.wport = 3, v.hport = 4;
  v.angle = 12.5;
  g_display.views[0].active = true;
  UpdateViews(room);
  EXPECT_FALSE(g_display.views[0].active);
  const RViewMapping& m = g_display.views[1];
  ASSERT_TRUE(m.active);
  EXPECT_EQ((std::vector<double>{m.view_x, m.view_y, m.view_w, m.view_h, m.port_x, m.port_y,
                                 m.port_w, m.port_h, m.angle}),
            (std::vector<double>{10, 20, 30, 40, 1, 2, 3, 4, 12.5}));
  g_display.views[9] = RViewMapping();
}

// Views on: the region is the farthest right and bottom edges of the visible ports. Width is
// max(10 + 100, 200 + 50) = 250 and height is max(20 + 50, 0 + 30) = 70. View 2 is hidden, so its
// 1800 is ignored.
TEST_F(RoomDrawTest, RegionForRoomFromTheRoomOrTheVisiblePorts) {
  // SetRegionForRoom overwrites the region and the render sizes, which TearDown does not reset, so
  // the whole display state is saved and restored.
  const RDisplayState saved = g_display;
  struct Case {
    const char* what;
    int room_w, room_h;
    bool views;
    int want_w, want_h;
  } cases[] = {
      {"views off: the room", 300, 200, false, 300, 200},
      {"views off: cut to the display", 5000, 3000, false, 1920, 1080},
      {"views on: the farthest port edges", 300, 200, true, 250, 70},
  };
  for (const Case& c : cases) {
    CRoom r;
    g_current_room = &r;
    r.width = c.room_w, r.height = c.room_h;
    r.views_enabled = c.views;
    r.views[0].visible = r.views[1].visible = true;
    r.views[0].xport = 10, r.views[0].yport = 20, r.views[0].wport = 100, r.views[0].hport = 50;
    r.views[1].xport = 200, r.views[1].yport = 0, r.views[1].wport = 50, r.views[1].hport = 30;
    r.views[2].xport = 900, r.views[2].wport = 900;  // not visible: not counted
    SetRegionForRoom();
    EXPECT_EQ(g_display.region.width, c.want_w) << c.what;
    EXPECT_EQ(g_display.region.height, c.want_h) << c.what;
    EXPECT_EQ(g_display.render_w, c.want_w) << c.what;
    EXPECT_EQ(g_display.render_h, c.want_h) << c.what;
  }
  CRoom r;
  g_current_room = &r;
  r.views_enabled = true;  // no visible view
  SetRegionForRoom();
  EXPECT_EQ(g_display.region.width, 8);
  EXPECT_EQ(g_display.region.height, 8);
  g_display = saved;
  g_current_room = &room;
}

// The score shows when show_score is set and either the score is above 0 or it was set explicitly:
// 7 shows, but an implicit 0 or -3 does not. Lives show whatever their value. Health is rounded
// with halves to even, so 2.5 gives 2, 3.5 gives 4 and 99.6 gives 100. Each part follows the
// caption after one space.
TEST_F(RoomDrawTest, CaptionShowsScoreLivesAndHealthAsSet) {
  struct Case {
    bool show_score, explicit_score;
    int score;
    bool show_lives;
    int lives;
    bool show_health;
    double health;
    const char* want;
  } cases[] = {
      {true, false, 0, false, 0, false, 0, "Room"},
      {true, false, 7, false, 0, false, 0, "Room Score: 7"},
      {true, true, 0, false, 0, false, 0, "Room Score: 0"},
      {true, true, -3, false, 0, false, 0, "Room Score: -3"},
      {true, false, -3, false, 0, false, 0, "Room"},
      {false, true, 7, false, 0, false, 0, "Room"},
      {false, false, 0, true, -1, false, 0, "Room Lives: -1"},
      {false, false, 0, false, 0, true, 2.5, "Room Health: 2"},
      {false, false, 0, false, 0, true, 3.5, "Room Health: 4"},
      {true, false, 12, true, 3, true, 99.6, "Room Score: 12 Lives: 3 Health: 100"},
  };
  room.caption = "Room";
  for (const Case& c : cases) {
    g_room_draw.show_score = c.show_score;
    g_room_draw.score_explicit = c.explicit_score;
    g_room_draw.show_lives = c.show_lives;
    g_room_draw.show_health = c.show_health;
    g_run.score = c.score, g_run.lives = c.lives, g_run.health = c.health;
    EXPECT_EQ(RoomCaption(room), c.want);
  }
  // The score label is replaced by `caption_score`, and the leading space stays even when the room
  // caption is empty.
  g_room_draw.caption_score = "Points=";
  g_room_draw.show_lives = g_room_draw.show_health = false;
  g_run.score = 5;
  room.caption = "";
  EXPECT_EQ(RoomCaption(room), " Points=5");
  // Every drawn frame writes it to the window, over window_set_caption.
  WindowSetCaption("set by the game");
  // The frame also leaves `view_current` back at 0 after walking the views.
  DrawFrame();
  EXPECT_EQ(g_display.window.caption, " Points=5");
  EXPECT_EQ(g_room_draw.view_current, 0);
}

// The child instance inherits the Draw event, while the hidden and the destroyed instances are
// skipped. So each visible view runs exactly one event, and `seen` records views 0 and 3 in order.
TEST_F(RoomDrawTest, DrawEventRunsOncePerVisibleViewInViewOrder) {
  std::vector<int> seen;
  fake.AddEvent(0, ev_draw, 0, [&](CInstance*, CInstance*) {
    seen.push_back(g_room_draw.view_current);
  });
  // Event lists are built after the Draw event is registered, so object 1's inherited copy is
  // included.
  BuildEventLists();
  Add(1, 5, 5);  // inherits the Draw event
  CInstance* hidden = Add(0, 5, 5);
  hidden->visible = false;
  Add(0, 5, 5)->destroyed = true;
  room.views_enabled = true;
  room.views[0].visible = true;
  room.views[3].visible = true;
  DrawFrame();
  EXPECT_EQ(seen, (std::vector<int>{0, 3}));
  EXPECT_EQ(g_room_draw.view_current, 0);

  seen.clear();
  room.views[0].visible = room.views[3].visible = false;
  DrawFrame();
  EXPECT_TRUE(seen.empty()) << "views on without a visible view draws no instance";

  // Views off: one pass, reported as view 0.
  room.views_enabled = false;
  DrawFrame();
  EXPECT_EQ(seen, (std::vector<int>{0}));
}

// Higher depths draw first, and equal depths keep creation order: i2 before i4, then i1 before i3.
// The particle seam is asked for the highest particle depth below the current bound. The system at
// depth 10 draws before the instances at depth 10, and the one at 0 draws after depth 5 and before
// depth -1.
TEST_F(RoomDrawTest, EqualDepthsKeepListOrderAndParticleSystemsComeFirst) {
  std::vector<std::string> order;
  fake.AddEvent(0, ev_draw, 0, [&](CInstance* self, CInstance*) {
    order.push_back("i" + std::to_string(static_cast<int>(self->x)));
  });
  BuildEventLists();
  Add(0, 1, 0)->depth = 5;
  Add(0, 2, 0)->depth = 10;
  Add(0, 3, 0)->depth = 5;
  Add(0, 4, 0)->depth = 10;
  Add(0, 5, 0)->depth = -1;
  // Particle systems at depths 10 and 0 drawn through the seam.
  static std::vector<std::string>* log = nullptr;
  log = &order;
  // The particle seam is global, so it is saved here and restored right after the frame.
  const RoomDrawParticles saved = g_room_draw_particles;
  g_room_draw_particles.highest_depth_below = [](double below) {
    return below > 10 ? 10.0 : below > 0 ? 0.0 : -1e9;
  };
  g_room_draw_particles.draw_at = [](double d) { log->push_back("p" + std::to_string(int(d))); };
  DrawFrame();
  g_room_draw_particles = saved;
  EXPECT_EQ(order, (std::vector<std::string>{"p10", "i2", "i4", "i1", "i3", "p0", "i5"}));
}

// In 3D mode Draw events see their depth, capped at 11000; in 2D mode the
// drawing depth stays 0.
TEST_F(RoomDrawTest, DrawEventsSeeTheirDepthCappedAt11000In3DMode) {
  std::vector<double> depths;
  fake.AddEvent(0, ev_draw, 0, [&](CInstance*, CInstance*) { depths.push_back(DrawDepth()); });
  BuildEventLists();
  // The instance at 20000 draws first. In 3D mode it sees 11000, while -30000 stays as it is, so
  // only the upper cap applies.
  Add(0, 0, 0)->depth = 20000;
  Add(0, 0, 0)->depth = -30000;
  SetDrawDepth(0);
  DrawFrame();
  EXPECT_EQ(depths, (std::vector<double>{0, 0}));
  depths.clear();
  g_display.mode_3d = true;
  DrawFrame();
  g_display.mode_3d = false;
  // Resets the depth left over from the last Draw event, so it does not reach later tests.
  SetDrawDepth(0);
  EXPECT_EQ(depths, (std::vector<double>{11000, -30000}));
}

// Draw events may create instances and tiles (the lists grow and move) or
// delete tiles while the frame walks them.
TEST_F(RoomDrawTest, DrawEventsThatChangeTheListsWhileDrawing) {
  // tile_add needs an existing background index, so one is appended here and the store is cleared
  // at the end.
  const int bg = BackgroundStore().Append(std::make_unique<CBackground>());
  int runs = 0;
  fake.AddEvent(0, ev_draw, 0, [&](CInstance*, CInstance*) {
    ++runs;
    for (int i = 0; i < 50; ++i) CreateInstance(room, 2, 0, 0)->depth = -1;
    // Arguments: background, left, top, width, height, x, y, depth.
    Call("tile_add", {R(bg), R(0), R(0), R(1), R(1), R(0), R(0), R(-2)});
    Call("tile_delete", {R(room.tiles.front().id)});
  });
  fake.AddObject(2);  // no Draw event
  BuildEventLists();
  for (int i = 0; i < 3; ++i) Add(0, 0, 0)->depth = 10 - i;
  for (int i = 0; i < 3; ++i)
    Call("tile_add", {R(bg), R(0), R(0), R(1), R(1), R(0), R(0), R(5)});
  DrawFrame();
  EXPECT_EQ(runs, 3);
  EXPECT_EQ(room.active.size(), 153u);
  EXPECT_EQ(room.tiles.size(), 3u);
  BackgroundStore().Clear();
}

// The third argument of tile_find picks the kind: 0 finds tiles at depth 0 or above, and 1 finds
// tiles at negative depth. tile_find leaves out the right and bottom edges, while tile_delete_at
// includes them, so (10, 10) still deletes the tile at 0, 0 sized 10 by 10.
TEST_F(RoomDrawTest, TileFindAndDeleteAtEdges) {
  const int bg = BackgroundStore().Append(std::make_unique<CBackground>());
  auto add = [&](double x, double y, double depth) {
    return Call("tile_add", {R(bg), R(0), R(0), R(10), R(10), R(x), R(y), R(depth)}).real;
  };
  const double t = add(0, 0, 5);
  EXPECT_EQ(Call("tile_find", {R(9), R(9), R(0)}).real, t);
  EXPECT_EQ(Call("tile_find", {R(10), R(5), R(0)}).real, -1) << "right edge excluded";
  EXPECT_EQ(Call("tile_find", {R(5), R(10), R(0)}).real, -1) << "bottom edge excluded";
  // Arguments are depth, x, y. x 10 is the excluded right edge of the depth 5 tile.
  EXPECT_EQ(Call("tile_layer_find", {R(5), R(10), R(5)}).real, -1);
  Call("tile_delete_at", {R(10), R(10), R(0)});
  EXPECT_EQ(Call("tile_exists", {R(t)}).real, 0) << "edges included";

  // Depth 0: found only as background; deleted as either.
  const double z = add(0, 0, 0);
  EXPECT_EQ(Call("tile_find", {R(1), R(1), R(1)}).real, -1);
  EXPECT_EQ(Call("tile_find", {R(1), R(1), R(0)}).real, z);
  Call("tile_delete_at", {R(1), R(1), R(1)});
  EXPECT_EQ(Call("tile_exists", {R(z)}).real, 0);
  // Depth -1 is a foreground tile, found with 1 and left alone by a background delete.
  const double f = add(0, 0, -1);
  EXPECT_EQ(Call("tile_find", {R(1), R(1), R(1)}).real, f);
  Call("tile_delete_at", {R(1), R(1), R(0)});
  EXPECT_EQ(Call("tile_exists", {R(f)}).real, 1) << "a foreground tile is not a background tile";
  BackgroundStore().Clear();
}

// Ids continue from `g_last_tile_id`, so the next two tiles get 10000008 and 10000009.
TEST_F(RoomDrawTest, TileFunctionsByIdAndLayer) {
  const int bg = BackgroundStore().Append(std::make_unique<CBackground>());
  g_last_tile_id = 10000007;
  // A width of 3.5 reads back as 4, while x keeps 5.25. New tiles start visible, at scale 1, with
  // blend 0xFFFFFF and alpha 1.
  const double a = Call("tile_add", {R(bg), R(1), R(2), R(3.5), R(4), R(5.25), R(6), R(7)}).real;
  const double b = Call("tile_add", {R(bg), R(0), R(0), R(8), R(8), R(20), R(20), R(7)}).real;
  EXPECT_EQ(a, 10000008);
  EXPECT_EQ(b, 10000009);
  EXPECT_EQ(g_last_tile_id, 10000009);
  struct Get {
    const char* name;
    double want;
  } gets[] = {{"tile_get_x", 5.25}, {"tile_get_y", 6},      {"tile_get_left", 1},
              {"tile_get_top", 2},  {"tile_get_width", 4},  {"tile_get_height", 4},
              {"tile_get_depth", 7}, {"tile_get_visible", 1}, {"tile_get_xscale", 1},
              {"tile_get_yscale", 1}, {"tile_get_blend", 0xFFFFFF}, {"tile_get_alpha", 1},
              {"tile_get_background", double(bg)}};
  for (const Get& g : gets) EXPECT_EQ(Call(g.name, {R(a)}).real, g.want) << g.name;

  // A missing tile reports and reads 0 (the background -1).
  SetErrorLast("");
  EXPECT_EQ(Call("tile_get_x", {R(42)}).real, 0);
  EXPECT_NE(std::string(ErrorLast().view()).find("Tile does not exist."), std::string::npos);
  EXPECT_EQ(Call("tile_get_background", {R(42)}).real, -1);
  SetErrorLast("");
  // A bad background refuses the tile with -1 and does not advance the id counter.
  EXPECT_EQ(Call("tile_add", {R(bg + 1), R(0), R(0), R(1), R(1), R(0), R(0), R(0)}).real, -1);
  EXPECT_NE(std::string(ErrorLast().view()).find("Background does not exist."), std::string::npos);
  EXPECT_EQ(g_last_tile_id, 10000009);
  SetErrorLast("");
  // A refused background change keeps the tile's old background.
  Call("tile_set_background", {R(a), R(bg + 1)});
  EXPECT_NE(std::string(ErrorLast().view()).find("Background does not exist."), std::string::npos);
  EXPECT_EQ(Call("tile_get_background", {R(a)}).real, bg);

  Call("tile_set_scale", {R(a), R(2), R(-1)});
  Call("tile_set_blend", {R(a), R(255)});
  Call("tile_set_alpha", {R(a), R(0.5)});
  // Sets left 4, top 3, width 2 and height 1.
  Call("tile_set_region", {R(a), R(4), R(3), R(2), R(1)});
  Call("tile_set_position", {R(a), R(-1.5), R(2.5)});
  EXPECT_EQ(Call("tile_get_xscale", {R(a)}).real, 2);
  EXPECT_EQ(Call("tile_get_yscale", {R(a)}).real, -1);
  EXPECT_EQ(Call("tile_get_blend", {R(a)}).real, 255);
  EXPECT_EQ(Call("tile_get_alpha", {R(a)}).real, 0.5);
  EXPECT_EQ(Call("tile_get_left", {R(a)}).real, 4);
  EXPECT_EQ(Call("tile_get_height", {R(a)}).real, 1);
  EXPECT_EQ(Call("tile_get_x", {R(a)}).real, -1.5);

  // Layers: only the exact depth.
  Call("tile_set_depth", {R(b), R(7.5)});
  Call("tile_layer_hide", {R(7)});
  EXPECT_EQ(Call("tile_get_visible", {R(a)}).real, 0);
  EXPECT_EQ(Call("tile_get_visible", {R(b)}).real, 1);
  Call("tile_layer_show", {R(7)});
  EXPECT_EQ(Call("tile_get_visible", {R(a)}).real, 1);
  // Moves `b` from (20, 20) to (21, 19).
  Call("tile_layer_shift", {R(7.5), R(1), R(-1)});
  EXPECT_EQ(Call("tile_get_x", {R(b)}).real, 21);
  EXPECT_EQ(Call("tile_layer_find", {R(7.5), R(21), R(19)}).real, b);
  EXPECT_EQ(Call("tile_layer_find", {R(7), R(21), R(19)}).real, -1);
  Call("tile_layer_depth", {R(7.5), R(3)});
  EXPECT_EQ(Call("tile_get_depth", {R(b)}).real, 3);
  Call("tile_layer_delete_at", {R(3), R(29), R(27)});  // the far corner: outside
  EXPECT_EQ(Call("tile_exists", {R(b)}).real, 1);
  Call("tile_layer_delete_at", {R(3), R(28), R(26)});
  EXPECT_EQ(Call("tile_exists", {R(b)}).real, 0);
  // Deletes `a`, the last tile left on layer 7.
  Call("tile_layer_delete", {R(7)});
  EXPECT_EQ(Call("tile_exists", {R(a)}).real, 0);
  SetErrorLast("");
  // Deleting a tile that no longer exists reports an error instead of failing silently.
  Call("tile_delete", {R(a)});
  EXPECT_NE(std::string(ErrorLast().view()).find("Tile does not exist."), std::string::npos);
  BackgroundStore().Clear();
}

}  // namespace
