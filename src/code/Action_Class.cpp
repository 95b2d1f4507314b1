/*
 * Loads, compiles and runs action lists. Reading fills each event's actions from a stream and
 * resolves function names at once. Compiling turns variable and code actions into code text,
 * attaches a CActionCode to each action and fixes every constant argument, while g_error_context
 * names the time line or object, event and action being handled. Running walks a list position by
 * position through Step, which handles blocks, questions with an optional else, repeat and exit,
 * and stops once an instance request is pending. Because running code can grow the list, actions
 * are fetched again by position instead of being held across code runs.
 */
#include "code/Action_Class.h"

#include <limits>
#include <string>

#include "code/Code_Error.h"
#include "code/Code_Error_Compile.h"
#include "code/Code_Exec.h"
#include "code/Code_Main.h"
#include "code/Code_Operator.h"
#include "code/Instance_Seam.h"
#include "data/Game_Sections.h"
#include "data/Object_Class.h"
#include "data/Option_Run.h"
#include "data/Support_Stream.h"
#include "data/TimeLine_Class.h"
#include "platform/Platform_System.h"
#include "platform/Platform_Window.h"

CActionCode::CActionCode() = default;
CActionCode::~CActionCode() = default;

namespace {

// A function action's name, resolved at once; an unknown name is reported
// and the action calls nothing.
void ResolveFunction(CAction& action) {
  int id = -1;
  // A found name stores its function id. For a name that is not found, only actions that execute a
  // function are reported; other actions keep their function field as it was.
  if (FindFunction(action.function_name, id)) {
    action.function = id;
  } else if (action.execution_kind == EXECUTE_FUNCTION) {
    PlatformShowMessage("Encore", "Failed to locate action function " + action.function_name,
                        g_options.headless || !PlatformVideoReady());
  }
}

}  // namespace

bool ReadAction(CStream& stream, CAction& action) {
  if (!ReadActionRecord(stream, action)) return false;
  ResolveFunction(action);
  return true;
}

bool ReadEvent(CStream& stream, CEvent& event) {
  // The list is cleared first. A read that fails part way leaves the actions read so far, followed
  // by default-constructed ones.
  event.Clear();
  if (stream.ReadInt() != kEventVersion) return false;
  // The smallest stored action is its version alone.
  const std::int32_t count = stream.ReadCount(4);
  event.actions.resize(static_cast<std::size_t>(count));
  for (CAction& action : event.actions)
    if (!ReadAction(stream, action)) return false;
  return true;
}

bool LoadTimeLineActions(CStream& stream) { return LoadTimeLines(stream, &ReadEvent); }
bool LoadObjectActions(CStream& stream) { return LoadObjects(stream, &ReadEvent); }

// Empty store slots are skipped. A time line's event number is the moment's step. On failure the
// context still names the failing time line, step and action, because the return happens before
// anything resets it.
bool CompileAllTimeLines() {
  const CResourceStore<CTimeLine>& store = TimeLineStore();
  for (int index = 0; index < store.Count(); ++index) {
    CTimeLine* timeline = store.Get(index);
    if (!timeline) continue;
    g_error_context.object = index;
    g_error_context.event_type = kTimeLineEventType;
    for (auto& moment : timeline->moments) {
      g_error_context.event_number = moment.step;
      if (!CompileEvent(*moment.event)) return false;
    }
  }
  return true;
}

bool CompileAllObjects() {
  const CResourceStore<CObject>& store = ObjectStore();
  for (int index = 0; index < store.Count(); ++index) {
    CObject* object = store.Get(index);
    if (!object) continue;
    g_error_context.object = index;
    for (int type = 0; type < kEventTypeCount; ++type) {
      for (auto& [number, event] : object->events[static_cast<std::size_t>(type)]) {
        g_error_context.event_type = type;
        g_error_context.event_number = number;
        if (!CompileEvent(event)) return false;
      }
    }
  }
  return true;
}

// --- compiling ----------------------------------------------------------------

namespace {

// Builds "COMPILATION ERROR in <what>", then a carriage return, then the compiler's message. It
// clears the compile error so the next compile starts clean, and always returns false so callers
// can return it directly.
bool CompileFailure(std::string_view what) {
  std::string message = "COMPILATION ERROR in ";
  message += what;
  message += '\r';
  message += CompileErrorMessage();
  ClearCompileError();
  ReportActionError(message, true);
  return false;
}

}  // namespace

bool CompileAction(CAction& action) {
  // A variable action with texts "x" and "5" becomes "x = 5", or "x += 5" when relative. Setting
  // argument_count to 0 means the argument loop below leaves these texts alone.
  if (action.kind == ACTION_VARIABLE) {
    action.code_text =
        action.argument_texts[0] + (action.relative ? " += " : " = ") + action.argument_texts[1];
    action.kind = ACTION_NORMAL;
    action.argument_count = 0;
  } else if (action.kind == ACTION_CODE) {
    action.code_text = action.argument_texts[0];
    action.kind = ACTION_NORMAL;
    action.argument_count = 0;
  }
  auto program = std::make_unique<CActionCode>();
  CActionCode& compiled = *program;
  // The action owns the program even if compiling fails. compiled still refers to the same object,
  // because moving the unique_ptr does not move what it points to.
  action.program = std::move(program);
  if (action.execution_kind == EXECUTE_CODE) {
    compiled.code = std::make_unique<CCode>(action.code_text, false);
    if (!compiled.code->Compile()) return CompileFailure("code action");
    // The code text is dropped only after a successful compile; a failed one keeps it.
    action.code_text.clear();
  }
  for (int i = 0; i < action.argument_count; ++i) {
    const auto slot = static_cast<std::size_t>(i);
    std::int32_t& kind = action.argument_kinds[slot];
    std::string& text = action.argument_texts[slot];
    // A text that starts with a quote is compiled as an expression. For example, 'hi' with its
    // quotes is compiled as an expression, while hi without quotes stays a literal string.
    if (kind == ARGUMENT_STRING_OR_EXPRESSION)
      kind = (!text.empty() && (text[0] == '\'' || text[0] == '"')) ? ARGUMENT_EXPRESSION
                                                                    : ARGUMENT_STRING;
    if (kind == ARGUMENT_STRING || kind == ARGUMENT_TEXT) {
      compiled.argument_values[slot] = RValue::String(text);
      kind = ARGUMENT_FIXED;
    } else {
      auto code = std::make_unique<CCode>(text, true);
      if (!code->Compile()) return CompileFailure("argument " + std::to_string(i));
      // If the compiler reports an expression as constant, its value is stored once and the code
      // is discarded, so the expression is never run again.
      if (code->Kind() == CODE_CONSTANT_EXPRESSION) {
        compiled.argument_values[slot] = code->Constant();
        kind = ARGUMENT_FIXED;
      } else {
        compiled.argument_codes[slot] = std::move(code);
        kind = ARGUMENT_EXPRESSION;
      }
    }
    // Reached only when the argument is fixed or compiled; a failed argument returns earlier and
    // keeps its text.
    text = std::string();
  }
  return true;
}

bool CompileEvent(CEvent& event) {
  for (int i = 0; i < event.Count(); ++i) {
    g_error_context.action = i;
    if (!CompileAction(event.actions[static_cast<std::size_t>(i)])) return false;
  }
  return true;
}

// --- running ------------------------------------------------------------------

namespace {

// Larger than any position: the list stops.
constexpr int kStop = std::numeric_limits<int>::max();

bool RequestPending() { return g_instances.request_pending(); }

// What the action compiled into; null before it was compiled.
const CActionCode* Program(const CAction& action) {
  // CompileAction is the only place in this code that attaches a program, and it always makes a
  // CActionCode.
  return static_cast<const CActionCode*>(action.program.get());
}

// The action at a position, or null when running code has shortened the list.
const CAction* At(const CEvent& event, int position) {
  if (position < 0 || position >= event.Count()) return nullptr;
  return &event.actions[static_cast<std::size_t>(position)];
}

// The value of argument i for one run: its fixed value, or its expression
// evaluated for self and other (a failure is reported; the value is what the
// evaluation left).
void ArgumentValue(const CEvent& event, int position, int i, CInstance* self, CInstance* other,
                   RValue& out) {
  const CAction* action = At(event, position);
  if (!action) return;
  const auto slot = static_cast<std::size_t>(i);
  const CActionCode* program = Program(*action);
  const CCode* code = program ? program->argument_codes[slot].get() : nullptr;
  // An action that was never compiled has no program, so its argument reads as an empty RValue.
  if (action->argument_kinds[slot] == ARGUMENT_FIXED || !code) {
    out = program ? program->argument_values[slot] : RValue();
    return;
  }
  // Reset so that a value from an earlier run never stands in for this evaluation.
  out = RValue();
  ExecuteAndReport(self, other, code, out);
}

// Runs the action once for self and other; the result decides a question.
// Running game code may add actions to this very list (moving the actions in
// memory, never their compiled code), so the action is looked up afresh
// after each piece of code.
void RunOnce(const CEvent& event, int position, CInstance* self, CInstance* other, RValue& result) {
  const CAction* action = At(event, position);
  if (!action) return;
  const bool relative = action->may_be_relative && action->relative;
  const int argc = action->argument_count;
  if (action->execution_kind == EXECUTE_FUNCTION) {
    const int function = action->function;
    g_argument_relative = relative;
    RValue args[kMaxFunctionArguments];
    for (int i = 0; i < argc; ++i) ArgumentValue(event, position, i, self, other, args[i]);
    if (!CallFunction(function, self, other, args, argc, result)) {
      // A script or extension function failed: its message is formed.
      std::string message = CompileErrorMessage();
      ClearCompileError();
      ReportActionError(message, false);
    }
  } else if (action->execution_kind == EXECUTE_CODE) {
    const CActionCode* program = Program(*action);
    const CCode* code = program ? program->code.get() : nullptr;
    // Both the argument globals and the relative flag are saved and restored afterward. For
    // example, an outer action with argument0 = 5 whose code runs another action with argument0 =
    // 7 sees 5 again when its own code continues.
    const bool saved_relative = g_argument_relative;
    g_argument_relative = relative;
    RValue saved[kMaxActionArguments];
    for (int i = 0; i < argc; ++i) saved[i] = g_arguments[i];
    for (int i = 0; i < argc; ++i) {
      RValue value;
      ArgumentValue(event, position, i, self, other, value);
      g_arguments[i] = std::move(value);
    }
    if (code) ExecuteAndReport(self, other, code, result);
    for (int i = 0; i < argc; ++i) g_arguments[i] = std::move(saved[i]);
    g_argument_relative = saved_relative;
  }
}

bool Answer(const CEvent& event, int position, const RValue& result) {
  // A result of 0.5 or more means yes. For example, 0.4 is no, and with is_not set it becomes yes.
  // If the action is gone from the list, the answer is never inverted.
  const bool yes = result.real >= 0.5;
  const CAction* action = At(event, position);
  return action && action->is_not ? !yes : yes;
}

// Runs the action with its applies-to choice; returns the answer of a
// question (true when an object has no instances).
bool RunWithAppliesTo(const CEvent& event, int position, CInstance* self, CInstance* other) {
  // Only this action's fields are read here, before any game code runs, so the reference cannot go
  // stale.
  const CAction& action = event.actions[static_cast<std::size_t>(position)];
  const std::int32_t target = action.may_apply_to ? action.applies_to : kAppliesToSelf;
  const bool question = action.is_question;
  RValue result;
  // Applies-to other swaps the roles: the other instance runs as self, and self becomes other.
  if (target == kAppliesToOther) {
    RunOnce(event, position, other, self, result);
    return Answer(event, position, result);
  }
  // Any negative target other than the other-instance value runs for self.
  if (target < 0) {
    RunOnce(event, position, self, other, result);
    return Answer(event, position, result);
  }
  // An object index beyond the store runs nothing and answers yes.
  if (target >= ObjectStore().Count()) return true;
  const int count = g_instances.family_count(target);
  // Runs once for each live instance of the object's family, with the result reset each time. A
  // question stops at the first instance that answers no. A pending request ends the loop with the
  // answer yes.
  for (int i = 0; i < count; ++i) {
    CInstance* inst = g_instances.family_at(target, i);
    if (!inst || g_instances.destroyed(inst)) continue;
    result = RValue();
    RunOnce(event, position, inst, other, result);
    if (question && !Answer(event, position, result)) return false;
    if (RequestPending()) break;
  }
  return true;
}

int Step(const CEvent& event, CInstance* self, CInstance* other, int p);

// Passes over one step without running it.
int Skip(const CEvent& event, int p) {
  const int count = event.Count();
  if (p >= count) return kStop;
  const CAction& action = event.actions[static_cast<std::size_t>(p)];
  // Skips a block along with its nesting. For a block start at p, then another start, then two
  // ends, the result is the position after the second end. A block with no matching end skips to
  // the end of the list.
  if (action.kind == ACTION_BLOCK_START) {
    int depth = 0;
    for (int q = p; q < count; ++q) {
      const std::int32_t kind = event.actions[static_cast<std::size_t>(q)].kind;
      if (kind == ACTION_BLOCK_START) ++depth;
      if (kind == ACTION_BLOCK_END && --depth == 0) return q + 1;
    }
    return count;
  }
  // A question or repeat skips the step it governs too, recursively. For example, a question at p
  // followed by a plain action gives p + 2.
  if (action.is_question || action.kind == ACTION_REPEAT) return Skip(event, p + 1);
  return p + 1;
}

bool IsElse(const CEvent& event, int q) {
  return q < event.Count() && event.actions[static_cast<std::size_t>(q)].kind == ACTION_ELSE;
}

int StepOnce(const CEvent& event, CInstance* self, CInstance* other, int p) {
  if (p >= event.Count() || RequestPending()) return kStop;
  // The action is named in the error context before anything runs, so errors report it.
  g_error_context.action = p;
  const CAction& action = event.actions[static_cast<std::size_t>(p)];
  if (action.kind == ACTION_BLOCK_START) {
    int q = p + 1;
    while (q < event.Count() &&
           event.actions[static_cast<std::size_t>(q)].kind != ACTION_BLOCK_END) {
      q = Step(event, self, other, q);
      if (q == kStop) return kStop;
    }
    // A block with no matching end runs to the end of the list.
    return q < event.Count() ? q + 1 : q;
  }
  if (action.kind == ACTION_REPEAT) {
    RValue value;
    ArgumentValue(event, p, 0, self, other, value);
    // The count is evaluated once. A value of 3 runs the next step three times and then moves past
    // it; zero or a negative count runs it not at all.
    const std::int64_t times = RealToInt64(value.real);
    for (std::int64_t i = 0; i < times; ++i) {
      if (Step(event, self, other, p + 1) == kStop || RequestPending()) return kStop;
    }
    return Skip(event, p + 1);
  }
  if (action.is_question) {
    const bool answer = RunWithAppliesTo(event, p, self, other);
    // Trace for question 0 answering no, action 1, else 2, action 3: Skip(1) gives 2, IsElse(2) is
    // true, and Step(3) gives 4.
    int q = answer ? Step(event, self, other, p + 1) : Skip(event, p + 1);
    if (q != kStop && IsElse(event, q))
      q = answer ? Skip(event, q + 1) : Step(event, self, other, q + 1);
    return q;
  }
  // Exit returns kStop, which every caller passes up, ending the whole list.
  if (action.kind == ACTION_EXIT) return kStop;
  // A non-question action's answer is ignored.
  RunWithAppliesTo(event, p, self, other);
  return p + 1;
}

// Runs one step from position p and returns the position after it, or kStop.
int Step(const CEvent& event, CInstance* self, CInstance* other, int p) {
  const int next = StepOnce(event, self, other, p);
  // Once a request is pending, nothing more in this list runs, even when the step itself finished
  // normally.
  return RequestPending() ? kStop : next;
}

}  // namespace

void RunActionList(CInstance* self, CInstance* other, CEvent& event) {
  // Counts the action lists currently running, so ReleaseKept runs only when the outermost list
  // ends. The guard's destructor also runs when an exception leaves the list, which keeps the
  // count balanced.
  struct Running {
    Running() { ++g_action_lists_running; }
    ~Running() {
      if (--g_action_lists_running == 0) ReleaseKept();
    }
  } running;
  // The loop ends when p reaches the end of the list or kStop, which is larger than any count.
  for (int p = 0; p < event.Count();) p = Step(event, self, other, p);
}

void RunLibraryInitCode() {
  // Empty texts are skipped. A compile failure is reported and stops the remaining texts. Each
  // text runs with one temporary instance as both self and other, and that instance is freed
  // afterward.
  for (const std::string& text : g_library_init_code) {
    if (text.empty()) continue;
    CCode code(text, false);
    if (!code.Compile()) {
      std::string message = "COMPILATION ERROR in library initialization code\r";
      message += CompileErrorMessage();
      ClearCompileError();
      ReportError(message, true);
      return;
    }
    CInstance* temporary = g_instances.make_temporary();
    RValue result;
    ExecuteAndReport(temporary, temporary, &code, result);
    g_instances.free_temporary(temporary);
  }
}
