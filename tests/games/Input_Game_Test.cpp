// Whole games driven by scripted input (--input): held keys, the wheel, the
// close button, and the outside and boundary events of a moving instance.
#include <gtest/gtest.h>

#include <sstream>

#include "pack/Pack_Game.h"
#include "pack/Pack_Object.h"
#include "pack/Pack_Room.h"
#include "pack/Pack_Sprite.h"
#include "support/Encore_Process.h"

namespace {

// Builds one event of the given type and number with a single code action that prints `what`, a
// space and global.step, so each output line names the event and the step it ran in. For example,
// Logs(6, 60, "wheel up") firing in step 3 prints "wheel up 3".
PackObjectEvent Logs(int type, int number, const std::string& what) {
  return PackObjectEvent{
      type, number, {PackCodeAction("show_debug_message(\"" + what + " \" + string(global.step));")}};
}

// Splitting with getline means a trailing newline adds no empty entry, and empty output gives an
// empty vector.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Runs the game with the scripted input for `steps` steps. global.step counts
// steps from 1 (set in the begin step event).
REncoreRun Play(GameWriter& game, PackObject object, const PackRoom& room, const std::string& input,
                int steps) {
  object.events.insert(object.events.begin(),
                       PackObjectEvent{3, 1, {PackCodeAction("global.step += 1;")}});
  object.events.insert(object.events.begin(), PackObjectEvent{0, 0, {PackCodeAction("global.step = 0;")}});
  AddObject(game, "obj", object);
  AddRoom(game, "room0", room);
  game.room_order = {0};
  // 100001 is the id each test gives its single room instance.
  game.last_instance_id = 100001;
  // The scratch folder holds the game file and the input script, and it is removed before
  // returning whatever the run's result.
  const std::string dir = encore_test::MakeScratchFolder();
  const std::string file = dir + "/game", script = dir + "/input.txt";
  EXPECT_TRUE(game.WriteFile(file));
  // The temporary stream is closed at the end of this statement, so the whole script is on disk
  // before Encore starts.
  std::ofstream(script) << input;
  REncoreRun run = encore_test::RunEncore({"--headless", "--unthrottled", "--max-steps",
                                           std::to_string(steps), "--input", script, file});
  std::system(("rm -rf '" + dir + "'").c_str());
  return run;
}

// Key 37 goes down in steps 2 and 3 and up in step 5. The held event logs in steps 2 to 4, but the
// press logs only in step 2, so the second keydown does not press again. Each wheel event logs
// only in its own step.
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
  // The close in step 2 ends the game before that step raises global.step. So no "step 2" appears
  // and the game end event still reads 1.
  const REncoreRun run = Play(game, object, room, "2 close\n", 10);
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(Lines(run.out), std::vector<std::string>({"step 1", "game end 1"}));
}

// A 20 x 20 precise sprite whose left half is transparent, at (100, 100):
// a click on its transparent pixels is not a click on the instance.
TEST(InputGames, ClickOnAnInstanceCountsOnlyOnItsSolidPixels) {
  GameWriter game;
  CSprite sprite;
  sprite.width = sprite.height = 20;
  sprite.bbox_mode = 2;
  sprite.bbox_left = sprite.bbox_top = 0;
  sprite.bbox_right = sprite.bbox_bottom = 19;
  sprite.precise = sprite.transparent = true;
  CBitmap32 image(20, 20, 0);
  // Only columns 10..19 are made opaque; columns 0..9 keep the value 0. Traced clicks: (105, 110)
  // is local x 5, transparent, so only the global press logs. (115, 110) is local x 15, so both
  // log. (130, 110) lies past the 20-pixel width, so only the global press logs.
  for (int y = 0; y < 20; ++y)
    for (int x = 10; x < 20; ++x) image.At(x, y) = 0xFF0000FFu;
  sprite.images.push_back(image);
  PackSprite(game, "spr", sprite);
  PackObject object;
  object.sprite_index = 0;
  object.events = {Logs(6, 4, "left press"), Logs(6, 53, "global left press")};
  PackRoom room;
  room.instances = {{100, 100, 0, 100001, ""}};
  const REncoreRun run = Play(game, object, room,
                              "1 mousemove 105 110\n1 mousedown 1\n2 mouseup 1\n"
                              "3 mousemove 115 110\n3 mousedown 1\n4 mouseup 1\n"
                              "5 mousemove 130 110\n5 mousedown 1\n",
                              6);
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(Lines(run.out), std::vector<std::string>({"global left press 1", "left press 3",
                                                      "global left press 3", "global left press 5"}));
}

}  // namespace
