// Running a compiled piece of code as a call: the arguments go into argument
// slots of the call's own for the run, and the caller's slots stay as they
// were.
// Scripts, execute_string and the functions of extension packages run this
// way.
#pragma once

#include "code/Variable_Value.h"

class CInstance;
class CCode;

// Execute, ExecuteAndReport or Evaluate (code/Code_Exec.h).
using CodeRunner = bool (*)(CInstance* self, CInstance* other, const CCode* code, RValue& result);

// Runs `code` with `run` on the caller's self and other, on argument slots
// of its own holding the arguments exactly as a script call puts them there
// (the rest real 0); the caller's slots are untouched. The code's result
// lands in `result` (real 0 when it produced none); the values of `args` are
// moved, unless they are the running argument slots. The result of `run` is
// returned; a failure's message stays formed.
bool RunWithArguments(const CCode* code, CInstance* self, CInstance* other, RValue& result,
                      RValue* args, int argc, CodeRunner run);
