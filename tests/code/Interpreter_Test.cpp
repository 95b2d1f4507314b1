// Running compiled code: statements, completion statuses, with over the
// instance seam, switch, variables and every run-time message.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Compiler_Test_Support.h"
#include "code/Code_Abort.h"
#include "code/Code_Error_Compile.h"
#include "code/Code_Exec.h"
#include "code/Code_Function.h"
#include "code/Instance_Seam.h"
#include "code/Variable_Class.h"
#include "data/Resource_Store.h"
#include "support/Test_Main.h"

namespace {

std::string g_log;

std::string Text(const RValue& v) {
  if (v.IsString()) return v.str.str();
  char buf[32];
  std::snprintf(buf, sizeof buf, "%g", v.real);
  return buf;
}

// test_out(values...): appends each value and a space to the log; gives 1.
void F_TestOut(CInstance*, CInstance*, int argc, RValue& result, RValue* args) {
  for (int i = 0; i < argc; ++i) g_log += Text(args[i]) + " ";
  result.SetReal(1);
}

void F_TestNothing(CInstance*, CInstance*, int, RValue&, RValue*) {}

// test_again(): runs the code kept in g_again again, for the same instances.
const CCode* g_again = nullptr;
void F_TestAgain(CInstance* self, CInstance* other, int, RValue& result, RValue*) {
  if (!Execute(self, other, g_again, result)) g_log += "failed ";
}

// test_nest(n): like a script call, sets the caller's argument slots aside,
// then evaluates g_nest with argument0 = n.
const CCode* g_nest = nullptr;
void F_TestNest(CInstance* self, CInstance* other, int, RValue& result, RValue* args) {
  RValue saved[kMaxFunctionArguments];
  for (int i = 0; i < kMaxFunctionArguments; ++i) saved[i] = g_arguments[i];
  g_arguments[0] = args[0];
  Evaluate(self, other, g_nest, result);
  for (int i = 0; i < kMaxFunctionArguments; ++i) g_arguments[i] = saved[i];
}

void F_TestArgument(CInstance*, CInstance*, int, RValue& result, RValue*) {
  result = g_arguments[0];
}

[[maybe_unused]] const bool kTestFunctions = RegisterForTests([] {
  RegisterFunction("test_nest", &F_TestNest, 1);
  RegisterFunction("test_argument", &F_TestArgument, 0);
  RegisterFunction("test_out", &F_TestOut, -1);
  RegisterFunction("test_nothing", &F_TestNothing, 0);
  RegisterFunction("test_again", &F_TestAgain, 0);
});

// A small world of instances behind the instance seam.
struct FakeInstance {
  int id = 0;
  bool destroyed = false;
  CVariableList vars;
};

class FakeWorld {
 public:
  FakeWorld() : saved_(g_instances) {
    current_ = this;
    g_instances.variables = [](CInstance* i) { return &Fake(i)->vars; };
    g_instances.id = [](CInstance* i) { return Fake(i)->id; };
    g_instances.destroyed = [](CInstance* i) { return Fake(i)->destroyed; };
    g_instances.active_count = [] { return static_cast<int>(current_->active.size()); };
    g_instances.active_at = [](int i) { return Inst(current_->active[static_cast<std::size_t>(i)]); };
    g_instances.family_count = [](int object) {
      return static_cast<int>(current_->families[object].size());
    };
    g_instances.family_at = [](int object, int i) {
      return Inst(current_->families[object][static_cast<std::size_t>(i)]);
    };
    g_instances.find_by_id = [](int id) -> CInstance* {
      for (FakeInstance* f : current_->active)
        if (f->id == id) return Inst(f);
      return nullptr;
    };
  }
  ~FakeWorld() {
    g_instances = saved_;
    current_ = nullptr;
  }

  // Adds an active instance of `object` whose variable n holds `n`.
  CInstance* Add(int object, int n, bool destroyed = false) {
    auto& f = owned_.emplace_back(std::make_unique<FakeInstance>());
    f->id = 100001 + static_cast<int>(owned_.size()) - 1;
    f->destroyed = destroyed;
    f->vars.SetValue(VariableIdOf("n"), 0, RValue::Real(n));
    active.push_back(f.get());
    families[object].push_back(f.get());
    return Inst(f.get());
  }

  static FakeInstance* Fake(CInstance* i) { return reinterpret_cast<FakeInstance*>(i); }
  static CInstance* Inst(FakeInstance* f) { return reinterpret_cast<CInstance*>(f); }

  std::vector<FakeInstance*> active;
  std::map<int, std::vector<FakeInstance*>> families;

 private:
  static inline FakeWorld* current_ = nullptr;
  InstanceSeam saved_;
  std::vector<std::unique_ptr<FakeInstance>> owned_;
};

class Interpreter : public ::testing::Test {
 protected:
  void SetUp() override {
    g_log.clear();
    ResetGlobals();
    SetUninitialisedAsZero(false);
    self_ = world_.Add(0, 1);
    other_ = world_.Add(1, 2);
  }
  void TearDown() override { SetUninitialisedAsZero(false); }

  // Runs a program for self_ and other_; returns the log, or the message of
  // a failed compile or run.
  std::string Run(std::string_view text) {
    g_log.clear();
    code_ = std::make_unique<CCode>(text, false);
    if (!code_->Compile()) return "compile: " + CompileErrorMessage();
    result_ = RValue();
    if (!Execute(self_, other_, code_.get(), result_)) return CompileErrorMessage();
    return g_log;
  }

  RValue Var(CInstance* inst, const char* name) {
    RValue v;
    EXPECT_TRUE(FakeWorld::Fake(inst)->vars.GetValue(VariableIdOf(name), 0, v)) << name;
    return v;
  }

  FakeWorld world_;
  CInstance* self_ = nullptr;
  CInstance* other_ = nullptr;
  std::unique_ptr<CCode> code_;
  RValue result_;
};

TEST_F(Interpreter, ControlFlow) {
  const std::pair<const char*, const char*> cases[] = {
      // if takes its branch only above 0.5; loops go on at 0.5.
      {"if 0.5 test_out(1) else test_out(2)", "2 "},
      {"if 0.51 test_out(1) else test_out(2)", "1 "},
      {"i = 0.5 while i { test_out(i) i = 0 }", "0.5 "},
      {"i = 0 do { i += 1 test_out(i) } until i >= 3", "1 2 3 "},
      {"for (i = 0; i < 3; i += 1) test_out(i)", "0 1 2 "},
      {"for (i = 0; i < 5; i += 1) { if i == 1 continue if i == 3 break test_out(i) }", "0 2 "},
      {"i = 0 while 1 { i += 1 if i > 2 break if i == 1 continue test_out(i) }", "2 "},
      {"i = 0 do { i += 1 if i == 2 continue if i == 4 break test_out(i) } until 0", "1 3 "},
      // repeat rounds its count, halves to even.
      {"repeat 2.5 test_out(1)", "1 1 "},
      {"repeat 3.5 test_out(1)", "1 1 1 1 "},
      {"repeat -1 test_out(1) repeat 0 test_out(2)", ""},
      {"repeat 5 { test_out(1) break }", "1 "},
      // break, continue and exit outside loops end the code without an error.
      {"test_out(1) break test_out(2)", "1 "},
      {"test_out(1) continue test_out(2)", "1 "},
      {"test_out(1) exit test_out(2)", "1 "},
      {"for (i = 0; i < 3; i += 1) { test_out(i) exit }", "0 "},
      // && and || evaluate both sides.
      {"if test_out(1) || test_out(2) {}", "1 2 "},
      {"p = test_out(0) && test_out(3)", "0 3 "},
      // Nested calls keep their own arguments.
      {"test_out(test_out(1, 2) + 10, test_out(3))", "1 2 3 11 1 "},
      {"var a; a = 5; b = a * 2; test_out(a, b)", "5 10 "},
  };
  for (const auto& [text, log] : cases) EXPECT_EQ(Run(text), log) << text;
}

TEST_F(Interpreter, Switch) {
  const std::pair<const char*, const char*> cases[] = {
      // A default before the matching case wins and falls through.
      {"switch 2 { case 1: test_out(1) default: test_out(9) case 2: test_out(2) }", "9 2 "},
      {"switch 2 { case 1: test_out(1) case 2: test_out(2) case 3: test_out(3) }", "2 3 "},
      {"switch 1 { case 1: test_out(1) break case 2: test_out(2) }", "1 "},
      {"switch 4 { case 1: test_out(1) }", ""},
      // Labels match only values of their own kind.
      {"switch '' { case 0: test_out(0) }", ""},
      {"switch 'b' { case 'a': test_out(1) case 'b': test_out(2) }", "2 "},
      {"switch '0' { case 0: test_out(0) default: test_out(9) }", "9 "},
      // continue inside a switch continues the enclosing loop.
      {"for (i = 0; i < 3; i += 1) { switch i { case 1: continue } test_out(i) }", "0 2 "},
      // Labels after the first match are not evaluated.
      {"switch 1 { case 1: test_out(1) case test_out(7): test_out(2) }", "1 2 "},
  };
  for (const auto& [text, log] : cases) EXPECT_EQ(Run(text), log) << text;
}

TEST_F(Interpreter, ResultSlot) {
  // The last assignment, call or return leaves its value in the result.
  Run("a = 3");
  EXPECT_EQ(result_.real, 3);
  Run("a = 3; test_out(7); if 0 a = 4");
  EXPECT_EQ(result_.real, 1);
  Run("a = 3; return a * 2; a = 9");
  EXPECT_EQ(result_.real, 6);
  EXPECT_EQ(Var(self_, "a").real, 3);
  // A for loop's initial and step statements do not touch it.
  Run("p = 'r' for (i = 0; i < 2; i += 1) {}");
  EXPECT_EQ(result_.str.view(), "r");
  // A call whose function writes nothing gives real 0.
  Run("p = 'abc'; p = test_nothing()");
  EXPECT_EQ(Var(self_, "p").kind, VALUE_REAL);
  EXPECT_EQ(Var(self_, "p").real, 0);
}

TEST_F(Interpreter, VariablesByTarget) {
  ASSERT_EQ(Run("p = 1; self.k = 2; other.z = 3; global.w = 4; var l; l = 5; "
                "test_out(p, k, self.p, other.z, global.w, l)"),
            "1 2 1 3 4 5 ");
  EXPECT_EQ(Var(self_, "k").real, 2);
  EXPECT_EQ(Var(other_, "z").real, 3);
  RValue v;
  EXPECT_TRUE(GetGlobal(VariableIdOf("w"), 0, v));
  EXPECT_EQ(v.real, 4);
  // Locals live for one execution only.
  EXPECT_EQ(Run("var l; test_out(l)"), FormatCompileError("var l; test_out(l)", false, 17,
                                                          "Unknown variable l"));
  // An object index names the first instance of its family; an id that one.
  EXPECT_EQ(Run("(1).q = 8; test_out(other.q, (100002).q)"), "8 8 ");
  // Arrays: a[0] is the plain value, two indices flatten.
  EXPECT_EQ(Run("a = 5; a[2, 3] = 7; a[0, 4] = 6; test_out(a[0], a[0, 0], a[2, 3], a[4])"),
            "5 5 7 6 ");
  // globalvar makes every later bare use, in any instance, the global.
  EXPECT_EQ(Run("g = 1; globalvar g; g = 2; test_out(g, self.g, global.g)"), "2 1 2 ");
  std::swap(self_, other_);
  EXPECT_EQ(Run("g += 1; test_out(g)"), "3 ");
}

TEST_F(Interpreter, WithOverInstances) {
  world_.Add(0, 3, /*destroyed=*/true);
  world_.Add(0, 4);
  const std::pair<const char*, const char*> cases[] = {
      {"with (all) test_out(n)", "1 2 4 "},
      {"with (0) test_out(n)", "1 4 "},
      {"with (1) test_out(n)", "2 "},
      {"with (7) test_out(n)", ""},
      {"with (100002) test_out(n)", "2 "},
      {"with (100003) test_out(n)", ""},  // destroyed
      {"with (100099) test_out(n)", ""},
      {"with (noone) test_out(n)", ""},
      {"with (-9) test_out(n)", ""},
      {"with (other) test_out(n, other.n)", "2 1 "},
      {"with (self) test_out(n, other.n)", "1 1 "},
      // other becomes the previous self, and both come back afterwards.
      {"with (all) test_out(other.n) test_out(n, other.n)", "1 1 1 1 2 "},
      {"with (all) with (other) test_out(n)", "1 1 1 "},
      // break ends an iterating with; inside a single-instance with it leaves
      // the enclosing loop.
      {"with (all) { test_out(n) break }", "1 "},
      {"with (all) { if n == 2 continue test_out(n) }", "1 4 "},
      {"repeat 3 { with (other) break test_out(9) } test_out(0)", "0 "},
      {"repeat 2 { with (other) continue test_out(9) }", "9 9 "},
      {"with (all) n += 10; test_out(self.n, other.n)", "11 12 "},
  };
  for (const auto& [text, log] : cases) EXPECT_EQ(Run(text), log) << text;
}

struct RuntimeCase {
  const char* text;
  const char* anchor;  // the error points at the first occurrence after `skip`
  const char* message;
  int skip = 0;
};

TEST_F(Interpreter, EveryRunTimeMessage) {
  const RuntimeCase cases[] = {
      {"a = 's'; p = a.b", "a.b", "Wrong type of variable index"},
      {"a = 1; p = a['s']", "'s'", "Wrong type of array index"},
      {"p = a[-1]", "-", "Negative array index"},
      {"a[1, 32000] = 1", "32000", "Array index >= 32000"},
      {"p = nope", "nope", "Unknown variable nope"},
      {"a[3] = 1; p = a[5]", "a[5]", "Unknown variable a or array index out of bounds"},
      {"p = b[0, 0]", "b", "Unknown variable b"},
      {"p += 1", "p", "Unknown variable p"},
      {"p = noone.k", "k", "Unknown variable k"},
      {"test_builtin = 1", "test_builtin", "Cannot assign to the variable"},
      {"noone.k = 1", "noone", "Cannot assign to the variable"},
      {"repeat 'a' {}", "'a'", "Repeat count must be a number"},
      {"if 'a' {}", "'a'", "Expression expected"},
      {"for (i = 0; 'a'; i += 1) {}", "(", "Expression expected"},
      {"while 'a' {}", "'a'", "Boolean expression expected"},
      {"do {} until 'a'", "{", "Boolean expression expected"},
      {"with ('a') {}", "(", "Object id expected"},
      {"with (local) {}", "(", "Cannot use local in with statement."},
      {"with (global) {}", "(", "Cannot use global in with statement."},
      {"case 1: p = 1", "1", "Case statement only allowed inside switch statement."},
      {"default: p = 1", ":", "Default statement only allowed inside switch statement."},
      {"{ ; p = 1 }", ";", "Statement expected."},
      {"if 1 ; else p = 1", ";", "Statement expected."},
      // Operator faults at the right operand (binary) or the operand (unary).
      {"a = 's'; p = a + 1", "1", "Wrong type of arguments to +."},
      {"a = 0; p = 1 / a", "a", "Division by 0.", 3},
      {"a = 0; p = 1 mod a", "a", "Modulo by 0.", 3},
      {"s = 'a'; s -= 1", "1", "Wrong type of arguments to -."},
      {"s = 'a'; p = -s", "s", "Wrong type of arguments to unary operator.", 3},
      {"s = 'a'; p = s == 1", "1", "Cannot compare arguments."},
  };
  for (const RuntimeCase& c : cases) {
    const std::string_view text = c.text;
    const int position = static_cast<int>(text.find(c.anchor, c.skip)) + 1;
    EXPECT_EQ(Run(text), FormatCompileError(text, false, position, c.message)) << text;
  }
  // The variable keeps its value when a compound operator fails; what ran
  // before the fault stays done.
  EXPECT_EQ(Var(self_, "s").str.view(), "a");

  CCode not_compiled("p = 1", false);
  RValue r;
  EXPECT_FALSE(Execute(self_, other_, &not_compiled, r));
  EXPECT_EQ(CompileErrorMessage(), FormatCompileError("p = 1", false, 1,
                                                      "Internal Error: Executing non-compiled code."));
  CCode program("p = 1", false);
  ASSERT_TRUE(program.Compile());
  EXPECT_FALSE(Execute(nullptr, other_, &program, r));
  EXPECT_EQ(CompileErrorMessage(),
            FormatCompileError("p = 1", false, 1, "Internal Error: Executing code for nil instance."));
  // A constant expression needs no instance.
  CCode constant("2 + 3", true);
  ASSERT_TRUE(constant.Compile());
  EXPECT_TRUE(Execute(nullptr, nullptr, &constant, r));
  EXPECT_EQ(r.real, 5);
}

TEST_F(Interpreter, UninitialisedVariablesAsZero) {
  SetUninitialisedAsZero(true);
  EXPECT_EQ(Run("p += 1; var l; test_out(p, l, nope[3], noone.k)"), "1 0 0 0 ");
}

TEST_F(Interpreter, EvaluateAndReport) {
  CCode bad("1 / nope", true);
  ASSERT_TRUE(bad.Compile());
  RValue r = RValue::Real(5);
  EXPECT_FALSE(Evaluate(self_, other_, &bad, r));
  EXPECT_EQ(r.str.view(), "ERROR");
  EXPECT_TRUE(CompileErrorFormed());

  testing::internal::CaptureStderr();
  EXPECT_FALSE(ExecuteAndReport(self_, other_, &bad, r));
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("position 5: Unknown variable nope"), std::string::npos) << err;
  EXPECT_FALSE(CompileErrorFormed());
}

TEST_F(Interpreter, OverflowAbandonsTheStep) {
  const std::string big = "1" + std::string(300, '0');
  g_log.clear();
  CCode code("test_out(1); p = " + big + "; k = p * p; test_out(2)", false);
  ASSERT_TRUE(code.Compile());
  RValue r;
  EXPECT_THROW(Execute(self_, other_, &code, r), StepAbort);
  EXPECT_EQ(g_log, "1 ");
  // Values that are already infinite are no new fault; running goes on.
  EXPECT_EQ(Run("p = 1 / 3; test_out(p * 3)"), "1 ");
}

TEST_F(Interpreter, RunawayNestingAbandonsTheStep) {
  CCode code("var l; l = 1; test_again()", false);
  ASSERT_TRUE(code.Compile());
  g_again = &code;
  RValue r;
  EXPECT_THROW(Execute(self_, other_, &code, r), StepAbort);
  // Every level was unwound: the next run starts from the top again.
  EXPECT_EQ(Run("test_out(1)"), "1 ");
  g_again = nullptr;

  // Nesting through calls inside expressions, as recursive scripts do: an
  // ordinary depth runs, a runaway one abandons the step before the stack
  // runs out.
  const RValue saved = g_arguments[0];
  CCode nest("var n; n = test_argument(); if (n <= 0) return 0; return 1 + (2 * (0 + test_nest(n - 1))) / 2",
             false);
  ASSERT_TRUE(nest.Compile());
  g_nest = &nest;
  g_arguments[0] = RValue::Real(200);
  ASSERT_TRUE(Execute(self_, other_, &nest, r)) << CompileErrorMessage();
  EXPECT_EQ(r.real, 200);
  g_arguments[0] = RValue::Real(1e9);
  EXPECT_THROW(Execute(self_, other_, &nest, r), StepAbort);
  g_nest = nullptr;
  g_arguments[0] = saved;
}

}  // namespace

namespace {

// Scripts of a game made in the test: each is compiled after all are named,
// so scripts can call each other and themselves.
class ScriptCalls : public Interpreter {
 protected:
  void AddScript(int index, const char* name, const char* text) {
    auto script = std::make_unique<CScript>();
    script->code = std::make_unique<CCode>(text, false);
    pending_.push_back(Scripts().Set(index, name, std::move(script)));
  }
  void CompileAll() {
    for (CScript* s : pending_) ASSERT_TRUE(s->code->Compile()) << CompileErrorMessage();
  }
  void TearDown() override {
    Scripts().Clear();
    Interpreter::TearDown();
  }
  std::vector<CScript*> pending_;
};

TEST_F(ScriptCalls, RecursionArgumentsResultsAndNestedMessages) {
  AddScript(0, "scr_fib", "if argument0 < 2 return argument0; return scr_fib(argument0 - 1) + scr_fib(argument0 - 2)");
  AddScript(1, "scr_args", "test_out(argument0, argument1, argument2, argument3)");
  AddScript(2, "scr_silent", "if 0 p = 1");
  AddScript(3, "scr_outer", "p = scr_inner()");
  AddScript(4, "scr_inner", "var a; a = 'a'; return 1 +\r\n a");
  CompileAll();
  EXPECT_EQ(Run("test_out(scr_fib(15))"), "610 ");
  // Missing arguments are real 0; the caller's slots come back.
  for (RValue& slot : g_arguments) slot = RValue();
  g_arguments[1] = RValue::String("mine");
  EXPECT_EQ(Run("scr_args(1, 'b', 3); test_out(test_argument())"), "1 b 3 0 0 ");
  EXPECT_EQ(g_arguments[1].str.view(), "mine");
  g_arguments[1] = RValue();
  // A script that produces nothing gives real 0.
  EXPECT_EQ(Run("p = 'text'; p = scr_silent(); test_out(p + 1)"), "1 ");
  // Nested script faults stack their names, innermost last.
  EXPECT_EQ(Run("scr_outer()"),
            "In script scr_outer:\rIn script scr_inner:\r" +
                FormatCompileError("var a; a = 'a'; return 1 +\r\n a", false, 30,
                                   "Wrong type of arguments to +."));
}

// A compiled call keeps running whatever script is in its slot now: after
// the script is replaced, its code replaced, or the script taken away.
TEST_F(ScriptCalls, ACallRunsTheScriptItsSlotHoldsNow) {
  AddScript(0, "scr_value", "return 1");
  CompileAll();
  CCode caller("return scr_value() + scr_value()", false);
  ASSERT_TRUE(caller.Compile());
  auto run = [&]() {
    RValue r;
    if (!Execute(self_, other_, &caller, r)) return std::string("failed: ") + CompileErrorMessage();
    return std::to_string(static_cast<int>(r.real));
  };
  EXPECT_EQ(run(), "2");
  pending_.clear();
  AddScript(0, "scr_value", "return 20");
  CompileAll();
  EXPECT_EQ(run(), "40");
  CScript* script = Scripts().Get(0);
  script->code = std::make_unique<CCode>("return 300", false);
  ASSERT_TRUE(script->code->Compile());
  EXPECT_EQ(run(), "600");
  std::unique_ptr<CScript> taken = Scripts().Take(0);
  EXPECT_EQ(run(), "0");  // as for any call of a script that is not there
  Scripts().Set(0, "scr_value", std::move(taken));
  EXPECT_EQ(run(), "600");
}

}  // namespace
