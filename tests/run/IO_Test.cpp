// The input state and the input phases of the step, driven through scripted
// window messages; the geometric other events of the step.
#include "Run_Fixture.h"
#include "graphics/Graphics_D3D.h"
#include "graphics/Graphics_Start.h"
#include "platform/Platform_Display.h"
#include "platform/Platform_Window.h"
#include "run/IO_Main.h"
#include "run/Run_Handle_Others.h"

namespace {

using Log = std::vector<std::string>;

RPlatformEvent Key(PlatformEventKind kind, int key) {
  RPlatformEvent e;
  e.kind = kind;
  e.key = key;
  return e;
}
RPlatformEvent Button(PlatformEventKind kind, int button) {
  RPlatformEvent e;
  e.kind = kind;
  e.button = button;
  return e;
}
RPlatformEvent Move(int x, int y) {
  RPlatformEvent e;
  e.kind = PlatformEventKind::MouseMove;
  e.x = x;
  e.y = y;
  return e;
}
RPlatformEvent Plain(PlatformEventKind kind) {
  RPlatformEvent e;
  e.kind = kind;
  return e;
}

class InputTest : public RunFixture {
 protected:
  void SetUp() override {
    RunFixture::SetUp();
    saved_inputs_ = g_options.inputs;
    g_options.inputs.clear();
    // The input logic is tested with the mouse straight in room pixels; the
    // mapping through the display has a test of its own.
    g_run_display.mouse_to_room = [](int cx, int cy, int& rx, int& ry) { rx = cx, ry = cy; };
    PlatformSetEventHandler(&InputHandleEvent);
    ClearInput();
    ResetKeyMap();
    g_input_flags.client_x = g_input_flags.client_y = 0;
    g_input.mouse_x = g_input.mouse_y = 0;
    g_input_flags.window_active = true;
  }
  void TearDown() override {
    PlatformSetEventHandler(nullptr);
    g_options.inputs = saved_inputs_;
    ClearInput();
    RunFixture::TearDown();
  }
  void At(std::int64_t step, RPlatformEvent e) { g_options.inputs.push_back({step, e}); }
  // A room 640 x 480 with one instance of object 0 per position.
  CRoom& OneRoom(std::vector<std::pair<double, double>> positions = {{0, 0}}) {
    CRoom& room = AddRoom(0);
    int id = 100001;
    for (auto [x, y] : positions) {
      Place(room, id++, 0);
      room.active.back()->SetPosition(x, y);
    }
    return room;
  }
  // Logs "<text> <step>" for event (type, number) of object 0.
  void StepLog(int type, int number, const std::string& text, int object = 0) {
    fake.AddEvent(object, type, number, [this, text](CInstance* self, CInstance*) {
      log.push_back(text + " " + std::to_string(g_run.steps_run + 1) + " " + std::to_string(self->id));
    });
  }

 private:
  std::vector<RScriptedInput> saved_inputs_;
};

TEST_F(InputTest, HeldKeyGivesKeyboardEachStepAndOnePressAndOneRelease) {
  fake.AddObject(0);
  OneRoom();
  At(1, Key(PlatformEventKind::KeyDown, 37));
  At(2, Key(PlatformEventKind::KeyDown, 37));  // the system's key repeat
  At(4, Key(PlatformEventKind::KeyUp, 37));
  g_options.max_steps = 5;
  StepLog(ev_keyboard, 37, "left");
  StepLog(ev_keyboard, 0, "none");
  StepLog(ev_keyboard, 1, "any");
  StepLog(ev_keypress, 37, "press left");
  StepLog(ev_keypress, 1, "press any");
  StepLog(ev_keyrelease, 37, "release left");
  StepLog(ev_keyrelease, 0, "release none");
  EXPECT_TRUE(StartOrResume());
  const Log want = {
      "left 1 100001", "any 1 100001", "press left 1 100001", "press any 1 100001",
      "release none 1 100001", "left 2 100001", "any 2 100001", "release none 2 100001",
      "left 3 100001", "any 3 100001", "release none 3 100001",
      "none 4 100001", "release left 4 100001",
      "none 5 100001", "release none 5 100001"};
  EXPECT_EQ(log, want);
}

TEST_F(InputTest, KeysInAscendingOrderThroughTheKeyMapAndTapsBetweenSteps) {
  fake.AddObject(0);
  OneRoom();
  // Step 1: A (mapped to the left arrow) and 40 held; step 2: 50 pressed and
  // released before the step, so it is never held but still has its events.
  At(1, Key(PlatformEventKind::KeyDown, 40));
  At(1, Key(PlatformEventKind::KeyDown, 65));
  At(2, Key(PlatformEventKind::KeyUp, 40));
  At(2, Key(PlatformEventKind::KeyUp, 65));
  At(2, Key(PlatformEventKind::KeyDown, 50));
  At(2, Key(PlatformEventKind::KeyUp, 50));
  g_options.max_steps = 2;
  fake.library_init = [] { g_input_flags.key_map[65] = 37; };
  for (int k : {37, 40, 50, 65, 1}) StepLog(ev_keyboard, k, "key " + std::to_string(k));
  StepLog(ev_keypress, 50, "press 50");
  StepLog(ev_keyrelease, 37, "release 37");
  StepLog(ev_keyrelease, 50, "release 50");
  fake.AddEvent(0, ev_step, ev_step_normal, [this](CInstance* self, CInstance*) {
    log.push_back("held 50: " + std::to_string(Call("keyboard_check", self, {R(50)}).real));
  });
  EXPECT_TRUE(StartOrResume());
  const Log want = {"key 37 1 100001", "key 40 1 100001", "key 1 1 100001", "held 50: 0.000000",
                    "key 50 2 100001", "key 1 2 100001", "press 50 2 100001",
                    "release 37 2 100001", "release 50 2 100001", "held 50: 0.000000"};
  EXPECT_EQ(log, want);
}

TEST_F(InputTest, TypedTextAndTheKeyboardFunctions) {
  for (int c : {int('a'), int('b'), int('c'), 8, int('d'), 13}) InputHandleEvent(Key(PlatformEventKind::Char, c));
  EXPECT_EQ(g_input.keyboard_string, "abd");
  EXPECT_EQ(g_input.keyboard_lastchar, 13);
  // Only the last 1024 characters are kept before a new one is added.
  g_input.keyboard_string = std::string(1030, 'x');
  InputHandleEvent(Key(PlatformEventKind::Char, 'y'));
  EXPECT_EQ(g_input.keyboard_string, std::string(1024, 'x') + "y");

  InputHandleEvent(Key(PlatformEventKind::KeyDown, 38));
  InputHandleEvent(Key(PlatformEventKind::KeyDown, 300));  // outside the codes: ignored
  EXPECT_EQ(g_input.keyboard_key, 38);
  CInstance* none = nullptr;
  struct Case {
    const char* function;
    double key;
    double want;
  } cases[] = {
      {"keyboard_check", 38, 1},         {"keyboard_check", 1, 1},
      {"keyboard_check", 0, 0},          {"keyboard_check", 39, 0},
      {"keyboard_check", 256, 0},        {"keyboard_check", -1, 0},
      {"keyboard_check_pressed", 38, 1}, {"keyboard_check_released", 0, 1},
      {"keyboard_get_map", 38, 38},      {"keyboard_get_map", 999, 999},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Call(c.function, none, {R(c.key)}).real, c.want) << c.function << " " << c.key;
  ClearStepInput();
  EXPECT_EQ(Call("keyboard_check_pressed", none, {R(38)}).real, 0);
  EXPECT_EQ(Call("keyboard_check", none, {R(38)}).real, 1);
  InputHandleEvent(Key(PlatformEventKind::KeyUp, 38));
  EXPECT_EQ(g_input.keyboard_key, 0);
  EXPECT_EQ(g_input.keyboard_lastkey, 38);
  EXPECT_EQ(Call("keyboard_check_released", none, {R(38)}).real, 1);

  Call("keyboard_set_map", none, {R(65), R(37)});
  EXPECT_EQ(Call("keyboard_get_map", none, {R(65)}).real, 37);
  Call("keyboard_unset_map", none);
  EXPECT_EQ(Call("keyboard_get_map", none, {R(65)}).real, 65);

  // io_clear empties everything except the key map.
  Call("keyboard_set_map", none, {R(66), R(40)});
  InputHandleEvent(Key(PlatformEventKind::KeyDown, 66));
  InputHandleEvent(Button(PlatformEventKind::MouseDown, 2));
  Call("io_clear", none);
  EXPECT_EQ(g_input.keyboard_lastkey, 0);
  EXPECT_EQ(g_input.keyboard_string, "");
  EXPECT_EQ(g_input.mouse_lastbutton, 0);
  EXPECT_EQ(Call("keyboard_check", none, {R(0)}).real, 1);
  EXPECT_EQ(Call("mouse_check_button", none, {R(0)}).real, 1);
  EXPECT_EQ(Call("keyboard_get_map", none, {R(66)}).real, 40);
}

TEST_F(InputTest, MouseButtonsOverInstancesEnterLeaveAndTheWheel) {
  fake.AddObject(0);
  fake.sprites[0] = RSpriteShape{1, 0, 0, 9, 9, 0, 0, false};  // a 10 x 10 box
  fake.objects[0]->defaults.sprite_index = 0;
  OneRoom({{100, 100}, {300, 300}});
  At(1, Move(105, 109));
  At(1, Button(PlatformEventKind::MouseDown, 1));
  At(2, Button(PlatformEventKind::MouseUp, 1));
  At(2, Move(104, 104));  // still over the first instance: no second enter
  At(3, Move(110, 100));  // just past the box's right edge
  At(3, Plain(PlatformEventKind::WheelUp));
  g_options.max_steps = 4;
  for (auto [n, text] : std::vector<std::pair<int, std::string>>{
           {0, "left"}, {3, "no button"}, {4, "left press"}, {7, "left release"}, {10, "enter"},
           {11, "leave"}, {12, "global press"}, {13, "global release"}, {50, "global left"},
           {53, "global left press"}, {56, "global left release"}, {60, "wheel up"}})
    StepLog(ev_mouse, n, text);
  fake.AddEvent(0, ev_step, ev_step_end, [this](CInstance* self, CInstance*) {
    if (self->id == 100001)
      log.push_back("mouse " + std::to_string(g_input.mouse_x) + "," + std::to_string(g_input.mouse_y));
  });
  EXPECT_TRUE(StartOrResume());
  const Log want = {
      // step 1: only the instance under the mouse gets the local events
      "left 1 100001", "global left 1 100001", "global left 1 100002", "left press 1 100001",
      "global press 1 100001", "global press 1 100002", "global left press 1 100001",
      "global left press 1 100002", "enter 1 100001", "mouse 105,109",
      // step 2
      "no button 2 100001", "left release 2 100001", "global release 2 100001",
      "global release 2 100002", "global left release 2 100001", "global left release 2 100002",
      "mouse 104,104",
      // step 3: off the box; the wheel
      "leave 3 100001", "wheel up 3 100001", "wheel up 3 100002", "mouse 110,100",
      // step 4: the wheel flag was cleared
      "mouse 110,100"};
  EXPECT_EQ(log, want);
}

// The display's mapping: a region of 320 x 240 shown at scale 2 in a client
// area at (100, 50) on the screen, and a view of the room at (200, 100),
// 160 x 120, drawn into a port at (20, 10) half its size. Client pixel
// (150, 100) is region (75, 50) and room (310, 180).
TEST_F(InputTest, MousePositionThroughTheRegionAndTheViews) {
  g_run_display.mouse_to_room = DisplayForRun().mouse_to_room;
  const RDisplayState saved_display = g_display;
  const RWindowRect saved_client = PlatformWindowClient();
  PlatformWindowSetClient({100, 50, 640, 480});
  g_display.region = {320, 240, 2.0};
  for (RViewMapping& m : g_display.views) m = RViewMapping();
  g_display.views[0] = {true, 200, 100, 160, 120, 20, 10, 80, 60, 0};
  // The room's own drawing would size the region and refill the slots.
  g_run_display.size_window = [](bool) {};
  g_run_display.room_start_draw = [] {};
  g_run_display.draw_room = [] {};

  fake.AddObject(0);
  fake.sprites[0] = RSpriteShape{1, 0, 0, 9, 9, 0, 0, false};  // a 10 x 10 box
  fake.objects[0]->defaults.sprite_index = 0;
  OneRoom({{305, 175}});
  At(1, Move(150, 100));  // over the instance
  At(1, Button(PlatformEventKind::MouseDown, 1));
  At(2, Button(PlatformEventKind::MouseUp, 1));
  At(3, Move(130, 100));  // room (290, 180): beside it
  At(3, Button(PlatformEventKind::MouseDown, 1));
  At(4, Move(-100, 0));  // off the client area: still mapped through the view
  g_options.max_steps = 4;
  StepLog(ev_mouse, 4, "left press");
  fake.AddEvent(0, ev_step, ev_step_end, [this](CInstance*, CInstance*) {
    log.push_back("mouse " + std::to_string(g_input.mouse_x) + "," + std::to_string(g_input.mouse_y));
  });
  EXPECT_TRUE(StartOrResume());
  EXPECT_EQ(log, Log({"left press 1 100001", "mouse 310,180", "mouse 310,180", "mouse 290,180",
                      "mouse 60,80"}));

  // Without views the mouse is the region position.
  log.clear();
  g_display.views[0].active = false;
  g_options.inputs = {{1, Move(150, 100)}};
  g_options.max_steps = 1;
  EXPECT_TRUE(StartOrResume());
  EXPECT_EQ(log, Log({"mouse 75,50"}));

  PlatformWindowSetClient(saved_client);
  g_display = saved_display;
}

TEST_F(InputTest, FlagsOfASkippedStepCarryOverAndTheCloseButton) {
  fake.AddObject(0);
  OneRoom();
  g_settings.freeze_inactive = true;
  At(1, Plain(PlatformEventKind::FocusLost));
  At(1, Key(PlatformEventKind::KeyDown, 32));
  At(1, Key(PlatformEventKind::KeyUp, 32));
  At(2, Plain(PlatformEventKind::FocusGained));
  At(3, Plain(PlatformEventKind::Close));
  g_options.max_steps = 6;
  g_settings.close_as_esc = false;
  StepLog(ev_keypress, 32, "press space");
  StepLog(ev_other, ev_close_button, "close");
  EXPECT_TRUE(StartOrResume());
  EXPECT_EQ(log, Log({"press space 2 100001", "close 3 100001"}));

  // As Escape, the close button ends the game at the next step.
  log.clear();
  g_settings.close_as_esc = true;
  g_settings.key_esc = true;
  g_options.inputs = {{2, Plain(PlatformEventKind::Close)}};
  StepLog(ev_step, ev_step_normal, "step");
  StepLog(ev_keyboard, 27, "escape");
  EXPECT_TRUE(StartOrResume());
  EXPECT_EQ(log, Log({"step 1 100001"}));
}

// The geometric other events for one instance, by its box or position.
TEST_F(InputTest, OutsideAndBoundaryOfRoomAndViews) {
  struct Case {
    const char* what;
    int width;  // box width; 0 without a shape
    double x, y;
    bool views;
    Log want;
  } cases[] = {
      {"box -10..5", 16, -10, 100, false, {"boundary"}},
      {"box right edge 0", 11, -10, 100, false, {"boundary"}},
      {"box right edge -1", 11, -11, 100, false, {"outside", "boundary"}},
      {"box inside", 10, 630, 470, false, {}},
      {"box past the bottom", 10, 100, 475, false, {"boundary"}},
      {"point at the edge", 0, 640, 480, false, {}},
      {"point past the edge", 0, 640.5, 100, false, {"outside", "boundary"}},
      {"views disabled", 10, 520, 10, false, {}},
      {"outside the view", 11, 520, 10, true, {"outside view 1", "boundary view 1"}},
      {"on the view's boundary", 31, 480, 10, true, {"boundary view 1"}},
      {"inside the view", 0, 500, 10, true, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    log.clear();
    FakeResources world;
    world.AddObject(0);
    if (c.width > 0) {
      world.sprites[0] = RSpriteShape{1, 0, 0, c.width - 1, 9, 0, 0, false};
      world.objects[0]->defaults.sprite_index = 0;
    }
    auto add = [&](int number, const char* text) {
      world.AddEvent(0, ev_other, number, [this, text](CInstance*, CInstance*) { log.push_back(text); });
    };
    add(ev_outside, "outside");
    add(ev_boundary, "boundary");
    add(40, "outside view 0");
    add(41, "outside view 1");
    add(51, "boundary view 1");
    CRoom room;
    room.views_enabled = c.views;
    room.views[1].visible = true;  // view 0 stays invisible
    room.views[1].xview = 300;
    room.views[1].wview = 200;
    room.views[0].xview = 10000;
    Place(room, 100001, 0);
    room.active.back()->SetPosition(c.x, c.y);
    BuildEventLists();
    g_current_room = &room;
    OutsideEvents();
    g_current_room = nullptr;
    EXPECT_EQ(log, c.want);
  }
}

// A shapeless instance moving right by 5 a step from x = 595 in a room 640
// wide with a view 600 wide: the events fire in every step the condition
// holds, the view's only while views are enabled.
TEST_F(InputTest, OutsideEventsFireEveryStepTheConditionHolds) {
  for (bool views : {false, true}) {
    SCOPED_TRACE(views ? "with views" : "without views");
    log.clear();
    fake.AddObject(0);
    CRoom& room = OneRoom({{595, 10}});
    room.views_enabled = views;
    room.views[0].visible = true;
    room.views[0].wview = 600;
    room.active.back()->SetHspeed(5);
    g_options.max_steps = 11;
    StepLog(ev_other, ev_outside, "outside");
    StepLog(ev_other, ev_boundary, "boundary");
    StepLog(ev_other, 40, "outside view");
    StepLog(ev_other, 50, "boundary view");
    EXPECT_TRUE(StartOrResume());
    Log want;
    for (int step = 1; step <= 11; ++step) {
      const int x = 595 + 5 * step;
      const std::string at = " " + std::to_string(step) + " 100001";
      if (x > 640) want.insert(want.end(), {"outside" + at, "boundary" + at});
      if (views && x > 600) want.insert(want.end(), {"outside view" + at, "boundary view" + at});
    }
    EXPECT_EQ(log, want);
  }
}

}  // namespace
