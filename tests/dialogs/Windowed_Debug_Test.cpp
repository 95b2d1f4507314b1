// The debug window in a windowed run on a virtual X screen: it appears beside
// the game window, its status panels and a watch added from the keyboard
// update while the game runs, Ctrl+Alt+P pauses the game (the screen stands
// still), Ctrl+S saves the watches, Ctrl+Alt+R resumes the game and Alt+F4
// in the debug window ends it.
// Skipped when xvfb-run, xwd or xdotool is missing.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "pack/Pack_Game.h"
#include "pack/Pack_Object.h"
#include "pack/Pack_Room.h"
#include "support/Encore_Process.h"
#include "support/Screen_Shot.h"

namespace {

using encore_test::RScreenShot;

// The debug window's place and size on the screen, and the game window's.
constexpr int kDebugX = 10, kDebugY = 10, kDebugW = 300, kDebugH = 400;

void WriteGame(const std::string& folder) {
  GameWriter game;
  game.debug = true;
  PackObject object;
  // A bar grows by one pixel a step, so that frames of a running game differ.
  object.events = {
      PackObjectEvent{3, 0, {PackCodeAction("global.n += 1; show_debug_message('step');")}},
      PackObjectEvent{
          8,
          0,
          {PackCodeAction(
              "draw_set_color(c_white); draw_rectangle(0, 0, global.n mod 300, 20, false);")}}};
  AddObject(game, "obj_main", object);
  PackRoom room;
  room.width = 320;
  room.height = 240;
  room.background_color = 0;
  room.creation_code = "global.n = 0; window_set_position(400, 100); window_set_visible(true);";
  room.instances = {PackInstance{0, 0, 0, 100001, ""}};
  AddRoom(game, "room0", room);
  ASSERT_TRUE(game.WriteFile(folder + "/game.exe"));
}

const char* kScript = R"sh(
steps() { grep -c "^step" out.txt 2>/dev/null; }
export LSAN_OPTIONS="${LSAN_OPTIONS:-suppressions=$SOURCE/tests/lsan.supp:print_suppressions=0}"
export XDG_DATA_HOME="$PWD/data"
SDL_VIDEODRIVER=x11 "$ENCORE" game.exe > out.txt 2> err.txt &
pid=$!
for i in $(seq 1 400); do [ "$(steps)" -ge 20 ] && break; sleep 0.05; done
wid=$(xdotool search --name "^Debug Information$" | head -1)
echo "window $wid" >> log.txt
xdotool mousemove 150 200
xdotool windowfocus --sync $wid
xdotool key ctrl+a && sleep 0.5 && xdotool type "global.n" && xdotool key Return
sleep 0.5 && xwd -root -silent > running1.xwd
sleep 1.2 && xwd -root -silent > running2.xwd
xdotool key ctrl+alt+p
sleep 0.5 && echo "paused at $(steps)" >> log.txt && xwd -root -silent > paused1.xwd
sleep 1.2 && echo "still at $(steps)" >> log.txt && xwd -root -silent > paused2.xwd
xdotool key ctrl+s && sleep 0.5 && xdotool type "watches.txt" && xdotool key Return && sleep 0.3
xdotool key ctrl+alt+r
sleep 1 && echo "resumed at $(steps)" >> log.txt
xdotool key alt+F4
for i in $(seq 1 200); do kill -0 $pid 2>/dev/null || break; sleep 0.05; done
if kill -0 $pid 2>/dev/null; then echo "still running" >> log.txt; kill -9 $pid; fi
wait $pid
echo "status $?" >> log.txt
)sh";

struct RDebugWindowRun {
  bool ran = false;
  std::string folder, out, err, log;
  std::string watches;  // the watch list saved from the keyboard
  RScreenShot running1, running2, paused1, paused2;
  bool have = false;
};
RDebugWindowRun g_run;

// Whether two shots differ inside a rectangle.
bool Differ(const RScreenShot& a, const RScreenShot& b, int x0, int y0, int x1, int y1) {
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x)
      if (a.At(x, y) != b.At(x, y)) return true;
  return false;
}

int Count(const std::string& log, const std::string& key) {
  const std::size_t at = log.find(key);
  return at == std::string::npos ? -1 : std::atoi(log.c_str() + at + key.size());
}

class WindowedDebug : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    using encore_test::HasProgram;
    if (!HasProgram("xvfb-run") || !HasProgram("xwd") || !HasProgram("xdotool")) return;
    g_run.ran = true;
    g_run.folder = encore_test::MakeScratchFolder();
    WriteGame(g_run.folder);
    std::ofstream(g_run.folder + "/run.sh") << kScript;
    const std::string command = "cd '" + g_run.folder + "' && SOURCE='" + ENCORE_SOURCE_DIR +
                                "' ENCORE='" + ENCORE_BINARY +
                                "' timeout 120 xvfb-run -a -s '-screen 0 800x600x24 -br' "
                                "bash run.sh > /dev/null 2>&1";
    std::system(command.c_str());
    g_run.out = encore_test::ReadWhole(g_run.folder + "/out.txt");
    g_run.err = encore_test::ReadWhole(g_run.folder + "/err.txt");
    g_run.log = encore_test::ReadWhole(g_run.folder + "/log.txt");
    g_run.watches = encore_test::ReadWhole(g_run.folder + "/watches.txt");
    g_run.have = encore_test::ReadXwd(g_run.folder + "/running1.xwd", g_run.running1) &&
                 encore_test::ReadXwd(g_run.folder + "/running2.xwd", g_run.running2) &&
                 encore_test::ReadXwd(g_run.folder + "/paused1.xwd", g_run.paused1) &&
                 encore_test::ReadXwd(g_run.folder + "/paused2.xwd", g_run.paused2);
  }
  static void TearDownTestSuite() {
    encore_test::RemoveRunFolderUnlessFailed(g_run.ran, g_run.folder);
  }
  void SetUp() override {
    if (!g_run.ran) GTEST_SKIP() << "xvfb-run, xwd or xdotool is missing";
  }
};

TEST_F(WindowedDebug, ShortcutsPauseResumeAndEndTheGame) {
  ASSERT_TRUE(g_run.have) << g_run.log << g_run.err;
  EXPECT_NE(g_run.log.find("window "), std::string::npos) << g_run.log;
  // The debug window is drawn where it was placed: not the black of the
  // screen's background.
  EXPECT_NE(g_run.running1.At(kDebugX + kDebugW / 2, kDebugY + kDebugH / 2), 0u);
  // Running: the watch and the status panels change in the debug window,
  // and the game's frame changes.
  EXPECT_TRUE(Differ(g_run.running1, g_run.running2, kDebugX, kDebugY, kDebugX + kDebugW,
                     kDebugY + kDebugH));
  EXPECT_TRUE(Differ(g_run.running1, g_run.running2, 400, 100, 720, 340));
  // Paused: no step runs and nothing on the screen changes.
  const int paused = Count(g_run.log, "paused at "), still = Count(g_run.log, "still at ");
  EXPECT_GT(paused, 20) << g_run.log;
  EXPECT_EQ(paused, still) << g_run.log;
  EXPECT_FALSE(Differ(g_run.paused1, g_run.paused2, 0, 0, g_run.paused1.w, g_run.paused1.h));
  // The watch typed in after Ctrl+A, saved while paused after Ctrl+S.
  EXPECT_EQ(g_run.watches, "global.n\r\n");
  // Resumed, then ended by Alt+F4 in the debug window.
  EXPECT_GT(Count(g_run.log, "resumed at "), still) << g_run.log;
  EXPECT_NE(g_run.log.find("status 0"), std::string::npos) << g_run.log << g_run.err;
}

}  // namespace
