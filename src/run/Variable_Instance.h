// The built-in variables: the fields of the running instance (x, speed,
// alarm, ...) and the global state of the runner (room, score, views, input,
// time, errors, script arguments). An entry's registry position is its
// identifier, so every variable is registered by one routine, in one fixed
// order: the instance variables first, then the global ones.
#pragma once

#include <cstdint>

#include "code/Code_Operator.h"
#include "code/Variable_Value.h"

// Appends the instance variables x .. timeline_speed (positions 0 to 48).
void RegisterInstanceVariables();

// Conventions shared by the variable families.

// An integer field takes the value's real part rounded, halves to even.
inline int VariableInt(const RValue& value) { return RealToInt32(value.real); }
// A boolean field is true when the value rounds to 1 or more, which is when
// it is greater than 0.5 (0.5 itself gives false).
inline bool VariableBool(const RValue& value) { return value.real > 0.5; }
// An array variable reads and writes element 0 for an index outside 0..size-1.
inline int VariableElement(int index, int size) { return index >= 0 && index < size ? index : 0; }
