/*
 * Builds small games with the packer, each holding one object or time line whose own record, or
 * one of whose actions, carries a version the reader does not accept. Each game is run through the
 * engine binary, and the test checks that the start is refused. RunGame writes the game into the
 * test temp directory and runs the binary headless and unthrottled, for at most two steps with a
 * fixed seed. It discards standard output, sends standard error to a file and reads that file
 * back. All four cases must exit with status 1 and print the resource-data error.
 */
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "pack/Pack_Game.h"
#include "pack/Pack_Object.h"
#include "pack/Pack_TimeLine.h"

namespace {

// status stays -1 when the process did not exit normally, so a crash or a signal cannot pass the
// check for exit status 1.
struct RunResult {
  int status = -1;
  std::string err;
};

// Writes the game and runs it headless; returns the exit status and standard error.
RunResult RunGame(const GameWriter& game, const std::string& name) {
  const std::string dir = testing::TempDir();
  const std::string file = dir + name + ".game";
  const std::string err_file = dir + name + ".err";
  EXPECT_TRUE(game.WriteFile(file));
  // Each case writes its standard error to its own file named after the case, so one run cannot
  // leave text that another case then reads.
  const std::string command = std::string(ENCORE_BINARY) +
                              " --headless --unthrottled --max-steps 2 --seed 1 " + file +
                              " >/dev/null 2>" + err_file;
  RunResult result;
  const int raw = std::system(command.c_str());
  result.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  std::ifstream in(err_file);
  std::stringstream text;
  text << in.rdbuf();
  result.err = text.str();
  return result;
}

TEST(ObjectGames, ARecordOfAnotherVersionStopsTheStart) {
  struct Case {
    const char* name;
    GameSection section;
    bool nested;  // the object or time line is sound; one of its actions is not
  } cases[] = {{"object420", GameSection::Objects, false},
               {"timeline420", GameSection::TimeLines, false},
               {"objectaction430", GameSection::Objects, true},
               {"timelineaction430", GameSection::TimeLines, true}};
  PackAction old_action = PackCodeAction("x = 1;");
  old_action.version = 430;
  for (const Case& c : cases) {
    GameWriter game;
    if (c.section == GameSection::Objects) {
      PackObject object;
      if (c.nested)
        object.events = {{0, 0, {PackCodeAction("a = 1;"), old_action}}};
      else
        object.version = 420;
      AddObject(game, "obj", object);
    } else {
      PackTimeLine timeline;
      if (c.nested)
        timeline.moments = {{3, {old_action}}};
      else
        timeline.version = 420;
      AddTimeLine(game, "tl", timeline);
    }
    RunResult run = RunGame(game, c.name);
    EXPECT_EQ(run.status, 1) << c.name;
    EXPECT_NE(run.err.find("Error: Error in resource data."), std::string::npos) << run.err;
  }
}

}  // namespace
