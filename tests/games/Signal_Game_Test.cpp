// The end of a game asked for from outside: SIGTERM and SIGINT end a running
// headless game through its game end events and the shutdown, so its
// temporary folder is removed; and a game file deleted while the game runs
// does not matter, as the file is read once at the start.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "pack/Pack_Game.h"
#include "pack/Pack_Object.h"
#include "pack/Pack_Room.h"
#include "support/Encore_Process.h"

namespace {

// A game that never ends by itself: its create event writes `folder`/running,
// its game end event `folder`/ended.
GameWriter EndlessGame(const std::string& folder) {
  GameWriter game;
  PackObject object;
  PackObjectEvent create;
  create.actions.push_back(
      PackCodeAction("file_text_close(file_text_open_write('" + folder + "/running'));"));
  object.events.push_back(create);
  PackObjectEvent game_end;
  game_end.type = 7;    // other events
  game_end.number = 3;  // game end
  game_end.actions.push_back(
      PackCodeAction("file_text_close(file_text_open_write('" + folder + "/ended'));"));
  object.events.push_back(game_end);
  AddObject(game, "obj_main", object);
  PackRoom room;
  room.instances.push_back({0, 0, 0, 100001, ""});
  AddRoom(game, "room0", room);
  return game;
}

TEST(SignalGame, EndSignalsEndTheGameAndRemoveItsTemporaryFolder) {
  for (const int signal : {SIGTERM, SIGINT}) {
    const std::string folder = encore_test::MakeScratchFolder();
    const std::string temp = folder + "/tmp", game_file = folder + "/game.exe";
    std::filesystem::create_directory(temp);
    ASSERT_TRUE(EndlessGame(folder).WriteFile(game_file));
    bool sent = false;
    const REncoreRun run =
        encore_test::RunEncore({"--headless", game_file}, {{"TMPDIR", temp}}, 60, [&](pid_t pid) {
          if (sent || !std::filesystem::exists(folder + "/running")) return;
          // The game runs on without its file, read once at the start.
          std::filesystem::remove(game_file);
          std::this_thread::sleep_for(std::chrono::milliseconds(200));
          kill(pid, signal);
          sent = true;
        });
    EXPECT_TRUE(sent) << signal;
    EXPECT_FALSE(run.timed_out) << signal;
    EXPECT_EQ(run.status, 0) << signal << "\n" << run.err;
    EXPECT_TRUE(std::filesystem::exists(folder + "/ended")) << signal;
    EXPECT_TRUE(std::filesystem::is_empty(temp)) << signal;
    std::filesystem::remove_all(folder);
  }
}

}  // namespace
