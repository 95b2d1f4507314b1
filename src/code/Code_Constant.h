// The constant table: built-in constants first, then the game's own in their
// order of definition. Lookups also see resource names (as their indices).
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "code/Variable_Value.h"

// Resource names first (object, sprite, sound, background, path, font, time
// line, script, room), then the table from its last entry to its first.
bool FindConstant(std::string_view name, RValue& value);
void DefineConstant(std::string_view name, const RValue& value);
