// Writing reals as text the way game code sees them: `string` and
// `string_format`, and every place that shows a number to the player in the
// same form (drawn text, messages).
#pragma once

#include <string>

// Fixed notation with `decimals` digits after the ".", after rounding the
// value to `precision` significant digits; a value with more than
// `precision` digits before the point is written in scientific notation
// instead (as 1.5E20 or 2E-7: trailing zeros dropped, no "+"). Decimal
// rounding goes half away from zero on the decimal digits.
std::string FormatRealFixed(double value, int precision, int decimals);

// The `string` form of a real: a whole number (one that survives rounding
// through a signed 64-bit integer) in decimal without a fraction, any other
// number in fixed notation with two decimals and 10 significant digits.
std::string RealToString(double value);
