// Secure mode as a whole: every built-in function that writes, deletes,
// starts or loads anything outside the game's folder, called in one
// secure-mode run with a name that reaches into a folder, is refused with its
// message and leaves nothing behind.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Game_Run.h"
#include "pack/Pack_Game.h"
#include "pack/Pack_Included.h"

namespace {

// Pairs a built-in call with a piece of the message its refusal must write to standard error.
struct RRefusal {
  const char* call;
  const char* message;
};

// Each name is used by one row only, so each message shows which call gave it.
constexpr RRefusal kRefusals[] = {
    {"file_bin_open('out/bin', 1)", "In secure mode you cannot write file out/bin"},
    {"file_bin_open('out/both', 2)", "In secure mode you cannot write file out/both"},
    {"file_text_open_write('out/tw')", "In secure mode you cannot write file out/tw"},
    {"file_text_open_append('out/ta')", "In secure mode you cannot append to file out/ta"},
    {"file_open_write('out/ow')", "In secure mode you cannot write file out/ow"},
    {"file_open_append('out/oa')", "In secure mode you cannot append to file out/oa"},
    {"file_delete('out/del')", "In Secure mode you cannot delete file out/del"},
    {"file_rename('game.exe', 'out/ren')",
     "In Secure mode you cannot rename file game.exe into out/ren"},
    {"file_copy('game.exe', 'out/copy')",
     "In Secure mode you cannot copy file game.exe to out/copy"},
    {"directory_create('out/dir')", "In Secure mode you cannot create directory out/dir"},
    {"export_include_file_location('plain.txt', 'out/loc')",
     "In secure mode you cannot export a file to a location."},
    {"export_include_file('out/w.txt')",
     "In secure mode you cannot export a data file to out/w.txt"},
    {"export_include_file('given.txt')",
     "In secure mode you cannot export a data file to an indicated directory."},
    {"game_save('out/save')", "In secure mode you cannot save game to file out/save"},
    {"action_save_game('out/asave')", "In secure mode you cannot save game to file out/asave"},
    {"screen_save('out/screen.png')", "In secure mode you cannot write file out/screen.png"},
    {"screen_save_part('out/part.bmp', 0, 0, 4, 4)",
     "In secure mode you cannot write file out/part.bmp"},
    {"sprite_save(spr, 0, 'out/spr.png')", "In secure mode you cannot write file out/spr.png"},
    {"background_save(back, 'out/back.png')", "In secure mode you cannot write file out/back.png"},
    {"surface_save(surf, 'out/surf.png')", "In secure mode you cannot write file out/surf.png"},
    {"surface_save_part(surf, 'out/surfp.png', 0, 0, 2, 2)",
     "In secure mode you cannot write file out/surfp.png"},
    {"registry_write_string_ext('\\Software\\Other', 'n', 'v')",
     "In Secure mode you cannot write registry entries in \\Software\\Other"},
    {"registry_write_real_ext('\\Software\\Real', 'n', 1)",
     "In Secure mode you cannot write registry entries in \\Software\\Real"},
    // Programs are refused whatever their names.
    {"execute_program('true', '', 1)", "In Secure mode you cannot execute program true"},
    {"execute_shell('plain.txt', '')", "In Secure mode you cannot execute program plain.txt"},
    {"external_define('libm.so.6', 'pow', 0, 0, 2, 0, 0)", "In secure mode you cannot use DLLs"},
    {"action_webpage('http://localhost/')", "In secure mode you cannot open webpages."},
};

TEST(SecureModeGame, EveryOutsideWriterIsRefusedWithItsMessage) {
  // The surface, background and sprite are made first, so the save calls get real resources and
  // fail only because of secure mode.
  std::string code =
      "surf = surface_create(4, 4); back = background_create_color(4, 4, c_red, false);"
      "spr = sprite_create_from_surface(surf, 0, 0, 4, 4, false, false, false, false, 0, 0);";
  // Each refusal is a separate statement on its own line, and all of them run in one create event.
  for (const RRefusal& r : kRefusals) code += std::string(r.call) + ";\n";
  code += "show_debug_message('done');";
  GameWriter game = CreateCodeGame(code);
  // plain.txt, with export mode 0, is the source for export_include_file_location and the name
  // given to execute_shell.
  PackIncludedFile plain;
  plain.file_name = "plain.txt";
  plain.data = {'a'};
  plain.export_mode = 0;
  plain.free_after_export = false;
  AddIncludedFile(game, plain);
  PackIncludedFile nested = plain;
  nested.file_name = "out/w.txt";
  // Mode 2 writes to the working folder under the name out/w.txt, which reaches into a folder and
  // is refused by name.
  nested.export_mode = 2;  // the working folder
  AddIncludedFile(game, nested);
  PackIncludedFile given = plain;
  given.file_name = "given.txt";
  // Mode 3 exports to the given folder "out", which is refused no matter what the file is called.
  given.export_mode = 3;
  given.export_folder = "out";
  AddIncludedFile(game, given);
  RGameRun run(game, {"--max-steps", "1", "--secure"});
  // Seeing "done" shows that no refusal stopped the code. Each refusal only writes its message.
  EXPECT_EQ(run.out, "done\n") << run.err;
  for (const RRefusal& r : kRefusals)
    EXPECT_NE(run.err.find(r.message), std::string::npos) << r.call << "\n" << run.err;
  // No refused call, whether a write, a directory_create or an export into out, may have made the
  // out folder.
  EXPECT_FALSE(run.FileExists("out"));
  EXPECT_FALSE(run.FileExists("plain.txt"));
  // The refused rename and copy must leave their source game.exe in place.
  EXPECT_TRUE(run.FileExists("game.exe"));
}

}  // namespace
