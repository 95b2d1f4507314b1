// The browsers and choosers in a windowed run on a virtual X screen,
// photographed and answered with typed keys: encore started without a game
// file asks for one and runs the chosen game, which then asks for a file, a
// menu item, a colour and a folder, and shows a message restyled with a
// background and button pictures; a second start cancels the open-game
// dialog. Skipped when xvfb-run, xwd or xdotool is missing.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "pack/Pack_Background.h"
#include "pack/Pack_Game.h"
#include "pack/Pack_Object.h"
#include "pack/Pack_Room.h"
#include "pack/Pack_Sprite.h"
#include "support/Encore_Process.h"
#include "support/Screen_Shot.h"

namespace {

using encore_test::RScreenShot;

struct RChooseRun {
  bool ran = false;
  std::string folder, out, err, cancel_err, log;
  RScreenShot open, files, menu, color, styled;
  bool have[5] = {};
};
RChooseRun g_run;

// The interface's window colour (its light look).
constexpr std::uint32_t kWindowBack = 0xF0F0F0;
// The restyled message window's pictures.
constexpr std::uint32_t kStyledBack = 0x402080, kStyledButton = 0x20C0A0;

// Pixels of one colour (bytes blue, green, red, alpha) for a background.
PackBackground Plain(int w, int h, std::uint32_t rgb) {
  PackBackground b;
  b.width = b.image_width = w;
  b.height = b.image_height = h;
  b.has_image = true;
  for (int i = 0; i < w * h; ++i)
    b.pixels.insert(b.pixels.end(),
                    {std::uint8_t(rgb), std::uint8_t(rgb >> 8), std::uint8_t(rgb >> 16), 255});
  return b;
}

void WriteGame(const std::string& folder) {
  GameWriter game;
  AddBackground(game, "bg_back", Plain(300, 100, kStyledBack));
  CSprite button;
  button.width = 60, button.height = 20;
  button.transparent = false;
  button.images.push_back(CBitmap32(60, 20, 0xFF000000u | kStyledButton));
  PackSprite(game, "spr_button", button);
  PackObject object;
  object.events = {
      PackObjectEvent{3,
                      0,
                      {PackCodeAction("global.n += 1;"
                                      "if (global.n == 10) {"
                                      "  show_debug_message('files');"
                                      "  f = get_open_filename('Text|*.txt|All|*.*', '');"
                                      "  show_debug_message('open [' + f + ']');"
                                      "  m = show_menu('A|-|B', 9);"
                                      "  show_debug_message('menu ' + string(m));"
                                      "  m = show_menu('A|-|B', 9);"
                                      "  show_debug_message('menu ' + string(m));"
                                      "  c = get_color(255);"
                                      "  show_debug_message('color ' + string(c));"
                                      "  d = get_directory('');"
                                      "  show_debug_message('dir [' + d + ']');"
                                      "  message_background(bg_back);"
                                      "  message_button(spr_button);"
                                      "  show_debug_message('styled');"
                                      "  show_message('Styled');"
                                      "  game_end();"
                                      "}")}}};
  AddObject(game, "obj_main", object);
  PackRoom room;
  room.width = 640;
  room.height = 480;
  room.creation_code = "global.n = 0; window_center(); window_set_visible(true);";
  room.instances = {PackInstance{0, 0, 0, 100001, ""}};
  AddRoom(game, "room0", room);
  ASSERT_TRUE(game.WriteFile(folder + "/dialogs.exe"));
  std::ofstream(folder + "/x.txt") << "x";
}

const char* kScript = R"sh(
wait_drawn() {  # the open-game dialog on the screen, photographed into the file
  for i in $(seq 1 300); do
    xwd -root -silent > "$1"
    # Two pixels of the dialog's grey, past the dump's header and colour map.
    tail -c +16385 "$1" | LC_ALL=C grep -q -a -P '\xF0\xF0\xF0.\xF0\xF0\xF0' && return 0
    sleep 0.2
  done
  echo "gave up waiting for the dialog" >> log.txt
  return 1
}
SDL_VIDEODRIVER=x11 "$ENCORE" > out.txt 2> err.txt &
pid=$!
wait_drawn open.xwd
xdotool mousemove 300 200 type dialogs.exe
xdotool key Return
wait_for out.txt "^files" 1 && sleep 1 && xdotool type x.txt && sleep 0.5 && xwd -root -silent > files.xwd
xdotool key Return
wait_for out.txt "^open" 1 && sleep 1 && xwd -root -silent > menu.xwd
xdotool type b
wait_for out.txt "^menu" 1 && sleep 1 && xdotool key Escape
wait_for out.txt "^menu" 2 && sleep 1 && xdotool type 00ff00 && sleep 0.5 && xwd -root -silent > color.xwd
xdotool key Return
wait_for out.txt "^color" 1 && sleep 1 && xdotool key Return
wait_for out.txt "^styled" 1 && sleep 1 && xwd -root -silent > styled.xwd
xdotool key Return
for i in $(seq 1 200); do kill -0 $pid 2>/dev/null || break; sleep 0.05; done
if kill -0 $pid 2>/dev/null; then echo "still running" >> log.txt; kill -9 $pid; fi
wait $pid
echo "status $?" >> log.txt
SDL_VIDEODRIVER=x11 "$ENCORE" > cancel_out.txt 2> cancel_err.txt &
pid=$!
wait_drawn cancel.xwd && xdotool key Escape
for i in $(seq 1 200); do kill -0 $pid 2>/dev/null || break; sleep 0.05; done
if kill -0 $pid 2>/dev/null; then echo "cancel still running" >> log.txt; kill -9 $pid; fi
wait $pid
echo "cancel $?" >> log.txt
)sh";

class WindowedChoosers : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    if (!encore_test::HasVirtualScreen()) return;
    g_run.ran = true;
    g_run.folder = encore_test::MakeScratchFolder();
    WriteGame(g_run.folder);
    encore_test::RunOnVirtualScreen(g_run.folder, kScript);
    g_run.out = encore_test::ReadWhole(g_run.folder + "/out.txt");
    g_run.err = encore_test::ReadWhole(g_run.folder + "/err.txt");
    g_run.cancel_err = encore_test::ReadWhole(g_run.folder + "/cancel_err.txt");
    g_run.log = encore_test::ReadWhole(g_run.folder + "/log.txt");
    const char* names[5] = {"open", "files", "menu", "color", "styled"};
    RScreenShot* shots[5] = {&g_run.open, &g_run.files, &g_run.menu, &g_run.color, &g_run.styled};
    for (int i = 0; i < 5; ++i)
      g_run.have[i] = encore_test::ReadXwd(g_run.folder + "/" + names[i] + ".xwd", *shots[i]);
  }
  static void TearDownTestSuite() {
    encore_test::RemoveRunFolderUnlessFailed(g_run.ran, g_run.folder);
  }
  void SetUp() override {
    if (!g_run.ran) GTEST_SKIP() << "xvfb-run, xwd or xdotool is missing";
  }
};

TEST_F(WindowedChoosers, AnswersReachTheGame) {
  EXPECT_EQ(g_run.out, "files\nopen [" + g_run.folder +
                           "/x.txt]\nmenu 1\nmenu 9\ncolor 65280\ndir [" + g_run.folder +
                           "]\nstyled\n")
      << g_run.err << g_run.log;
  EXPECT_NE(g_run.log.find("status 0"), std::string::npos) << g_run.log << g_run.err;
}

TEST_F(WindowedChoosers, CancellingTheOpenGameDialogEndsQuietly) {
  EXPECT_NE(g_run.log.find("cancel 2"), std::string::npos) << g_run.log;
  EXPECT_EQ(g_run.cancel_err, "");
}

TEST_F(WindowedChoosers, BrowsersAndMenuSitWhereTheyShould) {
  ASSERT_TRUE(g_run.have[0] && g_run.have[1] && g_run.have[2] && g_run.have[3]) << g_run.log;
  // The browser, 520 pixels wide with its 1-pixel border, in the middle of
  // the 640 x 480 window, itself in the middle of the 800 x 600 screen:
  // before the game and in it.
  for (const RScreenShot* shot : {&g_run.open, &g_run.files}) {
    const RScreenShot::Box box = shot->Find(kWindowBack);
    EXPECT_EQ(box.w, 520 - 2);
    EXPECT_EQ(box.x, 80 + (640 - 520) / 2 + 1);
  }
  // The menu opens at the pointer (inside its border).
  const RScreenShot::Box menu = g_run.menu.Find(kWindowBack);
  EXPECT_EQ(menu.x, 300 + 1);
  EXPECT_EQ(menu.y, 200 + 1);
  // The typed colour shows in the chooser before it is accepted.
  EXPECT_GT(g_run.color.Find(0x00FF00).count, 100);
}

TEST_F(WindowedChoosers, MessageWindowTakesItsPictures) {
  ASSERT_TRUE(g_run.have[4]) << g_run.log;
  // The window is the background picture's width, centred; the OK button
  // is the button picture, centred in it.
  const RScreenShot::Box back = g_run.styled.Find(kStyledBack);
  EXPECT_EQ(back.w, 300);
  EXPECT_EQ(back.x, 80 + (640 - 300) / 2);
  const RScreenShot::Box button = g_run.styled.Find(kStyledButton);
  EXPECT_EQ(button.w, 60);
  EXPECT_EQ(button.h, 20);
  EXPECT_EQ(button.x, back.x + (300 - 60) / 2);
}

}  // namespace
