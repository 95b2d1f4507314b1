// Reading the arguments of built-in functions. Every function family reads
// its arguments through these helpers, so that an argument has one meaning
// whatever family takes it.
//
// A function reads the field its argument is meant to have without checking
// the kind: a string passed where a real is expected reads as 0, a real
// passed where a string is expected reads as the empty string. Integers are
// the real rounded to the nearest integer, halves to even, through a signed
// 64-bit integer (RealToInt64); every real, NaN and infinities included,
// gives a defined integer.
#pragma once

#include <cstdint>
#include <string_view>

#include "code/Code_Operator.h"
#include "code/Variable_Value.h"

// The argument as a signed 64-bit integer: counts, string positions,
// container indices, colours. NaN and reals outside the range give INT64_MIN.
inline std::int64_t ArgInt64(const RValue& v) noexcept { return RealToInt64(v.real); }

// The low 32 bits of ArgInt64: resource indices, instance ids, modes and
// sizes in pixels. NaN and reals outside the 64-bit range give 0; values
// beyond the 32-bit range wrap.
inline std::int32_t ArgInt32(const RValue& v) noexcept { return RealToInt32(v.real); }

// The argument as a truth value: true when it is at least 0.5.
inline bool ArgBool(const RValue& v) noexcept { return RealIsTrue(v.real); }

// The argument as a real: coordinates, scales, angles, alphas.
inline double ArgReal(const RValue& v) noexcept { return v.real; }

// The argument as a string; valid while the argument is.
inline std::string_view ArgString(const RValue& v) noexcept { return v.str.view(); }
