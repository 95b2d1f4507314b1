// The game's own windows drawn inside the game window: a modal window with a
// caption, a read-only text box and a row of buttons, laid out and drawn by
// an immediate-mode interface over the drawing device. The caller runs the
// modal loop: each PlatformDialogFrame processes the window messages and
// lays the window out once; PlatformDialogDraw then draws it over the
// presented game image (as the device's present overlay).
#pragma once

#include <string>
#include <string_view>
#include <vector>

struct RDialogButton {
  // The caption; '&' marks the letter that presses the button with Alt.
  std::string_view caption;
  std::string_view hint;  // shown when the pointer rests on the button
  bool visible = true;
};

struct RDialogLayout {
  std::string_view caption;
  int width = 0, height = 0;  // client pixels, cut to the game window
  // The text box's lines, in a fixed-pitch font.
  const std::vector<std::string>* lines = nullptr;
  // Scrolls the text box to its end on this frame.
  bool scroll_to_end = false;
  const RDialogButton* buttons = nullptr;
  int button_count = 0;
  int default_button = -1;  // pressed by Enter
};

// What the player did in one frame.
inline constexpr int kDialogNothing = -1;
inline constexpr int kDialogClosed = -2;  // the window's close button

// Whether a window can be shown now: a visible game window with the drawing
// device on it. Never in headless mode.
bool PlatformDialogAvailable();
// Processes the window messages and lays the window out; the index of the
// button pressed, kDialogNothing or kDialogClosed. Waits a little when
// nothing happens, so a modal loop does not keep the processor busy.
int PlatformDialogFrame(const RDialogLayout& layout);
// Draws the window laid out by the last frame through the drawing device,
// in window pixels (the device's present overlay; the context is unused).
void PlatformDialogDraw(void* context);
// The modal loop is over: the interface's state is dropped.
void PlatformDialogEnd();

// Puts text on the system clipboard.
void PlatformSetClipboardText(std::string_view text);
// Whether the system clipboard holds text, and that text (empty when none).
bool PlatformClipboardHasText();
std::string PlatformGetClipboardText();
