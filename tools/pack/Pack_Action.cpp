/*
 * Builds PackAction values for the common action kinds and writes actions and action lists into a
 * CStream. Each builder starts from the PackAction defaults (version 440, library 1, applies_to
 * -1, no arguments) and sets only the fields its kind uses. WriteAction then emits every field in
 * a fixed order, and WriteEvent wraps a list of actions with a version and a count.
 */
#include "pack/Pack_Action.h"

#include "data/Support_Stream.h"

// The code goes in as the one argument text, of kind 1, while the separate `code` field stays
// empty. may_apply_to is set so that the applies_to value counts.
PackAction PackCodeAction(std::string code, std::int32_t applies_to) {
  PackAction a;
  a.kind = 7;
  a.execution_kind = 2;
  a.may_apply_to = true;
  a.applies_to = applies_to;
  a.argument_count = 1;
  a.argument_kinds = {1};
  a.argument_texts = {std::move(code)};
  return a;
}

PackAction PackFunctionAction(std::string function, std::vector<std::string> arguments,
                              std::vector<std::int32_t> kinds) {
  PackAction a;
  a.execution_kind = 1;
  a.function_name = std::move(function);
  a.argument_count = static_cast<std::int32_t>(arguments.size());
  // resize both pads and cuts, so kinds always match the arguments one for one. For example, three
  // arguments with kinds {1} give {1, 0, 0}.
  kinds.resize(arguments.size(), 0);
  a.argument_kinds = std::move(kinds);
  a.argument_texts = std::move(arguments);
  return a;
}

PackAction PackQuestionAction(std::string function, std::vector<std::string> arguments,
                              bool is_not) {
  // Built through PackFunctionAction with no kinds given, so every argument of a question is kind
  // 0.
  PackAction a = PackFunctionAction(std::move(function), std::move(arguments));
  a.is_question = true;
  a.is_not = is_not;
  return a;
}

PackAction PackVariableAction(std::string variable, std::string value, bool relative) {
  PackAction a;
  a.kind = 6;
  a.execution_kind = 2;
  // may_be_relative is set so that the relative flag counts. The variable name goes in as kind 1
  // and the value as kind 0.
  a.may_be_relative = true;
  a.relative = relative;
  a.argument_count = 2;
  a.argument_kinds = {1, 0};
  a.argument_texts = {std::move(variable), std::move(value)};
  return a;
}

// Only the kind is set. There are no arguments and execution_kind stays 0.
PackAction PackControlAction(std::int32_t kind) {
  PackAction a;
  a.kind = kind;
  return a;
}

PackAction PackRepeatAction(std::string count) {
  PackAction a;
  a.kind = 5;
  a.argument_count = 1;
  a.argument_kinds = {0};
  a.argument_texts = {std::move(count)};
  return a;
}

// argument_count is written apart from the sizes of the two vectors, so a record whose count
// disagrees with its lists can be written on purpose.
void WriteAction(CStream& out, const PackAction& a) {
  out.WriteInt(a.version);
  if (a.version != 440) return;  // other versions are read as an empty action
  out.WriteInt(a.library_id);
  out.WriteInt(a.action_id);
  out.WriteInt(a.kind);
  out.WriteBool(a.may_be_relative);
  out.WriteBool(a.is_question);
  out.WriteBool(a.may_apply_to);
  out.WriteInt(a.execution_kind);
  out.WriteString(a.function_name);
  out.WriteString(a.code);
  out.WriteInt(a.argument_count);
  out.WriteInt(static_cast<std::int32_t>(a.argument_kinds.size()));
  for (std::int32_t kind : a.argument_kinds) out.WriteInt(kind);
  out.WriteInt(a.applies_to);
  out.WriteBool(a.relative);
  out.WriteInt(static_cast<std::int32_t>(a.argument_texts.size()));
  for (const std::string& text : a.argument_texts) out.WriteString(text);
  out.WriteBool(a.is_not);
}

void WriteEvent(CStream& out, const std::vector<PackAction>& actions) {
  // An empty list writes only the version and a count of 0.
  out.WriteInt(400);
  out.WriteInt(static_cast<std::int32_t>(actions.size()));
  for (const PackAction& a : actions) WriteAction(out, a);
}
