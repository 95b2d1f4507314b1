// The steps of the start that belong to game code: defining the game's
// constants and compiling its scripts stop the start when they fail.
#include <gtest/gtest.h>

#include "Game_Run.h"
#include "pack/Pack_Game.h"
#include "pack/Pack_Room.h"
#include "pack/Pack_Script.h"

namespace {

bool Contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

TEST(GameStart, ScriptThatDoesNotCompileStopsTheStart) {
  GameWriter game;
  AddRoom(game, "room0", PackRoom{});
  AddScript(game, "fine", "a = 1;");
  AddScript(game, "broken", "a = 1;\r\nb = ;");
  RGameRun run(game);
  // A failed compile stops the start with status 1; the script that compiles takes no part in the
  // outcome.
  EXPECT_EQ(run.status, 1);
  EXPECT_TRUE(Contains(run.err, "COMPILATION ERROR in Script: broken\nError in code at line 2:"))
      << run.err;
  EXPECT_TRUE(Contains(run.err, "Failed to compile the scripts.")) << run.err;
}

TEST(GameStart, BadConstantsStopTheStart) {
  const struct {
    const char* name;
    const char* value;
    const char* message;
  } cases[] = {
      {"2lives", "3", "Constant name 2lives  is not valid."},
      {"lives", "3 +", "Value for constant lives  is not valid."},
  };
  for (const auto& c : cases) {
    GameWriter game;
    AddRoom(game, "room0", PackRoom{});
    // The valid constant comes first, so each failure comes from the second entry; the expected
    // messages keep the two spaces after the name.
    game.settings.constants = {{"first", "1"}, {c.name, c.value}};
    RGameRun run(game);
    // The case name is streamed so that a failure shows which case broke.
    EXPECT_EQ(run.status, 1) << c.name;
    EXPECT_TRUE(Contains(run.err, c.message)) << run.err;
    EXPECT_TRUE(Contains(run.err, "Failed to define the constants.")) << run.err;
  }
}

}  // namespace
