// The interpreter: executes a compiled CCode for a self and an other
// instance. Statements return a completion status instead of throwing; a
// run-time fault forms its message in the compiler's error channel (with the
// line and position inside the code) and unwinds with STATUS_ERROR.
#pragma once

#include <cstdint>
#include <vector>

#include "code/Code_Function.h"
#include "code/Code_Main.h"
#include "code/Variable_Value.h"

class CInstance;
class CVariableList;

enum ExecStatus : int {
  STATUS_NORMAL = 0,
  STATUS_ERROR = -1,
  STATUS_EXIT = -2,  // exit or return
  STATUS_BREAK = -3,
  STATUS_CONTINUE = -4,
};

// The sixteen argument slots read and written through argument0..argument15
// and argument; script calls fill them and restore them afterwards.
inline RValue g_arguments[kMaxFunctionArguments];
// The value of argument_relative, set by action execution.
inline bool g_argument_relative = false;

// Deepest nesting of executions (script calls within script calls, code run
// from code); beyond it, or when nested executions have used 4 MB of stack,
// the step is abandoned with StepAbort.
inline constexpr int kMaxExecuteDepth = 1000;

// Binds the compiled form of every node of a laid-out code tree (whose
// children come after their parent); the compiler does it once per code.
void BindCode(std::vector<RToken>& nodes);

// Clears the error state, then runs a program or evaluates an expression into
// `result`. A constant expression yields its constant at once. Fails with
// "Internal Error: Executing non-compiled code." for code that is not
// compiled and "Internal Error: Executing code for nil instance." when self
// or other is missing. exit, and break or continue outside any loop, simply
// end the code. The message of a failure stays formed in the error channel.
bool Execute(CInstance* self, CInstance* other, const CCode* code, RValue& result);
// Execute; a failure is reported with ReportActionError (non-fatal, with the
// running object, event and action before it) and the error state cleared.
bool ExecuteAndReport(CInstance* self, CInstance* other, const CCode* code, RValue& result);
// Execute; on failure the result becomes the string "ERROR" and nothing is
// reported (the message stays formed for the caller).
bool Evaluate(CInstance* self, CInstance* other, const CCode* code, RValue& result);
