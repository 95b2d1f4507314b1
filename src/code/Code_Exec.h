// The interpreter: executes a compiled CCode for a self and an other
// instance. Statements return a completion status instead of throwing; a
// run-time fault forms its message in the compiler's error channel (with the
// line and position inside the code) and unwinds with STATUS_ERROR.
#pragma once

#include <cstdint>
#include <utility>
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

// Sixteen argument slots, read and written through argument0..argument15 and
// argument. Every slots past `top` hold real 0, so that a call that takes
// them clears only those below.
struct RArgumentSlots {
  RValue values[kMaxFunctionArguments];
  int top = kMaxFunctionArguments;
};

// The argument slots of the running code: those of the innermost script call
// (or execute_string, or extension function), else the outermost ones. A
// call runs on slots of its own and switches back when it ends, so the
// caller's slots are neither moved nor cleared.
class CArgumentSlots {
 public:
  RValue& operator[](int i) const { return current_->values[i]; }
  RValue* begin() const { return current_->values; }
  RValue* end() const { return current_->values + kMaxFunctionArguments; }
  // Writes a slot the way game code does.
  void Set(int i, const RValue& value) const {
    current_->values[i] = value;
    if (current_->top <= i) current_->top = i + 1;
  }
  // Makes `slots` the running ones; gives the former.
  RArgumentSlots* Enter(RArgumentSlots* slots) { return std::exchange(current_, slots); }
  void Leave(RArgumentSlots* former) { current_ = former; }

 private:
  inline static RArgumentSlots outermost_;
  RArgumentSlots* current_ = &outermost_;
};
inline CArgumentSlots g_arguments;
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
