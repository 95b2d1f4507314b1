/*
 * Checks the operators and number conversions declared in Code_Operator.h against tables of cases.
 * Binary rows go through CheckBinary. It applies the operator in place to a copy of the left
 * operand, then checks either the returned message, with the operand left as it was, or the kind
 * and exact value that replaced it. Unary rows do the same through ApplyUnary, and each conversion
 * row compares RealToInt64 and RealToInt32 on one input. The tables pin the rounding, wrapping and
 * type rules to exact doubles, so a changed expectation means changed behaviour.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "code/Code_Operator.h"

namespace {

// Short builders so that each table row fits on one line.
RValue R(double v) { return RValue::Real(v); }
RValue S(const char* s) { return RValue::String(s); }

// Label for failure output: strings in quotes, reals through std::to_string, which prints six
// decimals, so nearby reals can print alike.
std::string Show(const RValue& v) {
  return v.IsString() ? "'" + v.str.str() + "'" : std::to_string(v.real);
}

// One row of a binary table; failing rows leave expected as {} and name the message.
struct BinaryCase {
  int op;
  RValue left, right;
  RValue expected;            // ignored when error is set
  const char* error = nullptr;  // the expected message
};

// ApplyBinary writes its result into the left operand and returns null on success or the message;
// the copy keeps c.left intact for the comparisons below.
void CheckBinary(const BinaryCase& c) {
  RValue left = c.left;
  const char* message = ApplyBinary(c.op, left, c.right);
  const std::string label = Show(c.left) + " op" + std::to_string(c.op) + " " + Show(c.right);
  if (c.error) {
    // An ASSERT in a helper returns from this helper only, so a failed row stops here while the
    // later rows of the table still run.
    ASSERT_NE(message, nullptr) << label;
    EXPECT_STREQ(message, c.error) << label;
    // A failing operator leaves its operand as it was.
    EXPECT_EQ(left.kind, c.left.kind) << label;
    // The string part is compared for reals as well, so a failure may not touch it whatever the
    // kind.
    EXPECT_EQ(left.str.view(), c.left.str.view()) << label;
    if (c.left.IsReal()) {
      EXPECT_EQ(left.real, c.left.real) << label;
    }
    return;
  }
  ASSERT_EQ(message, nullptr) << label << ": " << message;
  EXPECT_EQ(left.kind, c.expected.kind) << label;
  // Reals are compared exactly, which is why every expected value in the tables is exact in
  // double, such as 7 / 2 = 3.5.
  if (c.expected.IsString())
    EXPECT_EQ(left.str.view(), c.expected.str.view()) << label;
  else
    EXPECT_EQ(left.real, c.expected.real) << label;
}

// A string repeats only with the count on the left, and the count rounds half to even: 2.5 gives
// two copies and 3.5 four, while 0, a negative count or NaN gives the empty string. div truncates
// toward zero and wraps the quotient through 32 bits, so 1e10 div 1 keeps 1e10 - 2 * 2^32 =
// 1410065408. mod is left minus right times that quotient, so its sign follows the left operand
// and 1e10 mod 1 is 2 * 2^32. Division by -0.0 fails like division by 0.
TEST(Operator, Arithmetic) {
  const BinaryCase cases[] = {
      {OPERATOR_ADD, R(2), R(3), R(5)},
      {OPERATOR_ADD, S("ab"), S("cd"), S("abcd")},
      {OPERATOR_ADD, S(""), S("cd"), S("cd")},
      {OPERATOR_ADD, S("ab"), S(""), S("ab")},
      {OPERATOR_ADD, R(1), S("a"), {}, "Wrong type of arguments to +."},
      {OPERATOR_ADD, S("a"), R(1), {}, "Wrong type of arguments to +."},
      {OPERATOR_SUBTRACT, R(2), R(3), R(-1)},
      {OPERATOR_SUBTRACT, S("a"), S("b"), {}, "Wrong type of arguments to -."},
      {OPERATOR_MULTIPLY, R(2), R(3.5), R(7)},
      {OPERATOR_MULTIPLY, R(3), S("ab"), S("ababab")},
      {OPERATOR_MULTIPLY, R(0), S("ab"), S("")},
      {OPERATOR_MULTIPLY, R(-2), S("ab"), S("")},
      {OPERATOR_MULTIPLY, R(2.5), S("x"), S("xx")},
      {OPERATOR_MULTIPLY, R(3.5), S("x"), S("xxxx")},
      {OPERATOR_MULTIPLY, R(std::nan("")), S("x"), S("")},
      {OPERATOR_MULTIPLY, S("ab"), R(3), {}, "Wrong type of arguments to *."},
      {OPERATOR_MULTIPLY, S("ab"), S("c"), {}, "Wrong type of arguments to *."},
      {OPERATOR_DIVIDE, R(7), R(2), R(3.5)},
      {OPERATOR_DIVIDE, R(5), R(0), {}, "Division by 0."},
      {OPERATOR_DIVIDE, R(5), R(-0.0), {}, "Division by 0."},
      {OPERATOR_DIVIDE, R(5), S("0"), {}, "Wrong type of arguments to /."},
      {OPERATOR_DIV, R(7), R(2), R(3)},
      {OPERATOR_DIV, R(-7), R(2), R(-3)},
      {OPERATOR_DIV, R(7), R(-2), R(-3)},
      {OPERATOR_DIV, R(1e10), R(1), R(1e10 - 2 * 4294967296.0)},
      {OPERATOR_DIV, R(1e300), R(1e-10), R(0)},  // beyond 64 bits: INT64_MIN, low 32 bits 0
      {OPERATOR_DIV, R(5), R(0), {}, "Division by 0."},
      {OPERATOR_DIV, S("5"), R(1), {}, "Wrong type of arguments to div."},
      {OPERATOR_MOD, R(7), R(-2), R(1)},
      {OPERATOR_MOD, R(-7), R(2), R(-1)},
      {OPERATOR_MOD, R(7.5), R(2), R(1.5)},
      {OPERATOR_MOD, R(1e10), R(1), R(2 * 4294967296.0)},  // the quotient wraps as for div
      {OPERATOR_MOD, R(5), R(0), {}, "Modulo by 0."},
      {OPERATOR_MOD, R(5), S("2"), {}, "Wrong type of arguments to mod."},
  };
  for (const auto& c : cases) CheckBinary(c);
}

// The logical operators count 0.5 as true and 0.49 as false. Bitwise operands round half to even
// into 64 bits first (5.5 becomes 6, 4.5 becomes 4), and NaN or 1e30 becomes INT64_MIN. A shift
// count rounds too, and any count outside 0 to 63, NaN included, gives 0. >> shifts in zeros, so
// -1 >> 1 is 2^63 - 1; the literal 9223372036854775807.0 rounds to 2^63 as a double, the same
// double that value converts to. Unknown codes fail as unknown even with a string operand.
TEST(Operator, LogicalAndBitwise) {
  // 2^63, exact in a double; -two63 is INT64_MIN as a real.
  const double two63 = 9223372036854775808.0;
  const BinaryCase cases[] = {
      {OPERATOR_AND, R(0.5), R(0.5), R(1)},
      {OPERATOR_AND, R(0.5), R(0.49), R(0)},
      {OPERATOR_OR, R(0.49), R(0), R(0)},
      {OPERATOR_OR, R(0), R(0.5), R(1)},
      {OPERATOR_XOR, R(1), R(0.5), R(0)},
      {OPERATOR_XOR, R(1), R(0.2), R(1)},
      {OPERATOR_AND, S("1"), R(1), {}, "Wrong type of arguments for &&."},
      {OPERATOR_OR, R(1), S("1"), {}, "Wrong type of arguments for ||."},
      {OPERATOR_XOR, S(""), S(""), {}, "Wrong type of arguments for ^^."},
      {OPERATOR_BIT_AND, R(5.5), R(7), R(6)},
      {OPERATOR_BIT_AND, R(4.5), R(7), R(4)},
      {OPERATOR_BIT_OR, R(8), R(3), R(11)},
      {OPERATOR_BIT_XOR, R(6), R(3), R(5)},
      {OPERATOR_BIT_OR, R(-1), R(0), R(-1)},
      {OPERATOR_BIT_OR, R(std::nan("")), R(0), R(-two63)},
      {OPERATOR_BIT_AND, R(1e30), R(-1), R(-two63)},
      {OPERATOR_BIT_OR, S("1"), R(1), {}, "Wrong type of arguments for |."},
      {OPERATOR_BIT_AND, R(1), S("1"), {}, "Wrong type of arguments for &."},
      {OPERATOR_BIT_XOR, S("1"), R(1), {}, "Wrong type of arguments for ^."},
      {OPERATOR_SHIFT_LEFT, R(1), R(3), R(8)},
      {OPERATOR_SHIFT_LEFT, R(1), R(63), R(-two63)},
      {OPERATOR_SHIFT_LEFT, R(1), R(64), R(0)},
      {OPERATOR_SHIFT_LEFT, R(1), R(127), R(0)},
      {OPERATOR_SHIFT_LEFT, R(1), R(1000), R(0)},
      {OPERATOR_SHIFT_LEFT, R(1), R(-1), R(0)},
      {OPERATOR_SHIFT_LEFT, R(1), R(std::nan("")), R(0)},
      {OPERATOR_SHIFT_LEFT, R(1), R(2.5), R(4)},  // count rounds to 2
      {OPERATOR_SHIFT_RIGHT, R(-1), R(1), R(9223372036854775807.0)},
      {OPERATOR_SHIFT_RIGHT, R(256), R(4), R(16)},
      {OPERATOR_SHIFT_RIGHT, R(-1), R(64), R(0)},
      {OPERATOR_SHIFT_RIGHT, R(-1), R(-3), R(0)},
      {OPERATOR_SHIFT_LEFT, S("1"), R(1), {}, "Wrong type of arguments for <<."},
      {OPERATOR_SHIFT_RIGHT, R(1), S("1"), {}, "Wrong type of arguments for >>."},
      {999, R(1), R(1), {}, "Internal error: unknown binary operator."},
      {OPERATOR_BIT_NOT, R(1), R(1), {}, "Internal error: unknown binary operator."},
      {999, S("a"), R(1), {}, "Internal error: unknown binary operator."},
  };
  for (const auto& c : cases) CheckBinary(c);
}

// Equality is exact, so 0.1 + 0.2 differs from 0.3. Strings compare byte by byte as unsigned and
// case-sensitively ('B' sorts before 'a'), with a proper prefix first. OPERATOR_EQUAL_ASSIGN
// compares like OPERATOR_EQUAL. Results are real 1 or 0, and a real never compares with a string.
TEST(Operator, Comparisons) {
  const BinaryCase cases[] = {
      {OPERATOR_EQUAL, R(0.1 + 0.2), R(0.3), R(0)},
      {OPERATOR_EQUAL_ASSIGN, R(2), R(2), R(1)},
      {OPERATOR_NOT_EQUAL, R(2), R(2), R(0)},
      {OPERATOR_LESS, R(1), R(2), R(1)},
      {OPERATOR_LESS_EQUAL, R(2), R(2), R(1)},
      {OPERATOR_GREATER, R(2), R(2), R(0)},
      {OPERATOR_GREATER_EQUAL, R(2), R(2), R(1)},
      {OPERATOR_LESS, S("abc"), S("abd"), R(1)},
      {OPERATOR_LESS, S("B"), S("a"), R(1)},
      {OPERATOR_LESS, S("ab"), S("abc"), R(1)},
      {OPERATOR_GREATER, S("abc"), S("ab"), R(1)},
      {OPERATOR_LESS, S("a"), S("\xe9"), R(1)},  // bytes compare unsigned
      {OPERATOR_EQUAL, S("ab"), S("ab"), R(1)},
      {OPERATOR_EQUAL_ASSIGN, S(""), S(""), R(1)},
      {OPERATOR_NOT_EQUAL, S("a"), S("A"), R(1)},
      {OPERATOR_GREATER_EQUAL, S("a"), S("a"), R(1)},
      {OPERATOR_LESS_EQUAL, S("b"), S("a"), R(0)},
      {OPERATOR_EQUAL, R(1), S("1"), {}, "Cannot compare arguments."},
      {OPERATOR_NOT_EQUAL, S("1"), R(1), {}, "Cannot compare arguments."},
      {OPERATOR_LESS, R(1), S("1"), {}, "Cannot compare arguments."},
  };
  for (const auto& c : cases) CheckBinary(c);
}

// Strings carry their length, so zero bytes survive concatenation and do not end a comparison:
// "a\0" is a prefix of "a\0b\0" and so sorts before it.
TEST(Operator, StringWithAnyByte) {
  RValue left = RValue::String(std::string_view("a\0b", 3));
  ASSERT_EQ(ApplyBinary(OPERATOR_ADD, left, RValue::String(std::string_view("\0", 1))), nullptr);
  EXPECT_EQ(left.str.view(), std::string_view("a\0b\0", 4));
  RValue shorter = RValue::String(std::string_view("a\0", 2));
  ASSERT_EQ(ApplyBinary(OPERATOR_LESS, shorter, left), nullptr);
  EXPECT_EQ(shorter.real, 1);
}

// Unary not uses the same 0.5 line as the logical operators. Bit-not rounds to 64 bits first, so
// 2.5 becomes 2 and ~2 is -3; NaN becomes INT64_MIN, whose complement is INT64_MAX. A string fails
// with the type message even for an unknown code, whereas the binary table reports the unknown
// code first.
TEST(Operator, Unary) {
  struct Case {
    int op;
    RValue operand;
    double expected;
    const char* error = nullptr;
  };
  const Case cases[] = {
      {OPERATOR_NOT, R(0.5), 0},
      {OPERATOR_NOT, R(0.4), 1},
      {OPERATOR_ADD, R(-3), -3},
      {OPERATOR_SUBTRACT, R(3), -3},
      {OPERATOR_BIT_NOT, R(0), -1},
      {OPERATOR_BIT_NOT, R(2.5), -3},
      {OPERATOR_BIT_NOT, R(std::nan("")), 9223372036854775807.0},
      {OPERATOR_NOT, S("a"), 0, "Wrong type of arguments to unary operator."},
      {OPERATOR_SUBTRACT, S("a"), 0, "Wrong type of arguments to unary operator."},
      {999, S("a"), 0, "Wrong type of arguments to unary operator."},
      {999, R(1), 0, "Internal error: unknown unary operator."},
      {OPERATOR_MULTIPLY, R(1), 0, "Internal error: unknown unary operator."},
  };
  for (const Case& c : cases) {
    RValue v = c.operand;
    const char* message = ApplyUnary(c.op, v);
    if (c.error) {
      EXPECT_STREQ(message, c.error) << c.op;
      // On failure the operand keeps its kind.
      EXPECT_EQ(v.kind, c.operand.kind);
    } else {
      ASSERT_EQ(message, nullptr) << c.op;
      EXPECT_TRUE(v.IsReal());
      EXPECT_EQ(v.real, c.expected) << c.op << " " << Show(c.operand);
    }
  }
}

// Both conversions round half to even, so 0.5 gives 0 and -3.5 gives -4, and 0.49999999999999994,
// the largest double below 0.5, gives 0. NaN, infinities and values of size 2^63 or more give
// INT64_MIN. RealToInt32 keeps the low 32 bits of that result: 2^32 + 5 gives 5, 2^31 gives
// INT32_MIN and -2^52 + 2 gives 2.
TEST(Operator, IntegerConversions) {
  const std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
  struct Case {
    double x;
    std::int64_t i64;
    std::int32_t i32;
  };
  const Case cases[] = {
      {0.5, 0, 0},          {1.5, 2, 2},
      {2.5, 2, 2},          {-2.5, -2, -2},
      {-3.5, -4, -4},       {2.4999, 2, 2},
      {-0.5, 0, 0},         {4294967296.0 + 5, 4294967301LL, 5},
      {0.49999999999999994, 0, 0},
      {4503599627370495.5, 4503599627370496LL, 0},  // the last halves below 2^52
      {-4503599627370494.5, -4503599627370494LL, 2},
      {2147483648.0, 2147483648LL, -2147483647 - 1},
      {-9223372036854775808.0, kMin, 0},
      {9223372036854775808.0, kMin, 0},
      {1e300, kMin, 0},     {-1e300, kMin, 0},
      {std::numeric_limits<double>::infinity(), kMin, 0},
      {std::nan(""), kMin, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(RealToInt64(c.x), c.i64) << c.x;
    EXPECT_EQ(RealToInt32(c.x), c.i32) << c.x;
  }
  // TruncToInt32 cuts toward zero instead of rounding, and sends NaN to 0.
  EXPECT_EQ(TruncToInt32(-7.9), -7);
  EXPECT_EQ(TruncToInt32(std::nan("")), 0);
}

}  // namespace
