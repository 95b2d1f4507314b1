// The input state behind the keyboard, mouse, wheel and joystick: the
// window's messages update it between steps, the input phases of each step
// turn it into keyboard, key-press, key-release, joystick and mouse events,
// and the end of each step clears what belongs to that step alone.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "run/IO_State.h"

struct RPlatformEvent;
struct RJoystickState;
class CInstance;

inline constexpr int kKeyCodes = 256;
inline constexpr int kMouseButtons = 3;  // 1 left, 2 right, 3 middle
inline constexpr int kKeyEscapeCode = 27;

// Every key code mapped to itself.
constexpr std::array<int, kKeyCodes> IdentityKeyMap() {
  std::array<int, kKeyCodes> map{};
  for (int k = 0; k < kKeyCodes; ++k) map[static_cast<std::size_t>(k)] = k;
  return map;
}

// The flags and mappings that game code reaches only through functions.
struct RInputFlags {
  bool key_held[kKeyCodes] = {};
  bool key_pressed[kKeyCodes] = {};   // this step
  bool key_released[kKeyCodes] = {};  // this step
  std::array<int, kKeyCodes> key_map =
      IdentityKeyMap();                      // every key code from the window goes through it
  bool button_held[kMouseButtons + 1] = {};  // indexed 1..3
  bool button_pressed[kMouseButtons + 1] = {};
  bool button_released[kMouseButtons + 1] = {};
  bool wheel_up = false, wheel_down = false;  // this step
  int client_x = 0, client_y = 0;             // the last mouse position over the client area
  int previous_x = 0, previous_y = 0;         // the mouse in the room at the previous step
  bool window_active = true;                  // the game window has the focus
};
inline RInputFlags g_input_flags;

// What input needs from the runner's windows that show over the game (the
// game information and the splash screens): while one shows, it takes the
// keys and clicks. Installed by those windows; nothing shows by default.
struct InputOverlays {
  bool (*info_shown)() = [] { return false; };
  void (*close_info)() = [] {};
  bool (*splash_showing)() = [] { return false; };
  void (*splash_key)(int key) = [](int) {};
  void (*splash_click)() = [] {};  // a mouse button pressed
  void (*end_splash)() = [] {};
};
inline InputOverlays g_input_overlays;

// Joystick 1 or 2 (index 0 or 1); false when it cannot be read (always in
// headless runs).
bool ReadJoystick(int index, RJoystickState& out);

// Installs the window's message receiver; clears the input state and resets
// the key map (the last step of preparing a game).
void InstallInput();
// Whether the whole step is skipped: the game freezes while its window has
// no focus when its settings ask for it.
bool StepFrozen();
// A special key the main loop handed over (its game setting is on): F1 game
// information, F4 full screen, F5/F6 save and load, F9 screenshot.
void HandleSpecialKey(int key);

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
