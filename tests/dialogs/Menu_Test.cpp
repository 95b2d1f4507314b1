// Pop-up menus and the colour chooser without a screen: items and their
// letters, the keys and clicks that choose or dismiss, and colours as the
// chooser's hexadecimal line writes them.
#include <gtest/gtest.h>

#include "dialogs/Dialog_Menu.h"

namespace {

// Labels split on '|'. "-" becomes a separator numbered -1, and numbering continues past it, even
// over the empty label. letter is the position of the first character not already used by an
// earlier item, ignoring case: Avocado and apricot skip the 'a' that Apple took, and "a" finds
// none, so -1.
TEST(MenuItems, NumbersSeparatorsAndLetters) {
  const std::vector<RMenuItem> items = ParseMenuItems("Apple|Avocado|apricot|-|Banana|1st||a");
  const struct {
    const char* label;
    int number, letter;
  } want[] = {{"Apple", 0, 0},  {"Avocado", 1, 1}, {"apricot", 2, 1}, {"", -1, -1},
              {"Banana", 3, 0}, {"1st", 4, 0},     {"", 5, -1},       {"a", 6, -1}};
  ASSERT_EQ(items.size(), std::size(want));
  for (std::size_t i = 0; i < items.size(); ++i) {
    EXPECT_EQ(items[i].label, want[i].label) << i;
    EXPECT_EQ(items[i].number, want[i].number) << i;
    EXPECT_EQ(items[i].letter, want[i].letter) << i;
  }
}

// One frame can carry several keys and characters, which Handle works through in turn.
RMenuFrame Keys(std::vector<int> keys, std::vector<int> chars = {}) {
  RMenuFrame f;
  f.keys = std::move(keys);
  f.chars = std::move(chars);
  return f;
}
RMenuFrame Click(int index) {
  RMenuFrame f;
  f.clicked = index;
  return f;
}

// Every case uses "A|-|B", where index 1 is the separator, and the result is the item number, so B
// answers 1. The first Down lights A and the second skips the separator to B; Up from nothing
// wraps to B. Enter with nothing lit and an unknown letter leave the menu open, and the used count
// proves it closed on the last frame only.
TEST(PopupMenu, WhatChoosesAndWhatDismisses) {
  RMenuFrame dismissed;
  dismissed.dismissed = true;
  const struct {
    const char* what;
    std::vector<RMenuFrame> frames;
    int result;  // -1: dismissed
  } cases[] = {
      {"letter", {Keys({}, {'B'})}, 1},
      {"click", {Click(2)}, 1},
      {"click on the separator", {Click(1), dismissed}, -1},
      {"escape", {Keys({kMenuKeyEscape})}, -1},
      {"click beside", {dismissed}, -1},
      {"down down enter", {Keys({kMenuKeyDown, kMenuKeyDown, kMenuKeyEnter})}, 1},
      {"up wraps to the end", {Keys({kMenuKeyUp}), Keys({kMenuKeyEnter})}, 1},
      {"enter with nothing lit", {Keys({kMenuKeyEnter}), dismissed}, -1},
      {"unknown letter", {Keys({}, {'z'}), Keys({kMenuKeyEscape})}, -1},
  };
  for (const auto& c : cases) {
    TPopupMenu menu;
    menu.Begin("A|-|B", 0, 0);
    bool closed = false;
    std::size_t used = 0;
    while (!closed && used < c.frames.size()) closed = menu.Handle(c.frames[used++]);
    EXPECT_TRUE(closed) << c.what;
    EXPECT_EQ(used, c.frames.size()) << c.what;
    EXPECT_EQ(menu.Result(), c.result) << c.what;
  }
}

// ShowAtScreen subtracts the window's place, so (130, 80) with the window at (100, 50) gives (30,
// 30). ShowAtMouse takes the mouse hook's point as it is. Typing 'a' picks item 0, and without a
// screen the answer is -1.
TEST(PopupMenu, ScreenPlacesAreTakenIntoTheWindow) {
  const TMenuView saved = g_menu_view;
  static int at_x = 0, at_y = 0;
  g_menu_view.available = [] { return true; };
  g_menu_view.window_place = [](int& x, int& y) { x = 100, y = 50; };
  g_menu_view.mouse = [](int& x, int& y) { x = 7, y = 9; };
  g_menu_view.menu_frame = [](TPopupMenu& menu, RMenuFrame& out) {
    at_x = menu.X(), at_y = menu.Y();
    out.chars = {'a'};
  };
  EXPECT_EQ(PopupMenu().ShowAtScreen("A|B", 130, 80), 0);
  EXPECT_EQ(at_x, 30);
  EXPECT_EQ(at_y, 30);
  EXPECT_EQ(PopupMenu().ShowAtMouse("A|B"), 0);
  EXPECT_EQ(at_x, 7);
  EXPECT_EQ(at_y, 9);
  g_menu_view.available = [] { return false; };
  EXPECT_EQ(PopupMenu().ShowAtMouse("A|B"), -1);
  g_menu_view = saved;
}

// The colour keeps red in its low byte and the line writes red first, so 0x123456 prints as
// 563412. ColorFromHex needs exactly six hex digits, either case.
TEST(ColorChooser, HexadecimalLineIsRedFirst) {
  EXPECT_EQ(ColorToHex(0x0000FF), "FF0000");
  EXPECT_EQ(ColorToHex(0x123456), "563412");
  const struct {
    const char* hex;
    bool ok;
    std::int32_t color;
  } cases[] = {{"FF0000", true, 0x0000FF},
               {"00ff80", true, 0x80FF00},
               {"12345", false, 0},
               {"GG0000", false, 0},
               {"", false, 0},
               {"1234567", false, 0}};
  for (const auto& c : cases) {
    std::int32_t color = -5;
    EXPECT_EQ(ColorFromHex(c.hex, color), c.ok) << c.hex;
    if (c.ok) {
      EXPECT_EQ(color, c.color) << c.hex;
    }
  }
}

// Typed adopts the line only when it parses, so "00F" leaves rgb alone. Picked writes rgb back,
// 0.5 becoming 80. Handle with -1 stays open, 0 answers the colour and 1 answers -1.
TEST(ColorChooser, PickerAndLineFollowEachOther) {
  TColorDialog d;
  d.Begin(0x0000FF);
  EXPECT_EQ(d.hex, "FF0000");
  EXPECT_FLOAT_EQ(d.rgb[0], 1.0f);
  d.hex = "00F";  // half typed: the colour stays
  d.Typed();
  EXPECT_FLOAT_EQ(d.rgb[0], 1.0f);
  d.hex = "00FF00";
  d.Typed();
  EXPECT_FLOAT_EQ(d.rgb[1], 1.0f);
  EXPECT_FLOAT_EQ(d.rgb[0], 0.0f);
  d.rgb[2] = 0.5f;
  d.Picked();
  EXPECT_EQ(d.hex, "00FF80");
  EXPECT_FALSE(d.Handle({-1}));
  EXPECT_TRUE(d.Handle({0}));
  EXPECT_EQ(d.Result(), 0x80FF00);
  d.Begin(0x123456);
  EXPECT_TRUE(d.Handle({1}));
  EXPECT_EQ(d.Result(), -1);
}

}  // namespace
