// Native libraries and extension packages in whole games: the example
// library called through a package and through external_define, a libc
// function with reals and strings, secure mode refusing libraries, and
// hostile package records failing the load without writing anything outside
// the temporary folder.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "Game_Run.h"
#include "pack/Pack_Extension.h"
#include "pack/Pack_Game.h"
#include "pack/Pack_Object.h"
#include "pack/Pack_Room.h"
#include "support/Encore_Process.h"

namespace {

namespace fs = std::filesystem;

// Same single-room game as the other game tests: one obj_main instance whose create event runs
// `code` once.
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

bool Contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

std::vector<std::uint8_t> Bytes(const std::string& text) { return {text.begin(), text.end()}; }

// Reads the whole file at the path ENCORE_EXAMPLE_LIBRARY in binary. A file that cannot be opened
// gives an empty vector.
std::vector<std::uint8_t> ExampleLibrary() {
  std::ifstream in(ENCORE_EXAMPLE_LIBRARY, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// `types` fills argument_types from index 0 and any further entries keep their defaults. `types`
// must fit argument_types; the longest list used here has five entries.
PackExtensionFunction Function(const std::string& name, int id, int argc,
                               std::vector<int> types = {}, int result = 2) {
  PackExtensionFunction f;
  f.name = name;
  f.id = id;
  f.argc = argc;
  for (std::size_t i = 0; i < types.size(); ++i) f.argument_types[i] = types[i];
  f.result_type = result;
  return f;
}

// The example package: the library shipped as "encore_example.dll" whose
// Linux build lies beside it as "encore_example.so", and a file of
// game-language functions with an initialisation function.
PackExtensionPackage ExamplePackage() {
  PackExtensionPackage package;
  package.name = "Example";
  package.folder_name = "example";
  PackExtensionFile native;
  native.file_name = "encore_example.dll";
  native.kind = 1;
  // These bytes are not a library. The example_add and example_greet results in
  // ThePackagesFunctionsAndConstants therefore depend on the .so entry that holds the real example
  // library.
  native.contents = Bytes("MZ not a library for this system");
  native.functions = {Function("example_add", 3, 2, {2, 2}),
                      Function("example_greet", 7, 1, {1}, 1),
                      Function("example_weighted", 8, 5, {2, 2, 1, 2, 2})};
  // The constant's value is an expression: EXAMPLE_ANSWER prints 42.
  native.constants = {{"EXAMPLE_ANSWER", "40 + 2"}};
  PackExtensionFile linux_build;
  linux_build.file_name = "encore_example.so";
  linux_build.kind = 4;
  linux_build.contents = ExampleLibrary();
  PackExtensionFile language;
  language.file_name = "example.gml";
  language.kind = 2;
  language.init_name = "example_init";
  language.functions = {Function("example_double", 1000, 1), Function("example_init", 1001, 0),
                        Function("example_twice", 1002, 1)};
  // example_twice runs the code of example_double under its external name, so example_twice(4)
  // prints 8.
  language.functions[2].external_name = "example_double";
  // The #define lines split the CRLF text into the two functions. example_init sets
  // global.started, which the game prints as 'yes'.
  language.contents = Bytes(
      "// helpers\r\n#define example_double\r\nreturn argument0 * 2;\r\n"
      "#define example_init\r\nglobal.started = 'yes';\r\n");
  package.files = {native, linux_build, language};
  return package;
}

// Traced: 2 + 3.5 prints 5.50; 21 doubled is 42; five 1s give 15. Through external_define, 1.25 +
// 2 is 3.25, 'four' has length 4, and 'ab' repeated 3 times is ababab.
TEST(ExtensionGame, ThePackagesFunctionsAndConstants) {
  GameWriter game = CodeGame(
      "show_debug_message(string(example_add(2, 3.5)) + ' ' + example_greet('bob'));"
      "show_debug_message(string(example_double(21)) + ' ' + string(example_twice(4)));"
      "show_debug_message(string(EXAMPLE_ANSWER) + ' ' + global.started);"
      // Five arguments: all are passed as reals.
      "show_debug_message(string(example_weighted(1, 1, 1, 1, 1)));"
      // The same library through external_define.
      "lib = '" ENCORE_EXAMPLE_LIBRARY
      "';"
      "a = external_define(lib, 'example_add', dll_cdecl, ty_real, 2, ty_real, ty_real);"
      "g = external_define1(lib, 'example_greet', ty_string, ty_string);"
      "l = external_define(lib, 'example_length', dll_stdcall, ty_real, 1, ty_string);"
      "r = external_define2(lib, 'example_repeat', ty_string, ty_real, ty_string);"
      "show_debug_message(string(external_call(a, 1.25, 2)) + ' ' + external_call1(g, 'ann') + "
      "' ' + string(external_call(l, 'four')) + ' ' + external_call2(r, 'ab', 3));");
  AddExtensionPackage(game, ExamplePackage());
  RGameRun run(game);
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "5.50 Hello, bob!\n42 8\n42 yes\n15\n3.25 Hello, ann! 4 ababab\n");
}

TEST(ExtensionGame, ExternalCallOfTheCLibrary) {
  // Set before the run starts so the game's getenv call can read it, and removed afterwards.
  setenv("ENCORE_EXTERNAL_TEST", "from the environment", 1);
  RGameRun run(CodeGame(
      "env = external_define('libc.so.6', 'getenv', dll_cdecl, ty_string, 1, ty_string);"
      "atof = external_define('libc.so.6', 'atof', dll_cdecl, ty_real, 1, ty_string);"
      "pw = external_define('libm.so.6', 'pow', dll_cdecl, ty_real, 2, ty_real, ty_real);"
      "show_debug_message(external_call(env, 'ENCORE_EXTERNAL_TEST') + '|' + "
      "external_call(env, 'ENCORE_NOT_SET_ANYWHERE') + '|' + string(external_call(atof, '2.5')) + "
      "'|' + string(external_call(pw, 2, 10)));"
      // Defining twice gives two ids; freeing the library silences both.
      "p2 = external_define('libm.so.6', 'pow', dll_cdecl, ty_real, 2, ty_real, ty_real);"
      "show_debug_message(string(p2 != pw) + ' ' + string(external_call(p2, 3, 2)));"
      // A wrong argument count and an unknown id do nothing.
      "show_debug_message(string(external_call(pw, 3)) + ' ' + string(external_call(99, 1)));"
      "external_free('LIBM.so.6');"
      "show_debug_message(string(external_call(pw, 2, 2)) + ' ' + string(external_call(p2, 2, 2)));"
      "show_debug_message(string(external_define('libc.so.6', 'no_such_function', 0, 0, 0)));"
      "show_debug_message(string(external_define('no_such_library.dll', 'f', 0, 0, 0)));"
      "external_define('libm.so.6', 'pow', 0, 0, 5, 0, 0, 1, 0, 0);"
      "external_define('libm.so.6', 'pow', 0, 0, 2, 0);"));
  unsetenv("ENCORE_EXTERNAL_TEST");
  EXPECT_EQ(run.status, 0) << run.err;
  // Traced: getenv of an unset name gives an empty string; atof gives 2.50; pow(2, 10) is 1024.
  // The second define gets its own id (1) and pow(3, 2) is 9. After external_free with the name in
  // other case, both ids give 0, and unknown functions or libraries give -1.
  EXPECT_EQ(run.out, "from the environment||2.50|1024\n1 9\n0 0\n0 0\n-1\n-1\n");
  for (const char* message :
       {"Error defining an external function.",
        "DLL functions with more than 4 arguments cannot have string arguments",
        "Wrong number of arguments to external_define()"})
    EXPECT_TRUE(Contains(run.err, message)) << message << "\n" << run.err;
}

// With the init name cleared, the package no longer stops the start, so the game runs. In secure
// mode the two defines give 0 and the package function gives 0.
TEST(ExtensionGame, SecureModeLoadsNoLibrary) {
  PackExtensionPackage package = ExamplePackage();
  package.files[2].init_name.clear();  // the game starts; its calls are refused
  GameWriter game = CodeGame(
      "show_debug_message(string(external_define('libm.so.6', 'pow', 0, 0, 2, 0, 0)));"
      "show_debug_message(string(external_define2('libm.so.6', 'pow', 0, 0, 0)));"
      "show_debug_message(string(example_add(1, 2)));");
  AddExtensionPackage(game, package);
  RGameRun run(game, {"--max-steps", "1", "--secure"});
  EXPECT_EQ(run.out, "0\n0\n") << run.err;
  EXPECT_TRUE(Contains(run.err, "In secure mode you cannot use DLLs")) << run.err;
  EXPECT_TRUE(Contains(run.err, "In secure mode you cannot use extension packages.")) << run.err;
}

// With the package's init function in place, secure mode stops the game before the create event,
// so nothing is printed.
TEST(ExtensionGame, InitialisationRefusedInSecureMode) {
  GameWriter game = CodeGame("show_debug_message('started');");
  AddExtensionPackage(game, ExamplePackage());
  RGameRun run(game, {"--max-steps", "1", "--secure"});
  EXPECT_EQ(run.out, "");
  EXPECT_TRUE(Contains(run.err, "In secure mode you cannot use extension packages.")) << run.err;
}

// Sets TMPDIR for one scope, so that the run's temporary folder is made in a
// folder the test can inspect afterwards.
class RTempScope {
 public:
  // mkdtemp creates the uniquely named folder. old_ is optional so an unset TMPDIR is told apart
  // from an empty one and unset again afterwards.
  RTempScope() {
    char tmpl[] = "/tmp/encore_ext_XXXXXX";
    folder_ = mkdtemp(tmpl);
    if (const char* old = getenv("TMPDIR")) old_ = old;
    setenv("TMPDIR", folder_.c_str(), 1);
  }
  ~RTempScope() {
    if (old_)
      setenv("TMPDIR", old_->c_str(), 1);
    else
      unsetenv("TMPDIR");
    std::error_code ec;
    // The error_code overload keeps the destructor from throwing if removal fails.
    fs::remove_all(folder_, ec);
  }
  // Every path below the folder.
  std::vector<std::string> Entries() const {
    // An empty result means the run left no file or folder behind in its temporary folder.
    std::vector<std::string> out;
    for (const auto& e : fs::recursive_directory_iterator(folder_))
      out.push_back(e.path().string());
    return out;
  }
  const std::string& folder() const { return folder_; }

 private:
  std::string folder_;
  std::optional<std::string> old_;
};

// Each case spoils one record of a fresh example package under its own TMPDIR. Out-of-range ids,
// package folders that climb, are absolute or are empty, and file names that climb or are absolute
// must each stop the load with a nonzero status and no output.
TEST(ExtensionGame, HostileRecordsFailTheLoad) {
  struct Case {
    const char* what;
    void (*spoil)(PackExtensionPackage&);
  };
  const Case cases[] = {
      {"negative id", [](PackExtensionPackage& p) { p.files[0].functions[0].id = -1; }},
      {"huge id",
       [](PackExtensionPackage& p) { p.files[0].functions[0].id = 2147483647 - 499999; }},
      {"folder ..", [](PackExtensionPackage& p) { p.folder_name = "../x"; }},
      {"folder absolute", [](PackExtensionPackage& p) { p.folder_name = "/tmp/encore_escape"; }},
      {"folder drive", [](PackExtensionPackage& p) { p.folder_name = "C:\\games"; }},
      {"folder empty", [](PackExtensionPackage& p) { p.folder_name = ""; }},
      {"file ..", [](PackExtensionPackage& p) { p.files[1].file_name = "..\\..\\x.so"; }},
      {"file absolute",
       [](PackExtensionPackage& p) { p.files[1].file_name = "/tmp/encore_escape.so"; }},
  };
  for (const Case& c : cases) {
    RTempScope temp;
    PackExtensionPackage package = ExamplePackage();
    c.spoil(package);
    GameWriter game = CodeGame("show_debug_message('started');");
    AddExtensionPackage(game, package);
    RGameRun run(game);
    EXPECT_NE(run.status, 0) << c.what;
    EXPECT_EQ(run.out, "") << c.what;
    EXPECT_TRUE(Contains(run.err, "Error in loading extension packages.")) << c.what << "\n"
                                                                           << run.err;
    // The run's temporary folder is gone and nothing was written beside it.
    EXPECT_TRUE(temp.Entries().empty()) << c.what;
    EXPECT_FALSE(fs::exists("/tmp/encore_escape")) << c.what;
    EXPECT_FALSE(fs::exists("/tmp/encore_escape.so")) << c.what;
    EXPECT_FALSE(run.FileExists("x.so")) << c.what;
  }
}

}  // namespace

namespace {

// The example project of examples/extension, packed by the build.
TEST(ExtensionGame, TheExampleProject) {
  // Runs the packed example project directly, without a display and without a frame limit, and
  // checks its four lines of output.
  const auto run = encore_test::RunEncore({"--headless", "--unthrottled", EXTENSION_GAME});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out,
            "package: 5.50 Hello, player!\n"
            "package: 100 101 42 started\n"
            "external: 42 Hello, world!\n"
            "Example package finished\n");
}

}  // namespace
