// Whole games written with drag-and-drop actions only: every step is a
// function action, a question, a variable action or a control action, and
// the games print what a person would check through show_debug_message
// actions (or the frame they draw).
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "data/Bitmap_Class.h"
#include "data/Sprite_Class.h"
#include "pack/Pack_Background.h"
#include "pack/Pack_Game.h"
#include "pack/Pack_Object.h"
#include "pack/Pack_Path.h"
#include "pack/Pack_Room.h"
#include "pack/Pack_Script.h"
#include "pack/Pack_Sound.h"
#include "pack/Pack_Sprite.h"
#include "platform/Platform_Image.h"
#include "support/Encore_Process.h"

namespace {

// Splits output on newlines. No empty entry follows the last newline, so n printed lines give n
// entries.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// A library action, relative when asked (it then offers the relative box).
PackAction Act(std::string function, std::vector<std::string> arguments, bool relative = false) {
  // may_be_relative is set on every library action so the relative flag is honoured. The flag
  // itself stays off unless asked for.
  PackAction a = PackFunctionAction(std::move(function), std::move(arguments));
  a.may_be_relative = true;
  a.relative = relative;
  return a;
}
// A question action; `is_not` inverts it.
PackAction Ask(std::string function, std::vector<std::string> arguments, bool is_not = false) {
  // The question offers the relative box too, but its relative flag keeps its default.
  PackAction a = PackQuestionAction(std::move(function), std::move(arguments), is_not);
  a.may_be_relative = true;
  return a;
}
// The argument is a game expression, so literal text must carry its own quotes, as in
// Say("'aligned'").
PackAction Say(std::string expression) {
  return PackFunctionAction("show_debug_message", {expression});
}
// A variable action that assigns the value as given, not relative.
PackAction Set(std::string variable, std::string value) {
  return PackVariableAction(variable, value);
}
// Control actions by code, as used below: a block's start and end, else, and exit, which ends the
// action list.
PackAction Begin() { return PackControlAction(1); }
PackAction End() { return PackControlAction(2); }
PackAction Else() { return PackControlAction(3); }
PackAction Exit() { return PackControlAction(4); }

// Event numbers used in the packed objects. Other events below appear as bare numbers, with their
// sub-number in the second field.
constexpr int kCreate = 0, kDestroy = 1, kStep = 3, kDraw = 8;

// Object index and position. The position defaults to 0, so {0} places object 0 at the origin.
struct RPlaced {
  int object;
  int x = 0, y = 0;
};

// Instance ids start at 100001 in every room and rise by one per instance. The room is named from
// the first id left unused.
void AddRoomWith(GameWriter& game, const std::vector<RPlaced>& placed, int width = 640,
                 int height = 480) {
  PackRoom room;
  room.width = width;
  room.height = height;
  int id = 100001;
  for (const RPlaced& p : placed)
    room.instances.push_back(PackInstance{p.x, p.y, p.object, id++, ""});
  AddRoom(game, "room" + std::to_string(id), room);
}

// An opaque white sprite of one image, with a bounding-box mask rather than a precise one. Returns
// the index PackSprite gives it.
int AddSprite(GameWriter& game, int width, int height) {
  CBitmap32 image(width, height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) image.Pixels()[y * width + x] = 0xFFFFFFFFu;
  CSprite sprite;
  sprite.width = width, sprite.height = height;
  sprite.transparent = false, sprite.precise = false;
  sprite.images.push_back(image);
  return PackSprite(game, "spr" + std::to_string(width), sprite);
}

// Writes the game into a scratch folder and runs it headless and unthrottled for `steps` steps.
// The seed is fixed at 1, so random choices repeat from run to run. Extra flags go before the game
// file, which must come last. The file is removed afterwards, and rmdir only removes the folder if
// nothing else was left in it.
REncoreRun Play(const GameWriter& game, int steps, std::vector<std::string> extra = {},
                const std::vector<std::pair<std::string, std::string>>& env = {}) {
  const std::string dir = encore_test::MakeScratchFolder();
  const std::string file = dir + "/game.game";
  EXPECT_TRUE(game.WriteFile(file));
  std::vector<std::string> args = {"--headless",          "--unthrottled", "--max-steps",
                                   std::to_string(steps), "--seed",        "1"};
  args.insert(args.end(), extra.begin(), extra.end());
  args.push_back(file);
  REncoreRun run = encore_test::RunEncore(args, env);
  std::remove(file.c_str());
  rmdir(dir.c_str());
  return run;
}

// ---- The relative flag ------------------------------------------------------------

// Each row: the state set first, the action with its arguments, what is
// printed, and the printout without and with the relative flag.
struct RRelativeRow {
  // Variable and value pairs, run as variable actions before the tested action.
  std::vector<std::pair<std::string, std::string>> setup;
  std::string function;
  std::vector<std::string> arguments;
  // The expression printed after the action name, wrapped in string().
  std::string shown;
  // The expected printouts: absolute when the flag is off, relative when it is on.
  std::string absolute, relative;
};

// Relative adds the arguments to the current values: hspeed 2 plus 3 is 5, and gravity direction
// 350 plus 20 stays 370 rather than wrapping. From (100, 50), action_move_point toward (0, -50)
// heads up-left at 135, while relative aims at (100, 0), straight up at 90. An alarm at -1 set
// relatively to 10 gives 10. Path positions end at 1, so 0.5 plus 0.7 prints 1. Timeline positions
// are rounded: 2.4 gives 2 and 3 plus 2.4 gives 5.
TEST(ActionGames, RelativeFlagOfEveryRowThatHasIt) {
  const std::vector<std::pair<std::string, std::string>> at = {{"x", "100"}, {"y", "50"}};
  const std::vector<RRelativeRow> rows = {
      {{{"hspeed", "2"}}, "action_set_motion", {"0", "3"}, "hspeed", "3", "5"},
      {{{"hspeed", "2"}}, "action_set_hspeed", {"3"}, "hspeed", "3", "5"},
      {{{"vspeed", "2"}}, "action_set_vspeed", {"-1"}, "vspeed", "-1", "1"},
      {{{"gravity_direction", "350"}, {"gravity", "0.5"}},
       "action_set_gravity",
       {"20", "0.25"},
       "string(gravity_direction) + ' ' + string(gravity)",
       "20 0.25",
       "370 0.75"},
      {{{"friction", "0.5"}}, "action_set_friction", {"0.25"}, "friction", "0.25", "0.75"},
      {at,
       "action_move_point",
       {"0", "-50", "2"},
       "string(direction) + ' ' + string(speed)",
       "135 2",
       "90 2"},
      {at, "action_move_to", {"5", "-5"}, "string(x) + ',' + string(y)", "5,-5", "105,45"},
      {{{"speed", "1"}},
       "action_move",
       {"'000001000'", "4"},
       "string(direction) + ' ' + string(speed)",
       "0 4",
       "0 5"},
      {{{"path_position", "0.5"}}, "action_path_position", {"0.7"}, "path_position", "0.70", "1"},
      {{{"path_speed", "1"}}, "action_path_speed", {"2"}, "path_speed", "2", "3"},
      {{{"alarm[0]", "-1"}}, "action_set_alarm", {"10", "0"}, "alarm[0]", "10", "10"},
      {{{"alarm[0]", "5"}}, "action_set_alarm", {"10", "0"}, "alarm[0]", "10", "15"},
      {{{"timeline_position", "3"}},
       "action_set_timeline_position",
       {"2.4"},
       "timeline_position",
       "2",
       "5"},
      {{{"score", "5"}}, "action_set_score", {"10"}, "score", "10", "15"},
      {{{"lives", "3"}}, "action_set_life", {"-1"}, "lives", "-1", "2"},
      {{{"health", "100"}}, "action_set_health", {"-30"}, "health", "-30", "70"},
      {{{"x", "20"}}, "action_linear_step", {"10", "0", "4", "0"}, "x", "16", "24"},
      {at,
       "action_create_object",
       {"1", "10", "20"},
       "instance_find(1, instance_number(1) - 1).x",
       "10",
       "110"},
  };
  GameWriter game;
  // Objects are added all absolute first and then all relative, so object i + rows.size() is the
  // relative twin of object i. The placement below relies on that order.
  for (bool relative : {false, true})
    for (const RRelativeRow& row : rows) {
      std::vector<PackAction> actions;
      for (const auto& [variable, value] : row.setup) actions.push_back(Set(variable, value));
      actions.push_back(Act(row.function, row.arguments, relative));
      actions.push_back(Say("'" + row.function + " ' + string(" + row.shown + ")"));
      PackObject one;
      one.events.push_back({kCreate, 0, actions});
      AddObject(game, "row" + std::to_string(relative) + row.function, one);
    }
  std::vector<RPlaced> placed;
  // One instance of each object in the order added. Each runs its create event in the first step,
  // so one step prints every row.
  for (std::size_t i = 0; i < rows.size() * 2; ++i) placed.push_back({int(i)});
  AddRoomWith(game, placed);
  const REncoreRun run = Play(game, 1);
  ASSERT_EQ(run.status, 0) << run.err;
  const std::vector<std::string> lines = Lines(run.out);
  // Creating an object adds one more line only where a created row object
  // prints as well; keep the lines that name an action.
  std::vector<std::string> shown;
  for (const std::string& line : lines)
    if (line.rfind("action_", 0) == 0) shown.push_back(line);
  ASSERT_GE(shown.size(), rows.size() * 2) << run.out;
  // Lines are matched in order, skipping any line that comes before the row being sought.
  std::size_t at_line = 0;
  for (bool relative : {false, true})
    for (const RRelativeRow& row : rows) {
      // An instance created by action_create_object runs its own row first.
      while (at_line < shown.size() && shown[at_line].rfind(row.function + " ", 0) != 0) ++at_line;
      ASSERT_LT(at_line, shown.size()) << row.function;
      EXPECT_EQ(shown[at_line], row.function + " " + (relative ? row.relative : row.absolute))
          << (relative ? "relative" : "absolute");
      ++at_line;
    }
  // No line of standard error may carry ERROR.
  EXPECT_EQ(run.err.find("ERROR"), std::string::npos) << run.err;
}

// ---- Movement -----------------------------------------------------------------

TEST(ActionGames, MovementActions) {
  GameWriter game;
  const int wide = AddSprite(game, 32, 8);
  // An open path from (0, 0) to (100, 0), each point at speed 100.
  PackPath line;
  line.closed = false;
  line.points = {{0, 0, 100}, {100, 0, 100}};
  const int path = AddPath(game, "path_line", line);
  PackObject mover;
  mover.sprite_index = wide;
  mover.events.push_back(
      {kCreate,
       0,
       {// Wrapping: moving left at x = -3 in a 640 wide room with a 32 wide sprite.
        Act("action_set_hspeed", {"-1"}), Act("action_wrap", {"0"}), Say("'wrap ' + string(x)"),
        // Moving right while still inside: no wrap.
        Act("action_set_hspeed", {"1"}), Act("action_wrap", {"2"}), Say("'back ' + string(x)"),
        // Fixed directions: the middle key alone stops; a short pattern is refused.
        Act("action_move", {"'000010000'", "5"}),
        Say("'stop ' + string(direction) + ' ' + string(speed)"),
        Act("action_move", {"'101000000'", "4"}),
        Say("'diagonal ' + string(direction) + ' ' + string(speed)"),
        Act("action_move", {"'1'", "9"}), Say("'refused ' + string(speed)"),
        // Free directions, reversing, gravity and friction.
        Act("action_set_hspeed", {"3"}), Act("action_set_vspeed", {"-2"}),
        Act("action_reverse_xdir", {}), Act("action_reverse_ydir", {}),
        Say("'reversed ' + string(hspeed) + ' ' + string(vspeed)"),
        // Jumping, snapping and going back to the start.
        Act("action_move_to", {"20", "27"}), Act("action_snap", {"16", "16"}),
        Say("'snapped ' + string(x) + ',' + string(y)"), Ask("action_if_aligned", {"16", "16"}),
        Say("'aligned'"), Act("action_move_start", {}),
        Say("'start ' + string(x) + ',' + string(y)"),
        // A path at speed 10 that stops at its end.
        Act("action_move_to", {"0", "100"}), Act("action_set_motion", {"0", "0"}),
        Act("action_path", {std::to_string(path), "10", "0", "0"}),
        Say("'path ' + string(path_index) + ' ' + string(path_speed)"),
        Act("action_path_speed", {"25"}), Act("action_path_position", {"1.5"}),
        Say("'path position ' + string(path_position) + ' ' + string(path_speed)"),
        Act("action_path_end", {}), Say("'path ended ' + string(path_index)")}});
  AddObject(game, "obj_mover", mover);

  // The mover starts at (-3, 0), just left of the room.
  AddRoomWith(game, {{0, -3, 0}});
  const REncoreRun run = Play(game, 1);
  ASSERT_EQ(run.status, 0) << run.err;
  // Traced in order: x = -3 wraps to -3 + 640 + 32 = 669, then comes back to 669 - 672 = -3. The
  // middle key alone gives speed 0. The one-character pattern is refused, so speed 4 from the
  // diagonal remains. Reversing 3, -2 gives -3, 2. Snapping (20, 27) to 16 gives (16, 32). The
  // start is (-3, 0). Path position 1.5 is held at 1, and ending the path leaves index -1.
  const std::vector<std::string> expected = {
      "wrap 669", "back -3",    "stop 0 0",  "refused 4",          "reversed -3 2", "snapped 16,32",
      "aligned",  "start -3,0", "path 0 10", "path position 1 25", "path ended -1"};
  std::vector<std::string> lines = Lines(run.out);
  // One more line than expected, because the diagonal line is checked on its own.
  ASSERT_GE(lines.size(), expected.size() + 1) << run.out;
  // The diagonal line is either way at random.
  const std::string diagonal = lines[3];
  EXPECT_TRUE(diagonal == "diagonal 225 4" || diagonal == "diagonal 315 4") << diagonal;
  // The diagonal line is dropped and the rest cut to the expected length, so any later output does
  // not count.
  lines.erase(lines.begin() + 3);
  lines.resize(expected.size());
  EXPECT_EQ(lines, expected);
  // The refused pattern must be reported on standard error.
  EXPECT_NE(run.err.find("Wrong argument to action_move()."), std::string::npos) << run.err;
}

// A ball moving right at 4 bounces off a solid wall 40 pixels away and then
// moves left.
TEST(ActionGames, BounceOffASolidWall) {
  GameWriter game;
  const int square = AddSprite(game, 16, 16);
  PackObject ball;
  ball.sprite_index = square;
  ball.events.push_back({kCreate, 0, {Act("action_set_hspeed", {"4"})}});
  ball.events.push_back({4, 1, {Act("action_bounce", {"0", "0"})}});
  ball.events.push_back({kStep, 2, {Say("'ball ' + string(x) + ' ' + string(hspeed)")}});
  PackObject wall;
  wall.sprite_index = square;
  wall.solid = true;
  AddObject(game, "obj_ball", ball);
  AddObject(game, "obj_wall", wall);
  // The ball starts at x 0 and the 16 pixel wall at x 40.
  AddRoomWith(game, {{0, 0, 0}, {1, 40, 0}});
  const REncoreRun run = Play(game, 12);
  ASSERT_EQ(run.status, 0) << run.err;
  const std::vector<std::string> lines = Lines(run.out);
  // Every one of the 12 steps prints a line. The ninth shows x 36 after nine moves of 4; the tenth
  // shows the bounce, with hspeed -4 and x back at 32.
  ASSERT_EQ(lines.size(), 12u) << run.out;
  EXPECT_EQ(lines[8], "ball 36 4") << run.out;
  EXPECT_EQ(lines[9], "ball 32 -4") << run.out;
}

// ---- Control ------------------------------------------------------------------

// Asks a question and says "yes name" or "no name" through an else.
void YesNo(std::vector<PackAction>& list, PackAction question, const std::string& name) {
  // The question guards only the next action, and the else pairs with it, so exactly one of the
  // two lines prints.
  list.push_back(std::move(question));
  list.push_back(Say("'yes " + name + "'"));
  list.push_back(Else());
  list.push_back(Say("'no " + name + "'"));
}

TEST(ActionGames, ControlActions) {
  GameWriter game;
  AddScript(game, "scr_sum", "return argument0 + argument1 + argument2 + argument3 + argument4;");
  std::vector<PackAction> list;
  struct RComparison {
    const char *a, *b, *op;
    bool yes;
  };
  // Each comparison code: 0 equal, 1 smaller, 2 larger, anything else equal.
  const RComparison comparisons[] = {
      {"5", "5", "0", true},          {"4", "5", "0", false},   {"4", "5", "1", true},
      {"5", "5", "1", false},         {"6", "5", "2", true},    {"5", "5", "2", false},
      {"5", "5", "7", true},          {"5", "6", "7", false},   {"'abc'", "'abd'", "1", true},
      {"'abc'", "'ABC'", "0", false}, {"'b'", "'a'", "2", true}};
  std::vector<std::string> expected;
  for (const RComparison& c : comparisons) {
    // The case name drops the quotes, so 'abc' 1 'abd' prints as abc1abd.
    std::string name = std::string(c.a) + c.op + c.b;
    std::erase(name, '\'');
    YesNo(list, Ask("action_if_variable", {c.a, c.b, c.op}), name);
    expected.push_back((c.yes ? "yes " : "no ") + name);
  }
  // A string against a real cannot be compared: false.
  YesNo(list, Ask("action_if_variable", {"'5'", "5", "0"}), "mixed");
  expected.push_back("no mixed");
  // Score, lives and health by each code.
  list.push_back(Act("action_set_score", {"7"}));
  list.push_back(Act("action_set_life", {"3"}));
  list.push_back(Act("action_set_health", {"40"}));
  // Score 7, lives 3 and health 40 are compared with 7, 4 and 30. Under code 0 only the score is
  // equal, under 1 only the lives are smaller, and under 2 only the health is larger.
  for (const char* op : {"0", "1", "2"}) {
    YesNo(list, Ask("action_if_score", {"7", op}), std::string("score") + op);
    YesNo(list, Ask("action_if_life", {"4", op}), std::string("lives") + op);
    YesNo(list, Ask("action_if_health", {"30", op}), std::string("health") + op);
  }
  expected.insert(expected.end(),
                  {"yes score0", "no lives0", "no health0", "no score1", "yes lives1", "no health1",
                   "no score2", "no lives2", "yes health2"});
  // Counting instances, dice, the mouse, alignment, rooms and objects.
  YesNo(list, Ask("action_if_number", {"0", "1", "0"}), "one");
  YesNo(list, Ask("action_if_number", {"0", "1", "2"}), "more");
  YesNo(list, Ask("action_if_dice", {"1"}), "dice");
  YesNo(list, Ask("action_if_mouse", {"0"}), "nobutton");
  YesNo(list, Ask("action_if_mouse", {"1"}), "left");
  YesNo(list, Ask("action_if_aligned", {"8", "8"}), "aligned");
  YesNo(list, Ask("action_if_previous_room", {}), "previous");
  YesNo(list, Ask("action_if_next_room", {}), "next");
  YesNo(list, Ask("action_if_object", {"0", "0", "0"}), "object");
  YesNo(list, Ask("action_if_empty", {"0", "0", "1"}), "empty");
  YesNo(list, Ask("action_if_collision", {"0", "0", "0"}), "collision");
  YesNo(list, Ask("action_if", {"score == 7"}), "if");
  YesNo(list, Ask("action_if", {"score == 7"}, true), "not");
  expected.insert(expected.end(), {"yes one", "no more", "yes dice", "yes nobutton", "no left",
                                   "yes aligned", "no previous", "no next", "no object",
                                   "yes empty", "no collision", "yes if", "no not"});
  // A false question before a block with an else: the block is skipped.
  list.push_back(Ask("action_if_variable", {"1", "2", "0"}));
  list.push_back(Begin());
  list.push_back(Say("'block one'"));
  list.push_back(Say("'block two'"));
  list.push_back(End());
  list.push_back(Else());
  list.push_back(Say("'else'"));
  expected.push_back("else");
  // Repeat three times a block; a script with five arguments; variables.
  list.push_back(PackRepeatAction("3"));
  list.push_back(Begin());
  // The relative flag adds 1 to n each round, and n starts at 0 from the create event.
  list.push_back(PackVariableAction("n", "1", true));
  list.push_back(Say("'round ' + string(n)"));
  list.push_back(End());
  expected.insert(expected.end(), {"round 1", "round 2", "round 3"});
  // The script's result is not used; only that the list goes on after five arguments.
  list.push_back(Act("action_execute_script", {"scr_sum", "1", "2", "3", "4", "5"}));
  list.push_back(Say("'script done'"));
  expected.push_back("script done");
  // Exit ends the list, so 'after exit' must not appear in the expected output.
  list.push_back(Exit());
  list.push_back(Say("'after exit'"));
  PackObject controller;
  controller.events.push_back({kCreate, 0, {Set("n", "0")}});
  controller.events.push_back({kStep, 0, list});
  AddObject(game, "obj_controller", controller);
  AddRoomWith(game, {{0, 16, 24}});
  const REncoreRun run = Play(game, 1);
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(Lines(run.out), expected);
  // The mixed string and real comparison is reported, not only answered false.
  EXPECT_NE(run.err.find("Cannot compare arguments."), std::string::npos) << run.err;
}

// ---- Main: objects, sprites, sounds and rooms ------------------------------

TEST(ActionGames, MainActions) {
  GameWriter game;
  const int square = AddSprite(game, 16, 16);
  PackObject controller;
  controller.events.push_back(
      {kCreate,
       0,
       {Act("action_create_object_motion", {"1", "10", "20", "3", "90"}),
        Act("action_create_object", {"9", "0", "0"}),
        Act("action_create_object_random", {"7", "8", "1", "9", "5", "5"}),
        Act("action_set_sprite", {std::to_string(square), "2"}),
        Say("'sprite ' + string(sprite_index) + ' ' + string(image_xscale)"),
        Act("action_sprite_set", {std::to_string(square), "0", "0.5"}),
        Act("action_sprite_transform", {"2", "3", "45", "3"}),
        Say("'transform ' + string(image_xscale) + ' ' + string(image_yscale) + ' ' + "
            "string(image_angle) + ' ' + string(image_speed)"),
        Act("action_sprite_color", {"255", "0.5"}),
        Say("'colour ' + string(image_blend) + ' ' + string(image_alpha)"),
        Act("action_sound", {"4", "0"}), Act("action_end_sound", {"4", "0"}),
        Ask("action_if_sound", {"4"}), Say("'yes sound'"), Else(), Say("'no sound'"),
        Act("action_set_timeline", {"3", "2.6"}),
        Say("'timeline ' + string(timeline_index) + ' ' + string(timeline_position)"),
        Act("action_set_alarm", {"2", "1"})}});
  // Applied to every instance of object 1: both movers become object 2 and print 'changed' twice.
  PackAction change = Act("action_change_object", {"2", "1"});
  change.may_apply_to = true;
  change.applies_to = 1;
  // Applied to the instances of object 2, so both changed instances are destroyed and 'gone'
  // prints twice.
  PackAction kill = Act("action_kill_object", {});
  kill.may_apply_to = true;
  kill.applies_to = 2;
  // Runs from the alarm event set at the end of the create event. When no instances of objects 1
  // and 2 remain, it moves to the next room.
  controller.events.push_back(
      {2,
       1,
       {change, kill, Say("'left ' + string(instance_number(1) + instance_number(2))"),
        Ask("action_if_next_room", {}), Act("action_next_room", {"0"})}});
  PackObject mover;
  mover.events.push_back(
      {kCreate,
       0,
       {Say("'born ' + string(x) + ',' + string(y) + ' ' + string(speed) + ' ' + "
            "string(direction)")}});
  PackObject changed;
  changed.events.push_back({kCreate, 0, {Say("'changed'")}});
  changed.events.push_back({kDestroy, 0, {Say("'gone'")}});
  PackObject second;
  second.events.push_back({kCreate,
                           0,
                           {Say("'second room'"), Ask("action_if_previous_room", {}),
                            Say("'has previous'"), Act("action_end_game", {})}});
  AddObject(game, "obj_controller", controller);
  AddObject(game, "obj_mover", mover);
  AddObject(game, "obj_changed", changed);
  AddObject(game, "obj_second", second);
  AddRoomWith(game, {{0, 100, 100}});
  AddRoomWith(game, {{3, 0, 0}});
  // Room 1 follows room 0, so the second room sees a previous room. Its object ends the game
  // there.
  game.room_order = {0, 1};
  const REncoreRun run = Play(game, 10);
  ASSERT_EQ(run.status, 0) << run.err;
  // The sprite transform's mirror code 3 negates both scales (-2, -3). image_speed 0.5 comes from
  // the earlier sprite_set, and timeline position 2.6 prints as 3.
  EXPECT_EQ(Lines(run.out),
            (std::vector<std::string>{"born 10,20 3 90", "born 5,5 0 0", "sprite 0 2",
                                      "transform -2 -3 45 0.50", "colour 255 0.50", "no sound",
                                      "timeline 3 3", "changed", "changed", "gone", "gone",
                                      "left 0", "second room", "has previous"}));
  for (const char* message :
       {"Creating instance for non-existing object: 9", "Trying to play non-existing sound.",
        "Trying to stop non-existing sound."})
    EXPECT_NE(run.err.find(message), std::string::npos) << message << "\n" << run.err;
}

// ---- Drawing, score, lives and health --------------------------------------

// Colours within a few steps per channel: gradients end close to their colour.
bool Near(std::uint32_t a, std::uint32_t b) {
  // Only the low three bytes are compared, each within 24, so alpha and small blending differences
  // are ignored.
  for (int shift = 0; shift < 24; shift += 8) {
    const int d = int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF);
    if (d > 24 || d < -24) return false;
  }
  return true;
}

// A point of a captured frame and the colour expected there.
struct RProbe {
  const char* what;
  int x, y;
  std::uint32_t rgb;
};

// Plays a game of one room of the given size with a black background and
// one instance of object 0 at (x, 0), and checks the frame drawn in step 2.
REncoreRun ExpectFrame(GameWriter& game, int width, int height, int x,
                       const std::vector<RProbe>& probes) {
  PackRoom room;
  room.width = width;
  room.height = height;
  room.background_color = 0;
  room.instances.push_back({x, 0, 0, 100001, ""});
  AddRoom(game, "room0", room);
  const std::string dir = encore_test::MakeScratchFolder();
  const std::string file = dir + "/game.game", png = dir + "/frame.png";
  EXPECT_TRUE(game.WriteFile(file));
  // Runs three steps and captures the frame of step 2 to a PNG in the scratch folder.
  const REncoreRun run = encore_test::RunEncore(
      {"--headless", "--unthrottled", "--max-steps", "3", "--capture", "2:" + png, file});
  RPicture frame;
  EXPECT_EQ(run.status, 0) << run.err;
  // A missing picture or one of the wrong size gives one failure instead of a failure per probe.
  if (PlatformLoadPicture(png, frame) && frame.width == width && frame.height == height) {
    auto at = [&](int px, int py) {
      // Pixels are read row-major, with the alpha byte masked off.
      return frame.pixels[std::size_t(py * frame.width + px)] & 0xFFFFFF;
    };
    for (const RProbe& p : probes)
      EXPECT_TRUE(Near(at(p.x, p.y), p.rgb)) << p.what << ": " << std::hex << at(p.x, p.y);
  } else {
    ADD_FAILURE() << "no frame of " << width << " x " << height << " captured\n" << run.err;
  }
  std::filesystem::remove_all(dir);
  return run;
}

// The frame drawn in step 1 of a game whose one object draws with actions.
TEST(ActionGames, DrawingActions) {
  GameWriter game;
  const int square = AddSprite(game, 8, 8);
  PackObject drawer;
  // The create event sets health 50, lives 3 and score 120 before the first draw.
  drawer.events.push_back({kCreate,
                           0,
                           {Act("action_set_health", {"50"}), Act("action_set_life", {"3"}),
                            Act("action_set_score", {"120"})}});
  drawer.events.push_back(
      {kDraw,
       0,
       {Act("action_color", {"255"}), Act("action_draw_rectangle", {"0", "0", "9", "9", "0"}),
        Act("action_draw_gradient_hor", {"20", "0", "39", "9", "255", "16711680"}),
        Act("action_draw_gradient_vert", {"20", "20", "29", "39", "65280", "16711680"}),
        // Relative: both corners offset by self at (40, 0).
        Act("action_draw_health", {"10", "0", "109", "9", "4", "0"}, true),
        Act("action_draw_health", {"10", "20", "109", "29", "13", "13"}, true),
        Act("action_draw_life_images", {"0", "40", std::to_string(square)}),
        Act("action_draw_sprite", {std::to_string(square), "100", "40", "0"}),
        Act("action_color", {"16777215"}), Act("action_draw_line", {"0", "60", "49", "60"}),
        Act("action_draw_ellipse", {"60", "50", "79", "69", "0"}),
        Act("action_draw_score", {"100", "60", "'Score: '"}),
        Act("action_draw_life", {"100", "70", "'Lives: '"}),
        Act("action_draw_variable", {"2.5", "100", "80"}),
        Act("action_draw_text", {"'text'", "100", "90"}),
        Act("action_draw_sprite", {"99", "0", "0", "0"}),
        Act("action_draw_background", {"99", "0", "0", "0"})}});
  AddObject(game, "obj_drawer", drawer);
  const REncoreRun run = ExpectFrame(game, 160, 100, 40,
                                     {
                                         {"red rectangle", 5, 5, 0xFF0000},
                                         {"gradient left", 20, 5, 0xFF0000},
                                         {"gradient right", 39, 5, 0x0000FF},
                                         {"vertical top", 25, 20, 0x00FF00},
                                         {"vertical bottom", 25, 39, 0x0000FF},
                                         {"health at 50 is yellow", 70, 5, 0xFFFF00},
                                         {"white background past it", 140, 5, 0xFFFFFF},
                                         {"lime bar", 70, 25, 0x00FF00},
                                         {"yellow background", 140, 25, 0xFFFF00},
                                         {"first life", 3, 43, 0xFFFFFF},
                                         {"third life", 19, 43, 0xFFFFFF},
                                         {"no fourth life", 27, 43, 0x000000},
                                         {"line", 25, 60, 0xFFFFFF},
                                     });
  for (const char* message :
       {"Trying to draw a non-existing sprite.", "Trying to draw a non-existing background."})
    EXPECT_NE(run.err.find(message), std::string::npos) << message << "\n" << run.err;
}

// ---- The extra group and the families the actions reach ----------------------------------

// The address reaches the opener as one argument: nothing in it runs.
TEST(ActionGames, WebpageOpensTheAddressWithoutAShell) {
  const std::string dir = encore_test::MakeScratchFolder();
  const std::string opener = dir + "/opener.sh", seen = dir + "/seen.txt";
  {
    // The opener writes its argument count and then each argument to a .part file, then renames
    // it, so the wait loop below never reads a half-written file.
    std::ofstream script(opener);
    script << "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$@\" > " << seen << ".part\nmv " << seen
           << ".part " << seen << "\n";
  }
  chmod(opener.c_str(), 0755);
  // Shell metacharacters in the address would create the extra files if the address passed through
  // a shell.
  const std::string address =
      "http://example.invalid/?a=1;touch " + dir + "/pwned|$(touch " + dir + "/pwned2)'\"";
  GameWriter game;
  PackObject page;
  std::string quoted;
  // Each double quote is closed off and added as '"', so the game expression rebuilds exactly the
  // same text.
  for (char c : address) quoted += c == '"' ? std::string("\" + '\"' + \"") : std::string(1, c);
  page.events.push_back({kCreate, 0, {Act("action_webpage", {"\"" + quoted + "\""})}});
  AddObject(game, "obj_page", page);
  AddRoomWith(game, {{0}});
  const REncoreRun run = Play(game, 1, {}, {{"ENCORE_OPENER", opener}});
  ASSERT_EQ(run.status, 0) << run.err;
  // Waits up to 100 * 50 ms = 5 s, since the opener may finish after the game has exited.
  for (int i = 0; i < 100 && access(seen.c_str(), F_OK) != 0; ++i) usleep(50000);
  // Exactly one argument must arrive, equal to the whole address.
  EXPECT_EQ(encore_test::ReadWhole(seen), "1\n" + address + "\n");
  EXPECT_NE(access((dir + "/pwned").c_str(), F_OK), 0);
  EXPECT_NE(access((dir + "/pwned2").c_str(), F_OK), 0);

  // In secure mode nothing is opened.
  std::remove(seen.c_str());
  const REncoreRun secure = Play(game, 1, {"--secure"}, {{"ENCORE_OPENER", opener}});
  EXPECT_NE(secure.err.find("In secure mode you cannot open webpages."), std::string::npos)
      << secure.err;
  // Waits 0.2 s before checking that no opener ran in secure mode.
  usleep(200000);
  EXPECT_NE(access(seen.c_str(), F_OK), 0);
  // An opener that cannot be started says so.
  const REncoreRun missing = Play(game, 1, {}, {{"ENCORE_OPENER", dir + "/no-such-opener"}});
  EXPECT_NE(missing.err.find("Failed to open the webpage."), std::string::npos) << missing.err;
  std::remove(opener.c_str());
  std::remove(seen.c_str());
  rmdir(dir.c_str());
}

// The rows reach their families: a message is shown (headless: on
// standard output), a game is saved and loaded, an effect is made, and the
// CD answers as for a machine without a disc. A load, like a room change,
// ends the action list it is in.
TEST(ActionGames, RowsReachTheirFamilies) {
  const std::string dir = encore_test::MakeScratchFolder();
  // The save path, quoted as a game string so it can go into actions and expressions.
  const std::string save = "'" + dir + "/act.sav'";
  GameWriter game;
  PackObject later;
  later.events.push_back(
      {kCreate,
       0,
       {Act("action_partsyst_create", {"0"}), Act("action_message", {"'hi'"}),
        Act("action_highscore_clear", {}), Act("action_save_game", {save}),
        Act("action_effect", {"0", "10", "10", "1", "255", "1"}), Act("action_cd_stop", {}),
        Say("'went on'"), Act("action_load_game", {save})}});
  later.events.push_back(
      {kStep, 0, {Say("string(file_exists(" + save + ")) + ' ' + string(cd_present())")}});
  AddObject(game, "obj_later", later);
  AddRoomWith(game, {{0}});
  const REncoreRun run = Play(game, 1);
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.out.find("hi"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("went on\n"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("1 0\n"), std::string::npos) << run.out;
  // None of these failure texts may appear for the rows above.
  for (const char* gone : {"not supported yet", "Failed to save", "Failed to load"})
    EXPECT_EQ(run.err.find(gone), std::string::npos) << gone << "\n" << run.err;
  std::filesystem::remove_all(dir);
}

// ---- Particles ---------------------------------------------------------------------

std::size_t Occurrences(const std::string& text, const std::string& what) {
  std::size_t count = 0;
  // The search restarts one past each hit, so overlapping matches count. An empty `what` counts
  // every position, the end included.
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
    ++count;
  return count;
}

// How many particles the action system holds: it is the game's first
// particle system, so its index is 0.
PackAction SayCount(const std::string& label) {
  return Say("'" + label + " ' + string(part_particles_count(0))");
}

// Types and emitters set up through their slots: a burst, particles dying
// after their life and making particles of another slot's type as they die,
// slots outside 0..15 ignored, an empty emitter slot reported, clearing and
// destroying the system, which comes back with empty emitter slots.
TEST(ActionGames, ParticleActionsCountedStepByStep) {
  GameWriter game;
  PackObject maker;
  maker.events.push_back(
      {kCreate,
       0,
       {Set("steps", "0"), Act("action_partsyst_create", {"0"}),
        Act("action_parttype_create", {"0", "2", "-1", "0.5", "0.5", "0"}),
        Act("action_parttype_life", {"0", "5", "5"}), Act("action_parttype_life", {"1", "1", "1"}),
        Act("action_parttype_secondary", {"1", "0", "0", "0", "2"}),
        Act("action_parttype_life", {"16", "1", "1"}),
        Act("action_partemit_create", {"0", "0", "10", "10", "10", "10"}),
        Act("action_partemit_burst", {"0", "0", "4"}),
        Act("action_partemit_burst", {"0", "1", "3"}),
        // An empty slot is reported; slots outside 0..15 and an empty type
        // slot do nothing.
        Act("action_partemit_burst", {"1", "0", "3"}),
        Act("action_partemit_burst", {"16", "0", "3"}),
        Act("action_partemit_burst", {"0", "-1", "3"}),
        Act("action_partemit_burst", {"0", "9", "3"}), SayCount("made")}});
  // Printed before the step's particle update: after s - 1 updates.
  maker.events.push_back(
      {kStep,
       0,
       {PackVariableAction("steps", "1", true), SayCount("step ' + string(steps) + '"),
        Ask("action_if_variable", {"steps", "7", "0"}), Begin(),
        Act("action_partemit_stream", {"0", "0", "2"}), End(),
        Ask("action_if_variable", {"steps", "9", "0"}), Begin(), Act("action_partsyst_clear", {}),
        SayCount("cleared"), Act("action_partsyst_destroy", {}),
        Say("'exists ' + string(part_system_exists(0))"),
        Act("action_partemit_burst", {"0", "0", "3"}),
        Say("'exists ' + string(part_system_exists(0))"), SayCount("after"), End()}});
  AddObject(game, "obj_maker", maker);
  AddRoomWith(game, {{0}});
  const REncoreRun run = Play(game, 9);
  ASSERT_EQ(run.status, 0) << run.err;
  // Traced: 4 of type 0 and 3 of type 1 make 7. After one update the 3 die and make 6, giving 4 +
  // 6 = 10. After five updates the first 4 are gone (6 left), and after six the other 6 are gone
  // too. The stream then adds 2 per update. Step 9 clears to 0 and destroys the system. The burst
  // brings the system back, but its emitter slots are empty, so the count stays 0.
  EXPECT_EQ(Lines(run.out),
            (std::vector<std::string>{"made 7", "step 1 7", "step 2 10", "step 3 10", "step 4 10",
                                      "step 5 10", "step 6 6", "step 7 0", "step 8 2", "step 9 4",
                                      "cleared 0", "exists 0", "exists 1", "after 0"}));
  // One report comes from emitter slot 1 in the create event, and one from the burst after the
  // destroy.
  EXPECT_EQ(Occurrences(run.err, "The particle emitter must first be created."), 2u) << run.err;
}

// What the particles of typed slots look like after two updates: red ones
// stay, green ones move right at 10 pixels a step, blue ones fall with
// gravity 5 (5 then 10 pixels).
TEST(ActionGames, ParticleActionsDrawn) {
  GameWriter game;
  PackObject maker;
  // The emitter's region is a single point, so each particle starts exactly at (x, y).
  auto burst = [](const char* emitter, const char* type, const char* x, const char* y) {
    return std::vector<PackAction>{Act("action_partemit_create", {emitter, "0", x, x, y, y}),
                                   Act("action_partemit_burst", {emitter, type, "1"})};
  };
  std::vector<PackAction> actions = {
      Act("action_partsyst_create", {"-100"}),
      Act("action_parttype_create", {"0", "2", "-1", "0.5", "0.5", "0"}),
      Act("action_parttype_color", {"0", "1", "255", "255", "1", "1"}),
      Act("action_parttype_create_old", {"1", "2", "0.5", "0.5", "65280", "65280"}),
      Act("action_parttype_speed", {"1", "10", "10", "0", "0", "0"}),
      Act("action_parttype_create_old", {"2", "2", "0.5", "0.5", "16711680", "16711680"}),
      Act("action_parttype_gravity", {"2", "5", "270"})};
  // Red at (40, 40), green at (100, 40) and blue at (40, 90). Each probe checks where the particle
  // is after moving and that it is gone from its start.
  for (const auto& more :
       {burst("0", "0", "40", "40"), burst("1", "1", "100", "40"), burst("2", "2", "40", "90")})
    actions.insert(actions.end(), more.begin(), more.end());
  maker.events.push_back({kCreate, 0, actions});
  AddObject(game, "obj_maker", maker);
  const REncoreRun run = ExpectFrame(game, 160, 140, 0,
                                     {
                                         {"red particle", 40, 40, 0xFF0000},
                                         {"green particle moved right", 130, 40, 0x00FF00},
                                         {"not where the green one started", 90, 40, 0x000000},
                                         {"blue particle fell", 40, 115, 0x0000FF},
                                         {"not where the blue one started", 40, 80, 0x000000},
                                     });
  EXPECT_EQ(run.err.find("ERROR"), std::string::npos) << run.err;
}

// ---- Replacing resources, the high-score table, the extra group -------------

// A picture file of width x height white pixels.
void WritePicture(const std::string& path, int width, int height) {
  // ASSERT_TRUE here returns only from this helper, not from the calling test.
  std::vector<std::uint32_t> pixels(std::size_t(width * height), 0xFFFFFFFFu);
  ASSERT_TRUE(PlatformSavePng(path, width, height, pixels.data()));
}

// Each resource is replaced from a file (named in another letter case),
// keeping its own settings; a missing resource or file is reported and
// changes nothing, and so does a damaged file. action_set_sprite refuses a sprite that does not
// exist.
TEST(ActionGames, ReplaceActionsKeepTheResourceSettings) {
  const std::string dir = encore_test::MakeScratchFolder();
  WritePicture(dir + "/strip.png", 40, 10);
  std::ofstream(dir + "/junk.png") << "not a picture";
  {
    const std::vector<std::uint8_t> wav = MakeWav(std::vector<std::int16_t>(800, 0), 1, 8000);
    std::ofstream(dir + "/beep.wav", std::ios::binary)
        .write(reinterpret_cast<const char*>(wav.data()), std::streamsize(wav.size()));
  }
  GameWriter game;
  CBitmap32 image(16, 16);
  CSprite sprite;
  sprite.width = sprite.height = 16;
  sprite.xorigin = 3, sprite.yorigin = 4;
  sprite.images.push_back(image);
  const int spr = PackSprite(game, "spr", sprite);
  PackSound sound;
  // Kind 1 must survive the replacement, as the last field of the printout shows.
  sound.kind = 1;
  sound.data = MakeWav(std::vector<std::int16_t>(80, 0), 1, 8000);
  const int snd = AddSound(game, "snd", sound);
  PackBackground back;
  back.width = back.height = back.image_width = back.image_height = 8;
  back.transparent = true;
  back.has_image = true;
  back.pixels.assign(8 * 8 * 4, 0xFF);
  const int bk = AddBackground(game, "bk", back);
  // The file is written as strip.png but named in capitals here, so replacement must find it
  // regardless of letter case.
  const std::string s = std::to_string(spr), strip = "'" + dir + "/STRIP.PNG'",
                    missing = "'" + dir + "/missing.png'", junk = "'" + dir + "/junk.png'";
  const std::string show =
      "'now ' + string(sprite_get_width(" + s + ")) + ' ' + string(sprite_get_number(" + s +
      ")) + ' ' + string(sprite_get_xoffset(" + s + ")) + ',' + string(sprite_get_yoffset(" + s +
      ")) + ' ' + string(background_get_width(" + std::to_string(bk) +
      ")) + ' ' + string(sound_get_kind(" + std::to_string(snd) + "))";
  PackObject replacer;
  replacer.events.push_back(
      {kCreate,
       0,
       {Act("action_replace_sprite", {"99", strip, "2"}),
        Act("action_replace_sprite", {s, missing, "2"}),
        Act("action_replace_background", {"99", strip}),
        Act("action_replace_background", {std::to_string(bk), missing}),
        Act("action_replace_sound", {"99", "'" + dir + "/beep.wav'"}),
        Act("action_replace_sound", {std::to_string(snd), missing}),
        // A file that is no picture or sound changes nothing and stops nothing.
        Act("action_replace_sprite", {s, junk, "2"}),
        Act("action_replace_background", {std::to_string(bk), junk}), Say(show),
        Act("action_replace_sprite", {s, strip, "2"}),
        Act("action_replace_background", {std::to_string(bk), strip}),
        Act("action_replace_sound", {std::to_string(snd), "'" + dir + "/BEEP.wav'"}), Say(show),
        Act("action_replace_sound", {std::to_string(snd), junk}),
        Act("action_set_sprite", {s, "1"}), Act("action_set_sprite", {"-1", "2"}),
        Say("'sprite ' + string(sprite_index) + ' ' + string(image_xscale)")}});
  AddObject(game, "obj_replacer", replacer);
  AddRoomWith(game, {{0}});
  const REncoreRun run = Play(game, 1);
  ASSERT_EQ(run.status, 0) << run.err;
  // First, nothing has changed. Then the 40 x 10 strip cut into 2 images gives 20 wide, 2 images,
  // with the origin 3,4 kept, and the background takes the strip's width 40. Sprite -1 is refused,
  // so sprite s and scale 1 remain.
  EXPECT_EQ(Lines(run.out), (std::vector<std::string>{"now 16 1 3,4 8 1", "now 20 2 3,4 40 1",
                                                      "sprite " + s + " 1"}));
  // Three replaces name resource 99 and three name the missing file, so each message appears
  // exactly three times.
  for (const char* message : {"Trying to replace non-existing resource.", "File does not exist."})
    EXPECT_EQ(Occurrences(run.err, message), 3u) << message << "\n" << run.err;
  EXPECT_NE(run.err.find("Setting instance to non-existing sprite: -1"), std::string::npos)
      << run.err;
  std::filesystem::remove_all(dir);
}

// Headless, the table takes the score with an empty name and the input is
// cleared; the CD answers as for a machine without a disc; the cursor
// sprite is set.
TEST(ActionGames, HighscoreAndExtraActions) {
  const std::string store = encore_test::MakeScratchFolder();
  GameWriter game;
  const int square = AddSprite(game, 8, 8);
  PackObject player;
  player.events.push_back(
      {kCreate,
       0,
       {Act("action_highscore_clear", {}),
        Act("action_set_score", {"70"}),
        Set("keyboard_lastkey", "65"),
        Act("action_highscore_show", {"-1", "1", "255", "0", "'\"Arial\",14,1,0'"}),
        Say("'rank1 [' + highscore_name(1) + '] ' + string(highscore_value(1)) + ' key ' + "
            "string(keyboard_lastkey)"),
        Act("action_highscore_show", {"-1", "0", "255", "0", "''"}),
        Say("'rank2 [' + highscore_name(2) + '] ' + string(highscore_value(2))"),
        Act("action_cd_play", {"1", "2"}),
        Act("action_cd_pause", {}),
        Act("action_cd_resume", {}),
        Act("action_cd_stop", {}),
        Ask("action_cd_present", {}),
        Say("'disc'"),
        Else(),
        Say("'no disc'"),
        Ask("action_cd_playing", {}),
        Say("'playing'"),
        Else(),
        Say("'silent'"),
        Act("action_set_cursor", {std::to_string(square), "0"}),
        Say("'cursor ' + string(cursor_sprite)")}});
  AddObject(game, "obj_player", player);
  AddRoomWith(game, {{0}});
  // XDG_DATA_HOME points the high-score store at the scratch folder, which is removed at the end.
  const REncoreRun run = Play(game, 1, {}, {{"XDG_DATA_HOME", store}});
  ASSERT_EQ(run.status, 0) << run.err;
  // Each show enters score 70 with an empty name and clears keyboard_lastkey from 65 to 0. The CD
  // answers as for a machine without a disc.
  EXPECT_EQ(Lines(run.out),
            (std::vector<std::string>{"rank1 [] 70 key 0", "rank2 [] 70", "no disc", "silent",
                                      "cursor " + std::to_string(square)}));
  EXPECT_EQ(run.err.find("ERROR"), std::string::npos) << run.err;
  std::filesystem::remove_all(store);
}

}  // namespace
