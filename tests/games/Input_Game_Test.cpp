// Whole games driven by scripted input (--input): held keys, the wheel, the
// close button, and the outside and boundary events of a moving instance.
#include <gtest/gtest.h>

#include <sstream>

#include "pack/Pack_Game.h"
#include "pack/Pack_Object.h"
#include "pack/Pack_Room.h"
#include "support/Encore_Process.h"

namespace {

PackObjectEvent Logs(int type, int number, const std::string& what) {
  return PackObjectEvent{
      type, number, {PackCodeAction("show_debug_message(\"" + what + " \" + string(global.step));")}};
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Runs the game with the scripted input for `steps` steps. global.step counts
// steps from 1 (set in the begin step event).
REncoreRun Play(GameWriter& game, PackObject object, PackRoom room, const std::string& input,
                int steps) {
  object.events.insert(object.events.begin(),
                       PackObjectEvent{3, 1, {PackCodeAction("global.step += 1;")}});
  object.events.insert(object.events.begin(), PackObjectEvent{0, 0, {PackCodeAction("global.step = 0;")}});
  AddObject(game, "obj", object);
  AddRoom(game, "room0", room);
  game.room_order = {0};
  game.last_instance_id = 100001;
  const std::string dir = encore_test::MakeScratchFolder();
  const std::string file = dir + "/game", script = dir + "/input.txt";
  EXPECT_TRUE(game.WriteFile(file));
  std::ofstream(script) << input;
  REncoreRun run = encore_test::RunEncore({"--headless", "--unthrottled", "--max-steps",
                                           std::to_string(steps), "--input", script, file});
  std::system(("rm -rf '" + dir + "'").c_str());
  return run;
}

TEST(InputGames, HeldKeyAndWheelFromScriptedInput) {
  GameWriter game;
  PackObject object;
  object.events = {Logs(5, 37, "left"), Logs(9, 37, "press"), Logs(10, 37, "release"),
                   Logs(6, 60, "wheel up"), Logs(6, 61, "wheel down")};
  PackRoom room;
  room.instances = {{10, 10, 0, 100001, ""}};
  const REncoreRun run =
      Play(game, object, room, "# left arrow held over steps 2..4\n2 keydown 37\n3 keydown 37\n"
                               "5 keyup 37\n\n3 wheelup\n4 wheeldown\n", 6);
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(Lines(run.out), std::vector<std::string>({"left 2", "press 2", "left 3", "wheel up 3",
                                                      "left 4", "wheel down 4", "release 5"}));
}

TEST(InputGames, CloseButtonEndsTheGameAsEscape) {
  GameWriter game;
  PackObject object;
  object.events = {Logs(3, 0, "step"), Logs(7, 3, "game end")};
  PackRoom room;
  room.instances = {{10, 10, 0, 100001, ""}};
  const REncoreRun run = Play(game, object, room, "2 close\n", 10);
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(Lines(run.out), std::vector<std::string>({"step 1", "game end 1"}));
}

}  // namespace
