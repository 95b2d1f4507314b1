// Built-in variables in whole games: motion coupled through speed and
// direction, views indexed by view, the no-more-lives event, and the message
// for writing a read-only variable.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>

#include "pack/Pack_Game.h"
#include "pack/Pack_Object.h"
#include "pack/Pack_Room.h"
#include "pack/Pack_Sprite.h"
#include "support/Encore_Process.h"

namespace {

// A one-room game with one instance of an object whose create event runs
// `create` and whose no-more-lives event prints a line; run for two steps.
REncoreRun PlayCreate(const std::string& create, PackRoom room = PackRoom(),
                      GameWriter game = GameWriter()) {
  // Room and game are taken by value, so each call builds its own copy; the new object is index 0
  // only when the game passed in has no objects yet, which the instance below relies on.
  PackObject object;
  object.events = {{0, 0, {PackCodeAction(create)}},
                   {7, 6, {PackCodeAction("show_debug_message(\"no more lives\");")}}};
  AddObject(game, "obj_player", object);
  // The instance stands at (10, 20), and its id matches the last_instance_id set below.
  room.instances = {{10, 20, 0, 100001, ""}};
  AddRoom(game, "room0", room);
  game.last_instance_id = 100001;
  // The game file goes into its own scratch folder; the file is removed before rmdir, which can
  // only remove an empty folder.
  const std::string dir = encore_test::MakeScratchFolder();
  const std::string file = dir + "/variables.game";
  EXPECT_TRUE(game.WriteFile(file));
  // A fixed seed and two steps keep the output the same from run to run.
  REncoreRun run = encore_test::RunEncore(
      {"--headless", "--unthrottled", "--max-steps", "2", "--seed", "1", file});
  std::remove(file.c_str());
  rmdir(dir.c_str());
  return run;
}

TEST(VariableGames, SpeedAndDirectionDriveTheMotion) {
  const REncoreRun run = PlayCreate(
      "direction = 90; speed = 3;"
      "show_debug_message(string(hspeed) + \" \" + string(vspeed));"
      "direction = 180;"
      "show_debug_message(string(hspeed) + \" \" + string(vspeed));"
      "hspeed = 0; vspeed = 4;"
      "show_debug_message(string(direction) + \" \" + string(speed));");
  EXPECT_EQ(run.status, 0) << run.err;
  // Direction 90 with speed 3 gives hspeed 0 and vspeed -3, so y grows downwards; turning to 180
  // keeps the speed and gives -3 0; hspeed 0 with vspeed 4 reads back as direction 270 and speed
  // 4.
  EXPECT_EQ(run.out, "0 -3\n-3 0\n270 4\n");
}

// Sprite 0: 16 x 8, origin (4, 2), two images, boxed over the whole image;
// sprite 1: 32 x 32, origin (0, 0), boxed from (2, 2) to (29, 29).
TEST(VariableGames, SpriteIndexChangesTheBox) {
  GameWriter game;
  CSprite small;
  small.width = 16, small.height = 8, small.xorigin = 4, small.yorigin = 2;
  small.bbox_right = 15, small.bbox_bottom = 7;
  small.images = {CBitmap32(16, 8, 0xFF0000FFu), CBitmap32(16, 8, 0xFF0000FFu)};
  PackSprite(game, "spr_small", small);
  CSprite big;
  big.width = 32, big.height = 32;
  big.bbox_left = 2, big.bbox_top = 2, big.bbox_right = 29, big.bbox_bottom = 29;
  big.images = {CBitmap32(32, 32, 0xFF0000FFu)};
  PackSprite(game, "spr_big", big);
  const REncoreRun run = PlayCreate(
      "sprite_index = spr_small;"
      "show_debug_message(string(bbox_left) + \" \" + string(bbox_top) + \" \" + string(bbox_right)"
      " + \" \" + string(bbox_bottom) + \" \" + string(sprite_width) + \" \" + string(image_number));"
      "sprite_index = spr_big;"
      "show_debug_message(string(bbox_left) + \" \" + string(bbox_top) + \" \" + string(bbox_right)"
      " + \" \" + string(bbox_bottom) + \" \" + string(sprite_width) + \" \" + string(image_number));",
      PackRoom(), std::move(game));
  EXPECT_EQ(run.status, 0) << run.err;
  // With the instance at (10, 20), the small sprite gives left 10-4+0=6, top 20-2+0=18, right
  // 10-4+15=21 and bottom 20-2+7=25; the big one, with origin (0, 0), gives 10+2=12, 20+2=22,
  // 10+29=39 and 20+29=49.
  EXPECT_EQ(run.out, "6 18 21 25 16 2\n12 22 39 49 32 1\n");
}

TEST(VariableGames, ViewsIndexByView) {
  PackRoom room;
  room.views_enabled = true;
  room.views[1].visible = true;
  room.views[1].xport = 320;
  const REncoreRun run = PlayCreate(
      "view_xview[1] = 50; view_wview[2] = 100;"
      "show_debug_message(string(view_xview[0]) + \" \" + string(view_xview[1]) + \" \""
      " + string(view_wview[2]) + \" \" + string(view_xport[1]) + \" \" + string(view_visible[1])"
      " + \" \" + string(view_enabled));",
      room);
  EXPECT_EQ(run.status, 0) << run.err;
  // View 0 keeps its 0, the width of hidden view 2 is still stored, and the port of view 1 comes
  // from the room.
  EXPECT_EQ(run.out, "0 50 100 320 1 1\n");
}

TEST(VariableGames, LosingTheLastLifeRunsTheEventOnce) {
  const REncoreRun run = PlayCreate("lives = 1; lives = 0; lives = 0; show_debug_message(string(lives));");
  EXPECT_EQ(run.status, 0) << run.err;
  // The event's line is printed before the final 0, so it runs during the assignment in the create
  // code; the repeated assignment of 0 does not run it again.
  EXPECT_EQ(run.out, "no more lives\n0\n");
}

TEST(VariableGames, WritingAReadOnlyVariableIsAnError) {
  const REncoreRun run = PlayCreate("x = 5; bbox_left = 3; show_debug_message(\"after\");");
  EXPECT_EQ(run.status, 0) << run.err;
  // The message names both the variable and the object whose code wrote it.
  EXPECT_NE(run.err.find("Cannot assign to the variable"), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("for object obj_player"), std::string::npos) << run.err;
  // The failing code stops there; the game goes on.
  EXPECT_EQ(run.out, "");
}

}  // namespace
