// Actions as the game data stores them: the steps of an object's event or a
// time line's moment. An action calls a function with argument texts, runs a
// piece of code, assigns a variable, or steers the list (block start and end,
// else, repeat, exit). The language layer resolves function names, compiles
// the texts and runs the lists; what it compiles an action into is kept with
// the action (CActionProgram).
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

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

// What the language layer makes of an action when it compiles it: the code,
// the argument expressions and the fixed argument values. The action owns it.
class CActionProgram {
 public:
  virtual ~CActionProgram() = default;
};

class CAction {
 public:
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
  std::int32_t argument_count = 0;
  // How many argument kinds and texts the record stores (0..8); the entries
  // past them are as a new action has them.
  std::int32_t stored_kind_count = 0;
  std::int32_t stored_text_count = 0;
  std::array<std::int32_t, kMaxActionArguments> argument_kinds{};
  std::int32_t applies_to = kAppliesToSelf;
  bool relative = false;
  std::array<std::string, kMaxActionArguments> argument_texts;  // dropped after compiling
  bool is_not = false;
  std::unique_ptr<CActionProgram> program;  // once compiled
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

// Reads one stored action as stored, its function name unresolved. Fails on
// a version other than 440 (the rest of the record could not be read), and
// on an argument count, or a count of argument kinds or texts, below 0 or
// above 8.
bool ReadActionRecord(CStream& stream, CAction& action);
// Reads a stored action list (version 400, count, actions) in place of the
// event's actions, with ReadActionRecord.
bool ReadEventRecord(CStream& stream, CEvent& event);

// How the readers of objects and time lines read each action list. The game
// load passes the language layer's reader, which also resolves the function
// names; the default reads the records alone.
using EventReader = bool (*)(CStream& stream, CEvent& event);

// Action lists, moments and objects taken away while game code may be
// running them (an event clearing its own actions, an object deleting
// itself): they are kept alive until no action list runs any more, so the
// running code and the lists it walks stay valid to the end.
inline int g_action_lists_running = 0;
// Frees at once when no action list runs, else keeps until ReleaseKept.
void KeepWhileRunning(std::shared_ptr<void> removed);
// Frees what was kept; called when the outermost action list ends.
void ReleaseKept();
// Empties an action list, its actions kept as above.
void ClearEventActions(CEvent& event);

// Appends a code action holding `text` (not compiled yet).
CAction& AppendCodeAction(CEvent& event, std::string_view text);
