// Running a compiled piece of code as a call: the arguments go into the
// argument slots for the run and the caller's slots come back afterwards.
// Scripts, execute_string and the functions of extension packages run this
// way.
#pragma once

#include "code/Variable_Value.h"

class CInstance;
class CCode;

// Execute, ExecuteAndReport or Evaluate (code/Code_Exec.h).
using CodeRunner = bool (*)(CInstance* self, CInstance* other, const CCode* code, RValue& result);

// Runs `code` with `run` on the caller's self and other, with the arguments
// in the argument slots exactly as a script call puts them there (the rest
// real 0) and restores the slots afterwards. The code's result lands in
// `result` (real 0 when it produced none); the values of `args` are moved,
// unless they are the argument slots themselves. The result of `run` is
// returned; a failure's message stays formed.
bool RunWithArguments(const CCode* code, CInstance* self, CInstance* other, RValue& result,
                      RValue* args, int argc, CodeRunner run);
