// Cutting code texts into tokens.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "code/Code_Error_Compile.h"
#include "code/Code_Phase1.h"

namespace {

std::vector<int> Kinds(std::string_view text) {
  RTokenList1 tokens;
  ClearCompileError();
  EXPECT_TRUE(Tokenize(text, tokens)) << text;
  std::vector<int> kinds;
  for (const RToken1& t : tokens) kinds.push_back(t.kind);
  return kinds;
}

struct KindCase {
  const char* text;
  std::vector<int> kinds;  // without the final end token
};

TEST(Tokenizer, TokenKindsTable) {
  const int N = TOKEN_NAME, NUM = TOKEN_NUMBER, S = TOKEN_STRING;
  const KindCase cases[] = {
      {"", {}},
      {" \t\r\n\x01", {}},
      {"x=y", {N, TOKEN_ASSIGN, N}},
      {"x:=y", {N, TOKEN_ASSIGN, N}},
      {"x==y", {N, TOKEN_EQUAL, N}},
      {"a<>b", {N, TOKEN_NOT_EQUAL, N}},
      {"a!=b", {N, TOKEN_NOT_EQUAL, N}},
      {"a=<b", {N, TOKEN_ASSIGN, TOKEN_LESS, N}},
      {"a<=b>=c", {N, TOKEN_LESS_EQUAL, N, TOKEN_GREATER_EQUAL, N}},
      {"+= -= *= /= |= &= ^=",
       {TOKEN_ASSIGN_PLUS, TOKEN_ASSIGN_MINUS, TOKEN_ASSIGN_TIMES, TOKEN_ASSIGN_DIVIDE,
        TOKEN_ASSIGN_OR, TOKEN_ASSIGN_AND, TOKEN_ASSIGN_XOR}},
      {"&& || ^^ << >> & | ^ ~ !",
       {TOKEN_AND, TOKEN_OR, TOKEN_XOR, TOKEN_SHIFT_LEFT, TOKEN_SHIFT_RIGHT, TOKEN_BIT_AND,
        TOKEN_BIT_OR, TOKEN_BIT_XOR, TOKEN_BIT_NOT, TOKEN_NOT}},
      {"()[],.;:{}",
       {TOKEN_OPEN, TOKEN_CLOSE, TOKEN_OPEN_INDEX, TOKEN_CLOSE_INDEX, TOKEN_COMMA, TOKEN_DOT,
        TOKEN_SEMICOLON, TOKEN_COLON, TOKEN_BEGIN, TOKEN_ENDBLOCK}},
      {"begin end if then else while do for until repeat exit break continue with return",
       {TOKEN_BEGIN, TOKEN_ENDBLOCK, TOKEN_IF, TOKEN_THEN, TOKEN_ELSE, TOKEN_WHILE, TOKEN_DO,
        TOKEN_FOR, TOKEN_UNTIL, TOKEN_REPEAT, TOKEN_EXIT, TOKEN_BREAK, TOKEN_CONTINUE, TOKEN_WITH,
        TOKEN_RETURN}},
      {"switch case default var globalvar and or not div mod xor",
       {TOKEN_SWITCH, TOKEN_CASE, TOKEN_DEFAULT, TOKEN_VAR, TOKEN_GLOBALVAR, TOKEN_AND, TOKEN_OR,
        TOKEN_NOT, TOKEN_DIV, TOKEN_MOD, TOKEN_XOR}},
      // Keywords only in lower case; longer words are names.
      {"IF If End ifx _if", {N, N, N, N, N}},
      {"a_1 _ __b9", {N, N, N}},
      {"12 $FF $ .5 1.2.3 5.", {NUM, NUM, NUM, NUM, NUM, NUM}},
      {"a.b", {N, TOKEN_DOT, N}},
      {"1.x", {NUM, N}},  // the point belongs to the number
      {"'a' \"b\"", {S, S}},
      // Comments, "/*/" already complete, an unclosed one to the end.
      {"a // c \r b", {N, N}},
      {"a //c", {N}},
      {"/*/ x", {N}},
      {"a /* b */ c", {N, N}},
      {"a /* b", {N}},
      {"a/b", {N, TOKEN_DIVIDE, N}},
      // An unclosed string runs to the end of the text.
      {"'abc", {S}},
  };
  for (const KindCase& c : cases) {
    std::vector<int> expected = c.kinds;
    expected.push_back(TOKEN_END);
    EXPECT_EQ(Kinds(c.text), expected) << c.text;
  }
}

TEST(Tokenizer, TextsAndPositions) {
  RTokenList1 t;
  ASSERT_TRUE(Tokenize("ab  $1f 'q\"r'\r\n\"s'\r\nt\" 1.2.3", t));
  ASSERT_EQ(t.size(), 6u);
  EXPECT_EQ(t[0].text, "ab");
  EXPECT_EQ(t[0].position, 1);
  EXPECT_EQ(t[1].text, "$1f");
  EXPECT_EQ(t[1].position, 5);
  EXPECT_EQ(t[2].text, "q\"r");  // the other quote inside, no quotes kept
  EXPECT_EQ(t[2].position, 9);   // the opening quote
  EXPECT_EQ(t[3].text, "s'\r\nt");  // spans lines, keeping CR and LF
  EXPECT_EQ(t[4].text, "1.2.3");
  EXPECT_EQ(t[5].kind, TOKEN_END);
  EXPECT_EQ(t[5].position, 29);  // just past the text (28 characters)
}

TEST(Tokenizer, NumberValues) {
  const std::pair<const char*, double> cases[] = {
      {"$FF", 255},  {"$ff", 255},     {"$", 0},   {".5", 0.5},      {"1.2.3", 1.23},
      {"5.", 5},     {"007", 7},       {"0.3", 0.3}, {"$7FFFFFFF", 2147483647.0},
      {"12.25", 12.25}, {"1..5", 1.5},
  };
  for (const auto& [text, value] : cases) EXPECT_EQ(NumberTokenValue(text), value) << text;
  // Decimal fractions are read exactly like the same literal elsewhere, so
  // 0.1 + 0.2 differs from 0.3.
  EXPECT_NE(NumberTokenValue("0.1") + NumberTokenValue("0.2"), NumberTokenValue("0.3"));
}

TEST(Tokenizer, UnexpectedSymbolAtItsPosition) {
  const std::pair<const char*, int> cases[] = {
      {"a % b", 3}, {"#", 1}, {"x = 1 ?", 7}, {"a\xe9", 2}, {"a = `", 5},
  };
  for (const auto& [text, position] : cases) {
    RTokenList1 t;
    ClearCompileError();
    EXPECT_FALSE(Tokenize(text, t)) << text;
    ASSERT_TRUE(CompileErrorFormed());
    EXPECT_EQ(CompileErrorMessage(),
              FormatCompileError(text, false, position, "Unexpected symbol."))
        << text;
  }
  // Inside strings and comments any byte is fine.
  EXPECT_EQ(Kinds("'%#?\xe9' // %\r /* ? */"), (std::vector<int>{TOKEN_STRING, TOKEN_END}));
}

}  // namespace
