/*
 * The out-of-line half of the operators: strings, mixed operands and the real operators that have
 * no inline form. ApplyBinarySlow settles comparisons first, reducing each one to a signed
 * difference that ComparisonHolds tests: the byte order for two strings, L - R for two reals. It
 * then sends real pairs to ApplyRealBinary and handles string concatenation and repetition itself.
 * A failure returns one of the static messages without writing to the left operand. The one
 * exception is an overlong repetition, which throws StepAbort instead.
 */
#include "code/Code_Operator.h"

#include <cstring>
#include <limits>
#include <stdexcept>
#include <string_view>

#include "code/Code_Abort.h"

namespace {

// The "Wrong type of arguments ..." message of each binary operator.
const char* WrongTypeMessage(int op) {
  // Only the arithmetic, logical and bitwise operators have a message here; nullptr for any other
  // code is how ApplyBinarySlow tells an unknown operator, once comparisons are already handled.
  switch (op) {
    case OPERATOR_ADD: return "Wrong type of arguments to +.";
    case OPERATOR_SUBTRACT: return "Wrong type of arguments to -.";
    case OPERATOR_MULTIPLY: return "Wrong type of arguments to *.";
    case OPERATOR_DIVIDE: return "Wrong type of arguments to /.";
    case OPERATOR_DIV: return "Wrong type of arguments to div.";
    case OPERATOR_MOD: return "Wrong type of arguments to mod.";
    case OPERATOR_AND: return "Wrong type of arguments for &&.";
    case OPERATOR_OR: return "Wrong type of arguments for ||.";
    case OPERATOR_XOR: return "Wrong type of arguments for ^^.";
    case OPERATOR_BIT_OR: return "Wrong type of arguments for |.";
    case OPERATOR_BIT_AND: return "Wrong type of arguments for &.";
    case OPERATOR_BIT_XOR: return "Wrong type of arguments for ^.";
    case OPERATOR_SHIFT_LEFT: return "Wrong type of arguments for <<.";
    case OPERATOR_SHIFT_RIGHT: return "Wrong type of arguments for >>.";
    default: return nullptr;
  }
}

bool IsComparison(int op) {
  // Relies on LESS through GREATER being the contiguous codes 204..209, which also covers ==, !=
  // and >=; 101 is "=" used inside an expression.
  return op == OPERATOR_EQUAL_ASSIGN || (op >= OPERATOR_LESS && op <= OPERATOR_GREATER);
}

// Ordinal, case-sensitive byte comparison; a prefix sorts first.
int CompareBytes(std::string_view a, std::string_view b) {
  // Example: "ab" against "abc" compares 2 equal bytes, then the shorter sorts first and the
  // result is -1.
  const std::size_t n = a.size() < b.size() ? a.size() : b.size();
  // With n of 0 memcmp is not called, so empty views never pass their data pointers.
  const int c = n ? std::memcmp(a.data(), b.data(), n) : 0;
  if (c != 0) return c < 0 ? -1 : 1;
  if (a.size() == b.size()) return 0;
  return a.size() < b.size() ? -1 : 1;
}

// Whether the difference d (L - R, or the byte comparison) satisfies op.
bool ComparisonHolds(int op, double d) {
  switch (op) {
    case OPERATOR_EQUAL_ASSIGN:
    case OPERATOR_EQUAL: return d == 0.0;
    case OPERATOR_NOT_EQUAL: return d != 0.0;
    case OPERATOR_LESS: return d < 0.0;
    case OPERATOR_LESS_EQUAL: return d <= 0.0;
    case OPERATOR_GREATER: return d > 0.0;
    // Callers pass only codes for which IsComparison holds, so the default stands for >= alone.
    default: return d >= 0.0;  // OPERATOR_GREATER_EQUAL
  }
}

// Left shift of a 64-bit integer; counts outside 0..63 give 0.
std::int64_t ShiftLeft(std::int64_t value, std::int64_t count) {
  // Shifting a 64-bit value by 64 or more is undefined in C++, hence the check; 1 << 64 gives 0.
  if (count < 0 || count > 63) return 0;
  // The shift goes through unsigned so that bits pushed into the sign are not signed overflow: 1
  // << 63 gives INT64_MIN.
  return static_cast<std::int64_t>(static_cast<std::uint64_t>(value) << count);
}

// Logical right shift (zeros enter at the top); counts outside 0..63 give 0.
std::int64_t ShiftRight(std::int64_t value, std::int64_t count) {
  if (count < 0 || count > 63) return 0;
  // Through unsigned, -1 >> 60 gives 15 instead of staying -1.
  return static_cast<std::int64_t>(static_cast<std::uint64_t>(value) >> count);
}

// The operators on two reals that have no inline form.
const char* ApplyRealBinary(int op, double l, double r, double& out) {
  switch (op) {
    case OPERATOR_ADD: out = l + r; return nullptr;
    case OPERATOR_SUBTRACT: out = l - r; return nullptr;
    case OPERATOR_MULTIPLY: out = l * r; return nullptr;
    case OPERATOR_DIVIDE:
      if (r == 0.0) return kMsgDivisionByZero;
      out = l / r;
      return nullptr;
    case OPERATOR_DIV:
      if (r == 0.0) return kMsgDivisionByZero;
      // The quotient is truncated toward zero into 32 bits: 7 div -2 is -3.5, giving -3.
      out = static_cast<double>(TruncToInt32(l / r));
      return nullptr;
    case OPERATOR_MOD:
      if (r == 0.0) return kMsgModuloByZero;
      // The result takes the sign of the left operand: -7 mod 3 is -7 - (-2 * 3) = -1.
      out = l - static_cast<double>(TruncToInt32(l / r)) * r;
      return nullptr;
    // Truth uses the 0.5 threshold, so 0.4 && 1 gives 0.
    case OPERATOR_AND: out = (RealIsTrue(l) && RealIsTrue(r)) ? 1.0 : 0.0; return nullptr;
    case OPERATOR_OR: out = (RealIsTrue(l) || RealIsTrue(r)) ? 1.0 : 0.0; return nullptr;
    case OPERATOR_XOR: out = (RealIsTrue(l) != RealIsTrue(r)) ? 1.0 : 0.0; return nullptr;
    case OPERATOR_BIT_OR:
      // Each operand is rounded halves to even first: 2.5 | 1 is 2 | 1 = 3.
      out = static_cast<double>(RealToInt64(l) | RealToInt64(r));
      return nullptr;
    case OPERATOR_BIT_AND:
      out = static_cast<double>(RealToInt64(l) & RealToInt64(r));
      return nullptr;
    case OPERATOR_BIT_XOR:
      out = static_cast<double>(RealToInt64(l) ^ RealToInt64(r));
      return nullptr;
    case OPERATOR_SHIFT_LEFT:
      // The count is rounded the same way: 1 << 2.5 shifts by 2 and gives 4.
      out = static_cast<double>(ShiftLeft(RealToInt64(l), RealToInt64(r)));
      return nullptr;
    case OPERATOR_SHIFT_RIGHT:
      out = static_cast<double>(ShiftRight(RealToInt64(l), RealToInt64(r)));
      return nullptr;
    default:
      if (IsComparison(op)) {
        out = ComparisonHolds(op, l - r) ? 1.0 : 0.0;
        return nullptr;
      }
      return kMsgBinaryUnknown;
  }
}

}  // namespace

RString RepeatString(std::int64_t count, std::string_view text) {
  // A count of 0 or less, or an empty text, gives an empty string without allocating.
  if (count <= 0 || text.empty()) return RString();
  const auto n = static_cast<std::uint64_t>(count);
  // A string longer than the longest string the language has (2^31 - 1
  // bytes) cannot be made: the running step is abandoned, as when memory
  // runs out, instead of asking for the memory.
  if (n > kMaxStringLength / text.size()) throw StepAbort("string repetition too long");
  // The buffer is sized once and filled with n copies back to back.
  return RString::Build(static_cast<std::size_t>(n) * text.size(), [&](char* out) {
    for (std::uint64_t i = 0; i < n; ++i, out += text.size())
      std::memcpy(out, text.data(), text.size());
  });
}

const char* ApplyUnarySlow(int op, RValue& value) {
  // Any string operand fails here, and the string is left as it was.
  if (value.kind == VALUE_STRING) return kMsgUnaryWrongType;
  switch (op) {
    // Not follows the same 0.5 threshold as RealIsTrue: 0.5 gives 0 and 0.4 gives 1.
    case OPERATOR_NOT: value.real = value.real < 0.5 ? 1.0 : 0.0; return nullptr;
    case OPERATOR_ADD: return nullptr;
    case OPERATOR_SUBTRACT: value.real = -value.real; return nullptr;
    // The operand is rounded to 64 bits before the complement: ~2 gives -3.
    case OPERATOR_BIT_NOT: value.real = static_cast<double>(~RealToInt64(value.real)); return nullptr;
    default: return kMsgUnaryUnknown;
  }
}

const char* ApplyBinarySlow(int op, RValue& left, const RValue& right) {
  const bool ls = left.kind == VALUE_STRING, rs = right.kind == VALUE_STRING;
  if (IsComparison(op)) {
    // A string compared with a real fails; same kinds compare by bytes or by difference.
    if (ls != rs) return kMsgCannotCompare;
    const double d = ls ? CompareBytes(left.str.view(), right.str.view()) : left.real - right.real;
    // SetReal makes the left operand a real even when it held a string.
    left.SetReal(ComparisonHolds(op, d) ? 1.0 : 0.0);
    return nullptr;
  }
  const char* wrong = WrongTypeMessage(op);
  // Tested before the operand kinds, so an unknown operator reports the internal error rather than
  // a wrong type.
  if (!wrong) return kMsgBinaryUnknown;
  if (!ls && !rs) {
    double out = 0.0;
    if (const char* message = ApplyRealBinary(op, left.real, right.real, out)) return message;
    left.real = out;
    return nullptr;
  }
  if (op == OPERATOR_ADD && ls && rs) {
    // Empty operands take short paths: an empty right leaves left unchanged, and an empty left
    // takes right's string without building a new one.
    if (right.str.empty()) return nullptr;
    if (left.str.empty()) {
      left.str = right.str;
      return nullptr;
    }
    left.str = RString::Concat(left.str.view(), right.str.view());
    return nullptr;
  }
  // Only real * string repeats, and the count is rounded: 2.5 * "ab" gives "abab"; string * real
  // falls through to the wrong-type message.
  if (op == OPERATOR_MULTIPLY && !ls && rs) {
    left.SetString(RepeatString(RealToInt64(left.real), right.str.view()));
    return nullptr;
  }
  // Every other mix, such as string - string or string + real, gets the operator's wrong-type
  // message with left unchanged.
  return wrong;
}
