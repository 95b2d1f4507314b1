// The input state behind the keyboard, mouse, wheel and joystick: the
// window's messages update it between steps, the input phases of each step
// turn it into keyboard, key-press, key-release, joystick and mouse events,
// and the end of each step clears what belongs to that step alone.
#pragma once

#include <cstdint>
#include <vector>

#include "run/IO_State.h"

struct RPlatformEvent;
struct RJoystickState;
class CInstance;

inline constexpr int kKeyCodes = 256;
inline constexpr int kMouseButtons = 3;  // 1 left, 2 right, 3 middle
inline constexpr int kKeyEscapeCode = 27;

// The flags and mappings that game code reaches only through functions.
struct RInputFlags {
  bool key_held[kKeyCodes] = {};
  bool key_pressed[kKeyCodes] = {};    // this step
  bool key_released[kKeyCodes] = {};   // this step
  int key_map[kKeyCodes] = {};         // every key code from the window goes through it
  bool button_held[kMouseButtons + 1] = {};      // indexed 1..3
  bool button_pressed[kMouseButtons + 1] = {};
  bool button_released[kMouseButtons + 1] = {};
  bool wheel_up = false, wheel_down = false;     // this step
  int client_x = 0, client_y = 0;      // the last mouse position over the client area
  int previous_x = 0, previous_y = 0;  // the mouse in the room at the previous step
  bool window_active = true;           // the game window has the focus
};
inline RInputFlags g_input_flags;

// What input needs from the parts that show windows over the game: the game
// information and the splash screens, and the mapping of the mouse through
// the region and the views. Each defaults to "nothing showing" and to the
// identity mapping.
struct InputHooks {
  bool (*info_shown)();
  void (*close_info)();
  bool (*splash_showing)();
  void (*splash_key)(int key);
  void (*end_splash)();
  // The mouse at client pixel (cx, cy) in room coordinates.
  void (*mouse_to_room)(int cx, int cy, int& rx, int& ry);
  // Joystick 1 or 2 (index 0 or 1); false when it cannot be read.
  bool (*joystick_state)(int index, RJoystickState& out);
};
extern InputHooks g_input_hooks;

// The receiver of the window's messages.
void InputHandleEvent(const RPlatformEvent& event);

// End of every step: the pressed and released flags and the wheel.
void ClearStepInput();
// Room start, load, io_clear: the whole state except the key map.
void ClearInput();
// Every key code maps to itself.
void ResetKeyMap();

// The three input phases of a step.
void KeyboardEvents();
void JoystickEvents();
void MouseEvents();

// Delivers the scripted input lines (--input) that belong to the step about
// to begin (counted from 1), in file order.
void ApplyScriptedInput(std::int64_t step);
