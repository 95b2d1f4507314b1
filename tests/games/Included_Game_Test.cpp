// Included files in whole games: exported at start in each mode, exported
// again and discarded by scripts, removed at the end where this run wrote
// them, and a player's own file of the same name left alone.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "Game_Run.h"
#include "pack/Pack_Game.h"
#include "pack/Pack_Included.h"
#include "pack/Pack_Object.h"
#include "pack/Pack_Room.h"

namespace {

namespace fs = std::filesystem;

// Same shape as CreateCodeGame, but it leaves game_id as the writer sets it.
GameWriter CodeGame(const std::string& code) {
  GameWriter game;
  PackObject object;
  PackObjectEvent create;
  create.actions.push_back(PackCodeAction(code));
  object.events.push_back(create);
  AddObject(game, "obj_main", object);
  PackRoom room;
  room.instances.push_back({0, 0, 0, 100001, ""});
  AddRoom(game, "room0", room);
  return game;
}

PackIncludedFile File(const std::string& name, const std::string& text, int mode) {
  PackIncludedFile f;
  f.file_name = name;
  f.data.assign(text.begin(), text.end());
  f.export_mode = mode;
  return f;
}

std::string Read(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

bool Contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// Game code that prints the first line of a file, or "-" when it is missing.
std::string ShowFile(const std::string& name_expression) {
  // name_expression is game code, so a literal name must carry its own quotes, as in the callers'
  // "'a.txt'".
  return "if (file_exists(" + name_expression + ")) { t = file_text_open_read(" + name_expression +
         "); show_debug_message(file_text_read_string(t)); file_text_close(t); } "
         "else show_debug_message('-');";
}

class IncludedGame : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/encore_given_XXXXXX";
    // A fresh folder per test stands for a player's folder outside the run's working folder;
    // mode-3 files name it in export_folder.
    given_ = mkdtemp(tmpl);
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(given_, ec);
  }
  std::string given_;  // a folder named by mode-3 files
};

TEST_F(IncludedGame, ExportedInEachModeAndRemovedAtTheEnd) {
  // The player's own file where an included file without overwrite goes.
  { std::ofstream(given_ + "/mine.txt") << "player"; }
  // Expected for each mode: 2 writes into the working folder, turning sub\b.txt into sub/b.txt; 1
  // writes under temp_directory; 3 writes into export_folder; 0 does not export, so never.txt
  // prints "-". mine.txt already exists, so the game's copy does not replace "player".
  GameWriter game = CodeGame(
      ShowFile("'a.txt'") + ShowFile("'sub/b.txt'") + ShowFile("temp_directory + '/t/c.txt'") +
      ShowFile("'" + given_ + "/deep/d.txt'") + ShowFile("'" + given_ + "/mine.txt'") +
      ShowFile("'kept.txt'") + ShowFile("'never.txt'") +
      // Freed after the first export: a second one writes nothing.
      "show_debug_message(string(export_include_file('a.txt')));"
      // Kept after export: it can be written again elsewhere.
      "show_debug_message(string(export_include_file_location('kept.txt', 'copy.txt')));"
      "discard_include_file('kept.txt');"
      "show_debug_message(string(export_include_file_location('kept.txt', 'copy2.txt')));"
      "export_include_file('nothing.txt'); discard_include_file('nothing.txt');");
  AddIncludedFile(game, File("a.txt", "alpha", 2));
  AddIncludedFile(game, File("sub\\b.txt", "beta", 2));
  AddIncludedFile(game, File("t\\c.txt", "gamma", 1));
  PackIncludedFile d = File("d.txt", "delta", 3);
  d.export_folder = given_ + "/deep";
  AddIncludedFile(game, d);
  PackIncludedFile mine = File("mine.txt", "from the game", 3);
  mine.export_folder = given_;
  AddIncludedFile(game, mine);
  PackIncludedFile kept = File("kept.txt", "kept", 2);
  kept.remove_at_end = false;
  kept.free_after_export = false;
  AddIncludedFile(game, kept);
  PackIncludedFile never = File("never.txt", "never", 0);
  AddIncludedFile(game, never);
  // This file carries no data, and nothing named unstored.txt is made.
  PackIncludedFile unstored = File("unstored.txt", "", 2);
  unstored.data_stored = false;
  AddIncludedFile(game, unstored);
  RGameRun run(game);
  EXPECT_EQ(run.status, 0) << run.err;
  // In the last three lines, a.txt was freed after its first export, so exporting it again gives
  // 0. kept.txt exports to copy.txt (1), but after discard_include_file its second export gives 0.
  EXPECT_EQ(run.out, "alpha\nbeta\ngamma\ndelta\nplayer\nkept\n-\n0\n1\n0\n");
  EXPECT_TRUE(Contains(run.err, "Trying to export non-existing file.")) << run.err;
  EXPECT_TRUE(Contains(run.err, "Trying to discard non-existing file.")) << run.err;
  // Removed where this run wrote them; kept where asked; the player's file
  // untouched.
  EXPECT_FALSE(run.FileExists("a.txt"));
  EXPECT_FALSE(run.FileExists("sub/b.txt"));
  EXPECT_FALSE(fs::exists(given_ + "/deep/d.txt"));
  EXPECT_EQ(Read(given_ + "/mine.txt"), "player");
  EXPECT_EQ(run.ReadFile("kept.txt"), "kept");
  // copy.txt, written by an explicit export, stays after the run.
  EXPECT_EQ(run.ReadFile("copy.txt"), "kept");
  EXPECT_FALSE(run.FileExists("copy2.txt"));
  EXPECT_FALSE(run.FileExists("unstored.txt"));
}

TEST_F(IncludedGame, SecureModeRefusesFoldersButExportsPlainNames) {
  // In secure mode only the plain name is exported; the name with a folder and the mode-3 file are
  // refused with their messages and print "-".
  GameWriter game = CodeGame(ShowFile("'plain.txt'") + ShowFile("'dir/f.txt'") +
                             ShowFile("'" + given_ + "/g.txt'"));
  AddIncludedFile(game, File("plain.txt", "plain", 2));
  AddIncludedFile(game, File("dir/f.txt", "f", 2));
  PackIncludedFile g = File("g.txt", "g", 3);
  g.export_folder = given_;
  AddIncludedFile(game, g);
  RGameRun run(game, {"--max-steps", "1", "--secure"});
  EXPECT_EQ(run.out, "plain\n-\n-\n") << run.err;
  EXPECT_TRUE(Contains(run.err, "In secure mode you cannot export a data file to dir/f.txt"))
      << run.err;
  EXPECT_TRUE(
      Contains(run.err, "In secure mode you cannot export a data file to an indicated directory."))
      << run.err;
  // plain.txt was exported and read, so its absence here shows it was removed at the end.
  EXPECT_FALSE(run.FileExists("plain.txt"));
}

TEST_F(IncludedGame, NamesLeavingTheFolderFailTheSection) {
  // A parent step, an absolute path, a drive, an empty name and a backslash path climbing past the
  // folder each make the game fail to start, with a nonzero status, no output and the resource
  // data error.
  for (const char* name : {"../escape.txt", "/tmp/encore_escape.txt", "C:\\escape.txt", "",
                           "sub\\..\\..\\escape.txt"}) {
    GameWriter game = CodeGame("show_debug_message('started');");
    AddIncludedFile(game, File(name, "x", 1));
    RGameRun run(game);
    EXPECT_NE(run.status, 0) << name;
    EXPECT_EQ(run.out, "") << name;
    EXPECT_TRUE(Contains(run.err, "Error in resource data.")) << name << "\n" << run.err;
    // Nothing may reach the absolute path, not even before the start fails.
    EXPECT_FALSE(fs::exists("/tmp/encore_escape.txt"));
  }
}

}  // namespace
