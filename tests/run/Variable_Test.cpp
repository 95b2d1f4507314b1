// The built-in variables as game code sees them: game code is compiled and run
// on an instance of a room, and the instance, the room and the run state are
// checked afterwards.
#include <gtest/gtest.h>

#include <string>

#include "Run_Fixture.h"
#include "code/Code_Error.h"
#include "code/Code_Error_Compile.h"
#include "code/Code_Exec.h"
#include "code/Code_Main.h"
#include "code/Variable_BuiltIn.h"
#include "graphics/Room_Draw_State.h"
#include "run/IO_State.h"

namespace {

// Each test gets object 0, two sprite shapes and room 0 as the current room, plus one instance of
// object 0 at (100, 50). The input and room draw state that the tests write are saved here and
// restored in TearDown.
class Variables : public RunFixture {
 protected:
  void SetUp() override {
    RunFixture::SetUp();
    // Clears any error state left behind, so that error_last and the failure messages start empty
    // in each test.
    ResetErrorState();
    saved_input_ = g_input;
    saved_draw_ = g_room_draw;
    fake.AddObject(0);
    // Sprite 0: 16 x 8 with its origin at (4, 2), boxed over its whole area;
    // sprite 1: 32 x 32, origin at its corner, box (2, 2) to (29, 29).
    fake.sprites[0] = RSpriteShape{.images = 3, .left = 0, .top = 0, .right = 15, .bottom = 7,
                                   .xorigin = 4, .yorigin = 2, .width = 16, .height = 8};
    fake.sprites[1] = RSpriteShape{.images = 1, .left = 2, .top = 2, .right = 29, .bottom = 29,
                                   .width = 32, .height = 32};
    CRoom& room = AddRoom(0);
    g_current_room = &room;
    inst = CreateInstance(room, 0, 100, 50);
  }
  void TearDown() override {
    g_input = saved_input_;
    g_room_draw = saved_draw_;
    ResetErrorState();
    ClearCompileError();
    RunFixture::TearDown();
  }

  // Runs a program on the instance; "" on success, else the failure's message.
  std::string Run(const std::string& program) {
    // Run compiles with the flag false and Eval with true, matching the program and expression
    // roles of the two helpers.
    CCode code(program, false);
    if (!code.Compile()) return "compile: " + CompileErrorMessage();
    RValue result;
    // A failed run also reports through CompileErrorMessage, but without the "compile: " prefix,
    // so a failed test shows which stage failed.
    if (!Execute(inst, inst, &code, result)) return CompileErrorMessage();
    return "";
  }
  // The value of an expression on the instance.
  RValue Eval(const std::string& expression) {
    CCode code(expression, true);
    RValue result;
    EXPECT_TRUE(code.Compile()) << expression << ": " << CompileErrorMessage();
    EXPECT_TRUE(Execute(inst, inst, &code, result)) << expression << ": " << CompileErrorMessage();
    return result;
  }
  double Real(const std::string& expression) { return Eval(expression).real; }
  std::string Text(const std::string& expression) {
    RValue v = Eval(expression);
    EXPECT_TRUE(v.IsString()) << expression;
    return v.str.str();
  }

  CInstance* inst = nullptr;

 private:
  RInputState saved_input_;
  RRoomDrawState saved_draw_;
};

TEST(BuiltinVariableRegistry, PositionsFollowTheFixedOrder) {
  // argument0 at 51 through argument15 at 66 are sixteen consecutive slots, and error_last at 150
  // is why the count must be at least 151.
  const std::pair<const char*, int> positions[] = {
      {"x", 0},          {"speed", 9},       {"alarm", 15},          {"sprite_index", 24},
      {"timeline_speed", 48}, {"argument_relative", 49}, {"argument", 50}, {"argument0", 51},
      {"argument15", 66}, {"room", 67},      {"view_enabled", 103},  {"mouse_x", 120},
      {"fps", 135},       {"event_type", 144}, {"error_last", 150},
  };
  for (const auto& [name, position] : positions) EXPECT_EQ(BuiltinVariableIndex(name), position) << name;
  EXPECT_GE(BuiltinVariableCount(), 151);
  EXPECT_FALSE(BuiltinVariableAt(BuiltinVariableIndex("bbox_left")).writable);
  EXPECT_FALSE(BuiltinVariableAt(BuiltinVariableIndex("instance_id")).writable);
  EXPECT_TRUE(BuiltinVariableAt(BuiltinVariableIndex("keyboard_string")).writable);
}

TEST_F(Variables, SpeedAndDirectionMoveTheComponents) {
  // y grows downward, so moving up at direction 90 shows as a negative vspeed.
  ASSERT_EQ(Run("direction = 90; speed = 4"), "");
  EXPECT_DOUBLE_EQ(inst->hspeed, 0);
  EXPECT_DOUBLE_EQ(inst->vspeed, -4);
  ASSERT_EQ(Run("direction = 180"), "");
  EXPECT_DOUBLE_EQ(inst->hspeed, -4);
  EXPECT_DOUBLE_EQ(inst->vspeed, 0);
  ASSERT_EQ(Run("hspeed = 3; vspeed = -3"), "");
  // hspeed 3 and vspeed -3 give direction 45 and speed sqrt(18), about 4.2426.
  EXPECT_DOUBLE_EQ(Real("direction"), 45);
  EXPECT_NEAR(Real("speed"), 4.2426, 1e-4);
  // Directions wrap into 0 up to 360: 370 reads 10 and -90 reads 270.
  ASSERT_EQ(Run("direction = 370"), "");
  EXPECT_DOUBLE_EQ(Real("direction"), 10);
  ASSERT_EQ(Run("direction = -90"), "");
  EXPECT_DOUBLE_EQ(Real("direction"), 270);
}

TEST_F(Variables, PositionAndSpriteKeepTheBoxInStep) {
  // With sprite 0 at (100, 50) and origin (4, 2), the box is 100-4+0 = 96 to 100-4+15 = 111 across
  // and 50-2 = 48 to 55 down.
  ASSERT_EQ(Run("sprite_index = 0"), "");
  EXPECT_EQ(Real("bbox_left"), 96);
  EXPECT_EQ(Real("bbox_right"), 111);
  EXPECT_EQ(Real("bbox_top"), 48);
  EXPECT_EQ(Real("bbox_bottom"), 55);
  EXPECT_EQ(Real("image_number"), 3);
  ASSERT_EQ(Run("x = 10; y[2] = 20"), "");  // a plain variable ignores the index
  EXPECT_EQ(Real("bbox_left"), 6);
  EXPECT_EQ(Real("bbox_top"), 18);
  // Sprite 1 has its origin at its corner, so at (10, 20) its box starts at 10+2 = 12 and ends at
  // 20+29 = 49 down.
  ASSERT_EQ(Run("sprite_index = 1"), "");
  EXPECT_EQ(Real("bbox_left"), 12);
  EXPECT_EQ(Real("bbox_bottom"), 49);
  // The scales multiply size and origin: 16*2 = 32 wide, 8*0.5 = 4 high, offsets 4*2 = 8 and 2*0.5
  // = 1.
  ASSERT_EQ(Run("sprite_index = 0; image_xscale = 2; image_yscale = 0.5"), "");
  EXPECT_EQ(Real("sprite_width"), 32);
  EXPECT_EQ(Real("sprite_height"), 4);
  EXPECT_EQ(Real("sprite_xoffset"), 8);
  EXPECT_EQ(Real("sprite_yoffset"), 1);
  EXPECT_EQ(Real("bbox_right") - Real("bbox_left"), 31);
  // Sprite 7 has no shape, so the box reads kNoBox and size and image count read 0.
  ASSERT_EQ(Run("sprite_index = 7"), "");
  EXPECT_EQ(Real("bbox_left"), kNoBox);
  EXPECT_EQ(Real("sprite_width"), 0);
  EXPECT_EQ(Real("image_number"), 0);
}

// What a field holds after an assignment: rounding halves to even, booleans
// need more than 0.5, clamps and array indices outside the range.
TEST_F(Variables, AssignmentsFollowTheFieldConventions) {
  struct Case {
    const char* program;
    const char* read;
    double expected;
  };
  const Case cases[] = {
      {"visible = 0.5", "visible", 0},
      {"visible = 0.51", "visible", 1},
      {"solid = 7", "solid", 1},
      {"persistent = -1", "persistent", 0},
      {"alarm[3] = 2.5", "alarm[3]", 2},
      {"alarm[3] = 3.5", "alarm[3]", 4},
      {"alarm[12] = 5", "alarm[0]", 5},
      {"alarm[1, 0] = 6", "alarm[0]", 6},
      {"alarm[11] = 9", "alarm[11]", 9},
      {"path_position = 1.5", "path_position", 1},
      {"path_position = -3", "path_position", 0},
      {"path_positionprevious = 0.25", "path_positionprevious", 0.25},
      {"x[5] = 3", "x", 3},
      {"image_blend = 255.5", "image_blend", 256},
      {"depth = -0.5", "depth", -0.5},
      {"speed = \"7\"", "speed", 0},  // a string's real part
  };
  for (const Case& c : cases) {
    ASSERT_EQ(Run(c.program), "") << c.program;
    EXPECT_EQ(Real(c.read), c.expected) << c.program;
  }
}

TEST_F(Variables, ImageSingleStopsAndRestartsTheAnimation) {
  // A non-negative image_single stops the animation on that image; -1 restarts it at speed 1 and
  // keeps the image reached.
  ASSERT_EQ(Run("sprite_index = 0; image_single = 2"), "");
  EXPECT_EQ(inst->image_speed, 0);
  EXPECT_EQ(inst->image_index, 2);
  EXPECT_EQ(Real("image_single"), 2);
  ASSERT_EQ(Run("image_single = -1"), "");
  EXPECT_EQ(inst->image_speed, 1);
  EXPECT_EQ(inst->image_index, 2);
  EXPECT_EQ(Real("image_single"), -1);
}

TEST_F(Variables, ReadOnlyVariablesRefuseAssignment) {
  for (const char* program : {"bbox_left = 3", "id = 5", "instance_count = 0", "fps = 60",
                              "image_number = 2", "view_current = 1", "path_index = 0"}) {
    EXPECT_NE(Run(program).find("Cannot assign to the variable"), std::string::npos) << program;
  }
}

TEST_F(Variables, ViewAndBackgroundArraysIndexByElement) {
  // view_wport rounds 320.5 to even, 320, while view_angle keeps its fraction.
  ASSERT_EQ(Run("view_xview[1] = 50; view_wport[2] = 320.5; view_angle[3] = 12.5; view_visible[9] = 1"),
            "");
  const CRoom& room = *g_current_room;
  EXPECT_EQ(room.views[0].xview, 0);
  EXPECT_EQ(room.views[1].xview, 50);
  EXPECT_EQ(room.views[2].wport, 320);
  EXPECT_EQ(room.views[3].angle, 12.5);
  EXPECT_TRUE(room.views[0].visible);  // index 9 is outside 0..7: element 0
  EXPECT_EQ(Real("view_xview[1]"), 50);
  // Index 8 is outside 0..7, so this reads element 0, whose xview is still 0.
  EXPECT_EQ(Real("view_xview[8]"), 0);
  ASSERT_EQ(Run("background_index[4] = 2; background_hspeed[4] = -1.5; background_htiled[4] = 0.4"), "");
  EXPECT_EQ(room.layers[4].background, 2);
  EXPECT_EQ(room.layers[4].hspeed, -1.5);
  // 0.4 is not above 0.5, so the tiling flag is off.
  EXPECT_FALSE(room.layers[4].htiled);
  EXPECT_EQ(Real("background_width[4]"), 0);  // background 2 does not exist
}

TEST_F(Variables, RoomSettingsAndInstanceList) {
  // room_speed rounds 60.4 to 60.
  ASSERT_EQ(Run("room_caption = \"Hello\"; room_speed = 60.4; background_color = 255"), "");
  EXPECT_EQ(g_current_room->caption, "Hello");
  EXPECT_EQ(Text("room_caption"), "Hello");
  EXPECT_EQ(g_current_room->speed, 60);
  EXPECT_EQ(Real("room_width"), 640);
  CreateInstance(*g_current_room, 0, 0, 0);
  EXPECT_EQ(Real("instance_count"), 2);
  EXPECT_EQ(Real("instance_id[0]"), inst->id);
  EXPECT_EQ(Real("instance_id[1]"), inst->id + 1);
  // Reading one past the last instance gives -4, as instance_find does when nothing is found.
  EXPECT_EQ(Real("instance_id[instance_count]"), -4);
}

TEST_F(Variables, RoomSpeedOfZeroIsRefusedWithTwoMessages) {
  g_current_room->speed = 30;
  // 0.4 rounds to 0, so the assignment fails, error_last gets its own text, and the speed stays
  // 30.
  const std::string message = Run("room_speed = 0.4");
  EXPECT_NE(message.find("Cannot assign to the variable"), std::string::npos) << message;
  EXPECT_EQ(ErrorLast().view(), "Trying to set the room speed to a value <= 0.");
  EXPECT_EQ(g_current_room->speed, 30);
}

TEST_F(Variables, WritingRoomRequestsTheRoom) {
  AddRoom(3);
  g_current_room = RoomStore().Get(0);
  ASSERT_EQ(Run("room = 3"), "");
  // Writing room only records a request in pending_room; it does not change the room.
  EXPECT_EQ(g_run.pending_room, 3);
  g_run.pending_room = kNoRequest;
  ASSERT_EQ(Run("room = 9"), "");
  EXPECT_EQ(g_run.pending_room, kRequestStop);
  EXPECT_NE(ErrorLast().view().find("Unexisting room number: 9"), std::string::npos);
}

TEST_F(Variables, LosingTheLastLifeOrHealthPerformsTheEventOnce) {
  LogEvent(0, ev_other, ev_no_more_lives, "no more lives");
  LogEvent(0, ev_other, ev_no_more_health, "no more health");
  // Lives going from 1 to 0 performs the event once; writing 0 again or going lower does not
  // repeat it. The score rounds 10.5 to 10.
  ASSERT_EQ(Run("lives = 1; lives = 0; lives = 0; lives = -1; score = 10.5"), "");
  EXPECT_EQ(log, std::vector<std::string>{"no more lives"});
  EXPECT_EQ(g_run.lives, -1);
  EXPECT_EQ(g_run.score, 10);
  log.clear();
  // Health passes 0.5, 0 and -3, yet only one no more health event is logged, and the value is
  // kept as given.
  ASSERT_EQ(Run("health = 50; health = 0.5; health = 0; health = -3"), "");
  EXPECT_EQ(log, std::vector<std::string>{"no more health"});
  EXPECT_EQ(Real("health"), -3);
}

TEST_F(Variables, ArgumentSlots) {
  ASSERT_EQ(Run("argument3 = \"abc\"; argument[20] = 7; argument[15] = 2"), "");
  EXPECT_EQ(Text("argument[3]"), "abc");
  // argument[20] is outside 0..15, so it writes slot 0.
  EXPECT_EQ(Real("argument0"), 7);  // an index above 15 is slot 0
  EXPECT_EQ(Real("argument15"), 2);
  // g_arguments is global and is not restored by the fixture, so the slots are cleared here by
  // hand.
  for (RValue& slot : g_arguments) slot = RValue();
}

TEST_F(Variables, InputCaptionAndErrorState) {
  ASSERT_EQ(Run("keyboard_lastchar = \"xyz\"; keyboard_lastchar = \"\"; keyboard_key = 300; "
                "keyboard_lastkey = 65; mouse_button = 4; mouse_lastbutton = 2; "
                "keyboard_string = \"typed\""),
            "");
  // Only the first character of a string is kept, and the empty string that follows leaves "x" in
  // place.
  EXPECT_EQ(Text("keyboard_lastchar"), "x");
  // keyboard_key 300 and mouse_button 4 read back as 0, while keyboard_lastkey 65 and
  // mouse_lastbutton 2 are kept.
  EXPECT_EQ(g_input.keyboard_key, 0);
  EXPECT_EQ(g_input.keyboard_lastkey, 65);
  EXPECT_EQ(g_input.mouse_button, 0);
  EXPECT_EQ(g_input.mouse_lastbutton, 2);
  EXPECT_EQ(Text("keyboard_string"), "typed");

  EXPECT_EQ(Text("caption_score"), "Score: ");
  // score_explicit stays false until show_score is written.
  EXPECT_FALSE(g_room_draw.score_explicit);
  ASSERT_EQ(Run("show_score = 1; show_lives = 0.6; caption_lives = \"L: \"; transition_steps = -5"), "");
  EXPECT_TRUE(g_room_draw.score_explicit);
  EXPECT_TRUE(g_room_draw.show_lives);
  EXPECT_EQ(g_room_draw.caption_lives.view(), "L: ");
  // show_lives takes 0.6 as true, and transition_steps raises -5 to 1.
  EXPECT_EQ(g_room_draw.transition_steps, 1);

  // error_occurred takes 0.5 as true and 0.4 as false, unlike visible, where 0.5 reads as false.
  ASSERT_EQ(Run("error_occurred = 0.5; error_last = \"oops\""), "");
  EXPECT_TRUE(ErrorOccurred());
  EXPECT_EQ(Text("error_last"), "oops");
  ASSERT_EQ(Run("error_occurred = 0.4"), "");
  EXPECT_EQ(Real("error_occurred"), 0);
}

TEST_F(Variables, EventContextAndClock) {
  {
    // The scope sets object, event type and number for the reads inside the block, and
    // event_action comes from g_error_context.action.
    RErrorEventScope scope(0, ev_alarm, 3);
    g_error_context.action = 2;
    EXPECT_EQ(Real("event_type"), ev_alarm);
    EXPECT_EQ(Real("event_number"), 3);
    EXPECT_EQ(Real("event_object"), 0);
    EXPECT_EQ(Real("event_action"), 2);
  }
  // The date fields depend on the real date, so only their ranges are checked.
  EXPECT_GE(Real("current_month"), 1);
  EXPECT_LE(Real("current_month"), 12);
  EXPECT_GE(Real("current_weekday"), 1);
  EXPECT_LE(Real("current_weekday"), 7);
  EXPECT_GT(Real("current_year"), 2000);
  EXPECT_FALSE(Text("working_directory").empty());
  const std::string program = Text("program_directory");
  EXPECT_FALSE(program.empty());
  // program_directory is expected without a trailing slash.
  EXPECT_NE(program.back(), '/');
}

}  // namespace
