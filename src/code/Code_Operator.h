// The operators of game code and the conversions of reals to integers.
//
// ApplyUnary and ApplyBinary serve the interpreter, compound assignments and
// constant folding alike. Each returns nullptr on success, or the exact
// message of the failure (a static text) which the caller places at the
// operand's position; a failing operator leaves its operands unchanged.
// The real-real cases of the common operators are inline and allocate
// nothing; strings and the rare operators go out of line.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>
#include <string_view>

#include "code/Variable_Value.h"

// Operator codes: the token codes of the tokenizer, shared by the code tree.
enum : int {
  OPERATOR_EQUAL_ASSIGN = 101,  // "=" or ":=" inside an expression: equality
  OPERATOR_AND = 201,           // "&&", and
  OPERATOR_OR = 202,            // "||", or
  OPERATOR_NOT = 203,           // "!", not
  OPERATOR_LESS = 204,
  OPERATOR_LESS_EQUAL = 205,
  OPERATOR_EQUAL = 206,  // "=="
  OPERATOR_NOT_EQUAL = 207,
  OPERATOR_GREATER_EQUAL = 208,
  OPERATOR_GREATER = 209,
  OPERATOR_ADD = 210,
  OPERATOR_SUBTRACT = 211,
  OPERATOR_MULTIPLY = 212,
  OPERATOR_DIVIDE = 213,
  OPERATOR_DIV = 214,
  OPERATOR_MOD = 215,
  OPERATOR_XOR = 216,  // "^^", xor
  OPERATOR_BIT_OR = 217,
  OPERATOR_BIT_AND = 218,
  OPERATOR_BIT_XOR = 219,
  OPERATOR_BIT_NOT = 220,
  OPERATOR_SHIFT_LEFT = 221,
  OPERATOR_SHIFT_RIGHT = 222,
};

// --- Integer conversions -------------------------------------------------

// Rounds to the nearest integer, halves to even (2.5 -> 2, -2.5 -> -2), into
// a signed 64-bit integer. NaN and reals outside the signed 64-bit range give
// INT64_MIN, the value the processor's own conversion yields.
inline std::int64_t RealToInt64(double x) noexcept {
  constexpr double kTwo52 = 4503599627370496.0;  // from here on every double is an integer
  if (x > -kTwo52 && x < kTwo52) {
    // Adding and removing 2^52 rounds to an integer in the default rounding
    // mode, which takes halves to even.
    const double magic = x < 0 ? -kTwo52 : kTwo52;
    return static_cast<std::int64_t>((x + magic) - magic);
  }
  if (std::isnan(x) || x >= 9223372036854775808.0 || x < -9223372036854775808.0)
    return std::numeric_limits<std::int64_t>::min();
  return static_cast<std::int64_t>(x);
}

// The low 32 bits of RealToInt64, as a signed integer: values beyond the
// 32-bit range wrap, and NaN or out-of-range reals give 0.
inline std::int32_t RealToInt32(double x) noexcept {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(RealToInt64(x)));
}

// Truncates toward zero into a signed 64-bit integer; NaN and reals outside
// the range give INT64_MIN.
inline std::int64_t TruncToInt64(double x) noexcept {
  if (std::isnan(x)) return std::numeric_limits<std::int64_t>::min();
  const double t = std::trunc(x);
  if (t >= 9223372036854775808.0 || t < -9223372036854775808.0)
    return std::numeric_limits<std::int64_t>::min();
  return static_cast<std::int64_t>(t);
}

// Truncates toward zero, then keeps the low 32 bits (wrapping).
inline std::int32_t TruncToInt32(double x) noexcept {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(TruncToInt64(x)));
}

// The truth of a real: at least 0.5.
inline bool RealIsTrue(double x) noexcept { return x >= 0.5; }

// count copies of text, for the repetition operator and string_repeat; an
// empty string when count is 0 or less. A result longer than the longest
// string the language has abandons the step (StepAbort).
RString RepeatString(std::int64_t count, std::string_view text);

// --- Messages ------------------------------------------------------------

inline constexpr const char kMsgUnaryWrongType[] = "Wrong type of arguments to unary operator.";
inline constexpr const char kMsgUnaryUnknown[] = "Internal error: unknown unary operator.";
inline constexpr const char kMsgBinaryUnknown[] = "Internal error: unknown binary operator.";
inline constexpr const char kMsgDivisionByZero[] = "Division by 0.";
inline constexpr const char kMsgModuloByZero[] = "Modulo by 0.";
inline constexpr const char kMsgCannotCompare[] = "Cannot compare arguments.";

// --- Operators -----------------------------------------------------------

// The out-of-line forms: every operator and every kind of operand.
const char* ApplyUnarySlow(int op, RValue& value);
const char* ApplyBinarySlow(int op, RValue& left, const RValue& right);

// Replaces value with the result of the unary operator op.
inline const char* ApplyUnary(int op, RValue& value) {
  if (value.kind == VALUE_REAL) {
    switch (op) {
      case OPERATOR_NOT:
        value.real = value.real < 0.5 ? 1.0 : 0.0;
        return nullptr;
      case OPERATOR_ADD:
        return nullptr;
      case OPERATOR_SUBTRACT:
        value.real = -value.real;
        return nullptr;
      default:
        break;
    }
  }
  return ApplyUnarySlow(op, value);
}

// Replaces left with the result of left op right.
inline const char* ApplyBinary(int op, RValue& left, const RValue& right) {
  if (left.kind == VALUE_REAL && right.kind == VALUE_REAL) {
    const double l = left.real, r = right.real;
    switch (op) {
      case OPERATOR_ADD: left.real = l + r; return nullptr;
      case OPERATOR_SUBTRACT: left.real = l - r; return nullptr;
      case OPERATOR_MULTIPLY: left.real = l * r; return nullptr;
      case OPERATOR_DIVIDE:
        if (r == 0.0) return kMsgDivisionByZero;
        left.real = l / r;
        return nullptr;
      case OPERATOR_AND: left.real = (l >= 0.5 && r >= 0.5) ? 1.0 : 0.0; return nullptr;
      case OPERATOR_OR: left.real = (l >= 0.5 || r >= 0.5) ? 1.0 : 0.0; return nullptr;
      case OPERATOR_EQUAL_ASSIGN:
      case OPERATOR_EQUAL: left.real = (l - r) == 0.0 ? 1.0 : 0.0; return nullptr;
      case OPERATOR_NOT_EQUAL: left.real = (l - r) != 0.0 ? 1.0 : 0.0; return nullptr;
      case OPERATOR_LESS: left.real = (l - r) < 0.0 ? 1.0 : 0.0; return nullptr;
      case OPERATOR_LESS_EQUAL: left.real = (l - r) <= 0.0 ? 1.0 : 0.0; return nullptr;
      case OPERATOR_GREATER: left.real = (l - r) > 0.0 ? 1.0 : 0.0; return nullptr;
      case OPERATOR_GREATER_EQUAL: left.real = (l - r) >= 0.0 ? 1.0 : 0.0; return nullptr;
      default: break;
    }
  }
  return ApplyBinarySlow(op, left, right);
}
