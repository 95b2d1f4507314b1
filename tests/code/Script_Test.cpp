// Scripts: the section reader and the record writer, compiling at start,
// calls by identifier with their argument slots and results, and the game's
// constants.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "code/Code_Constant.h"
#include "code/Code_Error.h"
#include "code/Code_Error_Compile.h"
#include "code/Code_Exec.h"
#include "code/Code_Function.h"
#include "code/Instance_Seam.h"
#include "code/Variable_Class.h"
#include "pack/Pack_Game.h"
#include "pack/Pack_Script.h"
#include "support/Test_Main.h"

using namespace std::literals;

namespace {

// leave_error(): leaves a message formed in the error channel and returns
// normally, as a function that keeps a failure's message for its caller does.
void F_LeaveError(CInstance*, CInstance*, int, RValue&, RValue*) {
  // A formed message is left behind while the function still returns normally;
  // FailureInACallFromCodeFormsItsOwnMessage checks that a later script failure starts its own
  // message instead of building on this one.
  CompileErrorInText("stale", false, 1, "stale message");
}

// Nothing reads the constant; it is a namespace-scope initialiser so that RegisterForTests
// receives the registration lambda for leave_error before any test runs.
[[maybe_unused]] const bool kFunctions =
    RegisterForTests([] { RegisterFunction("leave_error", &F_LeaveError, 0); });

// A stand-in for an instance: only its variables.
struct FakeInstance {
  // The seam's variables callback in Scripts::SetUp returns the address of this list, so scripts'
  // instance variables land here.
  CVariableList variables;
};

// Only the seam callbacks installed in Scripts::SetUp cast the pointer back to FakeInstance and
// touch it.
CInstance* AsInstance(FakeInstance& f) { return reinterpret_cast<CInstance*>(&f); }

// One script per entry; an empty name leaves the slot empty.
CStream ScriptsSection(const std::vector<std::pair<std::string, std::string>>& scripts) {
  std::vector<PackRecord> records;
  for (const auto& [name, code] : scripts) {
    PackRecord r;
    // An empty name marks the slot absent and leaves its bytes empty, but the slot still counts:
    // {"a",…},{"",""},{"c",…} gives scripts at slots 0 and 2.
    r.present = !name.empty();
    r.name = name;
    if (r.present) r.bytes = StreamBytes(ScriptRecord(code));
    records.push_back(std::move(r));
  }
  CStream out;
  // 400 is the section's version number, the value DamagedSectionsFail changes to 401.
  WriteResourceList(out, 400, records);
  // Rewinds so LoadScripts reads from the first byte rather than from the end where writing left
  // the position.
  out.Seek(0);
  return out;
}

// Loads and compiles scripts with an instance seam that knows fake
// instances, a clean error state and no game constants; everything is put
// back afterwards.
class Scripts : public ::testing::Test {
 protected:
  void SetUp() override {
    // Saved whole and restored in TearDown, since every callback below is replaced for the
    // duration of one test.
    saved_seam_ = g_instances;
    g_instances.variables = [](CInstance* inst) {
      // Every CInstance handed to scripts under this fixture must really be a FakeInstance for
      // this cast to hold.
      return &reinterpret_cast<FakeInstance*>(inst)->variables;
    };
    // No instance ever counts as destroyed, so no access is skipped for that reason.
    g_instances.destroyed = [](CInstance*) { return false; };
    // Temporaries are heap FakeInstances that free_temporary deletes, so each make_temporary pairs
    // with one free_temporary.
    g_instances.make_temporary = []() { return AsInstance(*new FakeInstance); };
    g_instances.free_temporary = [](CInstance* inst) {
      delete reinterpret_cast<FakeInstance*>(inst);
    };
    // Errors, globals and game constants are process-wide state, so each test starts from empty
    // ones.
    ResetErrorState();
    ResetGlobals();
    ResetGameConstants();
  }
  void TearDown() override {
    // g_arguments is a global array of argument slots; resetting each to a fresh real 0 keeps
    // values written by one test from showing up in the next.
    for (RValue& slot : g_arguments) slot = RValue();
    ::Scripts().Clear();
    g_instances = saved_seam_;
    ResetErrorState();
    ResetGameConstants();
    // Clears the compile error too, since several tests end with a failed script whose message is
    // still formed.
    ClearCompileError();
  }
  // ASSERT_TRUE inside a void helper only returns from the helper, so a failed load or compile
  // lets the test body go on with whatever was loaded.
  void Load(const std::vector<std::pair<std::string, std::string>>& scripts) {
    CStream section = ScriptsSection(scripts);
    ASSERT_TRUE(LoadScripts(section));
    ASSERT_TRUE(CompileScripts());
  }
  // Calls a script by name as game code would, with real arguments.
  RValue CallWith(std::string_view name, std::initializer_list<double> reals) {
    int id = -1;
    EXPECT_TRUE(FindFunction(name, id)) << name;
    // Sized to the maximum argument count, so at most kMaxFunctionArguments reals may be passed.
    RValue args[kMaxFunctionArguments];
    int n = 0;
    for (double r : reals) args[n++] = RValue::Real(r);
    // Preset to the string "stale" so a test can tell whether the call wrote a result:
    // FailuresStackScriptNames sees "ERROR" there after a failure.
    RValue result = RValue::String("stale"sv);
    // The fake self serves as both self and other; last_ok_ keeps CallFunction's status for tests
    // that look at failures.
    last_ok_ = CallFunction(id, AsInstance(self_), AsInstance(self_), args, n, result);
    return result;
  }
  FakeInstance self_;
  // Status of the most recent CallWith, false until one succeeds.
  bool last_ok_ = false;
  InstanceSeam saved_seam_;
};

TEST(ScriptRecord, TextIsScrambledFlatWithTheScriptSeed) {
  // The script text is 6 characters long, the length written into the expected block below.
  CStream record = ScriptRecord("x = 1;");
  record.Seek(0);
  // The record opens with the version number 400 before its compressed block.
  EXPECT_EQ(record.ReadInt(), 400);
  CStream block = record.ReadCompressedBlock();
  // The length's four bytes are scrambled with the text.
  CStream length;
  length.WriteInt(6);
  // The expected bytes are made by scrambling the length the same way, so they need not be written
  // out by hand.
  ScrambleFlat(length, kScriptScrambleSeed, 0, 0);
  // Four scrambled length bytes followed by six bytes, one for each character of the text.
  const std::vector<std::uint8_t> expected = {length.Bytes()[0], length.Bytes()[1],
                                              length.Bytes()[2], length.Bytes()[3],
                                              0xba, 0x2d, 0x7f, 0x2d, 0x74, 0x1b};
  EXPECT_EQ(block.Bytes(), expected);
}

TEST_F(Scripts, SectionKeepsSlotsNamesAndTexts) {
  CStream section = ScriptsSection({{"first", "a = 1;"}, {"", ""}, {"third", "return 3;"}});
  ASSERT_TRUE(LoadScripts(section));
  // LoadScripts consumes the section to its last byte.
  EXPECT_EQ(section.Remaining(), 0u);
  EXPECT_TRUE(ScriptExists(0));
  EXPECT_FALSE(ScriptExists(1));
  EXPECT_TRUE(ScriptExists(2));
  // Slot 3 lies past the three written entries, so it does not exist either.
  EXPECT_FALSE(ScriptExists(3));
  EXPECT_EQ(ScriptName(2), "third");
  // An absent slot still has a name for messages.
  EXPECT_EQ(ScriptName(1), "<undefined>");
  EXPECT_EQ(ScriptIndex("third"), 2);
  // Name lookup is case-sensitive.
  EXPECT_EQ(ScriptIndex("Third"), -1);
  EXPECT_EQ(::Scripts().Get(2)->SourceText(), "return 3;");
  int id = -1;
  ASSERT_TRUE(FindFunction("third", id));
  // A script's function id is its slot number added to kScriptIdBase: slot 2 gives kScriptIdBase +
  // 2.
  EXPECT_EQ(id, kScriptIdBase + 2);
  EXPECT_EQ(FunctionArgumentCount(id), -1);
  // A present script reports -1 as its argument count while the absent slot 1 gives -100.
  EXPECT_EQ(FunctionArgumentCount(kScriptIdBase + 1), -100);
}

TEST_F(Scripts, DamagedSectionsFail) {
  CStream wrong_section = ScriptsSection({{"s", "a = 1;"}});
  wrong_section.Bytes()[0] = 0x91;  // section version 401
  EXPECT_FALSE(LoadScripts(wrong_section));

  CStream record = ScriptRecord("a = 1;");
  record.Bytes()[0] = 0x91;  // record version 401
  CStream wrong_record;
  // A record whose own version is wrong fails the load even though the section around it is
  // correct.
  WriteResourceList(wrong_record, 400, {PackRecord{true, "s", StreamBytes(record)}});
  wrong_record.Seek(0);
  EXPECT_FALSE(LoadScripts(wrong_record));

  // A text whose length runs past its block.
  CStream text;
  // The length claims 1000 characters while only 3 follow, so reading the text runs out of block.
  text.WriteInt(1000);
  text.WriteBytes("abc", 3);
  ScrambleFlat(text, kScriptScrambleSeed, 0, 0);
  CStream long_record;
  long_record.WriteInt(400);
  long_record.WriteCompressedBlock(text);
  CStream damaged;
  WriteResourceList(damaged, 400, {PackRecord{true, "s", StreamBytes(long_record)}});
  damaged.Seek(0);
  // A wrong version makes LoadScripts return false, whereas data that ends early throws
  // StreamReadError out of it.
  EXPECT_THROW(LoadScripts(damaged), StreamReadError);
}

TEST_F(Scripts, CallsPassArgumentsAndReturnResults) {
  Load({{"add", "return argument0 + argument1;"},
        {"fib", "if (argument0 < 2) return argument0; return fib(argument0 - 1) + fib(argument0 - 2);"},
        {"last_assignment", "var a; a = 5; a += 2;"},
        {"nothing", "var a;"},
        {"early", "exit; return 9;"},
        {"unset_args", "return string(argument2) + '|' + string(argument15);"},
        {"join", "return argument0 + argument1;"}});
  EXPECT_EQ(CallWith("add", {2, 3}).real, 5.0);
  // fib calls itself by name; fib(15) is 610, so recursion works through script ids.
  EXPECT_EQ(CallWith("fib", {15}).real, 610.0);
  // With no return, the result is the value of the last assignment: a is 5, then a += 2 makes 7.
  EXPECT_EQ(CallWith("last_assignment", {}).real, 7.0);
  RValue nothing = CallWith("nothing", {});
  EXPECT_TRUE(nothing.IsReal());
  EXPECT_EQ(nothing.real, 0.0) << "a script that produces nothing gives real 0";
  // exit ends the script before return 9, so the result is the default real 0.
  EXPECT_EQ(CallWith("early", {}).real, 0.0);
  // Slots beyond the two passed read as real 0, so string() gives "0" for both argument2 and
  // argument15.
  EXPECT_EQ(CallWith("unset_args", {1, 2}).str.view(), "0|0") << CompileErrorMessage();
  int id = -1;
  ASSERT_TRUE(FindFunction("join", id));
  // Strings passed straight in: + concatenates them to "abcd".
  RValue args[kMaxFunctionArguments] = {RValue::String("ab"sv), RValue::String("cd"sv)};
  RValue result;
  ASSERT_TRUE(CallFunction(id, AsInstance(self_), AsInstance(self_), args, 2, result));
  EXPECT_EQ(result.str.view(), "abcd");
}

TEST_F(Scripts, CallerArgumentSlotsSurviveNestedCalls) {
  Load({{"inner", "argument0 = 'changed'; argument7 = 7; return 1;"},
        {"outer", "inner('p'); return string(argument0) + string(argument1) + string(argument7);"}});
  // Fills the global slots with 100 + i so any leak of a caller's or callee's values would show.
  for (int i = 0; i < kMaxFunctionArguments; ++i) g_arguments[i] = RValue::Real(100 + i);
  // outer gets 1 and 2; inner('p') writes its own argument0 and argument7, yet outer still reads
  // "1", "2" and, for its unset argument7, "0": each call has its own slots.
  EXPECT_EQ(CallWith("outer", {1, 2}).str.view(), "120");
  // Afterwards the global slots hold exactly what was there before the call.
  for (int i = 0; i < kMaxFunctionArguments; ++i) EXPECT_EQ(g_arguments[i].real, 100 + i) << i;
}

TEST_F(Scripts, EveryCallHasItsOwnLocals) {
  // nest(k) returns k + a[k, 1] = 11k from its own frame and discards the deeper result, so
  // nest(5) is 55 only if deeper levels left this level's k and array alone.
  Load({{"nest",
         "var k, a; k = argument0; a[k, 1] = k * 10; if (k > 0) nest(k - 1); "
         "return k + a[k, 1];"},
        {"remember", "var seen; if (argument0) { seen = 1; return 0; } return seen;"}});
  // Each nesting level keeps its own k and array through the deeper calls.
  EXPECT_EQ(CallWith("nest", {5}).real, 55.0);
  // 40 nested levels: 11 × 40 = 440.
  EXPECT_EQ(CallWith("nest", {40}).real, 440.0);
  // Locals end with their call: the next call starts without them.
  EXPECT_EQ(CallWith("remember", {1}).real, 0.0);
  // With argument0 0, seen was declared but never assigned in this call, and the value set by the
  // previous call is gone, so reading it fails.
  RValue result = CallWith("remember", {0});
  EXPECT_FALSE(last_ok_);
  EXPECT_NE(CompileErrorMessage().find("Unknown variable seen"), std::string::npos)
      << CompileErrorMessage();
}

TEST_F(Scripts, ScriptHidesBuiltinOfTheSameName) {
  // The script's id, kScriptIdBase for slot 0, is what FindFunction returns for this name, so the
  // call yields 42 whatever argument is passed.
  Load({{"random", "return 42;"}});
  int id = -1;
  ASSERT_TRUE(FindFunction("random", id));
  EXPECT_EQ(id, kScriptIdBase);
  EXPECT_EQ(CallWith("random", {10}).real, 42.0);
}

TEST_F(Scripts, FailuresStackScriptNames) {
  Load({{"outer", "return inner();"}, {"inner", "return undefined_thing;"}});
  RValue result = CallWith("outer", {});
  EXPECT_FALSE(last_ok_);
  // A failed call sets the result to the string "ERROR", replacing the preset "stale".
  EXPECT_EQ(result.str.view(), "ERROR");
  const std::string& message = CompileErrorMessage();
  // rfind from position 0 is a starts-with check: the outermost script comes first, each level
  // ended by \r, then the inner failure's text.
  EXPECT_EQ(message.rfind("In script outer:\rIn script inner:\r", 0), 0u) << message;
  EXPECT_NE(message.find("Unknown variable undefined_thing"), std::string::npos) << message;
}

// A script called from code reports its own failure, whatever an earlier
// call left in the error channel.
TEST_F(Scripts, FailureInACallFromCodeFormsItsOwnMessage) {
  Load({{"outer", "return inner();"}, {"inner", "return undefined_thing;"}});
  // Code compiled outside any script; leave_error() forms a message first, and the later failure
  // of outer must not keep it.
  CCode code("leave_error(); return outer();", false);
  ASSERT_TRUE(code.Compile()) << CompileErrorMessage();
  RValue result;
  EXPECT_FALSE(Execute(AsInstance(self_), AsInstance(self_), &code, result));
  const std::string& message = CompileErrorMessage();
  // The message starts with the script chain, not with the earlier "stale message".
  EXPECT_EQ(message.rfind("In script outer:\rIn script inner:\r", 0), 0u) << message;
  EXPECT_NE(message.find("Unknown variable undefined_thing"), std::string::npos) << message;
}

TEST_F(Scripts, CompileFailureIsFatalAndNamesTheScript) {
  // One good script followed by two that fail to compile, to show that compiling stops at the
  // first failure.
  CStream section = ScriptsSection({{"good", "a = 1;"}, {"bad", "a = ;"}, {"never", "b = ;"}});
  ASSERT_TRUE(LoadScripts(section));
  std::string expected_message = "COMPILATION ERROR in Script: bad\r";
  {
    // Compiling the same bad text alone gives the exact compile-error text that must follow the
    // heading line.
    CCode probe("a = ;", false);
    ASSERT_FALSE(probe.Compile());
    expected_message += CompileErrorMessage();
    // Cleared so CompileScripts starts with no formed error.
    ClearCompileError();
  }
  // Whatever CompileScripts writes to standard error is captured and discarded, keeping test
  // output quiet.
  testing::internal::CaptureStderr();
  EXPECT_FALSE(CompileScripts());
  testing::internal::GetCapturedStderr();
  // A script compile failure requests that the game stop and records the full message as the last
  // error.
  EXPECT_TRUE(ErrorStopRequested());
  EXPECT_EQ(ErrorLast().view(), expected_message);
  EXPECT_FALSE(::Scripts().Get(2)->code) << "compiling stops at the first failure";
}

std::vector<std::string> g_messages;
// Callback for DefineGameConstants; the tests compare the collected texts.
void Collect(std::string_view text) { g_messages.emplace_back(text); }

TEST_F(Scripts, GameConstantsAreDefinedInOrder) {
  g_messages.clear();
  // The name's surrounding spaces, tab, CR and LF are dropped; later values may use earlier
  // constants (pace uses c_red) and functions (title uses string).
  ASSERT_TRUE(DefineGameConstants({{" \tc_red\r\n", "7"},
                                   {"pace", "c_red * 2"},
                                   {"title", "'Hero' + string(pace)"},
                                   {"_x9", "-1"}},
                                  &Collect));
  // A full success reports nothing through the callback.
  EXPECT_TRUE(g_messages.empty());
  const std::pair<const char*, RValue> cases[] = {{"c_red", RValue::Real(7)},
                                                  {"pace", RValue::Real(14)},
                                                  {"title", RValue::String("Hero14"sv)},
                                                  {"_x9", RValue::Real(-1)}};
  // Each constant must match the expected kind and both the real and string parts of the expected
  // value.
  for (const auto& [name, expected] : cases) {
    RValue v;
    ASSERT_TRUE(FindConstant(name, v)) << name;
    EXPECT_EQ(v.kind, expected.kind) << name;
    EXPECT_EQ(v.real, expected.real) << name;
    EXPECT_EQ(v.str.view(), expected.str.view()) << name;
  }
}

TEST_F(Scripts, BadConstantsStopTheDefinition) {
  const struct {
    const char* name;
    const char* value;
    const char* message;
  } cases[] = {
      {"2lives", "3", "Constant name 2lives  is not valid."},
      {"  ", "3", "Constant name   is not valid."},
      {"max-hp", "3", "Constant name max-hp  is not valid."},
      {" hp ", "3 +", "Value for constant hp  is not valid."},
      {"hp", "no_such_name", "Value for constant hp  is not valid."},
  };
  // Each bad entry sits between a good constant and one after it, so the test sees where defining
  // stops.
  for (const auto& c : cases) {
    g_messages.clear();
    // Constants are cleared per case, so "first" is found only if this call defined it.
    ResetGameConstants();
    EXPECT_FALSE(DefineGameConstants({{"first", "1"}, {c.name, c.value}, {"after", "2"}}, &Collect))
        << c.name;
    // Exactly one message per failure, with the exact text from the table.
    EXPECT_EQ(g_messages, std::vector<std::string>{c.message});
    RValue v;
    EXPECT_TRUE(FindConstant("first", v));
    EXPECT_FALSE(FindConstant("after", v)) << "the definition stops at the failure";
    // The failure is reported only through the callback; no compile error is left formed.
    EXPECT_FALSE(CompileErrorFormed());
  }
}

}  // namespace
