// The math, string and conversion family: arithmetic, trigonometry, random
// numbers, kind tests, conversions between reals and strings, string editing
// and the two-dimensional distance and direction helpers.
//
// Functions that expect a real read the argument's real field and those that
// expect a string read its string field, without checking the kind. Counts
// and positions are rounded halves to even; string positions count from 1.

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>

#include "code/Code_Abort.h"
#include "code/Code_Arguments.h"
#include "code/Code_Error.h"
#include "code/Code_Format.h"
#include "code/Code_Function.h"
#include "code/Code_Operator.h"
#include "code/Code_Random.h"
#include "functions/Function_Families.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

void SetString(RValue& result, std::string_view text) { result.SetString(RString(text)); }

// A guarded computation: a result that is not a finite number is a
// floating-point fault, reported as a non-fatal error; the result is then 0.
void Guarded(RValue& result, double value, const char* message) {
  if (!std::isfinite(value)) {
    ReportActionError(message, false);
    value = 0;
  }
  result.SetReal(value);
}

// An unguarded computation: a floating-point fault is not caught here; like
// every such fault in game code it abandons the rest of the step.
void Unguarded(RValue& result, double value) {
  if (!std::isfinite(value)) [[unlikely]]
    throw StepAbort("a math function produced a value that is not a finite number");
  result.SetReal(value);
}

// --- kinds and random numbers -------------------------------------------

void F_IsReal(CInstance*, CInstance*, int, RValue& r, RValue* a) { r.SetReal(a[0].IsReal()); }
void F_IsString(CInstance*, CInstance*, int, RValue& r, RValue* a) { r.SetReal(a[0].IsString()); }
void F_Random(CInstance*, CInstance*, int, RValue& r, RValue* a) {
  r.SetReal(RandomReal() * ArgReal(a[0]));
}
void F_RandomSetSeed(CInstance*, CInstance*, int, RValue&, RValue* a) {
  RandomSeed(static_cast<std::uint32_t>(static_cast<std::uint64_t>(ArgInt64(a[0]))));
}
void F_RandomGetSeed(CInstance*, CInstance*, int, RValue& r, RValue*) {
  r.SetReal(static_cast<std::int32_t>(RandomGetSeed()));
}
void F_Randomize(CInstance*, CInstance*, int, RValue&, RValue*) { RandomizeFromClock(); }
void F_Choose(CInstance*, CInstance*, int argc, RValue& r, RValue* a) {
  if (argc <= 0) return;
  r = a[RandomBelow(static_cast<std::uint32_t>(argc))];
}

// --- rounding and arithmetic ----------------------------------------------

void F_Abs(CInstance*, CInstance*, int, RValue& r, RValue* a) {
  r.SetReal(std::fabs(ArgReal(a[0])));
}
void F_Round(CInstance*, CInstance*, int, RValue& r, RValue* a) {
  r.SetReal(static_cast<double>(ArgInt64(a[0])));
}
// floor and ceil go through a signed 64-bit integer like round, so values
// beyond 32 bits (3e9 and up) keep their size.
void F_Floor(CInstance*, CInstance*, int, RValue& r, RValue* a) {
  r.SetReal(static_cast<double>(RealToInt64(std::floor(ArgReal(a[0])))));
}
void F_Ceil(CInstance*, CInstance*, int, RValue& r, RValue* a) {
  r.SetReal(static_cast<double>(RealToInt64(std::ceil(ArgReal(a[0])))));
}
void F_Sign(CInstance*, CInstance*, int, RValue& r, RValue* a) {
  double x = ArgReal(a[0]);
  r.SetReal(x > 0 ? 1 : (x < 0 ? -1 : 0));
}
void F_Frac(CInstance*, CInstance*, int, RValue& r, RValue* a) {
  r.SetReal(ArgReal(a[0]) - std::trunc(ArgReal(a[0])));
}
void F_Sqrt(CInstance*, CInstance*, int, RValue& r, RValue* a) {
  double x = ArgReal(a[0]);
  Guarded(r, x < 0 ? NAN : std::sqrt(x), "Cannot apply sqrt to negative number.");
}
void F_Sqr(CInstance*, CInstance*, int, RValue& r, RValue* a) {
  Unguarded(r, ArgReal(a[0]) * ArgReal(a[0]));
}
void F_Exp(CInstance*, CInstance*, int, RValue& r, RValue* a) {
  Guarded(r, std::exp(ArgReal(a[0])), "Error in function exp().");
}
void F_Ln(CInstance*, CInstance*, int, RValue& r, RValue* a) {
  Guarded(r, std::log(ArgReal(a[0])), "Error in function ln().");
}
void F_Log2(CInstance*, CInstance*, int, RValue& r, RValue* a) {
  Guarded(r, std::log2(ArgReal(a[0])), "Error in function log2().");
}
void F_Log10(CInstance*, CInstance*, int, RValue& r, RValue* a) {
  Guarded(r, std::log10(ArgReal(a[0])), "Error in function log10().");
}
void F_Sin(CInstance*, CInstance*, int, RValue& r, RValue* a) {
  r.SetReal(std::sin(ArgReal(a[0])));
}
void F_Cos(CInstance*, CInstance*, int, RValue& r, RValue* a) {
  r.SetReal(std::cos(ArgReal(a[0])));
}
void F_Tan(CInstance*, CInstance*, int, RValue& r, RValue* a) {
  Unguarded(r, std::tan(ArgReal(a[0])));
}
void F_Arcsin(CInstance*, CInstance*, int, RValue& r, RValue* a) {
  Guarded(r, std::asin(ArgReal(a[0])), "Error in function arcsin().");
}
void F_Arccos(CInstance*, CInstance*, int, RValue& r, RValue* a) {
  Guarded(r, std::acos(ArgReal(a[0])), "Error in function arccos().");
}
void F_Arctan(CInstance*, CInstance*, int, RValue& r, RValue* a) {
  Guarded(r, std::atan(ArgReal(a[0])), "Error in function arctan().");
}
void F_Arctan2(CInstance*, CInstance*, int, RValue& r, RValue* a) {
  Guarded(r, std::atan2(ArgReal(a[0]), ArgReal(a[1])), "Error in function arctan2().");
}
void F_DegToRad(CInstance*, CInstance*, int, RValue& r, RValue* a) {
  r.SetReal(ArgReal(a[0]) * kPi / 180.0);
}
void F_RadToDeg(CInstance*, CInstance*, int, RValue& r, RValue* a) {
  Unguarded(r, ArgReal(a[0]) * 180.0 / kPi);
}
void F_Power(CInstance*, CInstance*, int, RValue& r, RValue* a) {
  Guarded(r, std::pow(ArgReal(a[0]), ArgReal(a[1])), "Error in function power().");
}
void F_Logn(CInstance*, CInstance*, int, RValue& r, RValue* a) {
  Guarded(r, std::log(ArgReal(a[1])) / std::log(ArgReal(a[0])), "Error in function logn().");
}

// --- aggregates -------------------------------------------------------------

// min and max: the kind of the current result decides how the next argument
// compares (a string argument counts as 0 against a real result, a real one
// as the empty string against a string result).
template <bool kMax>
void Extreme(int argc, RValue& r, RValue* a) {
  if (argc <= 0) return;
  r = a[0];
  for (int i = 1; i < argc; ++i) {
    if (r.IsReal()) {
      if (kMax ? ArgReal(a[i]) > r.real : ArgReal(a[i]) < r.real) r = a[i];
    }
    if (r.IsString()) {
      int c = ArgString(a[i]).compare(r.str.view());
      if (kMax ? c > 0 : c < 0) r = a[i];
    }
  }
}
void F_Min(CInstance*, CInstance*, int argc, RValue& r, RValue* a) { Extreme<false>(argc, r, a); }
void F_Max(CInstance*, CInstance*, int argc, RValue& r, RValue* a) { Extreme<true>(argc, r, a); }
void F_Min3(CInstance*, CInstance*, int, RValue& r, RValue* a) { Extreme<false>(3, r, a); }
void F_Max3(CInstance*, CInstance*, int, RValue& r, RValue* a) { Extreme<true>(3, r, a); }

void F_Mean(CInstance*, CInstance*, int argc, RValue& r, RValue* a) {
  if (argc <= 0) return;
  double sum = 0;
  for (int i = 0; i < argc; ++i) sum += ArgReal(a[i]);
  Unguarded(r, sum / argc);
}

// The first argument with fewer than half of all arguments below it and at
// least half at or below it; with an even count the lower middle value.
void F_Median(CInstance*, CInstance*, int argc, RValue& r, RValue* a) {
  if (argc <= 0) return;
  double half = argc / 2.0;
  for (int i = 0; i < argc; ++i) {
    int below = 0, at_or_below = 0;
    for (int j = 0; j < argc; ++j) {
      if (ArgReal(a[j]) < ArgReal(a[i])) ++below;
      if (ArgReal(a[j]) <= ArgReal(a[i])) ++at_or_below;
    }
    if (below < half && at_or_below >= half) {
      r = a[i];
      return;
    }
  }
}

// --- conversions ------------------------------------------------------------

bool IsBlank(char c) { return static_cast<unsigned char>(c) <= ' '; }

// Reads a decimal number: optional sign, digits with an optional fraction
// (at least one digit in all), an optional exponent. Nothing else.
bool ParseDecimal(std::string_view text, double& out) {
  std::size_t i = 0;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  std::size_t start = i, digits = 0;
  while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i, ++digits;
  if (i < text.size() && text[i] == '.') {
    ++i;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i, ++digits;
  }
  if (digits == 0) return false;
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    ++i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    std::size_t exp_digits = 0;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i, ++exp_digits;
    if (exp_digits == 0) return false;
  }
  if (i != text.size()) return false;
  // from_chars takes no leading sign (handled above) nor a bare leading ".".
  std::string body(text.substr(start));
  if (body[0] == '.') body.insert(body.begin(), '0');
  double value = 0;
  auto [end, ec] = std::from_chars(body.data(), body.data() + body.size(), value);
  if (ec != std::errc() || end != body.data() + body.size() || !std::isfinite(value)) return false;
  out = negative ? -value : value;
  return true;
}

void F_Real(CInstance*, CInstance*, int, RValue& r, RValue* a) {
  if (a[0].IsReal()) {
    r.SetReal(ArgReal(a[0]));
    return;
  }
  std::string_view text = ArgString(a[0]);
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  if (text.empty()) return;
  double value = 0;
  if (!ParseDecimal(text, value)) {
    ReportActionError("Error in function real().", false);
    return;
  }
  r.SetReal(value);
}

void F_String(CInstance*, CInstance*, int, RValue& r, RValue* a) {
  if (a[0].IsString()) {
    r = a[0];
    return;
  }
  SetString(r, RealToString(ArgReal(a[0])));
}

void F_StringFormat(CInstance*, CInstance*, int, RValue& r, RValue* a) {
  if (a[0].IsString()) {
    r = a[0];
    return;
  }
  std::int64_t decimals = std::clamp<std::int64_t>(ArgInt64(a[2]), 0, 18);
  std::string text = FormatRealFixed(ArgReal(a[0]), 18, static_cast<int>(decimals));
  std::int64_t total = ArgInt64(a[1]);
  // Padding beyond the longest string the language has abandons the step,
  // as a repetition that long does.
  if (total > static_cast<std::int64_t>(kMaxStringLength))
    throw StepAbort("string_format padding too long");
  if (total > static_cast<std::int64_t>(text.size()))
    text.insert(0, static_cast<std::size_t>(total) - text.size(), ' ');
  SetString(r, text);
}

void F_Chr(CInstance*, CInstance*, int, RValue& r, RValue* a) {
  char c = static_cast<char>(static_cast<std::uint8_t>(ArgInt64(a[0]) & 0xff));
  SetString(r, std::string_view(&c, 1));
}

void F_Ord(CInstance*, CInstance*, int, RValue& r, RValue* a) {
  const RString& s = a[0].str;
  r.SetReal(s.empty() ? 0 : static_cast<unsigned char>(s[0]));
}

// --- strings ----------------------------------------------------------------

std::int64_t Length(const RString& s) { return static_cast<std::int64_t>(s.size()); }

// The 1-based position of the first `sub` in `s` at or after byte `from`
// (0-based), 0 when absent or when `sub` is empty.
std::size_t Find(std::string_view s, std::string_view sub, std::size_t from = 0) {
  if (sub.empty()) return 0;
  std::size_t at = s.find(sub, from);
  return at == std::string_view::npos ? 0 : at + 1;
}

void F_StringLength(CInstance*, CInstance*, int, RValue& r, RValue* a) {
  r.SetReal(static_cast<double>(a[0].str.size()));
}

void F_StringPos(CInstance*, CInstance*, int, RValue& r, RValue* a) {
  r.SetReal(static_cast<double>(Find(ArgString(a[1]), ArgString(a[0]))));
}

// Up to `count` characters from position `index`; an index below 1 counts as
// 1, an index past the end or a count of 0 or less gives the empty string.
void Copy(RValue& r, const RString& s, std::int64_t index, std::int64_t count) {
  if (index < 1) index = 1;
  if (index > Length(s) || count <= 0) {
    SetString(r, "");
    return;
  }
  std::size_t from = static_cast<std::size_t>(index - 1);
  std::size_t n = static_cast<std::size_t>(std::min<std::int64_t>(count, Length(s) - (index - 1)));
  if (from == 0 && n == s.size()) {
    r.SetString(s);
    return;
  }
  SetString(r, s.view().substr(from, n));
}

void F_StringCopy(CInstance*, CInstance*, int, RValue& r, RValue* a) {
  Copy(r, a[0].str, ArgInt64(a[1]), ArgInt64(a[2]));
}

void F_StringCharAt(CInstance*, CInstance*, int, RValue& r, RValue* a) {
  Copy(r, a[0].str, ArgInt64(a[1]), 1);
}

void F_StringDelete(CInstance*, CInstance*, int, RValue& r, RValue* a) {
  const RString& s = a[0].str;
  std::int64_t index = ArgInt64(a[1]), count = ArgInt64(a[2]);
  if (index < 1 || index > Length(s) || count <= 0) {
    r.SetString(s);
    return;
  }
  std::string out(s.view());
  out.erase(static_cast<std::size_t>(index - 1),
            static_cast<std::size_t>(std::min<std::int64_t>(count, Length(s))));
  SetString(r, out);
}

void F_StringInsert(CInstance*, CInstance*, int, RValue& r, RValue* a) {
  const RString& s = a[1].str;
  std::int64_t index = ArgInt64(a[2]);
  if (index < 1) index = 1;
  if (index > Length(s)) index = Length(s) + 1;
  std::string out(s.view());
  out.insert(static_cast<std::size_t>(index - 1), ArgString(a[0]));
  SetString(r, out);
}

template <char kFrom, char kTo>
void ChangeCase(RValue& r, const RString& s) {
  std::string out(s.view());
  for (char& c : out)
    if (c >= kFrom && c <= kFrom + 25) c = static_cast<char>(c - kFrom + kTo);
  SetString(r, out);
}
void F_StringLower(CInstance*, CInstance*, int, RValue& r, RValue* a) {
  ChangeCase<'A', 'a'>(r, a[0].str);
}
void F_StringUpper(CInstance*, CInstance*, int, RValue& r, RValue* a) {
  ChangeCase<'a', 'A'>(r, a[0].str);
}

void F_StringRepeat(CInstance*, CInstance*, int, RValue& r, RValue* a) {
  r.SetString(RepeatString(ArgInt64(a[1]), ArgString(a[0])));
}

bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

template <bool kLetters, bool kDigits>
void Keep(RValue& r, const RString& s) {
  std::string out;
  for (char c : s.view())
    if ((kLetters && IsLetter(c)) || (kDigits && IsDigit(c))) out += c;
  SetString(r, out);
}
void F_StringLetters(CInstance*, CInstance*, int, RValue& r, RValue* a) {
  Keep<true, false>(r, a[0].str);
}
void F_StringDigits(CInstance*, CInstance*, int, RValue& r, RValue* a) {
  Keep<false, true>(r, a[0].str);
}
void F_StringLettersDigits(CInstance*, CInstance*, int, RValue& r, RValue* a) {
  Keep<true, true>(r, a[0].str);
}

// Replaces the first (or every non-overlapping, scanning from the left)
// occurrence of sub; an empty sub leaves the string unchanged.
void Replace(RValue& r, const RString& s, std::string_view sub, std::string_view with, bool all) {
  std::string_view text = s.view();
  if (sub.empty() || text.find(sub) == std::string_view::npos) {
    r.SetString(s);
    return;
  }
  std::string out;
  std::size_t from = 0;
  while (true) {
    std::size_t at = text.find(sub, from);
    if (at == std::string_view::npos) break;
    out.append(text, from, at - from);
    out += with;
    from = at + sub.size();
    if (!all) break;
  }
  out.append(text, from, std::string_view::npos);
  SetString(r, out);
}
void F_StringReplace(CInstance*, CInstance*, int, RValue& r, RValue* a) {
  Replace(r, a[0].str, ArgString(a[1]), ArgString(a[2]), false);
}
void F_StringReplaceAll(CInstance*, CInstance*, int, RValue& r, RValue* a) {
  Replace(r, a[0].str, ArgString(a[1]), ArgString(a[2]), true);
}

void F_StringCount(CInstance*, CInstance*, int, RValue& r, RValue* a) {
  std::string_view sub = ArgString(a[0]), s = ArgString(a[1]);
  int count = 0;
  for (std::size_t from = 0, at; (at = Find(s, sub, from)) != 0; from = at - 1 + sub.size())
    ++count;
  r.SetReal(count);
}

// --- geometry ---------------------------------------------------------------

void F_PointDistance(CInstance*, CInstance*, int, RValue& r, RValue* a) {
  double dx = ArgReal(a[2]) - ArgReal(a[0]), dy = ArgReal(a[3]) - ArgReal(a[1]);
  Unguarded(r, std::sqrt(dx * dx + dy * dy));
}

// Counter-clockwise on the screen (y points down), in [0, 360).
void F_PointDirection(CInstance*, CInstance*, int, RValue& r, RValue* a) {
  double dx = ArgReal(a[2]) - ArgReal(a[0]), dy = ArgReal(a[3]) - ArgReal(a[1]);
  if (dx == 0) {
    r.SetReal(dy > 0 ? 270 : (dy < 0 ? 90 : 0));
    return;
  }
  double angle = std::atan2(dy, dx) * 180.0 / kPi;
  r.SetReal(angle > 0 ? 360 - angle : -angle);
}

// A result within 0.0001 of an integer becomes that integer, so that the
// right angles give exact 0 and exact lengths.
double SnapToInteger(double v) {
  double nearest = std::round(v);
  return std::fabs(v - nearest) < 0.0001 ? nearest + 0.0 : v;
}
void F_LengthdirX(CInstance*, CInstance*, int, RValue& r, RValue* a) {
  r.SetReal(SnapToInteger(std::cos(ArgReal(a[1]) * kPi / 180.0) * ArgReal(a[0])));
}
void F_LengthdirY(CInstance*, CInstance*, int, RValue& r, RValue* a) {
  r.SetReal(SnapToInteger(-std::sin(ArgReal(a[1]) * kPi / 180.0) * ArgReal(a[0])));
}

}  // namespace

void RegisterMathFunctions() {
  RegisterFunction("is_real", &F_IsReal, 1);
  RegisterFunction("is_string", &F_IsString, 1);
  RegisterFunction("random", &F_Random, 1);
  RegisterFunction("random_set_seed", &F_RandomSetSeed, 1);
  RegisterFunction("random_get_seed", &F_RandomGetSeed, 0);
  RegisterFunction("randomize", &F_Randomize, 0);
  RegisterFunction("abs", &F_Abs, 1);
  RegisterFunction("round", &F_Round, 1);
  RegisterFunction("floor", &F_Floor, 1);
  RegisterFunction("ceil", &F_Ceil, 1);
  RegisterFunction("sign", &F_Sign, 1);
  RegisterFunction("frac", &F_Frac, 1);
  RegisterFunction("sqrt", &F_Sqrt, 1);
  RegisterFunction("sqr", &F_Sqr, 1);
  RegisterFunction("exp", &F_Exp, 1);
  RegisterFunction("ln", &F_Ln, 1);
  RegisterFunction("log2", &F_Log2, 1);
  RegisterFunction("log10", &F_Log10, 1);
  RegisterFunction("sin", &F_Sin, 1);
  RegisterFunction("cos", &F_Cos, 1);
  RegisterFunction("tan", &F_Tan, 1);
  RegisterFunction("arcsin", &F_Arcsin, 1);
  RegisterFunction("arccos", &F_Arccos, 1);
  RegisterFunction("arctan", &F_Arctan, 1);
  RegisterFunction("arctan2", &F_Arctan2, 2);
  RegisterFunction("degtorad", &F_DegToRad, 1);
  RegisterFunction("radtodeg", &F_RadToDeg, 1);
  RegisterFunction("power", &F_Power, 2);
  RegisterFunction("logn", &F_Logn, 2);
  RegisterFunction("min", &F_Min, -1);
  RegisterFunction("max", &F_Max, -1);
  RegisterFunction("min3", &F_Min3, 3);
  RegisterFunction("max3", &F_Max3, 3);
  RegisterFunction("mean", &F_Mean, -1);
  RegisterFunction("median", &F_Median, -1);
  RegisterFunction("choose", &F_Choose, -1);
  RegisterFunction("real", &F_Real, 1);
  RegisterFunction("string", &F_String, 1);
  RegisterFunction("string_format", &F_StringFormat, 3);
  RegisterFunction("chr", &F_Chr, 1);
  RegisterFunction("ord", &F_Ord, 1);
  RegisterFunction("string_length", &F_StringLength, 1);
  RegisterFunction("string_pos", &F_StringPos, 2);
  RegisterFunction("string_copy", &F_StringCopy, 3);
  RegisterFunction("string_char_at", &F_StringCharAt, 2);
  RegisterFunction("string_delete", &F_StringDelete, 3);
  RegisterFunction("string_insert", &F_StringInsert, 3);
  RegisterFunction("string_lower", &F_StringLower, 1);
  RegisterFunction("string_upper", &F_StringUpper, 1);
  RegisterFunction("string_repeat", &F_StringRepeat, 2);
  RegisterFunction("string_letters", &F_StringLetters, 1);
  RegisterFunction("string_digits", &F_StringDigits, 1);
  RegisterFunction("string_lettersdigits", &F_StringLettersDigits, 1);
  RegisterFunction("string_replace", &F_StringReplace, 3);
  RegisterFunction("string_replace_all", &F_StringReplaceAll, 3);
  RegisterFunction("string_count", &F_StringCount, 2);
  RegisterFunction("point_distance", &F_PointDistance, 4);
  RegisterFunction("point_direction", &F_PointDirection, 4);
  RegisterFunction("lengthdir_x", &F_LengthdirX, 2);
  RegisterFunction("lengthdir_y", &F_LengthdirY, 2);
}
