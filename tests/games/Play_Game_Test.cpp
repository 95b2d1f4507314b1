// Whole games of play: a ball bouncing off a solid wall with its collision
// events, instances destroyed and changed where they stand, and the special
// keys of the game window (F4 full screen, F9 screenshots).
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "Game_Run.h"
#include "pack/Pack_Game.h"
#include "pack/Pack_Object.h"
#include "pack/Pack_Room.h"
#include "pack/Pack_Sprite.h"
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

// A 16 x 16 sprite, every pixel solid, with precise masks.
void AddBlockSprite(GameWriter& game) {
  CSprite sprite;
  sprite.width = sprite.height = 16;
  sprite.bbox_mode = 0;
  sprite.precise = true;
  sprite.images.push_back(CBitmap32(16, 16, 0xFF00FF00u));
  sprite.ComputeBox();
  PackSprite(game, "block", sprite);
}

// Objects: 0 wall (solid), 1 ball, 2 coin, 3 gem. global.step counts steps
// from 1.
TEST(PlayGames, BallBouncesOffASolidWallAndTakesACoin) {
  GameWriter game;
  AddBlockSprite(game);
  PackObject wall;
  wall.sprite_index = 0;
  wall.solid = true;
  wall.events = {Event(4, 1, "show_debug_message(\"wall hit \" + string(global.step));")};
  PackObject ball;
  ball.sprite_index = 0;
  ball.events = {
      Event(0, 0, "hspeed = 4; global.step = 0;"),
      Event(3, 1, "global.step += 1;"),
      Event(4, 0,
            "show_debug_message(\"bounce \" + string(global.step) + \" at \" + string(x));"
            "hspeed = -hspeed;"),
      Event(4, 2, "show_debug_message(\"ball meets coin \" + string(global.step));"),
      Event(7, 3, "show_debug_message(\"ball ends at \" + string(x));"),
  };
  PackObject coin;
  coin.sprite_index = 0;
  coin.events = {
      Event(4, 1, "show_debug_message(\"coin taken \" + string(global.step)); instance_destroy();"),
      Event(1, 0, "show_debug_message(\"coin destroyed\");"),
      Event(3, 2, "if (global.step >= 2) show_debug_message(\"coin end step\");"),
  };
  AddObject(game, "wall", wall);
  AddObject(game, "ball", ball);
  AddObject(game, "coin", coin);
  PackRoom room;
  room.instances = {{100, 0, 1, 100001, ""}, {120, 0, 2, 100002, ""}, {200, 0, 0, 100003, ""}};
  AddRoom(game, "court", room);
  game.room_order = {0};
  game.last_instance_id = 100003;

  // The ball (right edge x + 15) reaches the coin at x = 108 (step 2) and the
  // wall at x = 188 (step 22): it is put back to 184 before its event, turns
  // and moves off to 180 in the same step.
  const RGameRun run(game, {"--max-steps", "30"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(Lines(run.out),
            std::vector<std::string>({"ball meets coin 2", "coin taken 2", "coin destroyed",
                                      "wall hit 22", "bounce 22 at 184", "ball ends at 148"}));
}

// position_destroy and position_change act on every instance covering the
// point, the caller included; changed instances keep their id.
TEST(PlayGames, InstancesDestroyedAndChangedWhereTheyStand) {
  GameWriter game;
  AddBlockSprite(game);
  const std::string who = "string(object_index) + \" \" + string(id - 100000)";
  PackObject controller;
  controller.events = {Event(7, 4,
                             "position_destroy(20, 5);"
                             "position_change(105, 5, 3, true);"
                             "position_change(205, 5, 3, false);"
                             "position_change(305, 5, 42, true);"
                             "with (all) show_debug_message(\"left \" + " +
                                 who + ");")};
  PackObject block;
  block.sprite_index = 0;
  block.events = {Event(1, 0, "show_debug_message(\"destroy \" + " + who + ");")};
  PackObject other = block;
  PackObject changed;
  changed.events = {Event(0, 0, "show_debug_message(\"create \" + " + who + ");")};
  AddObject(game, "controller", controller);
  AddObject(game, "block", block);
  AddObject(game, "other", other);
  AddObject(game, "changed", changed);
  PackRoom room;
  room.instances = {{0, 200, 0, 100001, ""}, {10, 0, 1, 100002, ""},  {18, 0, 2, 100003, ""},
                    {30, 0, 1, 100004, ""},  {100, 0, 1, 100005, ""}, {200, 0, 2, 100006, ""},
                    {300, 0, 1, 100007, ""}};
  AddRoom(game, "room", room);
  game.room_order = {0};
  game.last_instance_id = 100007;
  const RGameRun run(game, {"--max-steps", "1"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(Lines(run.out),
            std::vector<std::string>({"destroy 1 2", "destroy 2 3", "destroy 1 5", "create 3 5",
                                      "left 0 1", "left 1 4", "left 1 7", "left 3 5", "left 3 6"}));
  EXPECT_NE(run.err.find("Asking to change into non-existing object: 42"), std::string::npos)
      << run.err;
}

// A view of the room at (200, 100), 160 x 120, drawn into a port of
// 320 x 240: client pixel (100, 60) shows room (250, 130), inside the
// instance at (245, 125); client (20, 20) shows room (210, 110), beside it.
TEST(PlayGames, ClickOnAnInstanceSeenThroughAScaledView) {
  const std::string dir = encore_test::MakeScratchFolder();
  const std::string input = dir + "/input.txt";
  std::ofstream(input) << "1 mousemove 100 60\n1 mousedown 1\n2 mouseup 1\n"
                          "3 mousemove 20 20\n3 mousedown 1\n";
  GameWriter game;
  AddBlockSprite(game);
  PackObject object;
  object.sprite_index = 0;
  object.events = {Event(6, 4, "show_debug_message('left press ' + string(global.step));"),
                   Event(6, 53, "show_debug_message('global press ' + string(global.step));"),
                   Event(0, 0, "global.step = 0;"), Event(3, 1, "global.step += 1;")};
  AddObject(game, "obj", object);
  PackRoom room;
  room.views_enabled = true;
  room.views[0].visible = true;
  room.views[0].xview = 200, room.views[0].yview = 100;
  room.views[0].wview = 160, room.views[0].hview = 120;
  room.views[0].wport = 320, room.views[0].hport = 240;
  room.instances = {{245, 125, 0, 100001, ""}};
  AddRoom(game, "room", room);
  game.room_order = {0};
  game.last_instance_id = 100001;
  const RGameRun run(game, {"--max-steps", "4", "--input", input});
  std::system(("rm -rf '" + dir + "'").c_str());
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(Lines(run.out),
            std::vector<std::string>({"left press 1", "global press 1", "global press 3"}));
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
