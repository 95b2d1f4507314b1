// The file, INI, registry, parameter and program functions as games use them,
// and secure mode refusing every writer and every program start.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "Game_Run.h"
#include "pack/Pack_Game.h"
#include "pack/Pack_Object.h"
#include "pack/Pack_Room.h"
#include "platform/Platform_Registry.h"
#include "support/Encore_Process.h"

namespace {

// Sets an environment variable for one scope (the runs inherit it).
class REnvScope {
 public:
  // Keeps any earlier value in old_ before overwriting it, so the destructor can put it back; if
  // the variable was unset, old_ stays empty.
  REnvScope(const char* name, const std::string& value) : name_(name) {
    if (const char* old = getenv(name)) old_ = old;
    setenv(name, value.c_str(), 1);
  }
  // Restores the earlier value, or removes the variable when there was none, so later tests and
  // runs see the environment as it was.
  ~REnvScope() {
    if (old_)
      setenv(name_, old_->c_str(), 1);
    else
      unsetenv(name_);
  }

 private:
  // Only the pointer is kept, so the name must outlive the scope; every use here passes a string
  // literal.
  const char* name_;
  std::optional<std::string> old_;
};

// Game code that writes a text as bytes into a file, so that a test can hold
// any line ends.
std::string WriteBytes(const std::string& file, const std::string& gml_text) {
  // gml_text is spliced in as a game expression, not as quoted text, so callers pass quoted pieces
  // joined with chr(). string_char_at counts from 1, hence the loop from 1 to string_length
  // inclusive, and each character goes out as one byte through ord.
  return "f = file_bin_open('" + file + "', 1); s = " + gml_text +
         "; for (i = 1; i <= string_length(s); i += 1) file_bin_write_byte(f, "
         "ord(string_char_at(s, i)));"
         "file_bin_close(f);";
}

// A substring test, used where the error stream may hold other messages besides the one being
// checked.
bool Contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

TEST(FileGame, TextFilesWithMixedLineEndsAndReals) {
  // The file holds "one" CR "two" LF "three" CRLF " 3.5 rest" LF "  -2e1" CRLF CR "7 x7", so CR,
  // LF and CRLF each end a line for readln. Then read_real takes 3.5 and read_string takes the
  // rest of that line, " rest" with its space. The next read_real passes over the line end and
  // reads -2e1 as -20, and the one after reads 7 past CRLF and CR, leaving eof at 0 before " x7".
  RGameRun run(CreateCodeGame(
      WriteBytes("mixed.txt",
                 "'one' + chr(13) + 'two' + chr(10) + 'three' + chr(13) + chr(10) + ' 3.5 rest' + "
                 "chr(10) + "
                 "'  -2e1' + chr(13) + chr(10) + chr(13) + '7 x7'") +
      "t = file_text_open_read('MIXED.TXT');"  // found without regard to case
      "s = ''; repeat (3) { s += file_text_read_string(t) + '|'; file_text_readln(t); }"
      "show_debug_message(s);"
      "show_debug_message(string(file_text_read_real(t)) + '[' + file_text_read_string(t) + ']');"
      "show_debug_message(string(file_text_read_real(t)));"
      "show_debug_message(string(file_text_read_real(t)) + ' ' + string(file_text_eof(t)));"
      "show_debug_message(string(file_text_read_real(t)));"  // "x7" is no number
      "show_debug_message(string(file_text_eof(t)));"
      "file_text_close(t); file_text_close(t);"
      "show_debug_message(string(file_text_open_read('missing.txt')));"
      "file_open_read('mixed.txt'); show_debug_message(file_read_string()); file_close();"));
  EXPECT_EQ(run.status, 0) << run.err;
  // string() prints 3.5 as "3.50" and the failed read of "x7" as 0, after which eof is 1. The
  // missing file gives -1 without a message naming it, and the single-file reader sees "one",
  // ending at the first CR.
  EXPECT_EQ(run.out, "one|two|three|\n3.50[ rest]\n-20\n7 0\n0\n1\n-1\none\n");
  EXPECT_TRUE(Contains(run.err, "Error reading real.")) << run.err;
  EXPECT_FALSE(Contains(run.err, "missing")) << run.err;
}

TEST(FileGame, WritingAppendingAndTheSlotLimit) {
  // Each real is written with a leading space and four decimals, so 3.14159 becomes " 3.1416", -2
  // becomes " -2.0000", and writeln writes CRLF; appending to new.txt creates it. Every earlier
  // file is closed before the loop, and its 33rd open is the one refused, leaving last at -1 and
  // f33.txt unmade.
  RGameRun run(CreateCodeGame(
      "t = file_text_open_write('out.txt'); file_text_write_string(t, 'a');"
      "file_text_write_real(t, 3.14159); file_text_write_real(t, -2); file_text_writeln(t); "
      "file_text_close(t);"
      "t = file_text_open_append('out.txt'); file_text_write_string(t, 'b'); file_text_close(t);"
      "t = file_text_open_append('new.txt'); file_text_write_string(t, 'n'); file_text_close(t);"
      "file_open_write('single.txt'); file_write_real(1); file_writeln(); file_close();"
      "for (i = 1; i <= 33; i += 1) last = file_text_open_write('f' + string(i) + '.txt');"
      "show_debug_message(string(last));"
      "r = file_text_open_read('out.txt'); file_text_write_string(r, 'x'); "
      "file_text_read_string(99);"
      "file_text_close(40); file_read_string();"));
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.ReadFile("out.txt"), "a 3.1416 -2.0000\r\nb");
  EXPECT_EQ(run.ReadFile("new.txt"), "n");
  EXPECT_EQ(run.ReadFile("single.txt"), " 1.0000\r\n");
  // Only the -1 from the 33rd open is printed; the error lines from the misused handles after it
  // are checked by substring, in any order.
  EXPECT_EQ(run.out, "-1\n");
  for (const char* message :
       {"Cannot open another file (maximum exceeded).", "File not opened for writing.",
        "File is not opened for reading.", "Trying to close unexisting text file.",
        "File not opened for reading."})
    EXPECT_TRUE(Contains(run.err, message)) << message << "\n" << run.err;
  EXPECT_FALSE(run.FileExists("f33.txt"));
}

TEST(FileGame, BinaryFilesSeekSizeAndBytes) {
  // Worked values: bytes 0, 10, 20, 30, 40 and then 300, stored as 300 mod 256 = 44, give size and
  // position 6. Seeking to 2 reads 20 and leaves position 3, and writing 255 at position 1
  // replaces the 10. Reopened in mode 0, the write fails, the loop reads all six bytes back, and
  // file_bin_rewrite empties the file.
  RGameRun run(CreateCodeGame(
      "f = file_bin_open('data.bin', 2);"
      "for (i = 0; i < 5; i += 1) file_bin_write_byte(f, i * 10); file_bin_write_byte(f, 300);"
      "show_debug_message(string(file_bin_size(f)) + ' ' + string(file_bin_position(f)));"
      "file_bin_seek(f, 2); b = file_bin_read_byte(f);"
      "show_debug_message(string(b) + ' ' + string(file_bin_position(f)));"
      "file_bin_seek(f, 5); show_debug_message(string(file_bin_read_byte(f)));"
      "file_bin_read_byte(f);"  // past the end
      "file_bin_seek(f, 1); file_bin_write_byte(f, 255); file_bin_close(f);"
      "f = file_bin_open('data.bin', 0); file_bin_write_byte(f, 1);"  // opened for reading only
      "s = ''; while (file_bin_position(f) < file_bin_size(f)) s += string(file_bin_read_byte(f)) "
      "+ ',';"
      "show_debug_message(s); file_bin_rewrite(f); show_debug_message(string(file_bin_size(f)));"
      "file_bin_close(f); file_bin_close(f); file_bin_size(7);"
      "g = file_bin_open('made.bin', 0); show_debug_message(string(g) + ' ' + "
      "string(file_bin_size(g)));"));
  EXPECT_EQ(run.status, 0) << run.err;
  // Opening the absent made.bin in mode 0 still yields a handle (1 here, after the earlier handles
  // were closed) with size 0, and it leaves the file on disk.
  EXPECT_EQ(run.out, "6 6\n20 3\n44\n0,255,20,30,40,44,\n0\n1 0\n");
  for (const char* message : {"Error reading byte.", "Error writing byte.",
                              "Trying to close unopened file.", "File is not opened."})
    EXPECT_TRUE(Contains(run.err, message)) << message << "\n" << run.err;
  EXPECT_TRUE(run.FileExists("made.bin"));
}

TEST(FileGame, FilesFoldersAndSearches) {
  // Names are matched without regard to case and with either slash: Data/Levels is made and then
  // written through data/levels. file_exists is 0 for a folder and directory_exists is 0 for a
  // missing one, giving "1100".
  RGameRun run(CreateCodeGame(
      "directory_create('Data/Levels'); t = file_text_open_write('data/levels/Level1.txt'); "
      "file_text_close(t);"
      "show_debug_message(string(file_exists('DATA\\LEVELS\\level1.TXT')) + "
      "string(directory_exists('data\\levels'))"
      " + string(file_exists('data')) + string(directory_exists('nothing')));"
      "file_copy('Data\\Levels\\level1.txt', 'copy.lvl'); file_rename('copy.lvl', 'b.lvl');"
      "file_copy('b.lvl', 'a.lvl'); file_copy('b.lvl', 'gone.lvl'); file_delete('gone.lvl');"
      "file_rename('a.lvl', 'b.lvl');"  // never over an existing file
      "t = file_text_open_write('c.dat'); file_text_close(t); directory_create('sub.lvl');"
      "s = file_find_first('*.LVL', 0); while (s != '') { show_debug_message('found ' + s); s = "
      "file_find_next(); }"
      "s = file_find_first('*.lvl', fa_directory); while (s != '') { show_debug_message('dir ' + "
      "s); s = file_find_next(); }"
      "show_debug_message(file_find_first('data\\levels\\*', 0) + '|' + file_find_next() + '|');"
      "file_find_close(); show_debug_message('[' + file_find_next() + ']');"
      "show_debug_message(string(file_attributes('sub.lvl', fa_directory)) + "
      "string(file_attributes('a.lvl', fa_directory))"
      " + string(file_attributes('missing', fa_archive)));"));
  EXPECT_EQ(run.status, 0) << run.err;
  // The refused rename leaves both a.lvl and b.lvl. "*.LVL" with attribute 0 finds those two but
  // neither the folder sub.lvl nor c.dat; with fa_directory the folder is listed too. A search in
  // a subfolder returns the bare name with its stored case, and after file_find_close the next
  // search yields "". file_attributes gives 1, 0 and -1 for a folder, a file and a missing name.
  EXPECT_EQ(run.out,
            "1100\nfound a.lvl\nfound b.lvl\ndir a.lvl\ndir b.lvl\ndir "
            "sub.lvl\nLevel1.txt||\n[]\n10-1\n");
  EXPECT_FALSE(run.FileExists("gone.lvl"));
  // None of these calls writes to the error stream, not even the refused rename.
  EXPECT_EQ(run.err, "");
}

TEST(FileGame, FileNameHelpers) {
  // Worked cases: filename_path keeps the trailing backslash, while filename_dir drops it except
  // at a root such as "C:\" or "\". The drive of a UNC name is the server and share. The extension
  // comes only from the last name and its last dot, so "a.b\level1" has none, and an empty new
  // extension removes the old one.
  struct Case {
    const char* call;
    const char* expected;
  } cases[] = {
      {"filename_name('C:\\games\\level1.txt')", "level1.txt"},
      {"filename_name('data/level1.txt')", "level1.txt"},
      {"filename_name('plain')", "plain"},
      {"filename_path('C:\\games\\level1.txt')", "C:\\games\\"},
      {"filename_path('plain')", ""},
      {"filename_dir('C:\\games\\level1.txt')", "C:\\games"},
      {"filename_dir('C:\\level1.txt')", "C:\\"},
      {"filename_dir('\\level1.txt')", "\\"},
      {"filename_dir('plain')", ""},
      {"filename_drive('C:\\games\\a.txt')", "C:"},
      {"filename_drive('\\\\server\\share\\a.txt')", "\\\\server\\share"},
      {"filename_drive('games\\a.txt')", ""},
      {"filename_ext('a.b\\level1.txt')", ".txt"},
      {"filename_ext('a.b\\level1')", ""},
      {"filename_ext('archive.tar.gz')", ".gz"},
      {"filename_change_ext('C:\\a.b\\level1.txt', '.sav')", "C:\\a.b\\level1.sav"},
      {"filename_change_ext('a.b\\level1', '.sav')", "a.b\\level1.sav"},
      {"filename_change_ext('level1.txt', '')", "level1"},
  };
  // code and expected grow in the same loop, so the nth printed line matches the nth case, and the
  // brackets make an empty result visible as "[]".
  std::string code, expected;
  for (const Case& c : cases) {
    code += "show_debug_message('[' + " + std::string(c.call) + " + ']');";
    expected += "[" + std::string(c.expected) + "]\n";
  }
  RGameRun run(CreateCodeGame(code));
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, expected);
}

TEST(FileGame, IniFiles) {
  // The three calls before any ini_open each report the undefined INI file, and a name with a
  // folder part is refused. options.ini does not exist when opened, so every read gives its
  // default (4.5 prints as "4.50"); the file is written afterwards, and the reads that follow see
  // its content.
  RGameRun run(CreateCodeGame(
      "ini_read_string('a', 'b', 'c'); ini_write_real('a', 'b', 1); ini_key_delete('a', 'b');"
      "ini_open('sub/options.ini');"
      "ini_open('options.ini');"  // missing file: every default
      "show_debug_message(ini_read_string('s', 'k', 'def') + ' ' + string(ini_read_real('s', 'k', "
      "4.5))"
      " + ' ' + string(ini_section_exists('s')));" +
      WriteBytes(
          "options.ini",
          "'; settings' + chr(13) + chr(10) + '[Main]' + chr(10) + ' Name = Ann Lee ' + chr(10) + "
          "'name=second' + chr(10) + ';volume=9' + chr(10) + 'url=a=b' + chr(10) + 'comma=1,5' + "
          "chr(10) + "
          "'exp=2e-3' + chr(10) + 'junk=12abc' + chr(10) + '[Other]' + chr(10) + 'k=v'") +
      "show_debug_message(ini_read_string('MAIN', 'NAME', '') + '|' + ini_read_string('main', "
      "'volume', 'none')"
      " + '|' + ini_read_string('main', 'url', ''));"
      "show_debug_message(string(ini_read_real('main', 'comma', 0) * 10) + ' ' + "
      "string(ini_read_real('main', 'exp', 0) == 0.002)"
      " + ' ' + string(ini_read_real('main', 'junk', 0)));"
      "show_debug_message(string(ini_key_exists('main', 'url')) + string(ini_key_exists('main', "
      "'volume'))"
      " + string(ini_section_exists('OTHER')) + string(ini_section_exists('none')));"
      "ini_write_string('main', 'name', 'Bo'); ini_write_real('main', 'level', 3); "
      "ini_write_real('new', 'r', 0.25);"
      "ini_key_delete('main', 'junk'); ini_section_delete('other'); ini_close();"
      "ini_write_string('a', 'b', 'c');"));
  EXPECT_EQ(run.status, 0) << run.err;
  // Worked reads: section and key names ignore case, the spaces around " Name = Ann Lee " are
  // trimmed, and the first of the two name lines wins. ";volume" is a comment, so the default
  // "none" comes back, and url splits at the first "=". "1,5" reads as 1.5 (times 10 gives 15),
  // "2e-3" equals 0.002, and "12abc" gives its leading 12.
  EXPECT_EQ(run.out, "def 4.50 0\nAnn Lee|none|a=b\n15 1 12\n1010\n");
  // After ini_close, the file keeps its comments and the second name line and rewrites the first
  // as "Name=Bo". It adds level=3 at the end of its section once junk is gone, adds [new], drops
  // [Other] with its key, and ends every line with CRLF. Reals are written as "3" and "0.25", not
  // with four decimals.
  EXPECT_EQ(
      run.ReadFile("options.ini"),
      "; settings\r\n[Main]\r\nName=Bo\r\nname=second\r\n;volume=9\r\nurl=a=b\r\ncomma=1,5\r\n"
      "exp=2e-3\r\nlevel=3\r\n[new]\r\nr=0.25\r\n");
  for (const char* message :
       {"Trying to read from undefined INI file", "Trying to write to undefined INI file",
        "Trying to change undefined INI file",
        "INI files must be located in the same directory as the program"})
    EXPECT_TRUE(Contains(run.err, message)) << message << "\n" << run.err;
}

TEST(FileGame, RegistryKeepsValuesBetweenRunsAndApartBetweenGames) {
  // XDG_DATA_HOME points at folders not yet made, and the store is expected to appear beneath it
  // at encore/registry.sqlite3.
  const std::string data = encore_test::MakeScratchFolder();
  REnvScope env("XDG_DATA_HOME", data + "/not/made/yet");
  const std::string read =
      "show_debug_message(registry_read_string('name') + ' ' + string(registry_read_real('score')) "
      "+ ' ' +"
      "string(registry_exists('name')) + string(registry_exists('other')) + ' ' +"
      "registry_read_string_ext('\\Software\\Shared', 'who') + ' ' + "
      "string(registry_read_real('name')));";
  // In the first run, with game id 1, every read is empty or 0. Root 1 holds its own value for the
  // shared key, and after registry_set_root(7) the read finds "game 1", the value written before
  // any root was set.
  RGameRun first(CreateCodeGame(
      read +
          "registry_write_string('name', 'Ann'); registry_write_real('score', 12.5);"
          "registry_write_string_ext('Software\\Shared', 'who', 'game 1');"
          "registry_set_root(1); registry_write_string_ext('Software\\Shared', 'who', 'machine');"
          "show_debug_message(registry_read_string_ext('Software\\Shared', 'who'));"
          "registry_set_root(7);"
          "show_debug_message(registry_read_string_ext('Software\\Shared', 'who'));",
      1));
  // The same game id sees its own plain entries again. Id 2 sees none of them, but keys named
  // through the _ext calls are shared between ids, with or without a leading backslash.
  RGameRun again(CreateCodeGame(read, 1));
  RGameRun other(CreateCodeGame(read, 2));
  EXPECT_EQ(first.out, " 0 00  0\nmachine\ngame 1\n") << first.err;
  // registry_read_real on the string entry "name" gives 0 in every run.
  EXPECT_EQ(again.out, "Ann 12.50 10 game 1 0\n") << again.err;
  EXPECT_EQ(other.out, " 0 00 game 1 0\n") << other.err;
  EXPECT_TRUE(std::filesystem::exists(data + "/not/made/yet/encore/registry.sqlite3"));
  std::filesystem::remove_all(data);
}

TEST(FileGame, ParametersAndEnvironment) {
  // The space and semicolon in the value must arrive unchanged.
  REnvScope env("ENCORE_TEST_VALUE", "a b;c");
  // Engine options come before game.exe and are not counted; the three game arguments, the last of
  // them empty, are. parameter_string(0) is the program name. Index 3 is the empty argument, and
  // index 4, past the count, is empty too, which together give the trailing "||".
  RGameRun run(
      CreateCodeGame("n = parameter_count(); s = string(n);"
                     "for (i = 0; i <= n + 1; i += 1) s += '|' + parameter_string(i);"
                     "show_debug_message(s);"
                     "show_debug_message(environment_get_variable('ENCORE_TEST_VALUE') + '|' +"
                     "environment_get_variable('ENCORE_NOT_SET_ANYWHERE'));"),
      {"--max-steps", "1"}, {"-level", "two words", ""});
  EXPECT_EQ(run.status, 0) << run.err;
  // An unset variable reads as an empty string.
  EXPECT_EQ(run.out, "3|game.exe|-level|two words||\na b;c|\n");
}

TEST(FileGame, ProgramsStartWithoutAShell) {
  // The argument text is split into words, with double quotes grouping, but ";", "touch" and
  // "$(...)" reach echo as plain words, so neither b nor c is made, and "d  e" keeps its two
  // spaces. Waiting on the call puts echo's output, which goes to the run's stdout, before
  // "after".
  RGameRun run(
      CreateCodeGame("execute_program('echo', 'a; touch b $(touch c) \"d  e\"', true);"
                     "show_debug_message('after');"
                     "execute_program('no-such-program-here', '', true);"));
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "a; touch b $(touch c) d  e\nafter\n");
  EXPECT_FALSE(run.FileExists("b"));
  EXPECT_FALSE(run.FileExists("c"));
  // A program that cannot start only writes this message; the game still exits with status 0.
  EXPECT_TRUE(Contains(run.err, "Cannot execute no-such-program-here")) << run.err;
}

TEST(FileGame, ShellOpenerGetsTheFileAsOneWord) {
  // The opener script prints each argument on its own line into a temporary file and then renames
  // it, so opened.txt appears only once it is complete.
  const std::string tools = encore_test::MakeScratchFolder();
  const std::string opener = tools + "/opener";
  std::ofstream(opener)
      << "#!/bin/sh\nprintf '%s\\n' \"$@\" > opened.tmp && mv opened.tmp opened.txt\n";
  chmod(opener.c_str(), 0755);
  REnvScope env("ENCORE_OPENER", opener);
  // The file "-rf" reaches the opener as "./-rf", and the parameter text is split like a command
  // line into "x" and "y z".
  RGameRun run(CreateCodeGame("execute_shell('-rf', 'x \"y z\"');"), {"--max-steps", "1"});
  EXPECT_EQ(run.status, 0) << run.err;
  // The opener runs on its own; wait for what it wrote.
  for (int i = 0; i < 200 && !run.FileExists("opened.txt"); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(25));
  // The opener writes into the run's working folder; the polling before this waits up to 200 times
  // 25 ms, five seconds in all.
  EXPECT_EQ(run.ReadFile("opened.txt"), "./-rf\nx\ny z\n");
  std::filesystem::remove_all(tools);
}

TEST(FileGame, SecureModeRefusesEveryWriterAndProgram) {
  // Each case pairs a call with the message it must print. All of them name a folder part or a
  // program, which secure mode refuses, except file_bin_open in mode 0, which fails with the plain
  // open error.
  struct Case {
    const char* call;
    const char* message;
  } cases[] = {
      {"file_text_open_write('sub/w.txt')", "In secure mode you cannot write file sub/w.txt"},
      {"file_text_open_append('sub\\a.txt')",
       "In secure mode you cannot append to file sub\\a.txt"},
      {"file_open_write('sub/w2.txt')", "In secure mode you cannot write file sub/w2.txt"},
      {"file_open_append('sub/a2.txt')", "In secure mode you cannot append to file sub/a2.txt"},
      {"file_bin_open('sub/b.bin', 1)", "In secure mode you cannot write file sub/b.bin"},
      {"file_bin_open('sub/b2.bin', 2)", "In secure mode you cannot write file sub/b2.bin"},
      {"file_bin_open('sub/b3.bin', 0)", "Error opening binary file."},
      {"file_delete('sub/../keep.txt')", "In Secure mode you cannot delete file sub/../keep.txt"},
      {"file_rename('keep.txt', 'sub/moved.txt')",
       "In Secure mode you cannot rename file keep.txt into sub/moved.txt"},
      {"file_copy('keep.txt', 'sub\\copy.txt')",
       "In Secure mode you cannot copy file keep.txt to sub\\copy.txt"},
      {"directory_create('sub/new')", "In Secure mode you cannot create directory sub/new"},
      {"registry_write_string_ext('Software\\Other', 'v', 'x')",
       "In Secure mode you cannot write registry entries in Software\\Other"},
      {"registry_write_real_ext('\\Software\\Other', 'v', 1)",
       "In Secure mode you cannot write registry entries in \\Software\\Other"},
      {"execute_program('touch', 'made', true)", "In Secure mode you cannot execute program touch"},
      {"execute_shell('keep.txt', '')", "In Secure mode you cannot execute program keep.txt"},
      {"export_include_file_location('x', 'y')",
       "In secure mode you cannot export a file to a location."},
  };
  const std::string data = encore_test::MakeScratchFolder();
  REnvScope env("XDG_DATA_HOME", data);
  const std::string tools = encore_test::MakeScratchFolder();
  // The registry store and the opener go to scratch folders, and the opener path names a file that
  // is never made, so no opener can start from it.
  REnvScope opener("ENCORE_OPENER", tools + "/missing-opener");
  std::string code =
      "show_debug_message(string(secure_mode)); directory_create('sub');"
      "t = file_text_open_write('keep.txt'); file_text_write_string(t, 'kept'); "
      "file_text_close(t);";
  // The calls run in table order, so their messages must appear in that order in the error stream.
  for (const Case& c : cases) code += std::string(c.call) + ";";
  // Names in the current folder still work.
  code +=
      "t = file_text_open_write('plain.txt'); file_text_close(t); file_copy('keep.txt', "
      "'copy.txt');"
      "file_delete('plain.txt'); registry_write_string('own', 'yes');"
      "show_debug_message(registry_read_string('own'));";
  RGameRun run(CreateCodeGame(code), {"--max-steps", "1", "--secure"});
  EXPECT_EQ(run.status, 0) << run.err;
  // Only secure_mode (1) and the plain registry read are printed; plain registry entries stay
  // writable.
  EXPECT_EQ(run.out, "1\nyes\n");
  std::size_t from = 0;
  // Each message is searched from where the previous one was found, which checks their order; from
  // stays put after a miss, so one missing message does not hide the rest.
  for (const Case& c : cases) {
    const std::size_t at = run.err.find(c.message, from);
    EXPECT_NE(at, std::string::npos) << c.call << "\n" << run.err.substr(from);
    if (at != std::string::npos) from = at;
  }
  // Nothing was written, moved or started.
  EXPECT_TRUE(std::filesystem::is_empty(run.folder() + "/sub"));
  // sub/../keep.txt names a file in the current folder, yet the delete is refused all the same, so
  // keep.txt keeps its text.
  EXPECT_EQ(run.ReadFile("keep.txt"), "kept");
  EXPECT_EQ(run.ReadFile("copy.txt"), "kept");
  // plain.txt was made and then deleted, showing that plain names stay writable.
  EXPECT_FALSE(run.FileExists("plain.txt"));
  EXPECT_FALSE(run.FileExists("made"));
  std::filesystem::remove_all(data);
  std::filesystem::remove_all(tools);
}

TEST(FileGame, StoredFlagTurnsSecureModeOn) {
  const std::string data = encore_test::MakeScratchFolder();
  REnvScope env("XDG_DATA_HOME", data);
  const std::string key = "\\Software\\Zelmor\\Version 7\\Preferences";
  // A real 1 is written straight into the store the run will read, since the path matches
  // XDG_DATA_HOME plus encore/registry.sqlite3.
  RRegistryValue on;
  on.kind = RRegistryValue::Kind::Real;
  on.real = 1;
  PlatformRegistryUse(data + "/encore/registry.sqlite3");
  ASSERT_TRUE(PlatformRegistryWrite(RegistryRoot::CurrentUser, key, "Warning", on))
      << PlatformRegistryError();
  const std::string code =
      "show_debug_message(string(secure_mode)); execute_program('touch', 'made', true);";
  // With only the Warning value set, secure mode stays off and touch makes its file.
  RGameRun half(CreateCodeGame(code));
  EXPECT_EQ(half.out, "0\n");
  EXPECT_TRUE(half.FileExists("made"));
  ASSERT_TRUE(PlatformRegistryWrite(RegistryRoot::CurrentUser, key, "ZelmorRunning", on));
  PlatformRegistryUse("");
  // With a second value under the same key also set to 1, the run starts with secure_mode 1 and
  // execute_program is refused.
  RGameRun both(CreateCodeGame(code));
  EXPECT_EQ(both.out, "1\n");
  EXPECT_FALSE(both.FileExists("made"));
  std::filesystem::remove_all(data);
}

}  // namespace
