/*
 * Reads stored actions and action lists from a CStream, builds code actions, and puts off freeing
 * action lists that are removed while game code runs them. ReadEventRecord checks the version,
 * sizes the list from a checked count and fills each action in place with ReadActionRecord.
 * ClearEventActions hands its storage to KeepWhileRunning, which parks it in a static vector while
 * g_action_lists_running is above zero, until ReleaseKept empties that vector.
 */
#include "data/Action_Record.h"

#include <memory>
#include <utility>
#include <vector>

#include "data/Support_Stream.h"

namespace {

// A stored count of arguments, argument kinds or argument texts: 0 to 8.
bool ReadArgumentCount(CStream& stream, std::int32_t& count) {
  // A count such as 9 or -1 is rejected before any array is indexed with it.
  count = stream.ReadInt();
  return count >= 0 && count <= kMaxActionArguments;
}

}  // namespace

bool ReadActionRecord(CStream& stream, CAction& action) {
  // Starting from a new action keeps every entry past the stored counts at its default.
  action = CAction();
  if (stream.ReadInt() != kActionVersion) return false;
  action.library_id = stream.ReadInt();
  action.action_id = stream.ReadInt();
  action.kind = stream.ReadInt();
  action.may_be_relative = stream.ReadBool();
  action.is_question = stream.ReadBool();
  action.may_apply_to = stream.ReadBool();
  action.execution_kind = stream.ReadInt();
  action.function_name = stream.ReadString();
  action.code_text = stream.ReadString();
  if (!ReadArgumentCount(stream, action.argument_count)) return false;
  if (!ReadArgumentCount(stream, action.stored_kind_count)) return false;
  for (std::int32_t i = 0; i < action.stored_kind_count; ++i)
    action.argument_kinds[static_cast<std::size_t>(i)] = stream.ReadInt();
  action.applies_to = stream.ReadInt();
  action.relative = stream.ReadBool();
  if (!ReadArgumentCount(stream, action.stored_text_count)) return false;
  for (std::int32_t i = 0; i < action.stored_text_count; ++i)
    action.argument_texts[static_cast<std::size_t>(i)] = stream.ReadString();
  action.is_not = stream.ReadBool();
  return true;
}

bool ReadEventRecord(CStream& stream, CEvent& event) {
  event.Clear();
  if (stream.ReadInt() != kEventVersion) return false;
  // The smallest stored action is its version alone.
  const std::int32_t count = stream.ReadCount(4);
  // Actions are read in place; on a failure the rest stay as new actions and false is returned.
  event.actions.resize(static_cast<std::size_t>(count));
  for (CAction& action : event.actions)
    if (!ReadActionRecord(stream, action)) return false;
  return true;
}

CAction& AppendCodeAction(CEvent& event, std::string_view text) {
  CAction& action = event.actions.emplace_back();
  action.kind = ACTION_CODE;
  action.execution_kind = EXECUTE_CODE;
  action.argument_texts[0] = std::string(text);
  return action;
}

namespace {
std::vector<std::shared_ptr<void>>& Kept() {
  static std::vector<std::shared_ptr<void>> kept;
  return kept;
}
}  // namespace

void KeepWhileRunning(std::shared_ptr<void> removed) {
  // When no list is running, the last reference is dropped on return and the storage is freed at
  // once.
  if (g_action_lists_running > 0) Kept().push_back(std::move(removed));
}

void ReleaseKept() {
  // Freeing may free more (an object holding events): swap first.
  std::vector<std::shared_ptr<void>> kept;
  kept.swap(Kept());
}

void ClearEventActions(CEvent& event) {
  if (event.actions.empty()) return;
  // Moving the vector into shared storage keeps the CAction objects, and their compiled programs,
  // alive at the same addresses.
  KeepWhileRunning(std::make_shared<std::vector<CAction>>(std::move(event.actions)));
  event.actions.clear();
}
