/*
 * Parses menu text into items, converts colours to and from a hex line, and drives the pop-up menu
 * and the colour chooser as frame loops. Each Show calls Begin to reset its state and returns -1
 * at once when g_menu_view has no screen. Otherwise it takes one frame at a time from the view and
 * passes it to Handle until Handle reports the dialog closed, then hides the view and returns
 * result_. PopupMenu and ColorDialog each hand out one shared instance.
 */
#include "dialogs/Dialog_Menu.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>

std::vector<RMenuItem> ParseMenuItems(std::string_view text) {
  std::vector<RMenuItem> items;
  std::string taken;  // the letters given so far, lower case
  int number = 0;
  for (;;) {
    // When there is no further '|', substr takes the rest, so an empty text still yields one item,
    // numbered 0.
    const std::size_t end = text.find('|');
    const std::string_view part = text.substr(0, end);
    RMenuItem item;
    if (part != "-") {
      item.label = std::string(part);
      item.number = number++;
      for (std::size_t i = 0; i < part.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(part[i]);
        if (!std::isalnum(c)) continue;
        const char lower = char(std::tolower(c));
        // A letter already taken moves the search on: in "Open|Options" the first item takes 'O',
        // so the second gets 'p' at index 1.
        if (taken.find(lower) != std::string::npos) continue;
        taken += lower;
        item.letter = int(i);
        break;
      }
    }
    items.push_back(std::move(item));
    if (end == std::string_view::npos) return items;
    text.remove_prefix(end + 1);
  }
}

std::string ColorToHex(std::int32_t color) {
  char text[8];
  // Red sits in the low byte and is printed first: 0x0000FF becomes "FF0000".
  std::snprintf(text, sizeof text, "%02X%02X%02X", unsigned(color) & 0xFF,
                unsigned(color) >> 8 & 0xFF, unsigned(color) >> 16 & 0xFF);
  return text;
}

bool ColorFromHex(std::string_view hex, std::int32_t& color) {
  if (hex.size() != 6) return false;
  std::uint32_t rgb = 0;
  for (char c : hex) {
    const int digit = std::isdigit(static_cast<unsigned char>(c)) ? c - '0'
                      : (c >= 'a' && c <= 'f')                    ? c - 'a' + 10
                      : (c >= 'A' && c <= 'F')                    ? c - 'A' + 10
                                                                  : -1;
    if (digit < 0) return false;
    rgb = rgb << 4 | std::uint32_t(digit);
  }
  // Swaps the first and last byte pairs back, so "FF0000" gives 0x0000FF.
  color = std::int32_t((rgb >> 16 & 0xFF) | (rgb & 0xFF00) | (rgb & 0xFF) << 16);
  return true;
}

// ---- Pop-up menus ------------------------------------------------------------------

void TPopupMenu::Begin(std::string_view text, int x, int y) {
  items_ = ParseMenuItems(text);
  lit_ = -1;
  result_ = -1;
  x_ = x;
  y_ = y;
}

bool TPopupMenu::Choose(int index) {
  // Out-of-range indices and separators are refused, which lets callers pass -1 or a hovered index
  // unchecked.
  if (index < 0 || index >= int(items_.size()) || items_[std::size_t(index)].number < 0)
    return false;
  result_ = items_[std::size_t(index)].number;
  return true;
}

// Lights the next item in the direction, skipping separators, round the end.
void TPopupMenu::Move(int step) {
  const int n = int(items_.size());
  // With nothing lit, the start sits just outside the list, so the first step lands on item 0
  // going down or on the last item going up.
  int at = lit_ < 0 ? (step > 0 ? -1 : n) : lit_;
  for (int tries = 0; tries < n; ++tries) {
    // Adding n keeps the index non-negative when stepping up: with n = 4, at 0 and step -1 gives
    // 3. After n tries of nothing but separators, lit_ stays as it was.
    at = (at + step + n) % n;
    if (items_[std::size_t(at)].number >= 0) {
      lit_ = at;
      return;
    }
  }
}

bool TPopupMenu::Handle(const RMenuFrame& frame) {
  // A click wins over dismissal and keys in the same frame; Enter with nothing lit fails Choose
  // and the loop goes on.
  if (Choose(frame.clicked)) return true;
  if (frame.dismissed) return true;
  if (frame.hovered >= 0 && frame.hovered < int(items_.size()) &&
      items_[std::size_t(frame.hovered)].number >= 0)
    lit_ = frame.hovered;
  for (int key : frame.keys) {
    if (key == kMenuKeyEscape) return true;
    if (key == kMenuKeyEnter && Choose(lit_)) return true;
    if (key == kMenuKeyUp) Move(-1);
    if (key == kMenuKeyDown) Move(1);
  }
  for (int ch : frame.chars) {
    // The first item whose letter matches the typed character, case ignored, is chosen.
    const int lower = std::tolower(ch & 0xFF);
    for (int i = 0; i < int(items_.size()); ++i) {
      const RMenuItem& item = items_[std::size_t(i)];
      if (item.letter >= 0 &&
          std::tolower(static_cast<unsigned char>(item.label[std::size_t(item.letter)])) == lower)
        return Choose(i);
    }
  }
  return false;
}

int TPopupMenu::Show(std::string_view text, int x, int y) {
  Begin(text, x, y);
  if (!g_menu_view.available()) return -1;
  for (;;) {
    RMenuFrame frame;
    g_menu_view.menu_frame(*this, frame);
    if (Handle(frame)) break;
  }
  g_menu_view.hide();
  return result_;
}

int TPopupMenu::ShowAtScreen(std::string_view text, int x, int y) {
  int wx = 0, wy = 0;
  g_menu_view.window_place(wx, wy);
  // A place far off the window stays far off, without overflowing.
  const auto inside = [](std::int64_t v) {
    // Subtracting in 64 bits and clamping keeps coordinates near the int limits from wrapping
    // round.
    return int(std::clamp<std::int64_t>(v, INT32_MIN, INT32_MAX));
  };
  return Show(text, inside(std::int64_t(x) - wx), inside(std::int64_t(y) - wy));
}

int TPopupMenu::ShowAtMouse(std::string_view text) {
  int x = 0, y = 0;
  g_menu_view.mouse(x, y);
  return Show(text, x, y);
}

// ---- The colour chooser -----------------------------------------------------------

void TColorDialog::Begin(std::int32_t color) {
  color_ = color & 0xFFFFFF;
  result_ = -1;
  hex = ColorToHex(color_);
  for (int i = 0; i < 3; ++i) rgb[i] = float(color_ >> (8 * i) & 0xFF) / 255.0f;
}

void TColorDialog::Picked() {
  std::int32_t c = 0;
  for (int i = 0; i < 3; ++i) {
    // NaN or infinite channels count as 0, and the rest are cut to 0..1 before being scaled to
    // 0..255.
    const float v = std::clamp(std::isfinite(rgb[i]) ? rgb[i] : 0.0f, 0.0f, 1.0f);
    c |= std::int32_t(std::lround(v * 255.0f)) << (8 * i);
  }
  color_ = c;
  hex = ColorToHex(color_);
}

void TColorDialog::Typed() {
  std::int32_t c = 0;
  if (!ColorFromHex(hex, c)) return;
  color_ = c;
  for (int i = 0; i < 3; ++i) rgb[i] = float(color_ >> (8 * i) & 0xFF) / 255.0f;
}

bool TColorDialog::Handle(const RColorFrame& frame) {
  if (frame.answer < 0) return false;
  // Answer 0 (OK) returns the current colour; any other non-negative answer returns -1.
  result_ = frame.answer == 0 ? color_ : -1;
  return true;
}

std::int32_t TColorDialog::Show(std::int32_t color) {
  Begin(color);
  if (!g_menu_view.available()) return -1;
  first_frame_ = true;
  for (;;) {
    RColorFrame frame;
    g_menu_view.color_frame(*this, frame);
    first_frame_ = false;
    if (Handle(frame)) break;
  }
  g_menu_view.hide();
  return result_;
}

TPopupMenu& PopupMenu() {
  static TPopupMenu menu;
  return menu;
}

TColorDialog& ColorDialog() {
  static TColorDialog dialog;
  return dialog;
}
