// The bundled demo game, as the build packs it, played headless with the
// scripted input that scripts/demo.sh uses.
#include <gtest/gtest.h>

#include <string>

#include "support/Encore_Process.h"

namespace {

TEST(Demo, BreakoutPlaysFromScriptedInput) {
  const REncoreRun run = encore_test::RunEncore(
      {"--headless", "--unthrottled", "--max-steps", "400", "--seed", "1", "--input",
       std::string(ENCORE_SOURCE_DIR) + "/examples/breakout/demo-input.txt", BREAKOUT_GAME},
      {}, 240);
  ASSERT_FALSE(run.timed_out);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, "");
  // The title room, then the first level after Space, then a brick broken
  // by the ball the click launched, then a ball missed.
  std::size_t at = 0;
  for (const char* line : {"title\n", "level 1\n", "score 10\n", "ball lost, lives 2\n"}) {
    const std::size_t found = run.out.find(line, at);
    ASSERT_NE(found, std::string::npos) << "no \"" << line << "\" after " << at << " in:\n" << run.out;
    at = found;
  }
}

}  // namespace
