// Code run from texts and files, and variables read and written by name, in
// whole games.
#include <gtest/gtest.h>

#include <string>

#include "Game_Run.h"
#include "pack/Pack_Game.h"
#include "pack/Pack_Object.h"
#include "pack/Pack_Room.h"
#include "pack/Pack_Script.h"

namespace {

// A game of one room whose only instance runs `code` in its create event.
GameWriter CodeGame(const std::string& code) {
  GameWriter game;
  PackObject object;
  PackObjectEvent create;
  // The create event carries a single code action holding the whole text, so the statements of a
  // test run in order when the instance is created, and the output lines follow the text's order.
  create.actions.push_back(PackCodeAction(code));
  object.events.push_back(create);
  AddObject(game, "obj_main", object);
  PackRoom room;
  // One instance of object index 0 (obj_main, the only object added) is placed at (0, 0) with id
  // 100001, so the code runs exactly once.
  room.instances.push_back({0, 0, 0, 100001, ""});
  AddRoom(game, "room0", room);
  return game;
}

// Used on the error stream, which may hold more than the expected message, so only a part is
// matched.
bool Contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// Traced: 21 * 2 gives 42; scr_outer(5) passes 50 to the text, which returns 150, and argument0
// reads 5 again afterwards; hp goes 1 + 4 = 5 and t is not a local of the instance, so '5 0';
// argument2 and argument15 were never passed and add to 0; the empty call, the compile error and
// the run-time error each print 0 before 'after'.
TEST(CodeGame, ExecuteStringResultsArgumentsAndScope) {
  GameWriter game = CodeGame(
      "show_debug_message(string(execute_string('return argument0 * 2;', 21)));"
      // The caller's arguments come back after the call.
      "show_debug_message(string(scr_outer(5)));"
      // Self and other are the caller's: the text writes this instance's
      // variable; var locals of the text stay its own.
      "hp = 1; execute_string('hp += argument1; var t; t = 9;', 0, 4);"
      "show_debug_message(string(hp) + ' ' + string(variable_local_exists('t')));"
      "show_debug_message(string(execute_string('return argument2 + argument15;', 1, 2)));"
      "show_debug_message(string(execute_string()));"
      // A compile error is reported and gives 0; a run-time error is reported
      // and the caller goes on.
      "show_debug_message(string(execute_string('return 1 +;')));"
      "show_debug_message(string(execute_string('return undefined_thing;')));"
      "show_debug_message('after');");
  AddScript(game, "scr_outer",
            "var r; r = execute_string('return argument0 + 100;', argument0 * 10);"
            "return string(r) + '/' + string(argument0);");
  // RGameRun runs the game to its end and keeps the exit status and both output streams.
  RGameRun run(game);
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "42\n150/5\n5 0\n0\n0\n0\n0\nafter\n");
  EXPECT_TRUE(Contains(run.err, "COMPILATION ERROR in string to be executed")) << run.err;
  EXPECT_TRUE(Contains(run.err, "Unknown variable undefined_thing")) << run.err;
}

// The written file holds two lines, so execute_file reads them as one piece of code: s = 40, then
// 40 + 2 prints 42. A file that does not compile and a file that does not exist each give 0, with
// their own error messages.
TEST(CodeGame, ExecuteFileRunsTheLines) {
  RGameRun run(
      CodeGame("f = file_text_open_write('code.txt');"
               "file_text_write_string(f, 'var s; s = argument0;'); file_text_writeln(f);"
               "file_text_write_string(f, 'return s + argument1;'); file_text_close(f);"
               "show_debug_message(string(execute_file('code.txt', 40, 2)));"
               "f = file_text_open_write('bad.txt'); file_text_write_string(f, 'return (;');"
               "file_text_close(f);"
               "show_debug_message(string(execute_file('bad.txt')));"
               "show_debug_message(string(execute_file('missing.txt')));"));
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "42\n0\n0\n");
  EXPECT_TRUE(Contains(run.err, "COMPILATION ERROR in file to be executed")) << run.err;
  EXPECT_TRUE(Contains(run.err, "Trying to execute non-existing file.")) << run.err;
}

// Traced: the three set calls give '7x11' both ways; the exists checks print '1' and '0'; the
// local sets give '3 8 q' both ways; cells and x exist and absent does not, so '110';
// instance_count stays 1 for the single instance and absent reads 0; the two out-of-range reads
// print 0.
TEST(CodeGame, VariablesByName) {
  RGameRun run(CodeGame(
      "variable_global_set('score_a', 7); variable_global_array_set('arr', 3, 'x');"
      "variable_global_array2_set('grid', 2, 5, 11);"
      "show_debug_message(string(global.score_a) + global.arr[3] + string(global.grid[2, 5]));"
      "show_debug_message(string(variable_global_get('score_a')) + "
      "variable_global_array_get('arr', 3) + string(variable_global_array2_get('grid', 2, 5)));"
      "show_debug_message(string(variable_global_exists('score_a')) + "
      "string(variable_global_exists('nothing_here')));"
      "variable_local_set('speed', 3); variable_local_array_set('cells', 31999, 8);"
      "variable_local_array2_set('m', 1, 1, 'q');"
      "show_debug_message(string(speed) + ' ' + string(cells[31999]) + ' ' + m[1, 1]);"
      "show_debug_message(string(variable_local_get('speed')) + ' ' + "
      "string(variable_local_array_get('cells', 31999)) + ' ' + "
      "variable_local_array2_get('m', 1, 1));"
      "show_debug_message(string(variable_local_exists('cells')) + "
      "string(variable_local_exists('x')) + string(variable_local_exists('absent')));"
      // A read-only built-in variable is not written; reading what cannot be
      // read gives 0.
      "variable_local_set('instance_count', 50);"
      "show_debug_message(string(instance_count) + ' ' + string(variable_local_get('absent')));"
      // Indices outside 0..31999 are reported and give 0.
      "show_debug_message(string(variable_global_array_get('arr', 32000)));"
      "show_debug_message(string(variable_local_array_get('cells', -1)));"
      "variable_global_array2_set('grid', 0, 32000, 1);"));
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "7x11\n7x11\n10\n3 8 q\n3 8 q\n110\n1 0\n0\n0\n");
  // The report counted here appears for -1 as well as for 32000. It is expected three times: twice
  // for the reads and once for the two-dimensional set, which prints nothing.
  std::size_t count = 0;
  for (std::size_t at = run.err.find("Array index >= 32000"); at != std::string::npos;
       at = run.err.find("Array index >= 32000", at + 1))
    ++count;
  EXPECT_EQ(count, 3u) << run.err;
}

}  // namespace

namespace {

// The three set_program_priority calls, including -1 and 99, print nothing and leave the exit
// status at 0, so only two lines are expected.
TEST(CodeGame, ClipboardWindowHandleAndPriority) {
  RGameRun run(
      CodeGame("clipboard_set_text('copied text');"
               "show_debug_message(string(clipboard_has_text()) + ' ' + clipboard_get_text());"
               "show_debug_message(string(window_handle() > 0));"
               "set_program_priority(-1); set_program_priority(0); set_program_priority(99);"));
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "1 copied text\n1\n");
}

}  // namespace
