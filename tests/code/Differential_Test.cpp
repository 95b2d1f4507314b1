// The interpreter against the former tree walker (Reference_Exec): a corpus
// of generated programs (locals, arrays, instance, other, global and
// built-in variables, every operator, loops, switch, with, calls of
// functions and of scripts with arguments, run-time errors) runs through
// both, and the output, result, error text and the variables left behind
// must be the same.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "Reference_Exec.h"
#include "code/Code_Abort.h"
#include "code/Code_Error_Compile.h"
#include "code/Code_Exec.h"
#include "code/Code_Function.h"
#include "code/Instance_Seam.h"
#include "code/Variable_Class.h"
#include "data/Support_Stream.h"
#include "pack/Pack_Game.h"
#include "pack/Pack_Script.h"
#include "support/Test_Main.h"

namespace {

// Collects everything diff_out writes during one run; RunOnce clears it first, so each outcome
// holds only its own run's output.
std::string g_out;

// Reals print with 17 significant digits, so the two executors must agree to the last bit, not
// just to a rounded value.
std::string Text(const RValue& v) {
  if (v.IsString()) return "'" + v.str.str() + "'";
  char buf[40];
  std::snprintf(buf, sizeof buf, "%.17g", v.real);
  return buf;
}

// diff_out(values...): appends the values to the output; gives its count.
void F_DiffOut(CInstance*, CInstance*, int argc, RValue& result, RValue* args) {
  // Each value is followed by a space and every call ends with "| ", so diff_out(1, 'a') appends
  // "1 'a' | " and diff_out() still leaves "| ", keeping empty calls visible.
  for (int i = 0; i < argc; ++i) g_out += Text(args[i]) + " ";
  g_out += "| ";
  result.SetReal(argc);
}

[[maybe_unused]] const bool kFunctions =
    RegisterForTests([] { RegisterFunction("diff_out", &F_DiffOut, -1); });

// Two instances (self of object 0, other of object 1) behind the seam.
struct World {
  // vars[0] backs self and vars[1] backs other; the CInstance pointers handed out are just these
  // lists' addresses cast, and the variables hook casts them back.
  CVariableList vars[2];
  // Copied at construction and put back by the destructor, so the seam hooks are replaced only
  // while this World lives.
  InstanceSeam saved = g_instances;

  // Lets the captureless hook lambdas reach the live World; only one World can be current at a
  // time.
  static inline World* current = nullptr;
  static CInstance* Inst(int i) { return reinterpret_cast<CInstance*>(&current->vars[i]); }
  static int Index(CInstance* inst) {
    // Any pointer that is not vars[0] counts as index 1.
    return reinterpret_cast<CVariableList*>(inst) == &current->vars[0] ? 0 : 1;
  }

  World() {
    current = this;
    g_instances.variables = [](CInstance* i) { return reinterpret_cast<CVariableList*>(i); };
    // Self has id 100001 and other 100002, and find_by_id maps exactly these two back, so an
    // expression like (0).px or (-7).b finds no instance.
    g_instances.id = [](CInstance* i) { return 100001 + Index(i); };
    g_instances.object_index = [](CInstance* i) { return Index(i); };
    g_instances.destroyed = [](CInstance*) { return false; };
    g_instances.active_count = [] { return 2; };
    g_instances.active_at = [](int i) { return Inst(i); };
    // Objects 0 and 1 each have one instance, the one at the same index; any other object has
    // none.
    g_instances.family_count = [](int object) { return object == 0 || object == 1 ? 1 : 0; };
    g_instances.family_at = [](int object, int) { return Inst(object); };
    g_instances.find_by_id = [](int id) -> CInstance* {
      return id == 100001 || id == 100002 ? Inst(id - 100001) : nullptr;
    };
  }
  ~World() {
    g_instances = saved;
    current = nullptr;
  }
};

// Serialises the whole list, so the comparison covers every variable and value left behind, not
// just the ones a program happened to print.
std::string Stored(const CVariableList& list) {
  CStream stream;
  list.WriteTo(stream);
  return std::string(stream.Bytes().begin(), stream.Bytes().end());
}

// Everything a run leaves: output, success, result, message, variables.
std::string RunOnce(const CCode& code, bool reference) {
  // The world, globals, output, error state and argument slots are all reset, so the reference run
  // and the interpreter run start from the same state.
  World world;
  ResetGlobals();
  g_out.clear();
  ClearCompileError();
  for (RValue& slot : g_arguments) slot = RValue();
  RValue result;
  std::string outcome;
  try {
    const bool ok = reference ? ReferenceExecute(World::Inst(0), World::Inst(1), &code, result)
                              : Execute(World::Inst(0), World::Inst(1), &code, result);
    // A successful run records its result and a failed one its error message; a StepAbort escaping
    // execution is recorded as "abort" with its reason.
    outcome = ok ? "ok " + Text(result) : "error " + CompileErrorMessage();
  } catch (const StepAbort& abort) {
    outcome = std::string("abort ") + abort.reason();
  }
  // Cleared again so an error from this run cannot leak into the next one.
  ClearCompileError();
  // The outcome, output and the self, other and global variable lists are joined with newlines, so
  // one string comparison checks them all.
  return outcome + "\n" + g_out + "\nself " + Stored(world.vars[0]) + "\nother " +
         Stored(world.vars[1]) + "\nglobal " + Stored(GlobalVariables());
}

// The scripts the programs call: they read and write their argument slots
// (past the ones passed too), recurse (with one or several arguments, and
// twice in one expression), keep locals, end with exit part way, and fail on
// strings, also two calls deep.
const std::pair<const char*, const char*> kScripts[] = {
    {"diff_fib",
     "if (argument0 < 2 || argument0 > 8) return argument0; "
     "return diff_fib(argument0 - 1) + diff_fib(argument0 - 2);"},
    {"diff_three",
     "if (argument2 <= 0 || argument2 > 5) return argument0 - argument1; "
     "return diff_three(argument1, argument0 + 1, argument2 - 1) * 2 + argument2;"},
    {"diff_exit", "if argument0 exit; diff_out(argument1); return argument1;"},
    {"diff_deep", "return diff_sum(argument0, 1) * diff_sum(argument1, argument0);"},
    {"diff_sum", "return argument0 + argument1;"},
    {"diff_args",
     "diff_out(argument0, argument1, argument2, argument[1], argument5); argument2 = argument0; "
     "argument[5] = 3; argument1 += 1; return argument2;"},
    {"diff_rec",
     "var k; k = argument0; if (k <= 0) return argument1; "
     "for (k = k; k > 1; k -= 1) { argument1 += k; } return diff_rec(argument0 - 1, argument1);"},
};

// Packs each script text as a record into one resource list section and loads and compiles it. A
// failed ASSERT here returns only from this function, not from the calling test.
void LoadDiffScripts() {
  std::vector<PackRecord> records;
  for (const auto& [name, text] : kScripts)
    records.push_back(PackRecord{true, name, StreamBytes(ScriptRecord(text))});
  CStream section;
  WriteResourceList(section, 400, records);
  // Writing leaves the stream at its end; LoadScripts must read from the start.
  section.Seek(0);
  ASSERT_TRUE(LoadScripts(section));
  ASSERT_TRUE(CompileScripts());
}

// Random programs over a small vocabulary, so that variables meet again and
// errors (strings in arithmetic, unknown variables, bad indices, division
// by zero) come up often. Each nesting depth has its own loop counters,
// which nothing else assigns, so every program ends.
class Generator {
 public:
  // A fixed seed gives the same sequence of programs on each run with the same standard library.
  explicit Generator(unsigned seed) : rng_(seed) {}

  std::string Program() {
    std::string text;
    // Most programs declare a and b (sometimes c) with var, so the same names are local in some
    // programs and not in others.
    if (Chance(80)) text += "var a, b" + std::string(Chance(50) ? ", c" : "") + ";\n";
    const int n = Range(2, 7);
    for (int i = 0; i < n; ++i) text += Statement(0) + "\n";
    if (Chance(60)) text += "return " + Expression(0) + ";";
    return text;
  }

 private:
  // Both bounds are inclusive.
  int Range(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng_); }
  // Range(0, 99) has 100 equally likely values, so Chance(30) is true for 0 to 29, that is 30 in
  // 100.
  bool Chance(int percent) { return Range(0, 99) < percent; }
  template <std::size_t N>
  const char* Pick(const char* const (&items)[N]) {
    return items[static_cast<std::size_t>(Range(0, static_cast<int>(N) - 1))];
  }

  // The negative, string, fractional and script-call indices are there to bring up bad-index
  // errors.
  std::string Index() {
    static const char* const kIndices[] = {"0",
                                           "1",
                                           "2",
                                           "3",
                                           "i0",
                                           "j1",
                                           "b",
                                           "-1",
                                           "'s'",
                                           "1.5",
                                           "diff_fib(i0 + 1)",
                                           "diff_sum(b, 1)"};
    return Pick(kIndices);
  }

  std::string Variable() {
    static const char* const kNames[] = {"a",
                                         "b",
                                         "c",
                                         "d",
                                         "px",
                                         "py",
                                         "self.px",
                                         "other.py",
                                         "global.g",
                                         "(-7).b",
                                         "local.e",
                                         "(0).px",
                                         "all.py",
                                         "test_builtin",
                                         "other.test_builtin"};
    std::string name = Pick(kNames);
    // Shape 0 adds one index and shape 1 adds two; shapes 2 to 9, eight in ten, leave a plain
    // name.
    const int shape = Range(0, 9);
    if (shape == 0) name += "[" + Index() + "]";
    if (shape == 1) name += "[" + Index() + ", " + Index() + "]";
    return name;
  }

  std::string Expression(int depth) {
    static const char* const kConstants[] = {"0",  "1",         "2",         "0.5",
                                             "3",  "7",         "-2",        "'ab'",
                                             "''", "argument0", "argument1", "argument[1]"};
    static const char* const kScriptCalls[] = {"diff_sum(",     "diff_args(", "diff_rec(2, ",
                                               "diff_fib(",     "diff_exit(", "diff_deep(",
                                               "diff_three(1, "};
    static const char* const kBinary[] = {
        "+",  "-",  "*",  "/", "div", "mod", "<",  "<=", "==", "!=", ">=", ">",
        "&&", "||", "^^", "|", "&",   "^",   "<<", ">>", "=",  "+",  "-",  "*"};
    static const char* const kUnary[] = {"-", "!", "~", "+"};
    // Above depth 3 only a constant or a variable is chosen, so nesting stops: a depth-4
    // expression never recurses.
    const int choice = depth > 3 ? Range(0, 1) : Range(0, 6);
    switch (choice) {
      case 0:
        return Pick(kConstants);
      case 1:
        return Variable();
      case 2:
      case 3:
      case 4:
        // Choices 2 to 4 give binary operators three chances in seven; the parentheses keep the
        // generated precedence explicit.
        return "(" + Expression(depth + 1) + " " + Pick(kBinary) + " " + Expression(depth + 1) +
               ")";
      case 5:
        return std::string(Pick(kUnary)) + Expression(depth + 1);
      default:
        if (Chance(50)) return "diff_out(" + Expression(depth + 1) + ")";
        // Some prefixes already carry leading arguments (diff_rec(2, and diff_three(1,), so every
        // script call ends with exactly two generated arguments.
        return Pick(kScriptCalls) + Expression(depth + 1) + ", " + Expression(depth + 1) + ")";
    }
  }

  std::string Block(int depth) {
    std::string text = "{ ";
    // One to three statements, each one depth deeper.
    const int n = Range(1, 3);
    for (int i = 0; i < n; ++i) text += Statement(depth + 1) + " ";
    return text + "}";
  }

  std::string Statement(int depth) {
    static const char* const kAssign[] = {"=", "=", "=", "+=", "-=", "*=", "/=", "|=", "&=", "^="};
    // Above depth 2 only assignments and output or script calls are chosen, none of which nests
    // further.
    const int choice = depth > 2 ? Range(0, 2) : Range(0, 13);
    switch (choice) {
      case 0:
      case 1:
        return Variable() + " " + Pick(kAssign) + " " + Expression(0) + ";";
      case 2:
        if (Chance(30))
          return std::string(Chance(50) ? "diff_exit(" : "diff_three(") + Expression(0) + ", " +
                 Expression(0) + ", " + Expression(0) + ");";
        return "diff_out(" + Expression(0) + ", " + Expression(0) + ");";
      case 3:
        return "if " + Expression(1) + " " + Block(depth) +
               (Chance(50) ? " else " + Block(depth) : "");
      case 4: {
        // The counter is named after the depth (i0, i1, …), so a nested loop never reuses an outer
        // loop's counter; the bound is 0 to 4, and 0 skips the body.
        const std::string i = "i" + std::to_string(depth);
        return "for (" + i + " = 0; " + i + " < " + std::to_string(Range(0, 4)) + "; " + i +
               " += 1) " +
               (Chance(30) ? "{ if " + i + " == 1 continue; " + Statement(depth + 1) + " }"
                           : Block(depth));
      }
      case 5: {
        const std::string j = "j" + std::to_string(depth);
        // Also writes the two-index array b[j, j], so b shifts between scalar and array across a
        // program.
        return "for (" + j + " = 0; " + j + " < 3; " + j + " += 1) { b[" + j + ", " + j +
               "] = " + j + " * 2; " + Statement(depth + 1) + " }";
      }
      case 6:
        return "repeat " + std::to_string(Range(0, 3)) + " " + Block(depth);
      case 7: {
        const std::string w = "w" + std::to_string(depth);
        // The counter is bumped before the body, so even with continue the loop ends after three
        // passes; no name in the vocabulary can reach w0, w1 or w2.
        return w + " = 0; while (" + w + " < 3) { " + w + " += 1; " + Statement(depth + 1) +
               (Chance(30) ? " if " + w + " == 2 break;" : "") +
               (Chance(30) ? " if " + w + " == 1 continue;" : "") + " }";
      }
      case 8:
        // The 'ab' case has no break before default, and the selector can be a string or a number.
        return "switch " + Expression(1) + " { case 1: " + Statement(depth + 1) +
               " break; case 'ab': " + Statement(depth + 1) + " default: " + Statement(depth + 1) +
               " }";
      case 9:
        // Both forms run over the two seam instances.
        return "with (" + std::string(Chance(50) ? "other" : "all") + ") " + Block(depth);
      case 10:
        return "var " + std::string(Chance(50) ? "d" : "px") + ";";
      case 11:
        return Chance(50) ? "if " + Expression(1) + " exit;"
                          : "if " + Expression(1) + " return " + Expression(0) + ";";
      case 12: {
        const std::string w = "w" + std::to_string(depth);
        // Like the while form, the counter rises by one each pass and reaches 3, so the body runs
        // at most three times.
        return w + " = 0; do { " + w + " += 1; " + Statement(depth + 1) +
               (Chance(30) ? " if " + w + " == 2 break;" : "") + " } until " + w + " >= 3;";
      }
      default:
        // Choice 13 only.
        return "globalvar g; g = " + Expression(0) + ";";
    }
  }

  std::mt19937 rng_;
};

TEST(Differential, GeneratedProgramsRunAsTheTreeWalkerRanThem) {
  // The instances behind the seam are bare variable lists: the vocabulary
  // names no built-in variable but test_builtin, whose getter needs no
  // instance (and which cannot be assigned).
  for (const char* name : {"a", "b", "c", "d", "e", "g", "i0", "j1", "w2", "px", "py"})
    ASSERT_GT(VariableIdOf(name), kMaxBuiltinVariableId) << name;
  LoadDiffScripts();
  // Seed 16 fixes the corpus, so a failure names a program number that comes back on every run.
  Generator generator(16);
  // Kept so the setting can be restored at the end, since the loop changes it.
  const bool zero = UninitialisedAsZero();
  int compiled = 0;
  for (int n = 0; n < 3000; ++n) {
    const std::string text = generator.Program();
    CCode code(text, false);
    // Programs that fail to compile are skipped and not counted.
    if (!code.Compile()) continue;
    ++compiled;
    // Turns the setting on for one program in four: n = 3, 7, 11 and so on.
    SetUninitialisedAsZero(n % 4 == 3);
    // The reference run sets the expectation; RunOnce resets shared state, so running it first
    // does not colour the interpreter's run.
    const std::string expected = RunOnce(code, true);
    const std::string actual = RunOnce(code, false);
    ASSERT_EQ(actual, expected) << "program " << n << ":\n" << text;
    // A second run of the same code starts from fresh locals.
    ASSERT_EQ(RunOnce(code, false), expected) << "program " << n << " run again:\n" << text;
  }
  SetUninitialisedAsZero(zero);
  // Removes the diff scripts so later tests do not see them.
  Scripts().Clear();
  EXPECT_GT(compiled, 600);  // about a quarter do not compile (folded constant errors)
}

}  // namespace
