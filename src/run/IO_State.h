// The part of the input state that game code reads and writes through the
// built-in variables mouse_*, keyboard_key, keyboard_lastkey,
// keyboard_lastchar and keyboard_string. The window's input handlers and the
// input phases of the step keep it up to date; they own the rest of the input
// state (the key and button flags, the key map, the wheel).
#pragma once

#include <string>

struct RInputState {
  int keyboard_key = 0;      // the key held, 0 after the last key was released
  int keyboard_lastkey = 0;  // the last key pressed
  char keyboard_lastchar = 0;
  std::string keyboard_string;  // the text typed, at most 1024 characters kept
  int mouse_button = 0;         // the button held, 0 after a release
  int mouse_lastbutton = 0;     // the last button pressed
  int mouse_x = 0, mouse_y = 0;  // the mouse in room coordinates at this step
};

inline RInputState g_input;
