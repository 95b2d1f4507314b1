// The bundled demo game, as the build packs it, played headless with the
// scripted input that scripts/demo.sh uses; and its version written with
// drag-and-drop actions only, which plays the same.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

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
    ASSERT_NE(found, std::string::npos) << "no \"" << line << "\" after " << at << " in:\n"
                                        << run.out;
    at = found;
  }
}

// The demo written with actions only (no code actions, no scripts, no
// creation code) prints the same lines and draws the same frames as the
// code version from the same input, through a whole game: a level started,
// bricks broken, three balls lost, back to the title.
TEST(Demo, BreakoutFromActionsPlaysTheSameAsFromCode) {
  const std::string project = encore_test::ReadWhole(std::string(ENCORE_SOURCE_DIR) +
                                                     "/examples/breakout-actions/project.json");
  for (const char* code : {"\"code", ".gml", "\"scripts\""})
    EXPECT_EQ(project.find(code), std::string::npos) << code;
  const std::string dir = encore_test::MakeScratchFolder();
  const std::vector<int> steps = {5, 40, 120, 200, 320, 480, 560};
  REncoreRun runs[2];
  const char* games[2] = {BREAKOUT_GAME, BREAKOUT_ACTIONS_GAME};
  for (int v = 0; v < 2; ++v) {
    std::vector<std::string> args = {
        "--headless",  "--unthrottled",
        "--max-steps", "600",
        "--seed",      "1",
        "--input",     std::string(ENCORE_SOURCE_DIR) + "/examples/breakout/demo-input.txt"};
    for (int step : steps) {
      args.push_back("--capture");
      args.push_back(std::to_string(step) + ":" + dir + "/" + std::to_string(v) + "-" +
                     std::to_string(step) + ".png");
    }
    args.push_back(games[v]);
    runs[v] = encore_test::RunEncore(args, {}, 240);
    ASSERT_EQ(runs[v].status, 0) << games[v] << "\n" << runs[v].err;
  }
  EXPECT_NE(runs[0].out.find("game over, score"), std::string::npos) << runs[0].out;
  EXPECT_EQ(runs[1].out, runs[0].out);
  EXPECT_EQ(runs[1].err, "");
  for (int step : steps) {
    const std::string code = encore_test::ReadWhole(dir + "/0-" + std::to_string(step) + ".png");
    ASSERT_FALSE(code.empty()) << step;
    EXPECT_TRUE(encore_test::ReadWhole(dir + "/1-" + std::to_string(step) + ".png") == code)
        << "the frames of step " << step << " differ";
  }
  std::filesystem::remove_all(dir);
}

}  // namespace
