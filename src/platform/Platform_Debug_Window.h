// A native window of its own beside the game window, with its own drawing
// context, for the debug window: a menu and tool bar of commands, a
// two-column grid, a status bar of three panels and text windows inside it,
// drawn with an immediate-mode interface. Its window messages are taken out
// of the game's message pump. Never made in headless mode.
#pragma once

#include <string>
#include <string_view>
#include <vector>

struct RDebugWindowCommand {
  std::string_view caption;  // '&' marks the menu letter
  std::string_view hint;
  std::string_view shortcut;  // as shown, e.g. "Ctrl+Alt+P"; empty for none
  // The shortcut's key (an SDL key code: a lower-case letter, or
  // kDebugKeyDelete / kDebugKeyF4) with its modifiers; 0 for none.
  int key = 0;
  bool ctrl = false, alt = false;
  bool enabled = true;
  bool tool = false;  // also a button of the tool bar
};
inline constexpr int kDebugKeyDelete = 127;
inline constexpr int kDebugKeyF4 = -4;

struct RDebugWindowText {
  std::string_view title;
  const std::vector<std::string>* lines = nullptr;
  bool* visible = nullptr;  // cleared when the player closes it
};

struct RDebugWindowFrame {
  std::string_view caption;
  const RDebugWindowCommand* commands = nullptr;
  int command_count = 0;
  int menu_split = 0;   // commands from here on go to the second menu
  int menu_split2 = 0;  // and from here on to the third
  const std::vector<std::string>* expressions = nullptr;  // the grid's rows
  const std::vector<std::string>* values = nullptr;
  int* selected = nullptr;  // the selected row (the empty last row included)
  std::string_view panels[3];
  std::vector<RDebugWindowText> texts;
};

inline constexpr int kDebugNothing = -1;
inline constexpr int kDebugClosed = -2;
// A text window's Save and Print buttons: these plus the text's index.
inline constexpr int kDebugSaveText = 1000;
inline constexpr int kDebugPrintText = 2000;

// Opens the window at (x, y) with at least this client size; false when it
// cannot be made (headless, no video, no context).
bool PlatformDebugWindowOpen(std::string_view caption, int x, int y, int width, int height);
bool PlatformDebugWindowIsOpen();
void PlatformDebugWindowClose();
// The commands chosen since the last call (menu, tool bar or shortcut) in
// order, or kDebugClosed for the window's close button.
std::vector<int> PlatformDebugWindowTakeCommands();
// Draws the window once.
void PlatformDebugWindowDraw(const RDebugWindowFrame& frame);
// A question in the window: its title, its prompt and the offered answer;
// the player's answer, or false when cancelled. Modal: the game waits.
bool PlatformDebugWindowAsk(std::string_view title, std::string_view prompt, std::string& answer);
// A message in the window until the player closes it. Modal.
void PlatformDebugWindowMessage(std::string_view text);
