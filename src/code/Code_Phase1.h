// The first compile phase: cutting a code text into tokens. Every token keeps
// the 1-based position of its first character so that compile errors can
// point at it. Names are not looked up here.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

// Token codes. The same numbers serve as operator codes in the code tree.
enum TokenCode : std::int32_t {
  TOKEN_END = -2,
  TOKEN_BAD = -1,
  TOKEN_NAME = 0,
  TOKEN_NUMBER = 1,
  TOKEN_STRING = 2,
  // After name resolution (phase 2) names, numbers and strings become these.
  TOKEN_CONSTANT = 5,
  TOKEN_FUNCTION = 6,
  TOKEN_VARIABLE = 7,
  TOKEN_BEGIN = 11,  // begin, {
  TOKEN_ENDBLOCK = 12,  // end, }
  TOKEN_IF = 13,
  TOKEN_THEN = 14,
  TOKEN_ELSE = 15,
  TOKEN_WHILE = 16,
  TOKEN_DO = 17,
  TOKEN_FOR = 18,
  TOKEN_UNTIL = 19,
  TOKEN_REPEAT = 20,
  TOKEN_EXIT = 21,
  TOKEN_BREAK = 22,
  TOKEN_CONTINUE = 23,
  TOKEN_WITH = 24,
  TOKEN_RETURN = 25,
  TOKEN_SWITCH = 26,
  TOKEN_CASE = 27,
  TOKEN_DEFAULT = 28,
  TOKEN_VAR = 29,
  TOKEN_GLOBALVAR = 30,
  TOKEN_ASSIGN = 101,  // = and :=
  TOKEN_ASSIGN_PLUS = 102,
  TOKEN_ASSIGN_MINUS = 103,
  TOKEN_ASSIGN_TIMES = 104,
  TOKEN_ASSIGN_DIVIDE = 105,
  TOKEN_OPEN = 106,
  TOKEN_CLOSE = 107,
  TOKEN_SEMICOLON = 108,
  TOKEN_COMMA = 109,
  TOKEN_OPEN_INDEX = 110,
  TOKEN_CLOSE_INDEX = 111,
  TOKEN_DOT = 112,
  TOKEN_COLON = 113,
  TOKEN_ASSIGN_OR = 114,
  TOKEN_ASSIGN_AND = 115,
  TOKEN_ASSIGN_XOR = 116,
  TOKEN_AND = 201,  // and, &&
  TOKEN_OR = 202,  // or, ||
  TOKEN_NOT = 203,  // not, !
  TOKEN_LESS = 204,
  TOKEN_LESS_EQUAL = 205,
  TOKEN_EQUAL = 206,
  TOKEN_NOT_EQUAL = 207,  // != and <>
  TOKEN_GREATER_EQUAL = 208,
  TOKEN_GREATER = 209,
  TOKEN_PLUS = 210,
  TOKEN_MINUS = 211,
  TOKEN_TIMES = 212,
  TOKEN_DIVIDE = 213,
  TOKEN_DIV = 214,
  TOKEN_MOD = 215,
  TOKEN_XOR = 216,  // xor, ^^
  TOKEN_BIT_OR = 217,
  TOKEN_BIT_AND = 218,
  TOKEN_BIT_XOR = 219,
  TOKEN_BIT_NOT = 220,
  TOKEN_SHIFT_LEFT = 221,
  TOKEN_SHIFT_RIGHT = 222,
};

// One token of the text. `text` points into the text that was tokenized: the
// identifier, the number's characters (a hexadecimal number keeps its "$"),
// a string's contents without its quotes, or the symbol.
struct RToken1 {
  std::int32_t kind = TOKEN_END;
  std::string_view text;
  // 1-based position of the first character (a string's opening quote; for
  // the end token, just past the text).
  std::int32_t position = 0;
};

using RTokenList1 = std::vector<RToken1>;

class CCode;

// Cuts `code` into tokens, always ending with one end token. On a character
// that starts no token the compile error "Unexpected symbol." is formed at
// its position, in the form of `owner` (a program text when there is none),
// and the result is false.
bool Tokenize(std::string_view code, RTokenList1& tokens, const CCode* owner = nullptr);

// The value of a number token: "$" hexadecimal, or decimal digits where any
// point after the first is ignored ("1.2.3" is 1.23, "5." is 5).
double NumberTokenValue(std::string_view text);
