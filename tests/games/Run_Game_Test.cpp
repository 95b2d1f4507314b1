// Whole games through the runner: the order of events over steps and rooms,
// room requests from game code, and the end after --max-steps.
#include <gtest/gtest.h>

#include <sstream>

#include "pack/Pack_Game.h"
#include "pack/Pack_Object.h"
#include "pack/Pack_Room.h"
#include "support/Encore_Process.h"

namespace {

// An event whose one code action runs `code`.
PackObjectEvent Event(int type, int number, std::string code) {
  return PackObjectEvent{type, number, {PackCodeAction(std::move(code))}};
}
// The text is spliced between double quotes with no escaping, so it must hold no double quote or
// backslash of its own.
PackObjectEvent Logs(int type, int number, const std::string& text) {
  return Event(type, number, "show_debug_message(\"" + text + "\");");
}

// Splitting with getline drops the final newline, so "a\nb\n" gives two lines and empty output
// gives an empty vector.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Writes the game into a fresh scratch folder and runs it headless and unthrottled with seed 1, so
// the output depends only on the game and the step limit.
REncoreRun Play(const GameWriter& game, const std::string& name, int steps) {
  const std::string dir = encore_test::MakeScratchFolder();
  const std::string file = dir + "/" + name + ".game";
  // EXPECT rather than ASSERT, because gtest's ASSERT macros can only be used in functions that
  // return void. A failed write is still recorded as a failure, and the run goes ahead.
  EXPECT_TRUE(game.WriteFile(file));
  REncoreRun run = encore_test::RunEncore(
      {"--headless", "--unthrottled", "--max-steps", std::to_string(steps), "--seed", "1", file});
  // The game file goes first because rmdir only removes an empty folder.
  std::remove(file.c_str());
  rmdir(dir.c_str());
  return run;
}

TEST(RunGames, EventOrderOverStepsAndTwoRooms) {
  GameWriter game;
  PackObject a;
  // The test's own log texts name the event numbers: 0,0 is create; 3,1 begin step; 3,0 step; 3,2
  // end step; and 7,2 to 7,7 game start, game end, room start, room end and animation end.
  a.events = {
      Logs(0, 0, "A create"),
      Event(3, 1,
            "show_debug_message(\"A begin step\"); global.steps += 1;"
            "if (global.steps == 3) room_goto(1);"),
      Logs(3, 0, "A step"),
      Logs(3, 2, "A end step"),
      Logs(7, 2, "A game start"),
      Logs(7, 3, "A game end"),
      Logs(7, 4, "A room start"),
      Logs(7, 5, "A room end"),
      Logs(7, 7, "A animation end"),
  };
  PackObject b;
  b.events = {Logs(0, 0, "B create"),     Logs(3, 1, "B begin step"), Logs(3, 0, "B step"),
              Logs(3, 2, "B end step"),   Logs(7, 4, "B room start"), Logs(7, 5, "B room end"),
              Logs(7, 3, "B game end")};
  AddObject(game, "obj_a", a);
  AddObject(game, "obj_b", b);
  PackRoom first;
  // global.steps must start at 0 before A's first begin step adds to it, and the expected list
  // shows this code running after A create and A game start.
  first.creation_code = "global.steps = 0; show_debug_message(\"room0 code\");";
  first.instances = {{10, 10, 0, 100001, "show_debug_message(\"A code\");"}};
  PackRoom second;
  second.instances = {{10, 10, 1, 100002, ""}};
  AddRoom(game, "room0", first);
  AddRoom(game, "room1", second);
  game.room_order = {0, 1};
  game.last_instance_id = 100002;

  // With 5 steps, steps 1 and 2 run whole in room0. In step 3 the begin step reaches 3 and calls
  // room_goto(1), so A's room end runs and room1 starts with B. Steps 4 and 5 run B's three step
  // events, and the run then ends with B's room end and game end. A's game end never prints,
  // because A is not in room1.
  const REncoreRun run = Play(game, "event_order", 5);
  EXPECT_EQ(run.status, 0) << run.err;
  const std::vector<std::string> want = {
      "A code", "A create", "A game start", "room0 code", "A room start",
      "A begin step", "A step", "A end step", "A animation end",
      "A begin step", "A step", "A end step", "A animation end",
      // the room change cuts the third step after its begin step
      "A begin step", "A room end", "B create", "B room start",
      "B begin step", "B step", "B end step", "B begin step", "B step", "B end step",
      "B room end", "B game end"};
  EXPECT_EQ(Lines(run.out), want) << run.err;
}

// Each code runs in the step event of a game with one room, so each request points past the rooms
// there are.
TEST(RunGames, RequestsForRoomsThatDoNotExistStopTheGame) {
  struct Case {
    const char* code;
    const char* message;
  } cases[] = {
      {"room_goto(99);", "Unexisting room number: 99"},
      {"room_goto_previous();", "Moving to previous room before the first room."},
      {"room_goto_next();", "Moving to next room after the last room."},
  };
  for (const Case& c : cases) {
    GameWriter game;
    PackObject a;
    a.events = {Event(3, 0, c.code), Logs(7, 3, "game end")};
    AddObject(game, "obj", a);
    PackRoom room;
    room.instances = {{0, 0, 0, 100001, ""}};
    AddRoom(game, "only", room);
    const REncoreRun run = Play(game, "bad_room", 5);
    // Status 3 marks a fatal error. The expected output shows that the game end event still runs
    // after it.
    EXPECT_EQ(run.status, 3) << c.code;
    EXPECT_NE(run.err.find(std::string("FATAL ERROR in")), std::string::npos) << run.err;
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    EXPECT_EQ(Lines(run.out), std::vector<std::string>({"game end"})) << c.code;
  }
}

// instance_create runs the new instance's create event at once, so both "b create" lines print
// before any number. Two creates in a row give ids one apart (1). Two obj_b instances exist (2). A
// create for object 42 reports an error and returns -4, and i still exists (1).
TEST(RunGames, InstanceCreationAndCounting) {
  GameWriter game;
  PackObject a;
  a.events = {Event(7, 4,
                    "var i; i = instance_create(5, 5, 1);"
                    "show_debug_message(string(instance_create(5, 5, 1) - i));"
                    "show_debug_message(string(instance_number(1)));"
                    "show_debug_message(string(instance_create(0, 0, 42)));"
                    "show_debug_message(string(instance_exists(i)));"
                    "game_end();")};
  PackObject b;
  b.events = {Logs(0, 0, "b create")};
  AddObject(game, "obj_a", a);
  AddObject(game, "obj_b", b);
  PackRoom room;
  room.instances = {{0, 0, 0, 100001, ""}};
  AddRoom(game, "only", room);
  const REncoreRun run = Play(game, "create", 5);
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(Lines(run.out), std::vector<std::string>({"b create", "b create", "1", "2", "-4", "1"}));
  EXPECT_NE(run.err.find("Creating instance for non-existing object: 42"), std::string::npos)
      << run.err;
}

}  // namespace

// Arithmetic that overflows abandons the rest of its step silently; the game
// goes on with the next step, and the same holds in room start events.
TEST(RunGames, AnOverflowAbandonsOnlyTheRestOfItsStep) {
  GameWriter game;
  PackObject a;
  // Multiplying by 10 four hundred times overflows. The "never" lines show that each overflow ends
  // its event on the spot, yet the next step runs its step event again.
  a.events = {
      Event(7, 4, "show_debug_message(\"start\"); x = 10; repeat (400) x = x * 10; show_debug_message(\"never\");"),
      Event(3, 0,
            "show_debug_message(\"step\"); x = 10; repeat (400) x = x * 10; show_debug_message(\"never\");"),
  };
  AddObject(game, "obj_a", a);
  PackRoom room;
  room.instances = {{10, 10, 0, 100001, ""}};
  AddRoom(game, "room0", room);
  game.room_order = {0};
  game.last_instance_id = 100001;

  // Three steps give one "start" from room start and one "step" per step.
  const REncoreRun run = Play(game, "step_abort", 3);
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(Lines(run.out), (std::vector<std::string>{"start", "step", "step", "step"}));
}
