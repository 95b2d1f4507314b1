// The error window on the screen: laid out and drawn inside the game window
// over the last frame of the game.
#include "dialogs/Dialog_Error.h"
#include "graphics/Graphics_D3D.h"
#include "platform/Platform_Dialog.h"

namespace {

// The buttons in the order they stand in the window.
enum { kAbort, kIgnore, kCopy, kClear, kButtons };

EErrorFormAction Frame(const TErrorForm& form) {
  RDialogButton buttons[kButtons] = {
      {kAbortBtn.caption, kAbortBtn.hint, true},
      {kIgnoreBtn.caption, kIgnoreBtn.hint, form.IgnoreVisible()},
      {kCopyBtn.caption, kCopyBtn.hint, true},
      {kClearBtn.caption, kClearBtn.hint, true},
  };
  RDialogLayout layout;
  layout.caption = kErrorFormCaption;
  layout.width = kErrorFormWidth;
  layout.height = kErrorFormHeight;
  layout.lines = &form.Memo();
  layout.scroll_to_end = form.ScrollToEnd();
  layout.buttons = buttons;
  layout.button_count = kButtons;
  layout.default_button = kAbort;
  const int pressed = PlatformDialogFrame(layout);
  DisplayRepresent(&PlatformDialogDraw, nullptr);
  switch (pressed) {
    case kAbort:
      return EErrorFormAction::Abort;
    case kIgnore:
      return EErrorFormAction::Ignore;
    case kCopy:
      return EErrorFormAction::Copy;
    case kClear:
      return EErrorFormAction::Clear;
    case kDialogClosed:
      return EErrorFormAction::Close;
    default:
      return EErrorFormAction::None;
  }
}

}  // namespace

TErrorFormView ErrorFormOnScreen() {
  return TErrorFormView{
      .available = &PlatformDialogAvailable,
      .frame = &Frame,
      .hide =
          [] {
            PlatformDialogEnd();
            DisplayRepresent();
          },
      .set_clipboard = [](const std::string& text) { PlatformSetClipboardText(text); },
  };
}
