#include "code/Code_Format.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "code/Code_Operator.h"

namespace {

// The decimal digits of |value| rounded to `precision` significant digits
// (correctly rounded from the binary value) and the decimal exponent of the
// first digit: value = 0.d1d2d3... * 10^(exponent + 1).
void SignificantDigits(double value, int precision, std::string& digits, int& exponent) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.*e", precision - 1, std::fabs(value));
  digits.clear();
  const char* p = buffer;
  for (; *p && *p != 'e'; ++p)
    if (*p >= '0' && *p <= '9') digits += *p;
  exponent = (*p == 'e') ? std::atoi(p + 1) : 0;
}

std::string Scientific(bool negative, std::string digits, int exponent) {
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
  std::string out = negative ? "-" : "";
  out += digits[0];
  if (digits.size() > 1) {
    out += '.';
    out.append(digits, 1, std::string::npos);
  }
  out += 'E';
  out += std::to_string(exponent);
  return out;
}

}  // namespace

std::string FormatRealFixed(double value, int precision, int decimals) {
  if (std::isnan(value)) return "NAN";
  if (std::isinf(value)) return value < 0 ? "-INF" : "INF";
  if (precision < 1) precision = 1;
  if (precision > 18) precision = 18;
  if (decimals < 0) decimals = 0;
  if (decimals > 18) decimals = 18;
  bool negative = std::signbit(value);
  if (value == 0) negative = false;

  std::string digits;
  int exponent = 0;
  SignificantDigits(value, precision, digits, exponent);
  if (exponent >= precision) return Scientific(negative, digits, exponent);

  // Place the digits on a fixed grid: `whole` digits before the point (at
  // least one), `decimals` + 1 after it (one extra for rounding).
  int whole = exponent + 1;
  std::string grid;  // digits of the integer part followed by the fraction
  int int_digits = whole > 0 ? whole : 1;
  for (int i = 0; i < int_digits + decimals + 1; ++i) {
    int k = i - (int_digits - whole);  // index into `digits`
    grid +=
        (k >= 0 && k < static_cast<int>(digits.size())) ? digits[static_cast<std::size_t>(k)] : '0';
  }
  bool round_up = grid.back() >= '5';
  grid.pop_back();
  if (round_up) {
    int i = static_cast<int>(grid.size()) - 1;
    while (i >= 0 && grid[static_cast<std::size_t>(i)] == '9')
      grid[static_cast<std::size_t>(i--)] = '0';
    if (i >= 0) {
      ++grid[static_cast<std::size_t>(i)];
    } else {
      grid.insert(grid.begin(), '1');
      ++int_digits;
    }
  }
  if (grid.find_first_not_of('0') == std::string::npos) negative = false;
  std::string out = negative ? "-" : "";
  out.append(grid, 0, static_cast<std::size_t>(int_digits));
  if (decimals > 0) {
    out += '.';
    out.append(grid, static_cast<std::size_t>(int_digits), std::string::npos);
  }
  return out;
}

std::string RealToString(double value) {
  std::int64_t whole = RealToInt64(value);
  if (static_cast<double>(whole) == value) return std::to_string(whole);
  return FormatRealFixed(value, 10, 2);
}
