// The registry of built-in variables: a fixed table filled at program start
// from one ordered list (functions/Function_Families) and never changed
// afterwards. An entry's position is the variable's identifier (0..499).
#pragma once

#include <string>
#include <string_view>

#include "code/Variable_Value.h"

class CInstance;

// A getter reads the variable of an instance at a flattened array index
// (0 for a plain variable); a setter writes it. Both return success.
using VariableGetter = bool (*)(CInstance* inst, int index, RValue& out);
using VariableSetter = bool (*)(CInstance* inst, int index, const RValue& value);

inline constexpr int kMaxBuiltinVariables = 500;
inline constexpr std::size_t kMaxBuiltinVariableName = 64;

struct RBuiltinVariable {
  std::string name;  // at most 64 characters
  VariableGetter getter = nullptr;
  VariableSetter setter = nullptr;  // none for a read-only variable
  bool writable = false;
};

// Appends an entry; a name longer than 64 characters is cut to its first 64.
// When the table is full the message "INTERNAL ERROR: Adding too many
// variables" is shown and the entry is dropped.
void RegisterBuiltinVariable(std::string_view name, VariableGetter getter, VariableSetter setter,
                             bool writable);
// The first entry with exactly this name, or -1.
int BuiltinVariableIndex(std::string_view name);
int BuiltinVariableCount();
// The entry at a registry position; the caller checks 0 <= i < count.
const RBuiltinVariable& BuiltinVariableAt(int i);
// The entry at a registry position, or null outside the registry.
const RBuiltinVariable* FindBuiltinVariable(int id);
