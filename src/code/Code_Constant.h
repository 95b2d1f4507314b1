// The constant table: built-in constants first, then the game's own in their
// order of definition. Lookups also see resource names (as their indices).
#pragma once

#include <cstdio>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "code/Variable_Value.h"

// Resource names first (object, sprite, sound, background, path, font, time
// line, script, room), then the table from its last entry to its first, so a
// game constant hides a built-in one and a later definition an earlier one.
bool FindConstant(std::string_view name, RValue& value);
void DefineConstant(std::string_view name, const RValue& value);
// Entries in the table, built-in and game constants together.
int ConstantCount();
// Drops every constant the game defined, keeping the built-in ones.
void ResetGameConstants();
// Prints each built-in constant as its name, a tab and its value.
void ListConstants(std::FILE* out);
