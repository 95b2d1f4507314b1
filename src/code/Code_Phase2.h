// The second compile phase: names become functions, constants or variables,
// and numbers and strings become constant values.
#pragma once

#include <cstdint>
#include <vector>

#include "code/Code_Phase1.h"
#include "code/Variable_Value.h"

class CCode;

// A token after name resolution. Names become TOKEN_CONSTANT (value),
// TOKEN_FUNCTION (id: function identifier) or TOKEN_VARIABLE (id: variable
// identifier); numbers and strings become TOKEN_CONSTANT; all other tokens
// keep their code.
struct RToken2 {
  std::int32_t kind = TOKEN_END;
  std::int32_t id = 0;
  std::int32_t position = 0;
  RValue value;
};

using RTokenList2 = std::vector<RToken2>;

// Resolves every token in order. A name followed by "(" must name a script,
// an extension function or a built-in function ("Unknown function or
// script: " + name otherwise, formed for `owner`); any other name is a
// resource name or a constant when one exists, else a variable.
bool ResolveNames(const CCode* owner, const RTokenList1& tokens, RTokenList2& out);
