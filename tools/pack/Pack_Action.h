// Writers of stored actions and action lists, shared by the object and
// time-line writers. A PackAction describes one stored action field by field
// (damaged records included); the helpers build the common kinds.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class CStream;

struct PackAction {
  std::int32_t version = 440;
  std::int32_t library_id = 1;
  std::int32_t action_id = 0;
  std::int32_t kind = 0;
  bool may_be_relative = false;
  bool is_question = false;
  bool may_apply_to = false;
  std::int32_t execution_kind = 0;
  std::string function_name;
  std::string code;
  std::int32_t argument_count = 0;
  std::vector<std::int32_t> argument_kinds;
  std::int32_t applies_to = -1;
  bool relative = false;
  std::vector<std::string> argument_texts;
  bool is_not = false;
};

// A code action (kind 7) holding `code` as its one argument text.
PackAction PackCodeAction(std::string code, std::int32_t applies_to = -1);
// A function action calling `function` with expression arguments (kind 0 each
// unless `kinds` says otherwise).
PackAction PackFunctionAction(std::string function, std::vector<std::string> arguments,
                              std::vector<std::int32_t> kinds = {});
// A question calling `function`; `is_not` inverts its answer.
PackAction PackQuestionAction(std::string function, std::vector<std::string> arguments,
                              bool is_not = false);
// A variable action (kind 6): variable, value, relative.
PackAction PackVariableAction(std::string variable, std::string value, bool relative = false);
// Block start (1), block end (2), else (3), exit (4).
PackAction PackControlAction(std::int32_t kind);
// A repeat action (kind 5) with the count expression.
PackAction PackRepeatAction(std::string count);

void WriteAction(CStream& out, const PackAction& action);
// An action list: version 400, count, the actions.
void WriteEvent(CStream& out, const std::vector<PackAction>& actions);
