// A windowed run on a virtual X screen, looked at as a player would: the
// game window is photographed from the screen, and keys are typed at it.
// The run shows the region at its scale inside the window, then raises two
// errors: the error window appears over the game, Alt+I (Ignore) lets the
// game go on and Enter (the default button, Abort) ends it.
// Skipped when xvfb-run, xwd or xdotool is missing.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "pack/Pack_Game.h"
#include "pack/Pack_Object.h"
#include "pack/Pack_Room.h"
#include "support/Encore_Process.h"
#include "support/Screen_Shot.h"

namespace {

using encore_test::ReadXwd;
using encore_test::RScreenShot;

// What the run left behind.
struct RWindowedRun {
  bool ran = false;
  std::string folder, out, err, log;
  RScreenShot game, error;
  bool have_game = false, have_error = false;
};
RWindowedRun g_run;

constexpr std::uint32_t kRed = 0xFF0000;  // the window colour around the region

// Each step prints its number; steps 30 and 60 read a variable that does not
// exist. The region is 100 x 80 at scale 2 in a window of 600 x 400.
void WriteGame(const std::string& file) {
  GameWriter game;
  game.settings.scaling = 200;
  game.settings.window_color = 0x0000FF;  // red, as a game colour
  PackObject counter;
  counter.events = {PackObjectEvent{
      3,
      0,
      {PackCodeAction("global.n += 1; show_debug_message('step ' + string(global.n));"
                      "if (global.n == 30 || global.n == 60) global.n += no_such_variable;")}}};
  AddObject(game, "obj_counter", counter);
  PackRoom room;
  room.width = 100;
  room.height = 80;
  room.background_color = 0;
  room.creation_code =
      "global.n = 0; window_set_region_size(100, 80, true);"
      "show_debug_message('window ' + string(window_get_width()) + 'x' + "
      "string(window_get_height()));"
      "window_set_size(600, 400); window_center(); window_set_visible(true);"
      "var t; t = current_time; repeat (10) screen_wait_vsync();"
      "show_debug_message('vsync ' + string(current_time - t));";
  room.instances = {PackInstance{0, 0, 0, 100001, ""}};
  AddRoom(game, "room0", room);
  ASSERT_TRUE(game.WriteFile(file));
}

const char* kScript = R"sh(
SDL_VIDEODRIVER=x11 "$ENCORE" game.exe > out.txt 2> err.txt &
pid=$!
wait_for out.txt "step 20" 1 && xwd -root -silent > game.xwd
wait_for err.txt "ERROR in" 1 && sleep 1 && xwd -root -silent > error.xwd
xdotool mousemove 400 300 key alt+i
wait_for err.txt "ERROR in" 2 && sleep 0.5 && xdotool mousemove 400 300 key Return
for i in $(seq 1 200); do kill -0 $pid 2>/dev/null || break; sleep 0.05; done
if kill -0 $pid 2>/dev/null; then echo "still running" >> log.txt; kill -9 $pid; fi
wait $pid
echo "status $?" >> log.txt
)sh";

class WindowedRun : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    if (!encore_test::HasVirtualScreen()) return;
    g_run.ran = true;
    g_run.folder = encore_test::MakeScratchFolder();
    WriteGame(g_run.folder + "/game.exe");
    encore_test::RunOnVirtualScreen(g_run.folder, kScript);
    g_run.out = encore_test::ReadWhole(g_run.folder + "/out.txt");
    g_run.err = encore_test::ReadWhole(g_run.folder + "/err.txt");
    g_run.log = encore_test::ReadWhole(g_run.folder + "/log.txt");
    g_run.have_game = ReadXwd(g_run.folder + "/game.xwd", g_run.game);
    g_run.have_error = ReadXwd(g_run.folder + "/error.xwd", g_run.error);
  }
  static void TearDownTestSuite() {
    encore_test::RemoveRunFolderUnlessFailed(g_run.ran, g_run.folder);
  }
  void SetUp() override {
    if (!g_run.ran) GTEST_SKIP() << "xvfb-run, xwd or xdotool is missing";
  }
};

TEST_F(WindowedRun, WindowShowsTheRegionAtItsScale) {
  EXPECT_NE(g_run.out.find("window 200x160\n"), std::string::npos) << g_run.out << g_run.err;
  ASSERT_TRUE(g_run.have_game) << g_run.log << g_run.err;
  // The client area in the window colour, the region's 100 x 80 pixels drawn
  // twice as large in its middle.
  const RScreenShot::Box window = g_run.game.Find(kRed);
  EXPECT_EQ(window.w, 600);
  EXPECT_EQ(window.h, 400);
  const RScreenShot::Box region =
      g_run.game.Find(0x000000, window.x, window.y, window.x + window.w, window.y + window.h);
  EXPECT_EQ(region.w, 200);
  EXPECT_EQ(region.h, 160);
  EXPECT_EQ(region.count, 200 * 160);
  EXPECT_EQ(region.x - window.x, 200);
  EXPECT_EQ(region.y - window.y, 120);
}

// Each wait for the vertical blank lasts until the next one: ten waits take
// at least nine refresh periods (the virtual screen reports no rate, so 60 Hz
// is assumed), not the fraction of one that a wait ending early would give.
TEST_F(WindowedRun, WaitsForTheVerticalBlankLastARefreshPeriodEach) {
  const std::size_t at = g_run.out.find("vsync ");
  ASSERT_NE(at, std::string::npos) << g_run.out << g_run.err;
  const int ms = std::atoi(g_run.out.c_str() + at + 6);
  EXPECT_GE(ms, 9 * 1000 / 60) << g_run.out;
  EXPECT_LT(ms, 5000) << g_run.out;
}

TEST_F(WindowedRun, ErrorWindowAppearsAndItsButtonsAnswerTheKeys) {
  ASSERT_TRUE(g_run.have_game && g_run.have_error) << g_run.log << g_run.err;
  const RScreenShot::Box window = g_run.game.Find(kRed);
  // The error window stands over the middle of the game window: its memo is
  // a white box, and the region behind it is hidden.
  const RScreenShot::Box memo =
      g_run.error.Find(0xFFFFFF, window.x, window.y, window.x + window.w, window.y + window.h);
  EXPECT_GT(memo.w, 400);
  EXPECT_GT(memo.h, 200);
  EXPECT_LT(
      g_run.error.Find(0x000000, window.x + 200, window.y + 120, window.x + 400, window.y + 280)
          .count,
      200 * 160 / 2);
  // Ignore let the game go on to the second error; Abort ended the game there.
  EXPECT_NE(g_run.out.find("step 45\n"), std::string::npos) << g_run.out;
  EXPECT_EQ(g_run.out.find("step 61\n"), std::string::npos) << g_run.out;
  EXPECT_NE(g_run.err.find("Unknown variable no_such_variable"), std::string::npos) << g_run.err;
  EXPECT_NE(g_run.log.find("status 3"), std::string::npos) << g_run.log;  // stopped by an error
  EXPECT_EQ(g_run.log.find("still running"), std::string::npos) << g_run.log;
}

}  // namespace
