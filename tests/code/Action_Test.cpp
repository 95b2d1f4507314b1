/*
 * Runs action lists end to end (serialised, read back, compiled, run) and checks what they log.
 * Test functions registered in the function table append their arguments to a global log. The
 * fixture points the instance seam at lambdas over plain FakeInstance structs in SetUp and
 * restores the saved seam in TearDown, so every test sees self 100001, other 100002 and object 4's
 * family. Run joins the log lines with spaces, and each test compares that string with the trace
 * it expects. g_pending plays the pending room change that the seam reports.
 */
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "code/Action_Class.h"
#include "code/Code_Error.h"
#include "code/Code_Exec.h"
#include "code/Code_Format.h"
#include "code/Code_Function.h"
#include "code/Instance_Seam.h"
#include "code/Variable_Class.h"
#include "data/Game_Sections.h"
#include "data/Object_Class.h"
#include "data/Support_Stream.h"
#include "pack/Pack_Action.h"
#include "support/Test_Main.h"

namespace {

// Lines logged by the test functions. Run clears it after compiling and joins it after running, so
// an expected string holds exactly what the run logged.
std::vector<std::string> g_log;
// Returned through the seam's request_pending. test_log sets it on "stop", and SetUp and each
// ControlFlow case reset it, so one case's stop cannot end the next case's list.
bool g_pending = false;

// Strings log as their text and reals through RealToString, which is how the expression 1+2 shows
// up as 3 in the argument-kind check.
std::string Show(const RValue& v) { return v.IsString() ? v.str.str() : RealToString(v.real); }

// test_log(a, b, ...): logs its arguments joined by "/"; logging "stop" makes
// a room change pending.
void F_TestLog(CInstance*, CInstance*, int argc, RValue&, RValue* args) {
  std::string line;
  // The separator goes before every argument but the first, so arguments a, b, c give "a/b/c" and
  // no arguments give an empty line.
  for (int i = 0; i < argc; ++i) line += (i ? "/" : "") + Show(args[i]);
  g_log.push_back(line);
  if (line == "stop") g_pending = true;
}
// test_answer(x): x, for questions.
void F_TestAnswer(CInstance*, CInstance*, int, RValue& result, RValue* args) { result = args[0]; }
// test_who(): logs the ids of self and other.
void F_TestWho(CInstance* self, CInstance* other, int, RValue&, RValue*) {
  // Both ids come through the seam, so with the fixture's lambdas they are FakeInstance ids, e.g.
  // "100001>100002" for the event's own self and other.
  g_log.push_back(std::to_string(g_instances.id(self)) + ">" +
                  std::to_string(g_instances.id(other)));
}
// test_relative(): logs argument_relative.
void F_TestRelative(CInstance*, CInstance*, int, RValue&, RValue*) {
  g_log.push_back(g_argument_relative ? "relative" : "absolute");
}
// test_slot(i): the argument slot i.
void F_TestSlot(CInstance*, CInstance*, int, RValue& result, RValue* args) {
  // The argument is truncated to an int index, which lets a code action's own code read the slots
  // its arguments were put into.
  result = g_arguments[static_cast<int>(args[0].real)];
}

// Held in a namespace-scope constant so the registration happens during this file's static
// initialisation. test_log is called below with varying counts and is registered with -1; the
// others carry the count they are called with.
[[maybe_unused]] const bool kTestFunctions = RegisterForTests([] {
  RegisterFunction("test_log", &F_TestLog, -1);
  RegisterFunction("test_answer", &F_TestAnswer, 1);
  RegisterFunction("test_who", &F_TestWho, 0);
  RegisterFunction("test_relative", &F_TestRelative, 0);
  RegisterFunction("test_slot", &F_TestSlot, 1);
});

// The seam lambdas reinterpret a CInstance pointer as one of these and read id, destroyed and vars
// from it, so no real instance is ever built.
struct FakeInstance {
  explicit FakeInstance(int id_, bool destroyed_ = false) : id(id_), destroyed(destroyed_) {}
  int id;
  bool destroyed;
  CVariableList vars;
};
// F and C only reinterpret the pointer. F is meaningful only on pointers that C made from a
// FakeInstance.
FakeInstance* F(CInstance* i) { return reinterpret_cast<FakeInstance*>(i); }
CInstance* C(FakeInstance* f) { return reinterpret_cast<CInstance*>(f); }

// A room of fake instances: self S (100001), other O (100002), and object 4
// whose family holds a, a destroyed instance and b.
class Actions : public testing::Test {
 protected:
  // Static because the seam lambdas capture nothing and cannot reach the fixture. It maps an
  // object index to its instance list, and SetUp rebuilds it each test from this fixture's
  // members.
  static inline std::map<int, std::vector<FakeInstance*>> families;
  // dead is built destroyed, so AppliesTo expects object 4's actions to reach only a and b.
  FakeInstance s{100001}, o{100002}, a{100003}, dead{100004, true}, b{100005};

  void SetUp() override {
    saved_ = g_instances;
    g_instances.variables = [](CInstance* i) { return &F(i)->vars; };
    g_instances.id = [](CInstance* i) { return F(i)->id; };
    g_instances.destroyed = [](CInstance* i) { return F(i)->destroyed; };
    // operator[] makes an object with no entry, such as 5, an empty list with count 0; the "object
    // without instances" cases rely on this.
    g_instances.family_count = [](int obj) { return static_cast<int>(families[obj].size()); };
    g_instances.family_at = [](int obj, int i) {
      return C(families[obj][static_cast<std::size_t>(i)]);
    };
    g_instances.request_pending = [] { return g_pending; };
    families.clear();
    families[4] = {&a, &dead, &b};
    // Objects 0 to 5 are defined. Object 5 therefore exists with no instances, and object 99 lies
    // beyond the last.
    ObjectStore().Clear();
    for (int i = 0; i < 6; ++i)
      ObjectStore().Set(i, "o" + std::to_string(i), std::make_unique<CObject>());
    g_log.clear();
    g_pending = false;
  }
  void TearDown() override {
    g_instances = saved_;
    ObjectStore().Clear();
    // Error state is cleared so that a fatal compile error in one test does not carry into the
    // next.
    ResetErrorState();
  }

  // Reads, compiles and runs a list for self S and other O.
  std::string Run(const std::vector<PackAction>& list) {
    CEvent event;
    // EXPECT rather than ASSERT, so a failed load or compile still shows up as a mismatched trace.
    EXPECT_TRUE(Load(list, event));
    EXPECT_TRUE(CompileEvent(event));
    // Cleared after compiling, so only what the run itself logs is compared.
    g_log.clear();
    RunActionList(C(&s), C(&o), event);
    std::string joined;
    for (const std::string& line : g_log) joined += (joined.empty() ? "" : " ") + line;
    return joined;
  }
  // Writing leaves the stream at its end, so Seek(0) is needed before ReadEvent can read the event
  // back.
  static bool Load(const std::vector<PackAction>& list, CEvent& event) {
    CStream stream;
    WriteEvent(stream, list);
    stream.Seek(0);
    return ReadEvent(stream, event);
  }
  // A missing variable fails the expectation, with the variable's name attached.
  double Var(FakeInstance& inst, const char* name) {
    RValue v;
    EXPECT_TRUE(GetInstanceVariable(C(&inst), VariableIdOf(name), 0, v)) << name;
    return v.real;
  }

  InstanceSeam saved_;
};

// The quotes make the argument a string expression, so the logged line is the text itself.
PackAction L(const char* text) {
  return PackFunctionAction("test_log", {std::string("'") + text + "'"});
}
// test_answer returns its argument, so the question's answer is the given flag; is_not inverts it.
PackAction Q(bool answer, bool is_not = false) {
  return PackQuestionAction("test_answer", {answer ? "1" : "0"}, is_not);
}
// The control actions by kind, as the cases use them: begin block, end block, else, exit.
const PackAction kBegin = PackControlAction(1), kEnd = PackControlAction(2),
                 kElse = PackControlAction(3), kExit = PackControlAction(4);
PackAction Repeat(const char* count) { return PackRepeatAction(count); }
// may_apply_to must be set as well, or applies_to is ignored (AppliesTo checks this).
PackAction OnObject(PackAction action, int object) {
  action.may_apply_to = true;
  action.applies_to = object;
  return action;
}

// Trace for "A true, B false": Q(true) lets its next action run, which is Q(false). Q(false) skips
// X, and the else that follows belongs to B, so Y runs. For "repeat 0 before a question with an
// else", the repeat skips Q(true) together with its action a. The else then has no answer to act
// on, and b and c run.
TEST_F(Actions, ControlFlow) {
  struct Case {
    const char* what;
    std::vector<PackAction> list;
    const char* log;
  } cases[] = {
      {"false question skips one action", {Q(false), L("a"), L("b")}, "b"},
      {"true question runs it", {Q(true), L("a"), L("b")}, "a b"},
      {"not inverts the answer", {Q(true, true), L("a"), L("b")}, "b"},
      {"false question skips a block, else runs",
       {Q(false), kBegin, L("a"), L("b"), kEnd, kElse, L("c"), L("d")},
       "c d"},
      {"true question runs the block, skips the else",
       {Q(true), kBegin, L("a"), L("b"), kEnd, kElse, L("c"), L("d")},
       "a b d"},
      {"nested blocks are skipped whole",
       {Q(false), kBegin, L("a"), kBegin, L("b"), kEnd, L("c"), kEnd, L("d")},
       "d"},
      {"A false: the else belongs to A", {Q(false), Q(true), L("X"), kElse, L("Y")}, "Y"},
      {"A true, B false: the else belongs to B", {Q(true), Q(false), L("X"), kElse, L("Y")}, "Y"},
      {"A true, B true", {Q(true), Q(true), L("X"), kElse, L("Y")}, "X"},
      {"repeat 3 before a block",
       {Repeat("3"), kBegin, L("a"), L("b"), kEnd, L("c")},
       "a b a b a b c"},
      {"repeat 0 skips the block", {Repeat("0"), kBegin, L("a"), kEnd, L("c")}, "c"},
      {"repeat below 0 skips the block", {Repeat("-2"), kBegin, L("a"), kEnd, L("c")}, "c"},
      {"repeat rounds its count", {Repeat("2.5"), L("a"), L("b")}, "a a b"},
      {"repeat counts computed at run time", {Repeat("test_answer(2)"), L("a")}, "a a"},
      {"repeat 0 before a question with an else meets a stray else",
       {Repeat("0"), Q(true), L("a"), kElse, L("b"), L("c")},
       "b c"},
      {"repeat runs a question with its action", {Repeat("2"), Q(true), L("a"), L("b")}, "a a b"},
      {"exit ends the list", {L("a"), kExit, L("b")}, "a"},
      {"exit inside a block ends the list", {kBegin, L("a"), kExit, L("b"), kEnd, L("c")}, "a"},
      {"stray else and block end do nothing", {L("a"), kElse, kEnd, L("b")}, "a b"},
      {"a block without its end runs to the list's end", {kBegin, L("a"), L("b")}, "a b"},
      {"question at the end of the list", {L("a"), Q(true)}, "a"},
      {"question on an object without instances answers true",
       {OnObject(Q(false), 5), L("a"), kElse, L("b")},
       "a"},
      {"action on an object without instances does nothing", {OnObject(L("a"), 5), L("b")}, "b"},
      {"action on an object beyond the last does nothing", {OnObject(L("a"), 99), L("b")}, "b"},
      {"a pending room change stops the list", {L("a"), L("stop"), L("b")}, "a stop"},
      {"a pending room change stops a repeat", {Repeat("5"), L("stop"), L("b")}, "stop"},
  };
  // Reset per case, because the "stop" cases set it.
  for (const Case& c : cases) {
    g_pending = false;
    EXPECT_EQ(Run(c.list), c.log) << c.what;
  }
}

// Self and other are swapped only when the action is applied to -2, and object 4 reaches each live
// family member in turn.
TEST_F(Actions, AppliesTo) {
  PackAction who = PackFunctionAction("test_who", {});
  EXPECT_EQ(Run({who}), "100001>100002");
  // Applies-to is honoured only when the action offers it.
  PackAction fixed = who;
  // Without may_apply_to, the -2 target has no effect and self stays 100001.
  fixed.applies_to = -2;
  EXPECT_EQ(Run({fixed}), "100001>100002");
  // Applying to -2 swaps the roles, so test_who logs other's id first.
  EXPECT_EQ(Run({OnObject(who, -2)}), "100002>100001");
  // Each live instance of the object's family, other staying the event's other.
  EXPECT_EQ(Run({OnObject(who, 4)}), "100003>100002 100005>100002");

  // A question on an object is true when every instance answers true.
  a.vars.Clear();
  // Both live members get v = 1, so test_answer(v) is true for each and "yes" is logged.
  SetInstanceVariable(C(&a), VariableIdOf("v"), 0, RValue::Real(1));
  SetInstanceVariable(C(&b), VariableIdOf("v"), 0, RValue::Real(1));
  PackAction ask = OnObject(PackQuestionAction("test_answer", {"v"}), 4);
  EXPECT_EQ(Run({ask, L("yes"), kElse, L("no")}), "yes");
  // Now a answers false, so the question as a whole is false and the else branch runs.
  SetInstanceVariable(C(&a), VariableIdOf("v"), 0, RValue::Real(0));
  EXPECT_EQ(Run({ask, L("yes"), kElse, L("no")}), "no");
}

TEST_F(Actions, CodeVariablesAndArguments) {
  // Variable actions assign or, when relative, add.
  Run({PackCodeAction("p = 1; k = 10;"), PackVariableAction("p", "5", true),
       PackVariableAction("k", "p * 2")});
  // p starts at 1 and the relative action adds 5, giving 6. k's expression is then evaluated with
  // p = 6, giving 12.
  EXPECT_EQ(Var(s, "p"), 6);
  EXPECT_EQ(Var(s, "k"), 12);
  // A code action applied to other runs with self and other swapped.
  Run({PackCodeAction("z = 3;", -2)});
  // Applied to -2, the code runs with O as self, so z lands in O's variables.
  EXPECT_EQ(Var(o, "z"), 3);

  // Argument kinds: 1 is always text; 2 is an expression only when it
  // starts with a quote; other kinds are expressions, at run time when they
  // are not constant.
  SetInstanceVariable(C(&s), VariableIdOf("n"), 0, RValue::Real(7));
  // Trace: kind 1 "abc" stays text. Kind 2 "'abc'" starts with a quote, so it is evaluated. Kind 2
  // "abc" has no quote and stays text. Kind 0 "1+2" folds to 3. "n * 2" is evaluated at run time
  // to 14. Kind 2 "'a' + \"b\"" starts with a quote and gives ab.
  EXPECT_EQ(
      Run({PackFunctionAction("test_log", {"abc", "'abc'", "abc", "1+2", "n * 2", "'a' + \"b\""},
                              {1, 2, 2, 0, 0, 2})}),
      "abc/abc/abc/3/14/ab");
  // Kind 15 keeps "n" as text, while kind 3 evaluates it to 7.
  EXPECT_EQ(Run({PackFunctionAction("test_log", {"n", "n"}, {15, 3})}), "n/7");

  // A code action sees its arguments in argument0.. and argument_relative;
  // both are restored afterwards. Function actions leave it set.
  g_arguments[0] = RValue::Real(-1);
  // An empty function name with execution kind 2 makes a code action. Its argument expressions
  // fill the slots in order: n + 1 gives 8 in slot 0, and the second argument, reading slot 0,
  // gives 80.
  PackAction code = PackFunctionAction("", {"n + 1", "test_slot(0) * 10"});
  code.execution_kind = 2;
  code.code = "test_log(test_slot(0), test_slot(1)); test_relative();";
  code.may_be_relative = true;
  code.relative = true;
  // The second argument reads the slot the first has just filled.
  EXPECT_EQ(Run({code}), "8/80 relative");
  // Set to -1 before the run, so this shows the slot was restored afterwards.
  EXPECT_EQ(g_arguments[0].real, -1);
  EXPECT_FALSE(g_argument_relative);
  PackAction rel = PackFunctionAction("test_relative", {});
  rel.may_be_relative = true;
  rel.relative = true;
  PackAction not_offered = rel;
  not_offered.may_be_relative = false;
  // rel logs "relative" and leaves the flag set. not_offered still logs "absolute", because
  // without may_be_relative its relative flag is not applied.
  EXPECT_EQ(Run({rel, not_offered}), "relative absolute");
  // Function actions leave the flag set, and the global outlives this test.
  g_argument_relative = false;
}

TEST_F(Actions, CompileFailuresAreFatalAndNameTheAction) {
  struct Case {
    PackAction bad;
    const char* message;
  } cases[] = {
      {PackCodeAction("p = ;"), "COMPILATION ERROR in code action\nError in code at line 1"},
      {PackFunctionAction("test_log", {"1", "(2"}),
       "COMPILATION ERROR in argument 1\nError in expression:(2"},
  };
  for (const Case& c : cases) {
    ResetErrorState();
    CEvent event;
    // The bad action sits between two good ones, so it is action number 2, counting from 1.
    ASSERT_TRUE(Load({L("fine"), c.bad, L("never")}, event));
    testing::internal::CaptureStderr();
    EXPECT_FALSE(CompileEvent(event));
    std::string err = testing::internal::GetCapturedStderr();
    // The fatal heading names the action's number; the second check finds the compile message
    // under it.
    EXPECT_NE(err.find("FATAL ERROR in\naction number 2\n"), std::string::npos) << err;
    EXPECT_NE(err.find(c.message), std::string::npos) << err;
  }
}

TEST_F(Actions, UnknownFunctionDoesNothingAtRunTime) {
  testing::internal::CaptureStderr();
  std::string log = Run({PackFunctionAction("no_such_function_at_all", {"1"}), L("after")});
  std::string err = testing::internal::GetCapturedStderr();
  // The unknown function is reported on stderr, and its action does nothing while the list carries
  // on.
  EXPECT_EQ(log, "after");
  EXPECT_NE(err.find("Failed to locate action function no_such_function_at_all"),
            std::string::npos);
}

TEST_F(Actions, LibraryInitCodeRunsEachTextForATemporaryInstance) {
  // Static because the captureless seam lambdas refer to them.
  static FakeInstance temp{100009};
  static int made = 0, freed = 0;
  made = freed = 0;
  g_instances.make_temporary = []() -> CInstance* {
    ++made;
    return C(&temp);
  };
  g_instances.free_temporary = [](CInstance*) { ++freed; };
  // The empty middle text makes no temporary instance, so made and freed are both 2. test_who
  // shows the temporary instance is both self and other.
  g_library_init_code = {"test_log('one');", "", "test_who();"};
  RunLibraryInitCode();
  EXPECT_EQ(g_log, (std::vector<std::string>{"one", "100009>100009"}));
  EXPECT_EQ(made, 2);
  EXPECT_EQ(freed, 2);

  g_library_init_code = {"test_log(;"};
  testing::internal::CaptureStderr();
  // A compile failure in init code is reported under its own heading rather than an action's.
  RunLibraryInitCode();
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("COMPILATION ERROR in library initialization code\n"), std::string::npos)
      << err;
  // Cleared so that no later test runs these texts.
  g_library_init_code.clear();
}

}  // namespace
