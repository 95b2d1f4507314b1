// Whole games of play: the special keys of the game window (F4 full screen,
// F9 screenshots).
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "Game_Run.h"
#include "pack/Pack_Game.h"
#include "pack/Pack_Object.h"
#include "pack/Pack_Room.h"
#include "support/Encore_Process.h"

namespace {

PackObjectEvent Event(int type, int number, std::string code) {
  return PackObjectEvent{type, number, {PackCodeAction(std::move(code))}};
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// F4 at step 2 and step 5 toggles full screen; F9 at steps 3 and 4 writes
// the next free screenshot names (screenshot100.bmp already exists). With
// the key settings off nothing happens.
TEST(PlayGames, SpecialKeysToggleFullScreenAndSaveScreenshots) {
  const std::string dir = encore_test::MakeScratchFolder();
  const std::string input = dir + "/input.txt";
  std::ofstream(input) << "2 keydown 115\n3 keyup 115\n3 keydown 120\n4 keyup 120\n"
                          "4 keydown 120\n5 keyup 120\n5 keydown 115\n";
  for (bool on : {true, false}) {
    SCOPED_TRACE(on ? "keys on" : "keys off");
    GameWriter game;
    game.settings.key_f4 = game.settings.key_f9 = on;
    PackObject object;
    object.events = {
        Event(0, 0, "screen_save(\"screenshot100.bmp\");"),
        Event(3, 0, "show_debug_message(string(window_get_fullscreen()));"),
    };
    AddObject(game, "obj", object);
    PackRoom room;
    room.instances = {{0, 0, 0, 100001, ""}};
    AddRoom(game, "room", room);
    game.room_order = {0};
    game.last_instance_id = 100001;
    const RGameRun run(game, {"--max-steps", "6", "--input", input});
    EXPECT_EQ(run.status, 0) << run.err;
    const std::vector<std::string> toggled = {"0", "1", "1", "1", "0", "0"};
    EXPECT_EQ(Lines(run.out), on ? toggled : std::vector<std::string>(6, "0"));
    EXPECT_TRUE(run.FileExists("screenshot100.bmp"));
    EXPECT_EQ(run.FileExists("screenshot101.bmp"), on);
    EXPECT_EQ(run.FileExists("screenshot102.bmp"), on);
    EXPECT_FALSE(run.FileExists("screenshot103.bmp"));
    if (on) {
      EXPECT_EQ(run.ReadFile("screenshot101.bmp").substr(0, 2), "BM");
    }
  }
  std::system(("rm -rf '" + dir + "'").c_str());
}

}  // namespace
