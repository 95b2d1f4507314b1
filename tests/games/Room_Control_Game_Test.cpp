// Saved games in whole games: game_save and game_load between steps, F5 and
// F6, a save of another game, secure mode; and deactivation inside `with`.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "Game_Run.h"
#include "pack/Pack_Game.h"
#include "pack/Pack_Object.h"
#include "pack/Pack_Room.h"
#include "support/Encore_Process.h"

namespace {

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

PackObjectEvent Code(int type, int number, const std::string& code) {
  return PackObjectEvent{type, number, {PackCodeAction(code)}};
}

// One room with one instance of an object with these events; the room's
// creation code and create event say when they run.
GameWriter OneInstanceGame(std::vector<PackObjectEvent> events, int game_id = 1) {
  GameWriter game;
  game.game_id = game_id;
  PackObject object;
  object.events = std::move(events);
  object.events.push_back(Code(7, 4, "show_debug_message(\"room start\");"));
  object.events.push_back(Code(2, 0, ""));  // alarm 0 counts down
  AddObject(game, "obj", object);
  PackRoom room;
  room.creation_code = "show_debug_message(\"room code\");";
  room.instances = {{10, 10, 0, 100001, ""}};
  AddRoom(game, "room0", room);
  game.room_order = {0};
  game.last_instance_id = 100001;
  return game;
}

const char* kCreate =
    "show_debug_message(\"create\"); global.step = 0; global.g = 0; v = 1; alarm[0] = 50;";
const char* kPrint =
    "show_debug_message(string(global.step) + \" \" + string(x) + \" \" + string(v) + \" \" +"
    "string(alarm[0]) + \" \" + string(global.g) + \" \" + string(score) + \" \" +"
    "string(lives) + \" \" + string(health));";

TEST(RoomControlGames, GameSaveThenGameLoadRestoresTheStepWithoutEvents) {
  const GameWriter game = OneInstanceGame({
      Code(0, 0, kCreate),
      Code(3, 0,
           std::string("global.step += 1;") + kPrint +
               "if (global.step == 2) { global.g = 7; score = 11; lives = 4; health = 55;"
               "  game_save(\"s.sav\"); }"
               "if (global.step == 3) { x = 99; v = 2; alarm[0] = 3; global.g = 0;"
               "  score = 0; lives = 0; health = 1; game_load(\"s.sav\"); }"),
  });
  RGameRun run(game, {"--max-steps", "4"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "");
  // Step 4 resumes the state saved in step 2: the same line as step 3 (and
  // not x = 99); no create event, creation code or room start runs again.
  EXPECT_EQ(Lines(run.out),
            std::vector<std::string>({"create", "room code", "room start", "1 10 1 49 0 0 -1 100",
                                      "2 10 1 48 0 0 -1 100", "3 10 1 47 7 11 4 55",
                                      "3 10 1 47 7 11 4 55"}));
  EXPECT_TRUE(run.FileExists("s.sav"));
}

TEST(RoomControlGames, F5SavesAndF6LoadsAtOnce) {
  GameWriter game = OneInstanceGame({Code(3, 0, "x += 1; show_debug_message(string(x));")}, 77);
  game.settings.key_f5_f6 = true;
  const std::string dir = encore_test::MakeScratchFolder();
  std::ofstream(dir + "/input.txt") << "2 keydown 116\n3 keyup 116\n4 keydown 117\n";
  RGameRun again(game, {"--max-steps", "5", "--input", dir + "/input.txt"});
  std::filesystem::remove_all(dir);
  EXPECT_EQ(again.status, 0) << again.err;
  // F5 in step 2 saves x = 11 before the step event; F6 in step 4 loads it.
  EXPECT_EQ(Lines(again.out),
            std::vector<std::string>({"room code", "room start", "11", "12", "13", "12", "13"}));
  EXPECT_TRUE(again.FileExists("_save77.sav"));
}

TEST(RoomControlGames, ASaveOfAnotherGameChangesNothing) {
  const GameWriter first = OneInstanceGame({Code(0, 0, "game_save(\"s.sav\");")}, 1);
  RGameRun saved(first, {"--max-steps", "1"});
  ASSERT_TRUE(saved.FileExists("s.sav")) << saved.err;
  const GameWriter second =
      OneInstanceGame({Code(0, 0, "v = 5; game_load(parameter_string(1));"),
                       Code(3, 0, "show_debug_message(string(v) + \" \" + string(x));")},
                      2);
  RGameRun run(second, {"--max-steps", "2"}, {saved.folder() + "/s.sav"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.err.find("This is a save file for a different game!"), std::string::npos)
      << run.err;
  // The load requested by the create event is pending, so no room start
  // event runs; the failed load changes nothing.
  EXPECT_EQ(Lines(run.out), std::vector<std::string>({"room code", "5 10", "5 10"}));
}

TEST(RoomControlGames, SecureModeSavesOnlyPlainNames) {
  const GameWriter game =
      OneInstanceGame({Code(0, 0, "game_save(\"plain.sav\"); game_save(\"sub\\x.sav\");")});
  RGameRun run(game, {"--secure", "--max-steps", "1"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_TRUE(run.FileExists("plain.sav"));
  EXPECT_NE(run.err.find("In secure mode you cannot save game to file sub\\x.sav"),
            std::string::npos)
      << run.err;
}

// Deactivating the instances `with` walks, inside the walk, and activating
// them again in the same step, under the sanitizers.
TEST(RoomControlGames, DeactivatingInsideWith) {
  GameWriter game;
  PackObject object;
  object.events = {Code(3, 0,
                        "if (id != 100001) exit;"
                        "with (all) { instance_deactivate_object(other.id + 2);"
                        "  instance_deactivate_region(0, 0, 15, 15, true, true); }"
                        "show_debug_message(string(instance_number(all)));"
                        "instance_activate_all();"
                        "show_debug_message(string(instance_number(all)));"
                        "with (instance_nearest(0, 0, all)) show_debug_message(string(id));"
                        "with (instance_furthest(0, 0, all)) show_debug_message(string(id));")};
  AddObject(game, "obj", object);
  PackRoom room;
  for (int i = 0; i < 4; ++i) room.instances.push_back({10 + 10 * i, 10, 0, 100001 + i, ""});
  AddRoom(game, "room0", room);
  game.room_order = {0};
  game.last_instance_id = 100004;
  RGameRun run(game, {"--max-steps", "2"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "");
  // Inside the walk 100003 goes by id and 100001 by the region (the walk's
  // self is spared), so the walk ends early; activate_all brings both back at
  // the end of the list, where the step's loop meets 100001 a second time.
  const std::vector<std::string> once = {"2", "4", "100001", "100004"};
  std::vector<std::string> want;
  for (int i = 0; i < 3; ++i) want.insert(want.end(), once.begin(), once.end());
  EXPECT_EQ(Lines(run.out), want);
}

}  // namespace
