// The functions that wait for the player, run headless: each returns at once
// with the result of a cancelled window, its text goes to standard output,
// and the input state is cleared afterwards. High scores go to the registry
// store of the run.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "Game_Run.h"
#include "pack/Pack_Game.h"
#include "pack/Pack_Object.h"
#include "pack/Pack_Room.h"
#include "support/Encore_Process.h"

namespace {

// A registry store of the test's own for the runs it starts.
class RStoreScope {
 public:
  RStoreScope() {
    folder_ =
        std::filesystem::temp_directory_path() / ("encore-dialog-game-" + std::to_string(getpid()));
    std::filesystem::remove_all(folder_);
    std::filesystem::create_directories(folder_);
    if (const char* old = getenv("XDG_DATA_HOME")) old_ = old;
    setenv("XDG_DATA_HOME", folder_.c_str(), 1);
  }
  ~RStoreScope() {
    if (old_.empty())
      unsetenv("XDG_DATA_HOME");
    else
      setenv("XDG_DATA_HOME", old_.c_str(), 1);
    std::filesystem::remove_all(folder_);
  }

 private:
  std::filesystem::path folder_;
  std::string old_;
};

// Game code: dirties the input state, runs `call` and prints its result
// with what is left of the input state (0 when it was cleared).
std::string Try(const std::string& label, const std::string& call) {
  return "keyboard_string = 'typed'; keyboard_lastkey = 65; mouse_lastbutton = 1;"
         "r = " +
         call + "; show_debug_message('" + label +
         " [' + string(r) + '] ' + string(string_length(keyboard_string) + keyboard_lastkey + "
         "mouse_lastbutton));";
}

TEST(DialogGame, WaitingFunctionsReturnAtOnceAndClearInput) {
  RStoreScope store;
  const std::string code =
      Try("message", "show_message('Hello#there\\#1')") +
      Try("question", "show_question('Quit?')") +
      Try("ext", "show_message_ext('Pick', '&Yes', 'No', 'Maybe')") +
      Try("string", "get_string('Name?', 'Anna')") + Try("integer", "get_integer('Count?', 2.5)") +
      Try("integer2", "get_integer('Count?', 3.7)") + Try("menu", "show_menu('A|-|B', 9)") +
      Try("menupos", "show_menu_pos(10, 10, 'A|B', 'none')") + Try("color", "get_color(255)") +
      Try("open", "get_open_filename('Text|*.txt', 'a.txt')") +
      Try("save", "get_save_filename('Text|*.txt', 'a.txt')") + Try("dir", "get_directory('')") +
      Try("diralt", "get_directory_alt('Pick', '')") + Try("info", "show_info()") +
      Try("highscore", "highscore_show(120)") +
      "show_debug_message('rank1 ' + highscore_name(1) + '|' + string(highscore_value(1)) + ' ' "
      "+ highscore_name(2) + ' ' + string(highscore_value(11)));";
  RGameRun run(CreateCodeGame(code));
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.out,
            "Hello\nthere#1\nmessage [0] 0\n"
            "Quit?\nquestion [0] 0\n"
            "Pick\next [0] 0\n"
            "Name?\nstring [Anna] 0\n"
            "Count?\ninteger [2] 0\n"
            "Count?\ninteger2 [4] 0\n"
            "menu [9] 0\n"
            "menupos [none] 0\n"
            "color [-1] 0\n"
            "open [] 0\n"
            "save [] 0\n"
            "dir [] 0\n"
            "diralt [] 0\n"
            "info [0] 0\n"
            "highscore [0] 0\n"
            "rank1 |120 <nobody> 0\n");
}

TEST(DialogGame, SplashesEndAtOnceAndMissingFilesAreReported) {
  const std::string long_name(127, 'v');
  const std::string code =
      "f = file_text_open_write('page.txt'); file_text_write_string(f, 'hi'); "
      "file_text_close(f);" +
      Try("text", "show_text('PAGE.TXT', 0, c_white, 0)") +
      Try("missing", "splash_show_image('nothing.png', 0)") +
      Try("video", "splash_show_video('" + long_name + "', 0)") +
      Try("video2", "show_video('none.avi', 1, 0)");
  RGameRun run(CreateCodeGame(code));
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "text [0] 0\nmissing [0] 0\nvideo [0] 0\nvideo2 [0] 0\n");
  EXPECT_NE(run.err.find("Image file not found."), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("Video file not found (or name too long)."), std::string::npos);
  std::size_t videos = 0;
  for (std::size_t at = run.err.find("Video file"); at != std::string::npos;
       at = run.err.find("Video file", at + 1))
    ++videos;
  EXPECT_EQ(videos, 2u);
}

TEST(DialogGame, HighScoresKeepTheirOrderAcrossRuns) {
  RStoreScope store;
  RGameRun first(CreateCodeGame(
      "highscore_clear(); highscore_add('Ann', 300); highscore_add('Bob', 100);"
      "highscore_add('Cy', 200); highscore_add('Di', 100); score = 100; highscore_add_current();",
      77));
  EXPECT_EQ(first.status, 0) << first.err;
  // The second run reads what the first stored (game id 77), then draws it.
  RGameRun second(CreateCodeGame(
      "s = ''; for (i = 1; i <= 6; i += 1) s += highscore_name(i) + string(highscore_value(i)) "
      "+ ' '; show_debug_message(s); draw_highscore(0, 0, 200, 100);",
      77));
  EXPECT_EQ(second.status, 0) << second.err;
  EXPECT_EQ(second.out, "Ann300 Cy200 Bob100 Di100 player100 <nobody>0 \n");
  // Another game's table is its own.
  RGameRun other(CreateCodeGame("show_debug_message(highscore_name(1));", 78));
  EXPECT_EQ(other.out, "<nobody>\n");
}

}  // namespace
