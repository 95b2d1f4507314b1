// The bundled demo game, as the build packs it, played headless with the
// scripted input that scripts/demo.sh uses.
#include <gtest/gtest.h>

#include <string>

#include "support/Encore_Process.h"

namespace {

bool Contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// The demo reads and writes the runner's built-in variables (positions,
// speeds, the mouse, the score); until the runner has them all the demo
// cannot play.
std::string MissingVariables() {
  const REncoreRun list = encore_test::RunEncore({"--list-variables"});
  std::string missing;
  for (const char* name : {"x", "hspeed", "alarm", "image_index", "mouse_x", "score", "lives",
                           "room", "room_width", "room_last"})
    if (!Contains(list.out, std::string(name) + "\t")) missing += std::string(" ") + name;
  return missing;
}

TEST(Demo, BreakoutPlaysFromScriptedInput) {
  if (const std::string missing = MissingVariables(); !missing.empty())
    GTEST_SKIP() << "the runner lacks the built-in variables" << missing;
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
