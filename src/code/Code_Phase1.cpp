/*
 * Cuts code text into tokens in one pass and later gives number tokens their values. Each step
 * skips whitespace (every byte up to 32) and comments, then tries, in this order, a name or
 * keyword, a "$" hex number, a decimal number, a quoted string, a two-character symbol and a
 * one-character symbol. The first character that fits none of these stops the pass with a compile
 * error. Token texts are views into the given text, so that text must outlive the token list.
 */
#include "code/Code_Phase1.h"

#include <cmath>

#include "code/Code_Error_Compile.h"

namespace {

// ASCII only: bytes above 127 are neither letters nor digits, so outside strings and comments they
// reach the symbol step and fail.
bool IsLetter(unsigned char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool IsDigit(unsigned char c) { return c >= '0' && c <= '9'; }
bool IsNameChar(unsigned char c) { return IsLetter(c) || IsDigit(c) || c == '_'; }
bool IsHexDigit(unsigned char c) {
  return IsDigit(c) || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

struct Keyword {
  std::string_view text;
  std::int32_t code;
};

// Keywords are recognised only in exactly this lower-case form.
constexpr Keyword kKeywords[] = {
    {"begin", TOKEN_BEGIN},     {"end", TOKEN_ENDBLOCK},  {"if", TOKEN_IF},
    {"then", TOKEN_THEN},       {"else", TOKEN_ELSE},     {"while", TOKEN_WHILE},
    {"do", TOKEN_DO},           {"for", TOKEN_FOR},       {"until", TOKEN_UNTIL},
    {"repeat", TOKEN_REPEAT},   {"exit", TOKEN_EXIT},     {"break", TOKEN_BREAK},
    {"continue", TOKEN_CONTINUE}, {"with", TOKEN_WITH},   {"return", TOKEN_RETURN},
    {"switch", TOKEN_SWITCH},   {"case", TOKEN_CASE},     {"default", TOKEN_DEFAULT},
    {"var", TOKEN_VAR},         {"globalvar", TOKEN_GLOBALVAR}, {"and", TOKEN_AND},
    {"or", TOKEN_OR},           {"not", TOKEN_NOT},       {"div", TOKEN_DIV},
    {"mod", TOKEN_MOD},         {"xor", TOKEN_XOR},
};

std::int32_t KeywordCode(std::string_view word) {
  // Every keyword starts with a lower-case letter and has 2 to 9 characters.
  if (word.size() < 2 || word.size() > 9 || word[0] < 'a' || word[0] > 'z') return TOKEN_NAME;
  for (const Keyword& k : kKeywords)
    if (k.text == word) return k.code;
  return TOKEN_NAME;
}

struct Symbol {
  char first, second;
  std::int32_t code;
};

// Pairs are tried before single characters so that "<=" is not split into "<" and "="; both "!="
// and "<>" give not-equal.
constexpr Symbol kTwoCharSymbols[] = {
    {':', '=', TOKEN_ASSIGN},       {'+', '=', TOKEN_ASSIGN_PLUS},
    {'-', '=', TOKEN_ASSIGN_MINUS}, {'*', '=', TOKEN_ASSIGN_TIMES},
    {'/', '=', TOKEN_ASSIGN_DIVIDE}, {'&', '&', TOKEN_AND},
    {'|', '|', TOKEN_OR},           {'<', '=', TOKEN_LESS_EQUAL},
    {'=', '=', TOKEN_EQUAL},        {'!', '=', TOKEN_NOT_EQUAL},
    {'<', '>', TOKEN_NOT_EQUAL},    {'>', '=', TOKEN_GREATER_EQUAL},
    {'|', '=', TOKEN_ASSIGN_OR},    {'&', '=', TOKEN_ASSIGN_AND},
    {'^', '=', TOKEN_ASSIGN_XOR},   {'<', '<', TOKEN_SHIFT_LEFT},
    {'>', '>', TOKEN_SHIFT_RIGHT},  {'^', '^', TOKEN_XOR},
};

// A single "=" gives TOKEN_ASSIGN, the code that also means equality inside an expression; braces
// share the codes of begin and end.
std::int32_t OneCharSymbol(unsigned char c) {
  switch (c) {
    case '!': return TOKEN_NOT;
    case '&': return TOKEN_BIT_AND;
    case '(': return TOKEN_OPEN;
    case ')': return TOKEN_CLOSE;
    case '*': return TOKEN_TIMES;
    case '+': return TOKEN_PLUS;
    case ',': return TOKEN_COMMA;
    case '-': return TOKEN_MINUS;
    case '.': return TOKEN_DOT;
    case '/': return TOKEN_DIVIDE;
    case ':': return TOKEN_COLON;
    case ';': return TOKEN_SEMICOLON;
    case '<': return TOKEN_LESS;
    case '=': return TOKEN_ASSIGN;
    case '>': return TOKEN_GREATER;
    case '[': return TOKEN_OPEN_INDEX;
    case ']': return TOKEN_CLOSE_INDEX;
    case '^': return TOKEN_BIT_XOR;
    case '{': return TOKEN_BEGIN;
    case '|': return TOKEN_BIT_OR;
    case '}': return TOKEN_ENDBLOCK;
    case '~': return TOKEN_BIT_NOT;
    default: return TOKEN_BAD;
  }
}

}  // namespace

bool Tokenize(std::string_view code, RTokenList1& tokens, const CCode* owner) {
  tokens.clear();
  // A rough guess of one token per three characters, so that the list seldom grows during the
  // pass.
  tokens.reserve(code.size() / 3 + 4);
  const std::size_t n = code.size();
  // Past the end a space is returned, so a lookahead from the last character stays in range and
  // matches no token.
  auto at = [&](std::size_t i) -> unsigned char {
    return i < n ? static_cast<unsigned char>(code[i]) : ' ';
  };
  std::size_t i = 0;  // 0-based index of the current character
  for (;;) {
    while (i < n && static_cast<unsigned char>(code[i]) <= 32) ++i;
    const auto pos = static_cast<std::int32_t>(i + 1);
    if (i >= n) {
      // The end token's position is n + 1, just past the text.
      tokens.push_back({TOKEN_END, {}, pos});
      return true;
    }
    const unsigned char c = at(i);
    if (c == '/' && at(i + 1) == '/') {
      i += 2;
      while (i < n && code[i] != '\r' && code[i] != '\n') ++i;
      // When the comment ends the text this leaves i at n + 1, which the i >= n test still treats
      // as the end.
      ++i;  // the line end itself
      continue;
    }
    if (c == '/' && at(i + 1) == '*') {
      // The search starts at the opening "/", so "/*/" is already complete.
      std::size_t close = code.find("*/", i + 1);
      // An unclosed block comment runs to the end of the text without an error.
      i = close == std::string_view::npos ? n : close + 2;
      continue;
    }
    const std::size_t start = i;
    if (IsLetter(c) || c == '_') {
      while (i < n && IsNameChar(static_cast<unsigned char>(code[i]))) ++i;
      std::string_view word = code.substr(start, i - start);
      tokens.push_back({KeywordCode(word), word, pos});
      continue;
    }
    if (c == '$') {
      ++i;
      while (i < n && IsHexDigit(static_cast<unsigned char>(code[i]))) ++i;
      tokens.push_back({TOKEN_NUMBER, code.substr(start, i - start), pos});
      continue;
    }
    // ".5" starts a number, while a "." not followed by a digit is the dot symbol.
    if (IsDigit(c) || (c == '.' && IsDigit(at(i + 1)))) {
      while (i < n && (IsDigit(static_cast<unsigned char>(code[i])) || code[i] == '.')) ++i;
      tokens.push_back({TOKEN_NUMBER, code.substr(start, i - start), pos});
      continue;
    }
    if (c == '\'' || c == '"') {
      // There are no escapes: the string ends at the next quote of the same kind, so the other
      // kind may appear inside, and an unclosed string runs to the end without an error.
      std::size_t close = code.find(static_cast<char>(c), i + 1);
      std::size_t end = close == std::string_view::npos ? n : close;
      tokens.push_back({TOKEN_STRING, code.substr(i + 1, end - i - 1), pos});
      i = close == std::string_view::npos ? n : close + 1;
      continue;
    }
    // A two-character symbol is tried only when a second character exists.
    if (i + 1 < n) {
      const char second = code[i + 1];
      std::int32_t two = TOKEN_BAD;
      for (const Symbol& s : kTwoCharSymbols)
        if (s.first == static_cast<char>(c) && s.second == second) {
          two = s.code;
          break;
        }
      if (two != TOKEN_BAD) {
        tokens.push_back({two, code.substr(i, 2), pos});
        i += 2;
        continue;
      }
    }
    const std::int32_t one = OneCharSymbol(c);
    // The bad token is kept as the list's last entry and tokenizing stops there, so this list has
    // no end token.
    if (one == TOKEN_BAD) {
      tokens.push_back({TOKEN_BAD, code.substr(i, 1), pos});
      if (owner)
        CompileError(owner, pos, "Unexpected symbol.");
      else
        CompileErrorInText(code, false, pos, "Unexpected symbol.");
      return false;
    }
    tokens.push_back({one, code.substr(i, 1), pos});
    ++i;
  }
}

double NumberTokenValue(std::string_view text) {
  double value = 0.0;
  // The tokenizer lets only hex digits follow "$", so each character maps to 0..15: "$1F" gives 1
  // * 16 + 15 = 31.
  if (!text.empty() && text[0] == '$') {
    for (std::size_t i = 1; i < text.size(); ++i) {
      const char c = text[i];
      int digit = c >= 'a' ? c - 'a' + 10 : c >= 'A' ? c - 'A' + 10 : c - '0';
      value = value * 16.0 + digit;
    }
    return value;
  }
  std::size_t i = 0;
  // The integer part comes first: for "12.5" value is 12 here.
  for (; i < text.size() && text[i] != '.'; ++i) value = value * 10.0 + (text[i] - '0');
  // Each digit after the first point adds digit / 10^k; later points are
  // skipped and do not count as digits.
  double scale = 1.0;
  // Example: for "1.2.3" value is 1, then 2 / 10 is added, the second point is skipped, and 3 /
  // 100 is added, giving 1.23.
  for (; i < text.size(); ++i) {
    if (text[i] == '.') continue;
    scale *= 10.0;
    value += (text[i] - '0') / scale;
  }
  return value;
}
