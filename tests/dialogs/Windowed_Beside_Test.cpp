// The runner's windows in a windowed run on a virtual X screen, for what
// only a screen shows: the message window and the game information drawn in
// the faces and sizes the game chose, and the game information and a splash
// shown beside the running game, which goes on stepping behind them and
// does not get the keys meant for them.
// Skipped when xvfb-run, xwd or xdotool is missing.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "pack/Pack_Game.h"
#include "pack/Pack_Object.h"
#include "pack/Pack_Room.h"
#include "platform/Platform_Image.h"
#include "support/Encore_Process.h"
#include "support/Screen_Shot.h"

namespace {

using encore_test::RScreenShot;

struct RBesideRun {
  bool ran = false;
  std::string folder, out, err, log;
  RScreenShot message, info, splash, after;
  bool have[4] = {};
};
RBesideRun g_run;

constexpr std::uint32_t kRed = 0xFF0000, kGreen = 0x00FF00, kInfoBack = 0xFFFF00;

void WriteGame(const std::string& folder) {
  GameWriter game;
  game.game_id = 4343;
  game.game_information.background_color = 0x00FFFF;  // blue-green-red: yellow
  game.game_information.pause_game = false;
  game.game_information.width = 400;
  game.game_information.height = 200;
  game.game_information.text =
      "{\\rtf1{\\fonttbl{\\f0 Times New Roman;}}{\\colortbl ;\\red255\\green0\\blue0;}"
      "\\f0\\fs72\\cf1\\b Big\\par}";
  PackObject object;
  object.events = {PackObjectEvent{
      3,
      0,
      {PackCodeAction("global.n += 1;"
                      "if (global.n mod 5 == 0) show_debug_message('tick');"
                      "if (keyboard_check_pressed(ord('K'))) show_debug_message('key K');"
                      "if (global.n == 10) {"
                      "  message_text_font('Times New Roman', 28, c_red, 1);"
                      "  show_debug_message('message');"
                      "  show_message('Wide');"
                      "  show_debug_message('info next');"
                      "}"
                      "if (global.phase == 0 && keyboard_check_pressed(ord('S'))) {"
                      "  global.phase = 1;"
                      "  splash_set_main(0); splash_set_interrupt(0); splash_set_adapt(0);"
                      "  splash_set_size(320, 240);"
                      "  splash_show_image('pic.png', 2000);"
                      "  show_debug_message('splash returned');"
                      "}"
                      "if (global.phase == 1 && keyboard_check_pressed(ord('Q'))) game_end();")}}};
  AddObject(game, "obj_main", object);
  PackRoom room;
  room.width = 640;
  room.height = 480;
  room.background_color = 0;
  room.creation_code = "global.n = 0; global.phase = 0; window_center(); window_set_visible(true);";
  room.instances = {PackInstance{0, 0, 0, 100001, ""}};
  AddRoom(game, "room0", room);
  ASSERT_TRUE(game.WriteFile(folder + "/game.exe"));
  std::vector<std::uint32_t> green(320 * 240, 0xFF00FF00u);
  ASSERT_TRUE(PlatformSavePng(folder + "/pic.png", 320, 240, green.data()));
}

// The ticks the game printed before and after a second with each window
// showing go to log.txt; the key typed meanwhile must not reach the game.
const char* kScript = R"sh(
export XDG_DATA_HOME="$PWD/data"
SDL_VIDEODRIVER=x11 "$ENCORE" game.exe > out.txt 2> err.txt &
pid=$!
ticks() { grep -c '^tick' out.txt; }
# The first frame renders the faces' glyphs: slow on a busy machine.
wait_for out.txt "^message" 1 && sleep 3 && xwd -root -silent > message.xwd
xdotool key Return
wait_for out.txt "^info next" 1 && sleep 0.5 && xdotool key F1 && sleep 2
xwd -root -silent > info.xwd
echo "info before $(ticks)" >> log.txt
xdotool key k && sleep 1
echo "info after $(ticks)" >> log.txt
xdotool key Escape && sleep 0.5 && xdotool key s
wait_for out.txt "^splash returned" 1 && sleep 0.3 && xwd -root -silent > splash.xwd
echo "splash before $(ticks)" >> log.txt
xdotool key k && sleep 0.7
echo "splash after $(ticks)" >> log.txt
sleep 1.5 && xwd -root -silent > after.xwd
xdotool key q
for i in $(seq 1 200); do kill -0 $pid 2>/dev/null || break; sleep 0.05; done
if kill -0 $pid 2>/dev/null; then echo "still running" >> log.txt; kill -9 $pid; fi
wait $pid
echo "status $?" >> log.txt
)sh";

// The number after a label in the log, or -1.
int Logged(const std::string& label) {
  const std::size_t at = g_run.log.find(label + " ");
  return at == std::string::npos ? -1 : std::atoi(g_run.log.c_str() + at + label.size() + 1);
}

class WindowedBeside : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    if (!encore_test::HasVirtualScreen()) return;
    g_run.ran = true;
    g_run.folder = encore_test::MakeScratchFolder();
    WriteGame(g_run.folder);
    encore_test::RunOnVirtualScreen(g_run.folder, kScript);
    g_run.out = encore_test::ReadWhole(g_run.folder + "/out.txt");
    g_run.err = encore_test::ReadWhole(g_run.folder + "/err.txt");
    g_run.log = encore_test::ReadWhole(g_run.folder + "/log.txt");
    const char* names[4] = {"message", "info", "splash", "after"};
    RScreenShot* shots[4] = {&g_run.message, &g_run.info, &g_run.splash, &g_run.after};
    for (int i = 0; i < 4; ++i)
      g_run.have[i] = encore_test::ReadXwd(g_run.folder + "/" + names[i] + ".xwd", *shots[i]);
  }
  static void TearDownTestSuite() {
    encore_test::RemoveRunFolderUnlessFailed(g_run.ran, g_run.folder);
  }
  void SetUp() override {
    if (!g_run.ran) GTEST_SKIP() << "xvfb-run, xwd or xdotool is missing";
  }
};

TEST_F(WindowedBeside, ChosenFacesAndSizesAreDrawn) {
  ASSERT_TRUE(g_run.have[0] && g_run.have[1]) << g_run.log << g_run.err;
  // The built-in font's letters are at most 10 pixels high; 28 and 36 point
  // letters are several times that.
  const RScreenShot::Box message = g_run.message.Find(kRed);
  EXPECT_GT(message.h, 20) << "message text " << message.w << " x " << message.h;
  EXPECT_GT(message.w, 50);
  const RScreenShot::Box page = g_run.info.Find(kInfoBack);
  ASSERT_GT(page.w, 300);
  const RScreenShot::Box big =
      g_run.info.Find(kRed, page.x, page.y, page.x + page.w, page.y + page.h);
  EXPECT_GT(big.h, 28) << "page text " << big.w << " x " << big.h;
  // No notice about faces drawn in the built-in font.
  EXPECT_EQ(g_run.err.find("built-in font"), std::string::npos) << g_run.err;
}

TEST_F(WindowedBeside, GameStepsBehindTheInformationAndTheSplash) {
  ASSERT_TRUE(g_run.have[1] && g_run.have[2] && g_run.have[3]) << g_run.log << g_run.err;
  // About 30 steps a second: 6 ticks in a second, 4 in 0.7 seconds.
  EXPECT_GE(Logged("info after") - Logged("info before"), 3) << g_run.log;
  EXPECT_GE(Logged("splash after") - Logged("splash before"), 2) << g_run.log;
  // The splash returned at once and shows, 320 x 240 in the middle of the
  // 640 x 480 window, until its two seconds are over.
  const RScreenShot::Box splash = g_run.splash.Find(kGreen);
  EXPECT_EQ(splash.w, 320);
  EXPECT_EQ(splash.h, 240);
  EXPECT_EQ(splash.x, 80 + 160);
  EXPECT_EQ(g_run.after.Find(kGreen).count, 0);
  // The keys typed while a window showed went to it, not to the game.
  EXPECT_EQ(g_run.out.find("key K"), std::string::npos) << g_run.out;
  EXPECT_EQ(g_run.err.find("not supported"), std::string::npos) << g_run.err;
  EXPECT_NE(g_run.log.find("status 0"), std::string::npos) << g_run.log << g_run.err;
}

}  // namespace
