/*
 * Keeps the error window's memo and decides what each of the player's actions does, while the
 * installed g_error_form_view draws the window and reads the player's input. ShowError adds the
 * message to the memo, then loops: the view draws one frame from the form's state, and Handle acts
 * on the action it returns. The loop ends on Abort, on Close, or on Ignore when Ignore is visible.
 * The memo keeps its lines across showings; only Clear empties it.
 */
#include "dialogs/Dialog_Error.h"

#include "code/Code_Error.h"

void TErrorForm::AddMessage(std::string_view message) {
  memo_.emplace_back();
  memo_.emplace_back(43, '_');
  std::string line;
  for (const char c : message) {
    if (c == '\r') {
      // A CR ends a line, so "a\r\nb" gives the lines "a" and "b". A trailing CR leaves an empty
      // last line.
      memo_.push_back(std::move(line));
      line.clear();
    } else if (c != '\n') {
      line += c;
    }
  }
  memo_.push_back(std::move(line));
}

std::string TErrorForm::MemoText() const {
  std::string text;
  for (const std::string& line : memo_) {
    text += line;
    text += '\n';
  }
  return text;
}

bool TErrorForm::Handle(EErrorFormAction action) {
  switch (action) {
    case EErrorFormAction::Abort:
    case EErrorFormAction::Close:
      aborted_ = true;
      return true;
    case EErrorFormAction::Ignore:
      // A fatal error has no Ignore button to press.
      if (!ignore_visible_) return false;
      aborted_ = false;
      return true;
    case EErrorFormAction::Copy:
      g_error_form_view.set_clipboard(MemoText());
      return false;
    case EErrorFormAction::Clear:
      memo_.clear();
      return false;
    case EErrorFormAction::None:
      return false;
  }
  return false;
}

bool TErrorForm::ShowError(std::string_view message, bool fatal) {
  if (!g_error_form_view.available()) return false;
  AddMessage(message);
  ignore_visible_ = !fatal;
  aborted_ = false;
  scroll_to_end_ = true;
  for (;;) {
    const EErrorFormAction action = g_error_form_view.frame(*this);
    scroll_to_end_ = false;
    if (Handle(action)) break;
  }
  g_error_form_view.hide();
  return aborted_;
}

TErrorForm& ErrorForm() {
  static TErrorForm form;
  return form;
}
