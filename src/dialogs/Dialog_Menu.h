// Pop-up menus and the colour chooser, drawn inside the game window.
//
// A menu's text is split at "|" into items; an item "-" is a separator, the
// others are numbered from 0 in order and each gets a letter of its own
// that chooses it. The player picks an item with the mouse, its letter, or
// the arrow keys and Enter; Escape or a click beside the menu dismisses it.
// The colour chooser starts at a colour and answers with the colour chosen
// or -1 when cancelled.
//
// The behaviour lives here; drawing and reading the player's keys and
// clicks go through TMenuView, which the screen side installs and tests
// replace.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct RMenuItem {
  std::string label;  // empty for a separator
  int number = -1;    // 0, 1, ... in order; -1 for a separator
  int letter = -1;    // the index in the label of the item's letter, or -1
};
// The items of a menu text, each with its letter: the first letter or digit
// of its label that no item before it has taken (letter case ignored).
std::vector<RMenuItem> ParseMenuItems(std::string_view text);

// The colour as six hexadecimal digits, red first (colours are blue-green-
// red with red in the low byte), and back; false for anything but six
// hexadecimal digits.
std::string ColorToHex(std::int32_t color);
bool ColorFromHex(std::string_view hex, std::int32_t& color);

// What the player did during one frame of a menu.
inline constexpr int kMenuKeyEnter = 13, kMenuKeyEscape = 27, kMenuKeyUp = 38, kMenuKeyDown = 40;
struct RMenuFrame {
  int clicked = -1;        // the item clicked (an index into the items), or -1
  bool dismissed = false;  // a click beside the menu, or the window closing
  int hovered = -1;        // the item under the pointer, or -1
  // Keys pressed: virtual-key codes, or the characters typed (with key 0).
  std::vector<int> keys, chars;
};

class TPopupMenu;
class TColorDialog;

// What the player did during one frame of the colour chooser.
struct RColorFrame {
  int answer = -1;  // 0 OK, 1 cancel, -1 still open
};

// The screen side of the menus and the colour chooser.
struct TMenuView {
  bool (*available)() = [] { return false; };
  void (*menu_frame)(TPopupMenu& menu, RMenuFrame& out) = [](TPopupMenu&, RMenuFrame& out) {
    out.dismissed = true;
  };
  // The colour chooser edits its colour in place.
  void (*color_frame)(TColorDialog& dialog,
                      RColorFrame& out) = [](TColorDialog&, RColorFrame& out) { out.answer = 1; };
  // The pointer's place in the game window; the game window's place on the
  // screen.
  void (*mouse)(int& x, int& y) = [](int& x, int& y) { x = y = 0; };
  void (*window_place)(int& x, int& y) = [](int& x, int& y) { x = y = 0; };
  void (*hide)() = [] {};
};
inline TMenuView g_menu_view;

class TPopupMenu {
 public:
  // Shows the menu with its top left corner at (x, y) of the game window;
  // the chosen item's number, or -1 when none is chosen (also without a
  // screen).
  int Show(std::string_view text, int x, int y);
  // At a place of the screen, or at the pointer.
  int ShowAtScreen(std::string_view text, int x, int y);
  int ShowAtMouse(std::string_view text);

  // Sets the menu up as Show does, without showing it.
  void Begin(std::string_view text, int x, int y);
  // Acts on one frame; true when the menu closes (Result() holds the answer).
  bool Handle(const RMenuFrame& frame);
  int Result() const { return result_; }

  const std::vector<RMenuItem>& Items() const { return items_; }
  int Lit() const { return lit_; }
  int X() const { return x_; }
  int Y() const { return y_; }

 private:
  bool Choose(int index);
  void Move(int step);
  std::vector<RMenuItem> items_;
  int lit_ = -1, result_ = -1, x_ = 0, y_ = 0;
};

class TColorDialog {
 public:
  // Shows the chooser starting at the colour; the chosen colour, or -1 when
  // cancelled (also without a screen).
  std::int32_t Show(std::int32_t color);

  void Begin(std::int32_t color);
  bool Handle(const RColorFrame& frame);
  std::int32_t Result() const { return result_; }

  // The colour being chosen, as the picker and as the hexadecimal line have
  // it; the screen side edits them and calls Picked or Typed.
  float rgb[3] = {0, 0, 0};
  std::string hex;
  void Picked();  // the picker moved: the line follows
  void Typed();   // the line was edited: the picker follows once it is whole
  bool FirstFrame() const { return first_frame_; }

 private:
  std::int32_t color_ = 0, result_ = -1;
  bool first_frame_ = false;
};

TPopupMenu& PopupMenu();
TColorDialog& ColorDialog();

// The menus and the chooser drawn inside the game window (installed by the
// program's start).
TMenuView MenuOnScreen();
