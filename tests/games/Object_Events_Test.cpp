// Whole games whose objects behave through action lists that mix code
// actions, variable actions and function actions calling scripts and
// built-in functions; the output is compared line for line.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "pack/Pack_Game.h"
#include "pack/Pack_Object.h"
#include "pack/Pack_Room.h"
#include "pack/Pack_Script.h"
#include "pack/Pack_TimeLine.h"
#include "support/Encore_Process.h"

namespace {

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

PackAction Say(const char* expression) {
  return PackFunctionAction("show_debug_message", {expression});
}

REncoreRun Play(const GameWriter& game, int steps) {
  const std::string dir = encore_test::MakeScratchFolder();
  const std::string file = dir + "/game.game";
  EXPECT_TRUE(game.WriteFile(file));
  REncoreRun run = encore_test::RunEncore(
      {"--headless", "--unthrottled", "--max-steps", std::to_string(steps), "--seed", "1", file});
  std::remove(file.c_str());
  rmdir(dir.c_str());
  return run;
}

// One room holding one instance of each object given.
void AddRoomWith(GameWriter& game, const std::vector<int>& objects) {
  PackRoom room;
  int id = 100001;
  for (int object : objects) room.instances.push_back(PackInstance{0, 0, object, id++, ""});
  AddRoom(game, "room0", room);
}

TEST(ObjectEvents, ActionListsMixCodeVariablesAndBuiltins) {
  GameWriter game;
  PackObject obj;
  obj.events.push_back(
      {0,
       0,
       {PackCodeAction("n = 0; show_debug_message('create');"),
        Say("string_upper('say ') + string(n + 1)"), PackVariableAction("n", "5", true),
        PackFunctionAction("show_debug_message", {"created"}, {2})}});
  // Step: n += 1; when n is a string (never) say so, else say the step; then
  // a block that runs twice.
  obj.events.push_back({3,
                        0,
                        {PackVariableAction("n", "1", true), PackQuestionAction("is_string", {"n"}),
                         Say("'string?'"), PackControlAction(3), Say("'step ' + string(n)"),
                         PackRepeatAction("2"), PackControlAction(1), Say("'block'"),
                         PackControlAction(2), PackControlAction(4), Say("'never'")}});
  AddObject(game, "obj_a", obj);
  AddRoomWith(game, {0});

  REncoreRun run = Play(game, 2);
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(Lines(run.out),
            (std::vector<std::string>{"create", "SAY 1", "created", "step 6", "block", "block",
                                      "step 7", "block", "block"}))
      << run.err;
}

TEST(ObjectEvents, FunctionActionsCallScriptsAndBuiltins) {
  GameWriter game;
  AddScript(game, "scr_twice", "return argument0 * 2;");
  AddScript(game, "scr_say",
            "show_debug_message('say ' + argument0 + ' ' + string(argument1)); return 1;");
  PackObject obj;
  // A script called by a function action sees its arguments in argument0..;
  // one called from code returns its value; a script question decides.
  obj.events.push_back(
      {0,
       0,
       {PackCodeAction("n = 4;"), PackFunctionAction("scr_say", {"hello", "n + 1"}, {2, 0}),
        Say("string(scr_twice(21))"), PackQuestionAction("scr_say", {"'q'", "0"}),
        Say("'answered'"), PackControlAction(3), Say("'never'")}});
  AddObject(game, "obj_a", obj);
  AddRoomWith(game, {0});

  REncoreRun run = Play(game, 1);
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(Lines(run.out), (std::vector<std::string>{"say hello 5", "42", "say q 0", "answered"}))
      << run.err;
}

TEST(ObjectEvents, ParentEventsServeChildren) {
  GameWriter game;
  // obj_parent's create event serves obj_child, which has none of its own;
  // the child's own step event hides the parent's.
  PackObject parent;
  parent.events.push_back({0, 0, {Say("'parent create'")}});
  parent.events.push_back({3, 0, {Say("'parent step'")}});
  PackObject child;
  child.parent_index = 0;
  child.events.push_back({3, 0, {Say("'child step'")}});
  AddObject(game, "obj_parent", parent);
  AddObject(game, "obj_child", child);
  AddRoomWith(game, {1});

  REncoreRun run = Play(game, 2);
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(Lines(run.out), (std::vector<std::string>{"parent create", "child step", "child step"}))
      << run.err;
}

TEST(ObjectEvents, CompileErrorsInActionsStopTheStart) {
  GameWriter game;
  PackObject obj;
  obj.events.push_back({0, 0, {Say("'fine'"), PackCodeAction("x = ;")}});
  AddObject(game, "obj_a", obj);
  AddRoomWith(game, {0});
  REncoreRun run = Play(game, 1);
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("FATAL ERROR in\naction number 2\nof Create Event\nfor object obj_a:\n\n"
                         "COMPILATION ERROR in code action\n"),
            std::string::npos)
      << run.err;
  EXPECT_NE(run.err.find("Failed to compile the actions in the objects."), std::string::npos)
      << run.err;
  EXPECT_EQ(run.out, "");
}

}  // namespace
