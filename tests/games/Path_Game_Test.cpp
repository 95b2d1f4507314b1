// Whole games that follow paths, move against walls and plan routes: the
// path position step by step under each end action, the end-of-path event
// between the step and end-step events, bouncing and contact moves against
// solid walls, and grid, potential and boxed-in planning.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "Game_Run.h"
#include "data/Sprite_Class.h"
#include "pack/Pack_Game.h"
#include "pack/Pack_Object.h"
#include "pack/Pack_Path.h"
#include "pack/Pack_Room.h"
#include "pack/Pack_Sprite.h"

namespace {

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

PackObjectEvent Event(int type, int number, std::string code) {
  return PackObjectEvent{type, number, {PackCodeAction(std::move(code))}};
}

// Sprite 0: 16 x 16, every pixel solid, precise.
void AddBlockSprite(GameWriter& game) {
  CSprite sprite;
  sprite.width = sprite.height = 16;
  sprite.bbox_mode = 0;
  sprite.precise = true;
  sprite.images.push_back(CBitmap32(16, 16, 0xFF00FF00u));
  sprite.ComputeBox();
  PackSprite(game, "block", sprite);
}

// Path 0: open and straight from (0, 0) to (40, 0).
void AddLinePath(GameWriter& game) {
  PackPath line;
  line.closed = false;
  line.points = {{0, 0, 100}, {40, 0, 100}};
  AddPath(game, "path_line", line);
}

// One object that starts path 0 in its create event with `start`, reports
// each step's events, and one instance of it at (x, y).
GameWriter FollowerGame(const std::string& start, int x = 0, int y = 0) {
  GameWriter game;
  AddLinePath(game);
  PackObject follower;
  follower.events = {Event(0, 0, start), Event(3, 0, "show_debug_message('step');"),
                     Event(3, 2,
                           "show_debug_message(string(path_position) + ' ' + string(x) + ' ' + "
                           "string(y) + ' ' + string(path_index));"),
                     Event(7, 8, "show_debug_message('path end');")};
  AddObject(game, "obj_follower", follower);
  PackRoom room;
  room.instances.push_back({x, y, 0, 100001, ""});
  AddRoom(game, "room0", room);
  return game;
}

std::vector<std::string> StepsOf(const GameWriter& game, int steps) {
  RGameRun run(game, {"--max-steps", std::to_string(steps)});
  EXPECT_EQ(run.status, 0) << run.err;
  std::vector<std::string> lines;
  for (const std::string& line : Lines(run.out))
    if (line != "step") lines.push_back(line);
  return lines;
}

TEST(PathGames, EachEndActionWithThePositionPerStep) {
  using L = std::vector<std::string>;
  // Speed 10 on a 40-pixel path: a quarter per step.
  EXPECT_EQ(StepsOf(FollowerGame("path_start(path_line, 10, 0, true);"), 5),
            (L{"0.25 10 0 0", "0.50 20 0 0", "0.75 30 0 0", "path end", "1 30 0 -1", "1 30 0 -1"}));
  EXPECT_EQ(StepsOf(FollowerGame("path_start(path_line, 10, 1, true);"), 5),
            (L{"0.25 10 0 0", "0.50 20 0 0", "0.75 30 0 0", "path end", "0 0 0 0", "0.25 10 0 0"}));
  EXPECT_EQ(
      StepsOf(FollowerGame("path_start(path_line, 10, 2, true);"), 5),
      (L{"0.25 10 0 0", "0.50 20 0 0", "0.75 30 0 0", "path end", "0 40 0 0", "0.25 50 0 0"}));
  EXPECT_EQ(StepsOf(FollowerGame("path_start(path_line, 10, 3, true);"), 6),
            (L{"0.25 10 0 0", "0.50 20 0 0", "0.75 30 0 0", "path end", "1 40 0 0", "0.75 30 0 0",
               "0.50 20 0 0"}));
}

TEST(PathGames, RelativePathStartedMidRoomAndTheEventOrder) {
  // Relative: the path's start is put where the instance stands.
  RGameRun run(FollowerGame("path_start(path_line, 20, 0, false);", 100, 50),
               {"--max-steps", "3"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(Lines(run.out), (std::vector<std::string>{"step", "0.50 120 50 0", "step", "path end",
                                                      "1 120 50 -1", "step", "1 120 50 -1"}));
  // path_end stops at once; a missing path or a negative scale starts none.
  EXPECT_EQ(StepsOf(FollowerGame("path_start(path_line, 10, 0, true); path_end();"), 1),
            (std::vector<std::string>{"0 0 0 -1"}));
  EXPECT_EQ(StepsOf(FollowerGame("path_start(7, 10, 0, true);"), 1),
            (std::vector<std::string>{"0 0 0 -1"}));
}

// Objects: 0 wall (solid), 1 mover, whose events are given.
GameWriter WallGame(std::vector<PackObjectEvent> mover_events,
                    const std::vector<PackInstance>& instances) {
  GameWriter game;
  AddBlockSprite(game);
  AddPath(game, "path_route", PackPath{});
  PackObject wall;
  wall.sprite_index = 0;
  wall.solid = true;
  AddObject(game, "obj_wall", wall);
  PackObject mover;
  mover.sprite_index = 0;
  mover.events = std::move(mover_events);
  AddObject(game, "obj_mover", mover);
  PackRoom room;
  room.instances = instances;
  AddRoom(game, "room0", room);
  return game;
}

// A vertical wall of blocks at x = 60 from y = 0 to 224.
std::vector<PackInstance> WallAt60(std::vector<PackInstance> others) {
  int id = 100100;
  for (int y = 0; y < 240; y += 16) others.push_back({60, y, 0, id++, ""});
  return others;
}

TEST(MoveGames, BounceOffAWallAt45DegreesAndContactAgainstIt) {
  RGameRun bounce(
      WallGame({Event(0, 0, "hspeed = 4; vspeed = -4;"),
                Event(4, 0,
                      "move_bounce_solid(false); show_debug_message('bounce ' + string(x) + ' ' + "
                      "string(hspeed) + ' ' + string(vspeed) + ' ' + string(direction));")},
               WallAt60({{40, 100, 1, 100001, ""}})),
      {"--max-steps", "3"});
  EXPECT_EQ(bounce.status, 0) << bounce.err;
  // Step 2 overlaps the wall: back to x = 44, hspeed reversed only.
  EXPECT_EQ(Lines(bounce.out), (std::vector<std::string>{"bounce 44 -4 -4 135"}));

  RGameRun contact(
      WallGame({Event(0, 0,
                      "move_contact_solid(0, -1); a = x; move_contact_solid(180, 5); "
                      "show_debug_message('contact ' + string(a) + ' ' + string(x));"
                      "x = 50; move_contact_solid(0, 0); show_debug_message('inside ' + string(x));"
                      "move_outside_solid(180, 3); show_debug_message('outside ' + string(x));"
                      "move_outside_solid(180, -1); show_debug_message('outside ' + string(x));")},
               WallAt60({{0, 100, 1, 100001, ""}})),
      {"--max-steps", "1"});
  EXPECT_EQ(contact.status, 0) << contact.err;
  EXPECT_EQ(Lines(contact.out),
            (std::vector<std::string>{"contact 44 39", "inside 50", "outside 47", "outside 44"}));
}

TEST(MoveGames, MotionAndPlacementFunctions) {
  RGameRun run(
      WallGame({Event(0, 0,
                      "motion_set(90, 3); s = string(direction) + ' ' + string(vspeed);"
                      "motion_add(0, 3); s += ' ' + string(hspeed) + ' ' + string(speed);"
                      "move_towards_point(x + 30, y + 40, 10); s += ' ' + string(hspeed) + ' ' + "
                      "string(vspeed); show_debug_message(s);"
                      "x = 47; y = 15; move_snap(32, 32); s = string(x) + ',' + string(y);"
                      "x = 48; y = 16; move_snap(32, 32); s += ' ' + string(x) + ',' + string(y);"
                      "s += ' ' + string(place_snapped(32, 32)); x = 3; s += string(place_snapped(32, "
                      "32)); show_debug_message(s);"
                      "x = -30; move_wrap(true, false, 10); s = string(x);"
                      "x = 10; y = 10; s += ' ' + string(distance_to_point(50, 29)) + ' ' + "
                      "string(distance_to_object(obj_wall)); show_debug_message(s);")},
               WallAt60({{0, 100, 1, 100001, ""}})),
      {"--max-steps", "1"});
  EXPECT_EQ(run.status, 0) << run.err;
  // Box 10..25: 50 - 25 = 25 and 29 - 25 = 4 from the point; the wall's
  // nearest block (60, 0) is 60 - 25 = 35 away.
  EXPECT_EQ(Lines(run.out), (std::vector<std::string>{"90 -3 3 4.24 6 8", "32,0 64,0 10",
                                                      "630 25.32 35"}));
}

TEST(PlanningGames, GridMazePotentialStepAndABoxedInPath) {
  // A 5 x 5 grid of 32-pixel cells; the maze leaves one way from the top
  // left to the bottom left, round the right side.
  const std::string grid =
      "g = mp_grid_create(0, 0, 5, 5, 32, 32);"
      "mp_grid_add_rectangle(g, 0, 32, 127, 63); mp_grid_add_rectangle(g, 32, 96, 159, 127);"
      "ok = mp_grid_path(g, path_route, 16, 16, 16, 144, false); s = string(ok) + ':';"
      "for (i = 0; i < path_get_number(path_route); i += 1)"
      "  s += ' ' + string(path_get_point_x(path_route, i)) + ',' + "
      "string(path_get_point_y(path_route, i));"
      "show_debug_message(s);"
      "show_debug_message(string(mp_grid_path(g, path_route, 16, 16, 16, 48, true)) + ' ' + "
      "string(path_get_number(path_route)));"
      "mp_grid_destroy(g); show_debug_message(string(mp_grid_create(0, 0, 1, 1, 0, 1)) + ' ' + "
      "string(mp_grid_create(0, 0, 65536, 65536, 1, 1)) + ' ' + "
      "string(mp_grid_create(0, 0, 3, 3, 8, 8)));";
  // Around the wall at x = 60 to a goal behind it: never inside a wall.
  const std::string around =
      "x = 0; y = 100; hits = 0; n = 0; done = false;"
      "while (!done && n < 500) { done = mp_potential_step(200, 100, 4, false); n += 1;"
      "  if (!place_free(x, y)) hits += 1; }"
      "show_debug_message('around ' + string(done) + ' ' + string(x) + ',' + string(y) + ' ' + "
      "string(hits));";
  RGameRun run(WallGame({Event(0, 0, grid + around)}, WallAt60({{0, 100, 1, 100001, ""}})),
               {"--max-steps", "1"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(Lines(run.out),
            (std::vector<std::string>{
                "1: 16,16 48,16 80,16 112,16 144,16 144,48 144,80 112,80 80,80 48,80 16,80 16,112 "
                "16,144 16,144",
                "0 14", "-1 -1 0", "around 1 200,100 0"}));

  // Boxed in by four walls: the potential path gives up after a whole turn
  // on the spot, and the instance stays where it was.
  RGameRun boxed(
      WallGame({Event(0, 0,
                      "d = direction; ok = mp_potential_path(path_route, 300, 100, 4, 4, false);"
                      "show_debug_message('boxed ' + string(ok) + ' ' + "
                      "string(path_get_number(path_route)) + ' ' + string(x) + ',' + string(y) + "
                      "' ' + string(direction == d));"
                      "mp_potential_settings(30, 10, 3, false);"
                      "ok = mp_potential_path(path_route, 300, 100, 4, 4, false);"
                      "show_debug_message('still ' + string(ok) + ' ' + "
                      "string(path_get_number(path_route)));"
                      "show_debug_message(string(mp_linear_path(path_route, 300, 100, 4, false)) + "
                      "' ' + string(path_get_number(path_route)));")},
               {{100, 100, 1, 100001, ""},
                {100, 84, 0, 100002, ""},
                {100, 116, 0, 100003, ""},
                {84, 100, 0, 100004, ""},
                {116, 100, 0, 100005, ""}}),
      {"--max-steps", "1"});
  EXPECT_EQ(boxed.status, 0) << boxed.err;
  EXPECT_EQ(Lines(boxed.out),
            (std::vector<std::string>{"boxed 0 14 100,100 1", "still 0 2", "0 1"}));
}

}  // namespace
