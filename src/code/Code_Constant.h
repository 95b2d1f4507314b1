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

// How the definition of game constants tells the player what went wrong: a
// plain message box.
using ConstantMessageSink = void (*)(std::string_view text);

// Defines one constant of the game from its name text and value text. The
// name is trimmed of spaces and control characters and must be an identifier
// (a letter or "_", then letters, digits and "_"): otherwise "Constant name "
// + name + "  is not valid.". The value text is compiled as an expression and
// evaluated for a temporary instance: otherwise "Value for constant " + name
// + "  is not valid.". On success the constant is appended to the table, so
// later values may use it.
bool DefineGameConstant(std::string_view name_text, std::string_view value_text,
                        ConstantMessageSink show_message);
// The game's constants in order; the first failure stops the definition.
bool DefineGameConstants(const std::vector<std::pair<std::string, std::string>>& constants,
                         ConstantMessageSink show_message);
