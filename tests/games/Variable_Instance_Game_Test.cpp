// The built-in variables of the running instance, read and written by game
// code: the conversions of their setters and the fields they keep in step.
#include <gtest/gtest.h>

#include "Game_Run.h"
#include "pack/Pack_Game.h"
#include "pack/Pack_Object.h"
#include "pack/Pack_Room.h"

namespace {

TEST(VariableGames, InstanceVariablesConvertAndCoupleAsWritten) {
  GameWriter game;
  PackObject object;
  object.events = {PackObjectEvent{
      0,
      0,
      {PackCodeAction("visible = 0.5; a = string(visible);"
                      "visible = 0.51; a += string(visible);"
                      "direction = 370; a += ' ' + string(direction);"
                      "direction = -90; a += ' ' + string(direction);"
                      "image_single = 2; a += ' ' + string(image_index) + string(image_speed);"
                      "image_single = -1; a += ' ' + string(image_speed) + string(image_single);"
                      "alarm[12] = 5; a += ' ' + string(alarm[0]);"
                      "path_position = 1.5; a += ' ' + string(path_position);"
                      "x[5] = 3; a += ' ' + string(x);"
                      "hspeed = 3; vspeed = 4; a += ' ' + string(speed);"
                      "solid = 2.5; a += ' ' + string(solid) + string(object_index);"
                      "show_debug_message(a);"
                      "id = 3;")}}};
  AddObject(game, "obj", object);
  PackRoom room;
  room.instances = {{0, 0, 0, 100001, ""}};
  AddRoom(game, "room", room);
  game.room_order = {0};
  game.last_instance_id = 100001;
  const RGameRun run(game, {"--max-steps", "1"});
  EXPECT_EQ(run.status, 0) << run.err;
  // Traced: visible 0.5 gives 0 and 0.51 gives 1; direction 370 gives 10 and -90 gives 270;
  // image_single 2 sets image_index 2 and image_speed 0; -1 gives image_speed 1; alarm[0] then
  // reads 5; path_position 1.5 reads 1; x[5] sets x to 3; hspeed 3 with vspeed 4 gives speed 5;
  // solid 2.5 reads 1, followed by object_index 0.
  EXPECT_EQ(run.out, "01 10 270 20 1-1 5 1 3 5 10\n");
  // The last write, id = 3, raises this message after the line is printed, and the status still
  // stays 0.
  EXPECT_NE(run.err.find("Cannot assign to the variable"), std::string::npos) << run.err;
}

}  // namespace
