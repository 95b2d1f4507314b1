// The error window ("Error Messages"): the memo of every error shown in this
// run and the buttons Abort, Ignore, Copy and Clear. The error channel shows
// it for each reported error while the game window is on the screen; the
// window is modal, so the game waits until the player chooses Abort or
// Ignore (or closes the window, which counts as Abort).
//
// The window's behaviour lives here; drawing it and reading the player's
// actions go through TErrorFormView, which the screen side installs and
// tests replace.
#pragma once

#include <string>
#include <string_view>
#include <vector>

// What the player did during one frame of the window.
enum class EErrorFormAction { None, Abort, Ignore, Copy, Clear, Close };

struct RErrorFormControl {
  const char* caption;
  const char* hint;
};
inline constexpr const char* kErrorFormCaption = "Error Messages";
inline constexpr int kErrorFormWidth = 499, kErrorFormHeight = 361;
inline constexpr RErrorFormControl kAbortBtn{"&Abort", "Abort the execution of the game"};
inline constexpr RErrorFormControl kIgnoreBtn{"&Ignore", "Ignore the error and continue the game"};
inline constexpr RErrorFormControl kCopyBtn{"&Copy", "Copy the error messages to the clipboard"};
inline constexpr RErrorFormControl kClearBtn{"C&lear", "Clear the list of error messages"};

class TErrorForm {
 public:
  // Adds the message to the memo and shows the window until the player
  // decides; true when the game must stop (Abort, or the window closed).
  // Returns false at once, memo untouched, when no window can be shown.
  bool ShowError(std::string_view message, bool fatal);

  // The memo: an empty line and a line of 43 underscores, then the message
  // split into lines at each CR (line feeds dropped).
  void AddMessage(std::string_view message);
  const std::vector<std::string>& Memo() const { return memo_; }
  // The memo as one text, each line ended by a line feed.
  std::string MemoText() const;
  bool IgnoreVisible() const { return ignore_visible_; }
  // True on the first frame of a showing: the memo is scrolled to its end.
  bool ScrollToEnd() const { return scroll_to_end_; }

  // Acts on one frame's action; true when the window closes.
  bool Handle(EErrorFormAction action);
  // Whether the last showing ended with Abort (or a close).
  bool Aborted() const { return aborted_; }

 private:
  std::vector<std::string> memo_;
  bool ignore_visible_ = true;
  bool scroll_to_end_ = false;
  bool aborted_ = false;
};

// The program's one error window (it lives as long as the program).
TErrorForm& ErrorForm();

// The screen side of the window.
struct TErrorFormView {
  // Whether the window can be shown now (a game window on the screen).
  bool (*available)() = [] { return false; };
  // Processes the window's messages, draws one frame of the form and tells
  // what the player did.
  EErrorFormAction (*frame)(const TErrorForm& form) = [](const TErrorForm&) {
    return EErrorFormAction::Close;
  };
  // The window is hidden again.
  void (*hide)() = [] {};
  // Puts the text on the clipboard.
  void (*set_clipboard)(const std::string& text) = [](const std::string&) {};
};

inline TErrorFormView g_error_form_view;

// The window drawn inside the game window (installed by the program's start).
TErrorFormView ErrorFormOnScreen();
