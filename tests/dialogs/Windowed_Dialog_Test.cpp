// The runner's windows that talk to the player, in a windowed run on a
// virtual X screen: photographed from the screen and answered with typed
// keys and a click. A question answered with its shortcut, a typed string,
// the high-score table taking a name, the game information opened by F1 and
// closed by Escape, and a picture splash ended by a click.
// Skipped when xvfb-run, xwd or xdotool is missing.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "pack/Pack_Game.h"
#include "pack/Pack_Object.h"
#include "pack/Pack_Room.h"
#include "platform/Platform_Image.h"
#include "support/Avi_Fixture.h"
#include "support/Encore_Process.h"
#include "support/Screen_Shot.h"

namespace {

using encore_test::RScreenShot;

struct RDialogRun {
  bool ran = false;
  std::string folder, out, err, log;
  RScreenShot question, input, scores, info, splash, video;
  bool have[6] = {};
};
RDialogRun g_run;

constexpr std::uint32_t kMessageBack = 0x1E2A44;  // the message window's built-in background
constexpr std::uint32_t kInfoBack = 0xFFFF00;     // the game information's background (RGB)
constexpr std::uint32_t kSplashGreen = 0x00FF00;

void WriteGame(const std::string& folder) {
  GameWriter game;
  game.game_id = 4242;
  game.game_information.background_color = 0x00FFFF;  // blue-green-red: yellow
  game.game_information.width = 300;
  game.game_information.height = 200;
  game.game_information.text =
      "{\\rtf1{\\colortbl ;\\red255\\green0\\blue0;}\\qc\\cf1 How to play\\par}";
  PackObject object;
  object.events = {PackObjectEvent{
      3,
      0,
      {PackCodeAction(
          "global.n += 1;"
          "if (global.n == 10) {"
          "  show_debug_message('ask');"
          "  r = show_message_ext('Pick one#of three', '&Abort', '', '&Retry');"
          "  show_debug_message('answer ' + string(r));"
          "  s = get_string('Name?', 'nobody');"
          "  show_debug_message('typed [' + s + ']');"
          "  highscore_clear(); highscore_add('Zed', 100);"
          "  show_debug_message('scores');"
          "  highscore_show(500);"
          "  show_debug_message('rank1 [' + highscore_name(1) + '] ' + string(highscore_value(1)));"
          "  show_debug_message('info next');"
          "}"
          "if (global.n > 10 && global.phase == 0 && keyboard_check_pressed(ord('N'))) {"
          "  global.phase = 1;"
          "  show_debug_message('splash');"
          "  show_image('pic.png', 0, 0);"
          "  show_debug_message('splash ended');"
          "  show_debug_message('video');"
          "  show_video('clip.avi', 0, 0);"
          "  show_debug_message('video ended');"
          "  game_end();"
          "}")}}};
  AddObject(game, "obj_main", object);
  PackRoom room;
  room.width = 640;
  room.height = 480;
  room.background_color = 0;
  room.creation_code = "global.n = 0; global.phase = 0; window_center(); window_set_visible(true);";
  room.instances = {PackInstance{0, 0, 0, 100001, ""}};
  AddRoom(game, "room0", room);
  ASSERT_TRUE(game.WriteFile(folder + "/game.exe"));
  // A 320 x 240 picture, shown twice as large in the 640 x 480 window.
  std::vector<std::uint32_t> green(320 * 240, 0xFF00FF00u);
  ASSERT_TRUE(PlatformSavePng(folder + "/pic.png", 320, 240, green.data()));
  // Four seconds of blue.
  std::ofstream(folder + "/clip.avi", std::ios::binary)
      << encore_test::TestAvi(64, 48, 40, 0x0000FF);
}

const char* kScript = R"sh(
export XDG_DATA_HOME="$PWD/data"
SDL_VIDEODRIVER=x11 "$ENCORE" game.exe > out.txt 2> err.txt &
pid=$!
xdotool mousemove 400 300
wait_for out.txt "^ask" 1 && sleep 1 && xwd -root -silent > question.xwd
xdotool mousemove 400 300 type r
wait_for out.txt "^answer" 1 && sleep 1 && xwd -root -silent > input.xwd
xdotool type Bob && xdotool key Return
wait_for out.txt "^scores" 1 && sleep 1 && xdotool type Al && sleep 0.5 && xwd -root -silent > scores.xwd
xdotool key Return
wait_for out.txt "^info next" 1 && sleep 0.5 && xdotool key F1 && sleep 1 && xwd -root -silent > info.xwd
xdotool key Escape && sleep 0.5 && xdotool key n
wait_for out.txt "^splash" 1 && sleep 1 && xwd -root -silent > splash.xwd
xdotool mousemove 400 300 click 1
wait_for out.txt "^video$" 1 && sleep 1 && xwd -root -silent > video.xwd
for i in $(seq 1 200); do kill -0 $pid 2>/dev/null || break; sleep 0.05; done
if kill -0 $pid 2>/dev/null; then echo "still running" >> log.txt; kill -9 $pid; fi
wait $pid
echo "status $?" >> log.txt
)sh";

class WindowedDialogs : public ::testing::Test {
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
    const char* names[6] = {"question", "input", "scores", "info", "splash", "video"};
    RScreenShot* shots[6] = {&g_run.question, &g_run.input,  &g_run.scores,
                             &g_run.info,     &g_run.splash, &g_run.video};
    for (int i = 0; i < 6; ++i)
      g_run.have[i] = encore_test::ReadXwd(g_run.folder + "/" + names[i] + ".xwd", *shots[i]);
  }
  static void TearDownTestSuite() {
    encore_test::RemoveRunFolderUnlessFailed(g_run.ran, g_run.folder);
  }
  void SetUp() override {
    if (!g_run.ran) GTEST_SKIP() << "xvfb-run, xwd or xdotool is missing";
  }
};

TEST_F(WindowedDialogs, PlayerAnswersReachTheGame) {
  EXPECT_NE(g_run.out.find("answer 3\n"), std::string::npos) << g_run.out << g_run.err << g_run.log;
  EXPECT_NE(g_run.out.find("typed [Bob]\n"), std::string::npos) << g_run.out;
  EXPECT_NE(g_run.out.find("rank1 [Al] 500\n"), std::string::npos) << g_run.out;
  EXPECT_NE(g_run.out.find("splash ended\n"), std::string::npos) << g_run.out;
  // The video ended by itself: nothing was pressed after it began.
  EXPECT_NE(g_run.out.find("video ended\n"), std::string::npos) << g_run.out;
  EXPECT_NE(g_run.log.find("status 0"), std::string::npos) << g_run.log << g_run.err;
}

TEST_F(WindowedDialogs, MessageWindowIsLaidOutInTheMiddle) {
  ASSERT_TRUE(g_run.have[0] && g_run.have[1]) << g_run.log;
  // 348 pixels wide, centred in the 640 x 480 window on an 800 x 600 screen;
  // the input line makes the window 37 pixels taller.
  const RScreenShot::Box question = g_run.question.Find(kMessageBack);
  EXPECT_EQ(question.w, 348);
  EXPECT_EQ(question.x, 80 + (640 - 348) / 2);
  const RScreenShot::Box input = g_run.input.Find(kMessageBack);
  EXPECT_EQ(input.w, 348);
  EXPECT_EQ(input.h, question.h - 13 + 21 + 16);  // one line of text instead of two
}

TEST_F(WindowedDialogs, HighScoresShowTheNewEntryInItsColour) {
  ASSERT_TRUE(g_run.have[2]) << g_run.log;
  EXPECT_GT(g_run.scores.Find(0xFF0000).count, 10);
}

TEST_F(WindowedDialogs, GameInformationAndSplash) {
  ASSERT_TRUE(g_run.have[3] && g_run.have[4]) << g_run.log;
  // The page in its colour, 300 x 200 less the scroll bar, in the middle.
  const RScreenShot::Box page = g_run.info.Find(kInfoBack);
  EXPECT_GT(page.w, 250);
  EXPECT_EQ(page.h, 200);
  EXPECT_EQ(page.y, 60 + (480 - 200) / 2);
  EXPECT_GT(g_run.info.Find(0xFF0000, page.x, page.y, page.x + page.w, page.y + page.h).count, 10);
  // The 320 x 240 picture stretched over the whole window.
  const RScreenShot::Box splash = g_run.splash.Find(kSplashGreen);
  EXPECT_EQ(splash.w, 640);
  EXPECT_EQ(splash.h, 480);
  EXPECT_EQ(splash.count, 640 * 480);
}

TEST_F(WindowedDialogs, VideoPlaysScaledToTheWindow) {
  ASSERT_TRUE(g_run.have[5]) << g_run.log;
  // 64 x 48 frames at the largest scale that fits 640 x 480: 10.
  const RScreenShot::Box video = g_run.video.Find(0x0000FF);
  EXPECT_EQ(video.w, 640);
  EXPECT_EQ(video.h, 480);
}

}  // namespace
