// Compiling code texts: every compile message with its line and position,
// the shapes of the trees, local names, fixed targets and constant folding.
#include <gtest/gtest.h>

#include <string>

#include "Compiler_Test_Support.h"
#include "code/Code_Abort.h"
#include "code/Code_Error_Compile.h"
#include "code/Code_Exec.h"
#include "code/Code_Main.h"
#include "code/Variable_Class.h"

namespace {

// The expected position is worked out from the anchor, not written by hand.
struct MessageCase {
  const char* text;
  // The error points at the first occurrence of this text (after `skip`
  // characters); an empty anchor means the end of the text.
  const char* anchor;
  const char* message;
  // Compiles in the expression form, as CCode's second argument selects.
  bool expression = false;
  // The anchor search starts at this index, so a later occurrence can be chosen.
  int skip = 0;
};

TEST(Compiler, EveryCompileMessageWithItsPosition) {
  const MessageCase cases[] = {
      {"a = %", "%", "Unexpected symbol."},
      {"x = nofunc(1)", "nofunc", "Unknown function or script: nofunc"},
      {"x = Test_any(1)", "Test_any", "Unknown function or script: Test_any"},
      {"{ a = 1 } b = 2", "b", "Program ends before end of the code."},
      {"{ a = 1 ", "", "Symbol } expected."},
      {"do a = 1 b = 2", "b", "Keyword until expected."},
      {"for i = 0", "i", "Symbol ( expected."},
      {"for (i = 0; i < 3; i += 1 a = 1", "a =", "Symbol ) expected."},
      {"x = (1 + 2", "", "Symbol ) expected."},
      {"x = test_any(1", "", "Symbol ) expected."},
      {"switch x a = 1", "a", "Symbol { expected."},
      {"switch x { case 1: a = 1", "", "Symbol } expected."},
      {"case 1 a = 1", "a =", "Symbol : expected."},
      {"default a = 1", "a =", "Symbol : expected."},
      {"var a, test_builtin;", "test_builtin", "Cannot redeclare a builtin variable."},
      {"globalvar test_builtin", "test_builtin", "Cannot redeclare a builtin variable."},
      {"if x", "", "Unexpected end of code reached."},
      {"pi = 3", "pi", "Variable name expected."},
      {"a.pi = 1", "pi", "Variable name expected."},
      {"x == 3;", "==", "Assignment operator expected."},
      {"x = )", ")", "Unexpected symbol in expression."},
      {"x = test_any(1 2)", "2", "Symbol , or ) expected."},
      {"x = test_two(1)", ")", "Wrong number of arguments to function or script."},
      {"test_none(1,)", ")", "Wrong number of arguments to function or script."},
      {"x = test_any(1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17)", ")",
       "Wrong number of arguments to function or script."},
      {"a[1 2] = 0", "2", "Symbol , or ] expected."},
      {"a[1", "", "Symbol ] expected."},
      {"a[1,2,3] = 0", "]", "Only 1- and 2-dimensional arrays are supported."},
      {"'abc'.x = 1", "'", "Left hand side must be a real value."},
      // Operator faults found while folding constants.
      {"x = 3 / 0;", "0", "Division by 0."},
      {"x = 3 mod 0;", "0", "Modulo by 0."},
      {"x = 'a' - 1", "1", "Wrong type of arguments to -."},
      {"x = 1 < 'a'", "'", "Cannot compare arguments."},
      {"x = -'a'", "'", "Wrong type of arguments to unary operator."},
      {"x = 'a' * 3", "3", "Wrong type of arguments to *."},
      // The expression form.
      {"1 +", "", "Unexpected symbol in expression.", true},
      {"2 * (3 - 'x')", "'", "Wrong type of arguments to -.", true},
  };
  for (const MessageCase& c : cases) {
    const std::string_view text = c.text;
    // Positions count from 1. For "a = %", find gives 4, so the position is 5. An empty anchor
    // gives size + 1, one past the last character.
    const int position = *c.anchor ? static_cast<int>(text.find(c.anchor, c.skip)) + 1
                                   : static_cast<int>(text.size()) + 1;
    // Compared with FormatCompileError's output, so this test pins only the message and position.
    // The layout is checked in the next test.
    EXPECT_EQ(CompileMessage(text, c.expression),
              FormatCompileError(text, c.expression, position, c.message))
        << text;
  }
}

TEST(Compiler, ErrorTextsCountLinesAtCarriageReturns) {
  // The first character of a one-line program.
  EXPECT_EQ(CompileMessage("%"), "Error in code at line 1:\r   %\r\rat position 1: Unexpected symbol.");
  // After CR LF the column counts the LF, and the line text starts with it.
  EXPECT_EQ(CompileMessage("a = 1\r\nb = ;"),
            "Error in code at line 2:\r   \nb = ;\r\rat position 6: Unexpected symbol in "
            "expression.");
  // Lines ended by LF alone are one line to the counter.
  EXPECT_EQ(CompileMessage("a = 1\nb = ;\r\nc = 2"),
            "Error in code at line 1:\r   a = 1\nb = ;\r\rat position 11: Unexpected symbol in "
            "expression.");
  // The expression form has its own layout: the text follows "Error in expression:" and no line
  // number is given.
  EXPECT_EQ(CompileMessage("1 + ", true),
            "Error in expression:1 + \r position 4: Unexpected symbol in expression.");
  // Positions past the text are clamped into it.
  EXPECT_EQ(FormatCompileError("ab", false, 99, "M"), "Error in code at line 1:\r   ab\r\rat position 2: M");
  // 99 is clamped to 2, the last character of "ab", and -5 to 1.
  EXPECT_EQ(FormatCompileError("ab", false, -5, "M"), "Error in code at line 1:\r   ab\r\rat position 1: M");
}

TEST(Compiler, FirstErrorWinsAndRecompilingFails) {
  ClearCompileError();
  // Only the first error is kept; the second call does not replace it.
  CompileErrorInText("abc", false, 2, "first");
  CompileErrorInText("abc", false, 3, "second");
  EXPECT_EQ(CompileErrorMessage(), "Error in code at line 1:\r   abc\r\rat position 2: first");

  CCode code("x = 1", false);
  ASSERT_TRUE(code.Compile());
  // A second Compile fails with an internal error at position 1, yet the code stays compiled.
  EXPECT_FALSE(code.Compile());
  EXPECT_EQ(CompileErrorMessage(), FormatCompileError("x = 1", false, 1,
                                                      "Internal Error: Recompiling compiled code."));
  EXPECT_TRUE(code.IsCompiled());
}

// Fails the expectation, with the compile message, if the text does not compile; returns an empty
// string when there is no root.
std::string Tree(std::string_view text, bool expression = false) {
  CCode code(text, expression);
  EXPECT_TRUE(code.Compile()) << text << "\n" << CompileErrorMessage();
  return code.Root() ? DumpTree(*code.Root()) : "";
}

// In these dumps the number after @ is the target, and it follows the prefix: self gives -1, other
// -2, global -5 and an unprefixed name -6. A constant instance such as (5) gives its own number.
TEST(Compiler, TreeShapes) {
  const std::pair<const char*, const char*> programs[] = {
      {"", "{-2}"},
      {"a = 1 b = 2", "{1000 (101 a@-6 1) (101 b@-6 2)}"},
      {"{ a = 1; ; }", "{1000 (101 a@-6 1)}"},
      {"{ ; a = 1 }", "{1000 {-1} (101 a@-6 1)}"},
      {"begin a += 1 end", "{1000 (102 a@-6 1)}"},
      // In a condition "=" compares.
      {"if x = 3 y = 4", "{1000 {13 (101 x@-6 3) (101 y@-6 4)}}"},
      {"if x then y = 1 else y = 2", "{1000 {13 x@-6 (101 y@-6 1) (101 y@-6 2)}}"},
      {"while x do x -= 1", "{1000 {16 x@-6 (103 x@-6 1)}}"},
      {"do x /= 2 until x < 1", "{1000 {17 (105 x@-6 2) (204 x@-6 1)}}"},
      {"for (i = 0; i < 3; i += 1) s |= i",
       "{1000 {18 (101 i@-6 0) (204 i@-6 3) (102 i@-6 1) (114 s@-6 i@-6)}}"},
      {"repeat 3 x &= 1", "{1000 {20 3 (115 x@-6 1)}}"},
      {"with (other) { exit; break; continue }", "{1000 {24 -2 {1000 {21} {22} {23}}}}"},
      {"return x", "{1000 {25 x@-6}}"},
      {"switch (x) { case 1: default: y = 2 }",
       "{1000 {26 x@-6 {27 1} {28} (101 y@-6 2)}}"},
      {"test_any(1,)", "{1000 test_any( 1)}"},
      {"test_any()", "{1000 test_any()}"},
      // Dots: each part reads the variable of the instance the left side names.
      {"a.b.c = 1", "{1000 (101 c[b[a@-6]] 1)}"},
      {"self.x = other.y + global.z", "{1000 (101 x@-1 (210 y@-2 z@-5))}"},
      {"a[1] = b[2, 3]", "{1000 (101 a[-6,1] b[-6,2,3])}"},
      {"(5).x = 1", "{1000 (101 x@5 1)}"},
      {"(2.5).x = 1", "{1000 (101 x@2 1)}"},  // halves to even
  };
  // Each text is compiled in the statement form and compared with its dump.
  for (const auto& [text, tree] : programs) EXPECT_EQ(Tree(text), tree) << text;

  // These show precedence and grouping in the expression form; "a | b = c" shows "=" binding
  // loosest.
  const std::pair<const char*, const char*> expressions[] = {
      {"a < b < c", "(204 (204 a@-6 b@-6) c@-6)"},
      {"a || b && c", "(201 (202 a@-6 b@-6) c@-6)"},
      {"a | b = c", "(101 (217 a@-6 b@-6) c@-6)"},
      {"a << b | c", "(217 (221 a@-6 b@-6) c@-6)"},
      {"a + b << c", "(221 (210 a@-6 b@-6) c@-6)"},
      {"a * b + c div d mod e", "(210 (212 a@-6 b@-6) (215 (214 c@-6 d@-6) e@-6))"},
      {"-a.b", "(211 b[a@-6])"},
      {"-a * b", "(212 (211 a@-6) b@-6)"},
      {"not a xor !b ^^ ~c", "(216 (216 (203 a@-6) (203 b@-6)) (220 c@-6))"},
      {"1 2", "1"},  // tokens after the expression are ignored
  };
  // The expression form: the root is the expression itself, with no statement block around it.
  for (const auto& [text, tree] : expressions) EXPECT_EQ(Tree(text, true), tree) << text;
}

TEST(Compiler, NodePositions) {
  // The text "x = 1;\r\n" is 8 characters and "if" takes 9 and 10. After two spaces, "(" is at 13,
  // and counting on, the "-" of "-a" is at 29.
  CCode code("x = 1;\r\nif  (a + b) > 2 y = -a", false);
  ASSERT_TRUE(code.Compile());
  const RToken& root = *code.Root();
  EXPECT_EQ(root.child(0).position, 1);  // the assignment: its first token
  const RToken& if_node = root.child(1);
  EXPECT_EQ(if_node.position, 13);  // the token after the keyword
  EXPECT_EQ(if_node.child(0).position, 13);  // a binary node: its first token, "("
  EXPECT_EQ(if_node.child(1).child(1).position, 29);  // a unary node: its operator
}

TEST(Compiler, LocalNamesApplyFromTheirDeclarationOn) {
  // Before its declaration, a is an ordinary -6 variable. After "var a" it reads and writes -7.
  EXPECT_EQ(Tree("var a; a = 1; b = a"), "{1000 {29 0} (101 a@-7 1) (101 b@-6 a@-7)}");
  EXPECT_EQ(Tree("a = 1; var a; a = 2"), "{1000 (101 a@-6 1) {29 0} (101 a@-7 2)}");
  // Whatever block the declaration stands in; indexed locals keep a -7 target.
  EXPECT_EQ(Tree("if 1 { var i } i[2] = 1; self.i = 0"),
            "{1000 {13 1 {1000 {29 0}}} (101 i[-7,2] 1) (101 i@-1 0)}");
  // The list of local names grows as needed.
  std::string many;
  // 300 declarations push the list of names past any small first size. child(300) is the final
  // assignment, after 300 var statements.
  for (int i = 0; i < 300; ++i) many += "var v" + std::to_string(i) + ";";
  many += "v299 = v0";
  CCode code(many, false);
  ASSERT_TRUE(code.Compile());
  const RToken& last = code.Root()->child(300);
  EXPECT_EQ(last.child(0).target, TARGET_LOCAL);
  EXPECT_EQ(last.child(1).target, TARGET_LOCAL);
}

TEST(Compiler, ConstantFoldingMatchesRunTimeEvaluation) {
  // The same expression with each constant hidden behind a call (calls are
  // never folded) gives the same value at run time.
  const std::pair<const char*, const char*> cases[] = {
      {"2 + 3 * 4 - 10 / 4", "test_any(2) + test_any(3) * test_any(4) - test_any(10) / test_any(4)"},
      {"7 div -2 + -7 mod 2", "test_any(7) div test_any(-2) + test_any(-7) mod test_any(2)"},
      {"'ab' + 'cd' + 3 * 'x'", "test_any('ab') + test_any('cd') + test_any(3) * test_any('x')"},
      {"(1 < 2) && not (0.5 > 0.4) || 5 & 6 ^ 1", "(test_any(1) < 2) && not (test_any(0.5) > 0.4) || test_any(5) & 6 ^ 1"},
      {"-1 >> 1", "-test_any(1) >> test_any(1)"},
      {"~$F0 | 1 << 3", "~test_any($F0) | test_any(1) << 3"},
      {"0.1 + 0.2 == 0.3", "test_any(0.1) + test_any(0.2) == test_any(0.3)"},
  };
  // None of these expressions reads an instance variable, so a plain buffer reinterpreted as an
  // instance is what gets passed.
  static char fake_instance[16];
  CInstance* inst = reinterpret_cast<CInstance*>(fake_instance);
  for (const auto& [folded_text, runtime_text] : cases) {
    CCode folded(folded_text, true), runtime(runtime_text, true);
    ASSERT_TRUE(folded.Compile()) << folded_text;
    ASSERT_TRUE(runtime.Compile()) << runtime_text;
    // The folded text must have become a constant, while the call-wrapped one stays a run-time
    // expression.
    EXPECT_EQ(folded.Kind(), CODE_CONSTANT_EXPRESSION) << folded_text;
    EXPECT_EQ(runtime.Kind(), CODE_EXPRESSION) << runtime_text;
    RValue a, b;
    ASSERT_TRUE(Execute(inst, inst, &folded, a));
    ASSERT_TRUE(Execute(inst, inst, &runtime, b)) << CompileErrorMessage();
    // Kind, real and string are all compared, so a fold that returned a string where run time
    // gives a real would fail here.
    EXPECT_EQ(a.kind, b.kind) << folded_text;
    EXPECT_EQ(a.real, b.real) << folded_text;
    EXPECT_EQ(a.str.view(), b.str.view()) << folded_text;
  }
}

TEST(Compiler, ConstantExpressions) {
  // An action argument such as "c_red" or "3 * 2" is recognised as constant;
  // an empty expression is real 0.
  for (const char* text : {"", "3 * 2", "c_red", "'a' + 'b'", "-(4)"}) {
    CCode code(text, true);
    ASSERT_TRUE(code.Compile()) << text;
    EXPECT_EQ(code.Kind(), CODE_CONSTANT_EXPRESSION) << text;
  }
  CCode empty("", true);
  ASSERT_TRUE(empty.Compile());
  EXPECT_EQ(empty.Constant().kind, VALUE_REAL);
  EXPECT_EQ(empty.Constant().real, 0.0);
  CCode red("c_red", true);
  ASSERT_TRUE(red.Compile());
  // c_red folds to the constant 255.
  EXPECT_EQ(red.Constant().real, 255.0);
  for (const char* text : {"x", "test_any(1)", "x + 1", "1 + x"}) {
    CCode code(text, true);
    ASSERT_TRUE(code.Compile()) << text;
    EXPECT_EQ(code.Kind(), CODE_EXPRESSION) << text;
  }
  // Overflowing arithmetic is not folded: it stays for run time.
  const std::string big = "1" + std::string(300, '0');
  // Each factor is 1e300, and the product overflows a double, so the multiplication is left as a
  // binary node.
  CCode overflow(big + " * " + big, true);
  ASSERT_TRUE(overflow.Compile());
  EXPECT_EQ(overflow.Root()->kind, NODE_BINARY);
}

TEST(Compiler, SourceTextIsKeptScrambled) {
  const std::string text = "show('secret \x01\xff text')";
  CCode code(text, false);
  // SourceText gives back the exact text, including its non-printing bytes.
  EXPECT_EQ(code.SourceText(), text);
}

TEST(Compiler, DeepNestingIsAnErrorNotACrash) {
  std::string deep = "x = " + std::string(5000, '(') + "1" + std::string(5000, ')');
  // 5000 parentheses, 3000 chained additions and 3000 nested braces each end in the depth message
  // instead of exhausting the stack.
  EXPECT_NE(CompileMessage(deep).find("Code is nested too deeply."), std::string::npos);
  std::string chain = "x = 1";
  for (int i = 0; i < 3000; ++i) chain += " + y";
  EXPECT_NE(CompileMessage(chain).find("Code is nested too deeply."), std::string::npos);
  std::string blocks = std::string(3000, '{') + std::string(3000, '}');
  EXPECT_NE(CompileMessage(blocks).find("Code is nested too deeply."), std::string::npos);
  // Ordinary depths compile.
  std::string fine = "x = " + std::string(200, '(') + "1" + std::string(200, ')');
  for (int i = 0; i < 500; ++i) fine += " + y";
  // An empty message means no error: 200 parentheses followed by 500 additions are within the
  // limit.
  EXPECT_EQ(CompileMessage(fine), "");
}

}  // namespace

namespace {

TEST(Compiler, HugeStringRepetitionIsLeftForRunTime) {
  // Folding would have to repeat 'ab' a huge number of times, so the product is not folded.
  CCode code("x = $FFFFFFFFFF * 'ab'", false);
  ASSERT_TRUE(code.Compile());
  EXPECT_EQ(code.Root()->child(0).child(1).kind, NODE_BINARY);
  static char fake_instance[16];
  CInstance* inst = reinterpret_cast<CInstance*>(fake_instance);
  RValue r;
  // At run time the repetition aborts the step with StepAbort.
  EXPECT_THROW(Execute(inst, inst, &code, r), StepAbort);
}

}  // namespace
