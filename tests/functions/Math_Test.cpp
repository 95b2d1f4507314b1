/*
 * Checks the math, string and random built-ins by calling their handlers directly and comparing
 * the results with tables of name, arguments and expected value. Real and string results are
 * checked separately. In the error cases, standard error is captured to find the reported message,
 * and the result must fall back to the real 0. Overflows without a guard must instead throw
 * StepAbort. The random checks depend on the generator's shared seed, so each sets the seed first
 * through random_set_seed or RandomSeed before it draws.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "code/Code_Abort.h"
#include "code/Code_Function.h"
#include "code/Code_Random.h"

namespace {

// Short constructors for real and string arguments used throughout the tables.
RValue R(double v) { return RValue::Real(v); }
RValue S(const char* s) { return RValue::String(std::string_view(s)); }

// Calls a registered built-in directly, as the interpreter does.
RValue Call(const char* name, std::vector<RValue> args) {
  // An unknown name fails the expectation and returns a default RValue. argc is counted before the
  // padding to 16 slots, so handlers that read past the given arguments still read inside the
  // vector.
  int id = BuiltinFunctionIndex(name);
  EXPECT_GE(id, 0) << name;
  RValue result;
  if (id < 0) return result;
  int argc = static_cast<int>(args.size());
  args.resize(16);
  BuiltinFunction(id).handler(nullptr, nullptr, argc, result, args.data());
  return result;
}

// Fails the expectation when the result is not a string, but still returns its text so the
// comparison that follows reports the difference.
std::string Text(const RValue& v) {
  EXPECT_TRUE(v.IsString());
  return v.str.str();
}

// A row whose expected result is a real.
struct RealCase {
  const char* name;
  std::vector<RValue> args;
  double expected;
};

// round takes halves to the even neighbour (2.5 to 2, 3.5 to 4, -2.5 to -2). floor and ceil must
// work past the 32-bit range, as 3e9 shows. point_direction counts counterclockwise with y growing
// downward, so a point 10 below the origin is at 270 and (10, -10) is at 45. string_pos gives
// 1-based positions, and string_count counts matches that do not overlap, so 'aa' occurs twice in
// 'aaaa' and once in 'aaa'; an empty needle gives 0.
TEST(MathFunctions, RealResults) {
  const RealCase cases[] = {
      {"round", {R(2.5)}, 2},
      {"round", {R(3.5)}, 4},
      {"round", {R(-2.5)}, -2},
      {"round", {R(1e15 + 0.5)}, 1e15},
      {"floor", {R(-0.5)}, -1},
      {"floor", {R(3e9 + 0.5)}, 3e9},
      {"floor", {R(-3e9 - 0.5)}, -3e9 - 1},
      {"ceil", {R(3e9 - 0.5)}, 3e9},
      {"ceil", {R(-0.5)}, 0},
      {"frac", {R(-1.25)}, -0.25},
      {"sign", {R(-7)}, -1},
      {"sign", {R(0)}, 0},
      {"abs", {R(-3)}, 3},
      {"sqr", {R(-3)}, 9},
      {"sqrt", {R(9)}, 3},
      {"power", {R(2), R(10)}, 1024},
      {"logn", {R(2), R(8)}, 3},
      {"log2", {R(8)}, 3},
      {"log10", {R(1000)}, 3},
      {"degtorad", {R(180)}, M_PI},
      {"radtodeg", {R(M_PI)}, 180},
      {"arctan2", {R(1), R(1)}, M_PI / 4},
      {"min", {R(3), R(1), R(2)}, 1},
      {"max", {R(3), R(7), R(2)}, 7},
      {"min3", {R(3), R(-1), R(2)}, -1},
      {"max3", {R(3), R(-1), R(2)}, 3},
      {"median", {R(1), R(2), R(3), R(4)}, 2},
      {"median", {R(5), R(1), R(3)}, 3},
      {"mean", {R(1), R(2), R(6)}, 3},
      {"is_real", {R(1)}, 1},
      {"is_real", {S("1")}, 0},
      {"is_string", {S("")}, 1},
      {"real", {R(4.25)}, 4.25},
      {"real", {S("  -12.5e1 ")}, -125},
      {"real", {S(".5")}, 0.5},
      {"real", {S("+3.")}, 3},
      {"real", {S(" \t\r\n")}, 0},
      {"ord", {S("A")}, 65},
      {"ord", {S("\xff")}, 255},
      {"ord", {S("")}, 0},
      {"point_distance", {R(0), R(0), R(3), R(4)}, 5},
      {"point_direction", {R(0), R(0), R(0), R(10)}, 270},
      {"point_direction", {R(0), R(0), R(0), R(-10)}, 90},
      {"point_direction", {R(0), R(0), R(10), R(-10)}, 45},
      {"point_direction", {R(0), R(0), R(-10), R(0)}, 180},
      {"point_direction", {R(0), R(0), R(10), R(10)}, 315},
      {"lengthdir_x", {R(10), R(90)}, 0},
      {"lengthdir_y", {R(10), R(90)}, -10},
      {"lengthdir_x", {R(10), R(180)}, -10},
      {"lengthdir_x", {R(10), R(60)}, 5},
      {"string_length", {S("hello")}, 5},
      {"string_pos", {S("ll"), S("hello")}, 3},
      {"string_pos", {S(""), S("abc")}, 0},
      {"string_pos", {S("x"), S("abc")}, 0},
      {"string_count", {S("aa"), S("aaaa")}, 2},
      {"string_count", {S("aa"), S("aaa")}, 1},
      {"string_count", {S(""), S("abc")}, 0},
  };
  // The message prints both the real and the text of the first argument, since a row's first
  // argument may be either kind.
  for (const auto& c : cases) {
    RValue r = Call(c.name, c.args);
    EXPECT_TRUE(r.IsReal()) << c.name;
    EXPECT_DOUBLE_EQ(r.real, c.expected) << c.name << " " << c.args[0].real << c.args[0].str.str();
  }
  // The snapped right angles are exact.
  EXPECT_EQ(Call("lengthdir_x", {R(10), R(90)}).real, 0.0);
  // At 270 degrees the x part must come out as plus zero, not minus zero.
  EXPECT_FALSE(std::signbit(Call("lengthdir_x", {R(10), R(270)}).real));
}

// A row whose expected result is a string.
struct StringCase {
  const char* name;
  std::vector<RValue> args;
  const char* expected;
};

// string prints whole values without decimals and others with two places: -0.001 prints 0.00 with
// no sign and 0.999 prints 1.00. Large values switch to a mantissa and an E exponent, as
// 12345678901.5 and 1e20 show. String positions are 1-based and clamped, with 0 read as 1.
// Fractional positions and counts round as round does, so 1.5 and 2.5 both become 2 and
// string_copy gives 'el'. string_replace_all does not rescan replaced text, so 'aaaa' becomes
// 'aa'.
TEST(MathFunctions, StringResults) {
  const StringCase cases[] = {
      {"string", {R(3)}, "3"},
      {"string", {R(-2)}, "-2"},
      {"string", {R(-0.0)}, "0"},
      {"string", {R(0.1)}, "0.10"},
      {"string", {R(1.5)}, "1.50"},
      {"string", {R(1.0 / 3)}, "0.33"},
      {"string", {R(-2.675)}, "-2.68"},
      {"string", {R(-0.001)}, "0.00"},
      {"string", {R(0.999)}, "1.00"},
      {"string", {R(3e9)}, "3000000000"},
      {"string", {R(-1e15)}, "-1000000000000000"},
      {"string", {R(123456789.125)}, "123456789.10"},
      {"string", {R(12345678901.5)}, "1.23456789E10"},
      {"string", {R(1e20)}, "1E20"},
      {"string", {R(1e30)}, "1E30"},
      {"string", {R(1.5e-7)}, "0.00"},
      {"string", {S("as is")}, "as is"},
      {"string_format", {R(3.14159), R(8), R(2)}, "    3.14"},
      {"string_format", {R(-3.14159), R(0), R(0)}, "-3"},
      {"string_format", {R(2.5), R(1), R(3)}, "2.500"},
      {"string_format", {R(1234.5), R(2), R(-1)}, "1235"},
      {"string_format", {R(0.1), R(0), R(18)}, "0.100000000000000006"},
      {"string_format", {S("x"), R(5), R(2)}, "x"},
      {"chr", {R(65)}, "A"},
      {"chr", {R(65 + 256)}, "A"},
      {"string_copy", {S("hello"), R(2), R(3)}, "ell"},
      {"string_copy", {S("hello"), R(0), R(2)}, "he"},
      {"string_copy", {S("hello"), R(1), R(99)}, "hello"},
      {"string_copy", {S("hello"), R(5), R(3)}, "o"},
      {"string_copy", {S("hello"), R(6), R(1)}, ""},
      {"string_copy", {S("hello"), R(2), R(-1)}, ""},
      {"string_copy", {S("hello"), R(1.5), R(2.5)}, "el"},
      {"string_char_at", {S("hello"), R(1)}, "h"},
      {"string_char_at", {S("hello"), R(0)}, "h"},
      {"string_char_at", {S("hello"), R(6)}, ""},
      {"string_delete", {S("hello"), R(2), R(2)}, "hlo"},
      {"string_delete", {S("hello"), R(4), R(99)}, "hel"},
      {"string_delete", {S("hello"), R(0), R(2)}, "hello"},
      {"string_delete", {S("hello"), R(6), R(1)}, "hello"},
      {"string_delete", {S("hello"), R(1), R(-2)}, "hello"},
      {"string_insert", {S("XY"), S("abc"), R(2)}, "aXYbc"},
      {"string_insert", {S("XY"), S("abc"), R(-4)}, "XYabc"},
      {"string_insert", {S("XY"), S("abc"), R(4)}, "abcXY"},
      {"string_insert", {S("XY"), S("abc"), R(40)}, "abcXY"},
      {"string_lower", {S("AbC-\xc4Z")}, "abc-\xc4z"},
      {"string_upper", {S("aBc-\xe4z")}, "ABC-\xe4Z"},
      {"string_repeat", {S("ab"), R(3)}, "ababab"},
      {"string_repeat", {S("ab"), R(-1)}, ""},
      {"string_letters", {S("a1-B2_c")}, "aBc"},
      {"string_digits", {S("a1-B2_c")}, "12"},
      {"string_lettersdigits", {S("a1-B2_c")}, "a1B2c"},
      {"string_replace", {S("abcabc"), S("b"), S("XX")}, "aXXcabc"},
      {"string_replace", {S("abc"), S("B"), S("X")}, "abc"},
      {"string_replace_all", {S("abcabc"), S("b"), S("XX")}, "aXXcaXXc"},
      {"string_replace_all", {S("aaaa"), S("aa"), S("a")}, "aa"},
      {"string_replace_all", {S("abc"), S(""), S("X")}, "abc"},
      {"max", {S("b"), S("a")}, "b"},
      {"min", {S("b"), S("a"), S("c")}, "a"},
      {"min", {R(5), S("abc")}, "abc"},
  };
  // Text also fails the row when a real comes back instead of a string.
  for (const auto& c : cases) {
    RValue r = Call(c.name, c.args);
    EXPECT_EQ(Text(r), c.expected) << c.name << " " << c.args[0].real << c.args[0].str.str();
  }
  // chr(0) must give a one-byte string holding a zero byte, not an empty string.
  EXPECT_EQ(Call("chr", {R(0)}).str.size(), 1u);
  // A count of 0 deletes nothing.
  EXPECT_EQ(Call("string_delete", {S("hello"), R(1), R(0)}).str.str(), "hello");
}

// With no arguments these functions return the real 0 rather than reading an unset slot.
TEST(MathFunctions, EmptyArgumentListsGiveZero) {
  for (const char* name : {"min", "max", "mean", "median", "choose"}) {
    RValue r = Call(name, {});
    EXPECT_TRUE(r.IsReal());
    EXPECT_EQ(r.real, 0) << name;
  }
}

// A row whose call must report the given message.
struct ErrorCase {
  const char* name;
  std::vector<RValue> args;
  const char* message;
};

// Guarded faults print their message on standard error and return 0 instead of throwing. real()
// rejects trailing text, a space inside the number, hex, a bare point, an exponent without digits
// and 'nan', while whitespace around the number is accepted, as ' 7 ' shows.
TEST(MathFunctions, GuardedFaultsReportAndGiveZero) {
  const ErrorCase cases[] = {
      {"sqrt", {R(-1)}, "Cannot apply sqrt to negative number."},
      {"ln", {R(0)}, "Error in function ln()."},
      {"ln", {R(-1)}, "Error in function ln()."},
      {"log2", {R(-1)}, "Error in function log2()."},
      {"log10", {R(-1)}, "Error in function log10()."},
      {"exp", {R(1000)}, "Error in function exp()."},
      {"power", {R(0), R(-1)}, "Error in function power()."},
      {"power", {R(-8), R(1.0 / 3)}, "Error in function power()."},
      {"logn", {R(1), R(5)}, "Error in function logn()."},
      {"arcsin", {R(2)}, "Error in function arcsin()."},
      {"arccos", {R(-2)}, "Error in function arccos()."},
      {"real", {S("12abc")}, "Error in function real()."},
      {"real", {S("1 2")}, "Error in function real()."},
      {"real", {S("0x10")}, "Error in function real()."},
      {"real", {S(".")}, "Error in function real()."},
      {"real", {S("1e")}, "Error in function real()."},
      {"real", {S("nan")}, "Error in function real()."},
  };
  for (const auto& c : cases) {
    // Standard error is captured per row, so each message is matched against its own call alone.
    testing::internal::CaptureStderr();
    RValue r = Call(c.name, c.args);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find(c.message), std::string::npos) << c.name << ": " << err;
    EXPECT_TRUE(r.IsReal());
    EXPECT_EQ(r.real, 0) << c.name;
  }
  // A successful guarded call reports nothing.
  testing::internal::CaptureStderr();
  Call("sqrt", {R(4)});
  Call("real", {S(" 7 ")});
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

// Results that overflow without a guard abandon the step with StepAbort. 1e200 squared overflows a
// double, while 1e100 squared is exactly 1e200. The two-term sum inside the mean overflows.
// Repeating 2 bytes 2^30 times reaches 2^31 bytes, one past the longest string.
TEST(MathFunctions, UnguardedOverflowAbandonsTheStep) {
  EXPECT_THROW(Call("sqr", {R(1e200)}), StepAbort);
  EXPECT_THROW(Call("mean", {R(1.5e308), R(1.5e308)}), StepAbort);
  EXPECT_THROW(Call("point_distance", {R(0), R(0), R(1e200), R(1e200)}), StepAbort);
  EXPECT_EQ(Call("sqr", {R(1e100)}).real, 1e200);
  // Strings longer than the longest the language has (2^31 - 1 bytes).
  EXPECT_THROW(Call("string_repeat", {S("ab"), R(1073741824)}), StepAbort);
  EXPECT_THROW(Call("string_repeat", {S("abc"), R(6148914691236517206.0)}), StepAbort);
  EXPECT_THROW(Call("string_format", {R(1), R(2147483648.0), R(0)}), StepAbort);
}

// Each draw steps the seed to seed * 134775813 + 1 modulo 2^32, and random(1) returns the new seed
// over 2^32. From seed 1, the next seed is 134775814.
TEST(RandomNumbers, DrawsFollowTheSeedSequence) {
  Call("random_set_seed", {R(1)});
  EXPECT_EQ(Call("random_get_seed", {}).real, 1);
  RValue r = Call("random", {R(1)});
  const std::uint32_t next = 134775813u + 1u;
  EXPECT_DOUBLE_EQ(r.real, next / 4294967296.0);
  EXPECT_EQ(RandomGetSeed(), next);

  // The seed is the low 32 bits of the rounded argument, read back signed.
  Call("random_set_seed", {R(4294967295.0)});
  // All 32 bits set read back signed as -1, and 2.5 rounds to the even 2.
  EXPECT_EQ(Call("random_get_seed", {}).real, -1);
  Call("random_set_seed", {R(2.5)});
  EXPECT_EQ(Call("random_get_seed", {}).real, 2);

  // An integer draw below n is the high half of seed * n.
  RandomSeed(7);
  // RandomSeed(7) followed by one draw steps the seed once; the uint32 arithmetic wraps modulo
  // 2^32 as the generator does. A draw below 10 is then (s * 10) >> 32, which always lies in 0..9.
  std::uint32_t s = 7u * 134775813u + 1u;
  EXPECT_EQ(RandomBelow(10),
            static_cast<std::uint32_t>((static_cast<std::uint64_t>(s) * 10) >> 32));

  // choose copies the chosen argument whole, drawn the same way.
  RandomSeed(7);
  RValue picked = Call("choose", {S("a"), S("b"), S("c")});
  // The same stepped seed times three, shifted down 32 bits, indexes 'abc', and the chosen
  // argument must come back as that string.
  EXPECT_EQ(picked.str.str(), std::string(1, "abc"[(static_cast<std::uint64_t>(s) * 3) >> 32]));
}

TEST(MathFunctions, MedianAndMinMaxReturnArgumentsWhole) {
  RValue m = Call("median", {S("x"), R(1), R(2)});
  // "x" reads as 0: it is the lowest of three, so the median is 1.
  EXPECT_TRUE(m.IsReal());
  EXPECT_EQ(m.real, 1);
  // With four arguments the lower middle one is taken: 'x' reads as 0, and sorted as 0, 1, 2, 3
  // the median is 1, as median(1, 2, 3, 4) giving 2 also shows.
  RValue s = Call("median", {R(2), S("x"), R(1), R(3)});
  EXPECT_EQ(s.real, 1);
  // A string argument compares as 0 against a real result.
  RValue lo = Call("max", {R(-5), S("z"), R(-7)});
  EXPECT_EQ(Text(lo), "z");
}

}  // namespace
