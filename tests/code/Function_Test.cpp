// The function registry, the identifier space, the reading of arguments and
// the constant table.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "code/Code_Arguments.h"
#include "code/Code_Constant.h"
#include "code/Code_Function.h"
#include "code/Variable_BuiltIn.h"
#include "data/Resource_Store.h"
#include "functions/Function_Families.h"
#include "support/Encore_Process.h"
#include "support/Test_Main.h"

using namespace std::literals;

namespace {

// Gives back its first argument, or the string "none" when called with no arguments. It is
// registered under two names, so one body serves both a free-count entry and a fixed-count entry.
void F_TestEcho(CInstance*, CInstance*, int argc, RValue& result, RValue* args) {
  result = argc > 0 ? args[0] : RValue::String("none"sv);
}

// Only the side effect of this initialiser matters. It hands the lambda to RegisterForTests while
// this unit's statics are set up, and the bool itself is never read.
[[maybe_unused]] const bool kTestFunctions = RegisterForTests([] {
  // The counts given here, -1 and 2, are what FunctionArgumentCount reports back for these names
  // in the first registry test.
  RegisterFunction("test_echo", &F_TestEcho, -1);
  RegisterFunction("test_fixed", &F_TestEcho, 2);
});

// Installs one extension function named "ext_twice" (id 0, one argument) for
// the life of the fixture.
class ExtensionFixture : public ::testing::Test {
 protected:
  // The whole seam is copied before its hooks are replaced, so TearDown can put every hook back
  // for the tests that follow.
  void SetUp() override {
    saved_ = g_extension_functions;
    // Only "ext_twice" resolves, to extension id 0; -1 for any other name means no match.
    g_extension_functions.find = [](std::string_view name) { return name == "ext_twice" ? 0 : -1; };
    // Unknown ids give -100, the same value FunctionArgumentCount reports for identifiers that
    // name nothing.
    g_extension_functions.argument_count = [](int id) { return id == 0 ? 1 : -100; };
    g_extension_functions.call = [](int, CInstance*, CInstance*, RValue* args, int,
                                    RValue& result) {
      // Doubles the first argument, so 21 becomes 42. The argument count passed in is ignored.
      result.SetReal(args[0].real * 2);
      return true;
    };
  }
  void TearDown() override { g_extension_functions = saved_; }
  ExtensionFunctionSeam saved_;
};

TEST(FunctionRegistry, FindsBuiltinsAndReportsTheirCounts) {
  int id = -1;
  ASSERT_TRUE(FindFunction("test_echo", id));
  // Built-in ids sit below kScriptIdBase, which keeps them apart from the script and extension
  // spaces.
  EXPECT_LT(id, kScriptIdBase);
  EXPECT_EQ(FunctionArgumentCount(id), -1);
  ASSERT_TRUE(FindFunction("test_fixed", id));
  EXPECT_EQ(FunctionArgumentCount(id), 2);
  ASSERT_TRUE(FindFunction("show_debug_message", id));
  EXPECT_EQ(FunctionArgumentCount(id), 1);
  EXPECT_FALSE(FindFunction("no_such_function", id));
  // Lookup is case sensitive, so a name differing only in letter case is not found.
  EXPECT_FALSE(FindFunction("Test_Echo", id)) << "names match exactly";
}

// Splits text at newlines. getline stops at the end of input, so a trailing newline adds no empty
// last entry.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// This program links its units in another order than encore and registers
// functions and variables of its own, yet every built-in has the identifier
// it has in encore: the one list of families decides them. Registering the
// built-ins again changes nothing.
TEST(FunctionRegistry, IdentifiersComeFromTheFamilyListAlone) {
  // Both counts are taken before registering again; equal counts afterwards show that a second
  // registration adds no entries.
  const int functions = BuiltinFunctionCount(), variables = BuiltinVariableCount();
  RegisterBuiltinFunctions();
  RegisterBuiltinVariables();
  EXPECT_EQ(BuiltinFunctionCount(), functions);
  EXPECT_EQ(BuiltinVariableCount(), variables);

  // The lower bound catches an empty or cut-off listing. The upper bound holds because this
  // program registers test functions beyond encore's built-ins.
  const std::vector<std::string> listed = Lines(encore_test::RunEncore({"--list-functions"}).out);
  ASSERT_GT(listed.size(), 400u);
  ASSERT_LT(listed.size(), static_cast<std::size_t>(functions));
  for (std::size_t id = 0; id < listed.size(); ++id) {
    const RFunction& f = BuiltinFunction(static_cast<int>(id));
    // Each line is "name<TAB>argc" in id order. Matching line by line proves both programs give
    // every built-in the same id.
    ASSERT_EQ(f.name + "\t" + std::to_string(f.argc), listed[id]) << id;
  }
  // Test-only functions are numbered after every built-in encore knows.
  EXPECT_GE(BuiltinFunctionIndex("test_echo"), static_cast<int>(listed.size()));

  const std::vector<std::string> names = Lines(encore_test::RunEncore({"--list-variables"}).out);
  ASSERT_GT(names.size(), 150u);
  ASSERT_LT(names.size(), static_cast<std::size_t>(variables));
  for (std::size_t id = 0; id < names.size(); ++id) {
    const RBuiltinVariable& v = BuiltinVariableAt(static_cast<int>(id));
    // Variable lines end in "rw" or "ro" according to whether the variable is writable.
    ASSERT_EQ(v.name + (v.writable ? "\trw" : "\tro"), names[id]) << id;
  }
}

// Every real reads as a defined integer and truth value, and an argument of
// the other kind reads as 0 or the empty string.
TEST(FunctionArguments, EveryRealHasOneMeaning) {
  constexpr double kInf = std::numeric_limits<double>::infinity();
  constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
  // Integers come from truncation toward zero, so 2.5 gives 2 and -2.5 gives -2. NaN, the
  // infinities and reals beyond the int64 range all give int64 min. The int32 value is the low 32
  // bits: 4294967301 is 2^32 + 5, so it reads as 5, and int64 min reads as 0. Truth holds from 0.5
  // upward, so 0.5 is true and the double just below it is false.
  const struct {
    double real;
    std::int64_t int64;
    std::int32_t int32;
    bool truth;
  } cases[] = {
      {std::nan(""), kMin, 0, false},
      {kInf, kMin, 0, true},
      {-kInf, kMin, 0, false},
      {1e300, kMin, 0, true},
      {-1e300, kMin, 0, false},
      {2.5, 2, 2, true},
      {-2.5, -2, -2, false},
      {0.5, 0, 0, true},
      {0.49999999999999994, 0, 0, false},
      {4294967301.0, 4294967301LL, 5, true},
  };
  for (const auto& c : cases) {
    const RValue v = RValue::Real(c.real);
    EXPECT_EQ(ArgInt64(v), c.int64) << c.real;
    EXPECT_EQ(ArgInt32(v), c.int32) << c.real;
    EXPECT_EQ(ArgBool(v), c.truth) << c.real;
    EXPECT_EQ(ArgString(v), "") << c.real;
  }
  // A string reads as 0 numerically even when its text is a number, such as "12".
  const RValue text = RValue::String("12"sv);
  EXPECT_EQ(ArgReal(text), 0.0);
  EXPECT_EQ(ArgInt64(text), 0);
  EXPECT_FALSE(ArgBool(text));
  EXPECT_EQ(ArgString(text), "12");
}

TEST(FunctionRegistry, IdentifiersThatNameNothingCountAsNoCall) {
  // Each id lies outside what is registered: negative, one past the last built-in, or in the
  // script and extension spaces with nothing installed there. All of them give -100.
  for (int id : {-1, BuiltinFunctionCount(), 99999, kScriptIdBase, kScriptIdBase + 7,
                 kExtensionIdBase, kExtensionIdBase + 3})
    EXPECT_EQ(FunctionArgumentCount(id), -100) << id;
}

TEST(FunctionRegistry, CallsBuiltinWithResultPresetToZero) {
  int id = -1;
  ASSERT_TRUE(FindFunction("test_echo", id));
  RValue args[kMaxFunctionArguments];
  args[0] = RValue::String("hello"sv);
  RValue result = RValue::String("stale"sv);
  // test_echo overwrites the result itself, so the echoed "hello" replaces "stale".
  ASSERT_TRUE(CallFunction(id, nullptr, nullptr, args, 1, result));
  EXPECT_EQ(result.str.view(), "hello");

  int debug_id = -1;
  ASSERT_TRUE(FindFunction("show_debug_message", debug_id));
  result = RValue::String("stale"sv);
  // show_debug_message prints its argument and a newline but writes no result. Finding real 0
  // afterwards shows CallFunction resets the result before calling.
  testing::internal::CaptureStdout();
  ASSERT_TRUE(CallFunction(debug_id, nullptr, nullptr, args, 1, result));
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "hello\n");
  EXPECT_TRUE(result.IsReal());
  EXPECT_EQ(result.real, 0.0);
}

TEST(FunctionRegistry, UnknownIdentifiersDoNothing) {
  RValue args[kMaxFunctionArguments];
  // Unknown ids still return true and leave the result exactly as it was, unlike a real call,
  // which resets it to 0.
  for (int id : {-5, BuiltinFunctionCount(), kScriptIdBase + 12, kExtensionIdBase + 40}) {
    RValue result = RValue::String("kept"sv);
    EXPECT_TRUE(CallFunction(id, nullptr, nullptr, args, 0, result)) << id;
    EXPECT_EQ(result.str.view(), "kept") << id;
  }
  int id = -1;
  ASSERT_TRUE(FindFunction("test_echo", id));
  RValue result = RValue::String("kept"sv);
  // A call with more than kMaxFunctionArguments arguments is ignored in the same way: true is
  // returned and the result kept.
  EXPECT_TRUE(CallFunction(id, nullptr, nullptr, args, kMaxFunctionArguments + 1, result));
  EXPECT_EQ(result.str.view(), "kept");
}

TEST_F(ExtensionFixture, ExtensionFunctionsComeBeforeBuiltinsAndDispatchById) {
  int id = -1;
  ASSERT_TRUE(FindFunction("ext_twice", id));
  // Extension id 0 is placed at kExtensionIdBase, so extension ids never collide with built-in
  // ids.
  EXPECT_EQ(id, kExtensionIdBase);
  EXPECT_EQ(FunctionArgumentCount(id), 1);
  RValue args[kMaxFunctionArguments];
  args[0] = RValue::Real(21);
  RValue result;
  ASSERT_TRUE(CallFunction(id, nullptr, nullptr, args, 1, result));
  EXPECT_EQ(result.real, 42.0);

  // Once find also claims "test_echo", the extension wins, because extensions are searched before
  // built-ins.
  g_extension_functions.find = [](std::string_view name) { return name == "test_echo" ? 0 : -1; };
  ASSERT_TRUE(FindFunction("test_echo", id));
  EXPECT_EQ(id, kExtensionIdBase) << "an extension function hides a built-in of its name";
}

TEST(ConstantTable, BuiltinConstantsHaveTheirValues) {
  // Names and values are checked exactly as listed, including the spelling "cr_arrrow".
  const std::pair<const char*, double> cases[] = {
      {"self", -1},          {"local", -7},           {"pi", 3.141592653589793},
      {"c_orange", 4235519}, {"c_silver", 12632256},  {"bm_src_alpha_sat", 11},
      {"vk_f12", 123},       {"vk_numpad9", 105},     {"vk_ralt", 165},
      {"ev_keyrelease", 10}, {"ev_joystick2_button8", 43}, {"ev_mouse_wheel_down", 61},
      {"ev_user15", 25},     {"ev_close_button", 30}, {"cr_arrrow", -2},
      {"cr_size_all", -22},  {"pt_shape_snow", 13},   {"ps_change_motion", 2},
      {"ef_snow", 11},       {"fa_archive", 32},      {"mb_any", -1},
  };
  for (const auto& [name, expected] : cases) {
    RValue v;
    ASSERT_TRUE(FindConstant(name, v)) << name;
    EXPECT_TRUE(v.IsReal()) << name;
    EXPECT_EQ(v.real, expected) << name;
  }
  RValue v;
  // Lookup is case sensitive, and the vk_ function keys stop at vk_f12.
  EXPECT_FALSE(FindConstant("c_RED", v));
  EXPECT_FALSE(FindConstant("vk_f13", v));
}

TEST(ConstantTable, LaterDefinitionsHideEarlierOnes) {
  const int builtins = ConstantCount();
  // A defined constant hides the built-in c_red, and the second "greeting" hides the first.
  DefineConstant("c_red", RValue::Real(7));
  DefineConstant("greeting", RValue::String("hi"sv));
  DefineConstant("greeting", RValue::String("hello"sv));
  RValue v;
  ASSERT_TRUE(FindConstant("c_red", v));
  EXPECT_EQ(v.real, 7.0);
  ASSERT_TRUE(FindConstant("greeting", v));
  EXPECT_EQ(v.str.view(), "hello");

  // Every game-defined constant is dropped, which brings the count back to the built-ins and c_red
  // back to 255.
  ResetGameConstants();
  EXPECT_EQ(ConstantCount(), builtins);
  ASSERT_TRUE(FindConstant("c_red", v));
  EXPECT_EQ(v.real, 255.0);
  EXPECT_FALSE(FindConstant("greeting", v));
}

// Resource names outrank both defined and built-in constants: c_red gives object 2 and rm_start
// gives room 6 rather than 99. Objects are searched before sprites, so "player" gives 0, not 4.
// Within one kind, the lowest index with a given name wins, and the unnamed slot 1 matches
// nothing.
TEST(ConstantTable, ResourceNamesComeFirstInKindOrder) {
  CResourceStore<int> objects(ResourceKind::Object);
  CResourceStore<int> sprites(ResourceKind::Sprite);
  CResourceStore<int> rooms(ResourceKind::Room);
  objects.Set(0, "player", std::make_unique<int>(0));
  objects.Set(1, "", nullptr);
  objects.Set(2, "c_red", std::make_unique<int>(2));
  objects.Set(3, "c_red", std::make_unique<int>(3));
  sprites.Set(4, "player", std::make_unique<int>(4));
  sprites.Set(5, "spr_hero", std::make_unique<int>(5));
  rooms.Set(6, "rm_start", std::make_unique<int>(6));
  DefineConstant("rm_start", RValue::Real(99));
  const std::pair<const char*, double> cases[] = {
      {"player", 0}, {"c_red", 2}, {"spr_hero", 5}, {"rm_start", 6}};
  for (const auto& [name, expected] : cases) {
    RValue v;
    ASSERT_TRUE(FindConstant(name, v)) << name;
    EXPECT_EQ(v.real, expected) << name;
  }
  // With slot 2 removed, the next object named "c_red", at slot 3, is found.
  objects.Remove(2);
  RValue v;
  ASSERT_TRUE(FindConstant("c_red", v));
  EXPECT_EQ(v.real, 3.0) << "a deleted slot is skipped";
  // This drops the rm_start definition made above, so later tests see only the built-in constants.
  ResetGameConstants();
}

}  // namespace
