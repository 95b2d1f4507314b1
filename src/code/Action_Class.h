// Actions: the steps of an object's event or a time line's moment. An action
// calls a function with argument expressions, runs a piece of code, assigns a
// variable, or steers the list (block start and end, else, repeat, exit).
// Questions control the step after them; applies-to runs an action for the
// other instance or for every instance of an object.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "code/Code_Function.h"
#include "code/Variable_Value.h"

class CCode;
class CInstance;
class CStream;

inline constexpr std::int32_t kActionVersion = 440;
inline constexpr std::int32_t kEventVersion = 400;
// The most arguments an action stores and passes.
inline constexpr int kMaxActionArguments = 8;

enum ActionKind : std::int32_t {
  ACTION_NORMAL = 0,
  ACTION_BLOCK_START = 1,
  ACTION_BLOCK_END = 2,
  ACTION_ELSE = 3,
  ACTION_EXIT = 4,
  ACTION_REPEAT = 5,
  ACTION_VARIABLE = 6,  // becomes normal code when compiled
  ACTION_CODE = 7,      // becomes normal code when compiled
};

enum ActionExecution : std::int32_t {
  EXECUTE_FUNCTION = 1,
  EXECUTE_CODE = 2,
};

// Argument kinds with a meaning of their own; every other kind is an
// expression. After compiling, ARGUMENT_FIXED marks a value known in advance.
enum ActionArgumentKind : std::int32_t {
  ARGUMENT_FIXED = -1,
  ARGUMENT_EXPRESSION = 0,
  ARGUMENT_STRING = 1,
  ARGUMENT_STRING_OR_EXPRESSION = 2,
  ARGUMENT_TEXT = 15,
};

// Applies-to values besides object indices.
inline constexpr std::int32_t kAppliesToSelf = -1;
inline constexpr std::int32_t kAppliesToOther = -2;

class CAction {
 public:
  CAction();
  ~CAction();
  CAction(CAction&&) noexcept;
  CAction& operator=(CAction&&) noexcept;

  std::int32_t library_id = 0;
  std::int32_t action_id = 0;
  std::int32_t kind = ACTION_NORMAL;
  bool may_be_relative = false;
  bool is_question = false;
  bool may_apply_to = false;
  std::int32_t execution_kind = 0;
  std::string function_name;
  std::int32_t function = -1;  // function identifier, -1 when not found
  std::string code_text;
  std::unique_ptr<CCode> code;  // the compiled program of a code action
  std::int32_t argument_count = 0;
  std::array<std::int32_t, kMaxActionArguments> argument_kinds{};
  std::int32_t applies_to = kAppliesToSelf;
  bool relative = false;
  std::array<std::string, kMaxActionArguments> argument_texts;  // dropped after compiling
  std::array<RValue, kMaxActionArguments> argument_values;      // fixed values
  std::array<std::unique_ptr<CCode>, kMaxActionArguments> argument_codes;
  bool is_not = false;
};

// An action list: an object's event or a time line's moment. It exists (for
// the event lookup) only when it holds at least one action.
class CEvent {
 public:
  std::vector<CAction> actions;

  int Count() const { return static_cast<int>(actions.size()); }
  bool Exists() const { return !actions.empty(); }
  void Clear() { actions.clear(); }
};

// Reads one stored action. An action of another version than 440 stays empty
// (reading still succeeds). An argument count, or a count of argument kinds
// or texts, below 0 or above 8 fails the record. An unknown function name of
// a function action is reported in a message box; loading goes on.
bool ReadAction(CStream& stream, CAction& action);
// Reads a stored action list (version 400, count, actions) in place of the
// event's actions.
bool ReadEvent(CStream& stream, CEvent& event);

// Compiles one action: variable and code actions become code, the code and
// the argument expressions are compiled, constant arguments are evaluated
// once. A compile failure raises a fatal error naming the action.
bool CompileAction(CAction& action);
// Compiles each action in order, with the action's number in the error
// context; stops at the first failure.
bool CompileEvent(CEvent& event);

// Appends a code action holding `text` (not compiled yet).
CAction& AppendCodeAction(CEvent& event, std::string_view text);

// Runs the whole list for self and other. The caller sets the object (or
// time line) and event part of the error context; the action part is set
// here.
void RunActionList(CInstance* self, CInstance* other, CEvent& event);

// Compiles and runs the stored library initialisation texts, each for a fresh
// temporary instance. Run at every game start before the first room.
void RunLibraryInitCode();

// What the action runner needs from the main loop.
struct RActionHooks {
  // Whether a room change, game end, restart or load is pending.
  bool (*request_pending)() = [] { return false; };
};
inline RActionHooks g_action_hooks;
