// The keyboard, mouse and joystick functions: the held, pressed and released
// flags, the key map, generated keys, Num Lock, waiting for a key or a
// button, and the two joysticks.
#include <cmath>

#include "code/Code_Arguments.h"
#include "code/Code_Function.h"
#include "functions/Function_Families.h"
#include "platform/Platform_Input.h"
#include "platform/Platform_Window.h"
#include "run/IO_Main.h"
#include "run/Run_Main.h"

namespace {

// 50000 microseconds is 50 ms between message checks while waiting for input.
constexpr std::int64_t kWaitSlice = 50000;  // microseconds between looks at the messages

// The result is stored as the real 1 or 0.
void Bool(RValue& result, bool v) { result = RValue::Real(v ? 1 : 0); }

// Handlers that clear flags or wait for input call this first, so messages already pending are
// handled before the flags are touched.
void ProcessMessages() { g_run_clock.process_messages(); }

// Key 0: no key held; 1: any key; 2..255: that key; anything else false.
bool CheckKey(const bool (&flags)[kKeyCodes], int key) {
  // Codes 0 and 1 scan every flag and stop at the first one set. Code 0 then answers "no key", so
  // keyboard_check(0) with key 65 held gives false.
  if (key == 0 || key == 1) {
    bool any = false;
    for (int k = 0; k < kKeyCodes && !any; ++k) any = flags[k];
    return key == 0 ? !any : any;
  }
  // Codes from 2 up to kKeyCodes - 1 index the flags directly. Negative codes and codes past the
  // array give false.
  return key >= 2 && key < kKeyCodes && flags[key];
}

// -1 any button, 0 no button, 1..3 that button; anything else false.
bool CheckButton(const bool (&flags)[kMouseButtons + 1], int button) {
  // The flag arrays have kMouseButtons + 1 slots, so buttons index from 1. For -1 and 0, only
  // slots 1 to 3 are consulted.
  if (button == -1 || button == 0) {
    const bool any = flags[1] || flags[2] || flags[3];
    return button == 0 ? !any : any;
  }
  return button >= 1 && button <= kMouseButtons && flags[button];
}

void F_KeyboardCheck(CInstance*, CInstance*, int, RValue& r, RValue* a) {
  Bool(r, CheckKey(g_input_flags.key_held, ArgInt32(a[0])));
}
void F_KeyboardCheckPressed(CInstance*, CInstance*, int, RValue& r, RValue* a) {
  Bool(r, CheckKey(g_input_flags.key_pressed, ArgInt32(a[0])));
}
void F_KeyboardCheckReleased(CInstance*, CInstance*, int, RValue& r, RValue* a) {
  Bool(r, CheckKey(g_input_flags.key_released, ArgInt32(a[0])));
}
void F_KeyboardCheckDirect(CInstance*, CInstance*, int, RValue& r, RValue* a) {
  // keyboard_check_direct asks the platform for the key's state, bypassing the held flags and the
  // key map.
  Bool(r, PlatformKeyIsDown(ArgInt32(a[0])));
}

void F_KeyboardSetMap(CInstance*, CInstance*, int, RValue&, RValue* a) {
  const int from = ArgInt32(a[0]);
  // An out-of-range source key is ignored. The mapped-to value is stored without a range check.
  if (from >= 0 && from < kKeyCodes) g_input_flags.key_map[from] = ArgInt32(a[1]);
}
void F_KeyboardGetMap(CInstance*, CInstance*, int, RValue& r, RValue* a) {
  const int key = ArgInt32(a[0]);
  // A key outside the map returns itself, so keyboard_get_map(-5) gives -5.
  r = RValue::Real(key >= 0 && key < kKeyCodes ? g_input_flags.key_map[key] : key);
}
void F_KeyboardUnsetMap(CInstance*, CInstance*, int, RValue&, RValue*) { ResetKeyMap(); }

// Generated key presses are queued as platform events rather than written into the flags, so they
// take the same path as real key events.
void QueueKey(PlatformEventKind kind, int key) {
  RPlatformEvent e;
  e.kind = kind;
  e.key = key;
  PlatformQueueEvent(e);
}
void F_KeyboardKeyPress(CInstance*, CInstance*, int, RValue&, RValue* a) {
  QueueKey(PlatformEventKind::KeyDown, ArgInt32(a[0]));
}
void F_KeyboardKeyRelease(CInstance*, CInstance*, int, RValue&, RValue* a) {
  QueueKey(PlatformEventKind::KeyUp, ArgInt32(a[0]));
}

void F_KeyboardGetNumlock(CInstance*, CInstance*, int, RValue& r, RValue*) { Bool(r, PlatformNumLock()); }
void F_KeyboardSetNumlock(CInstance*, CInstance*, int, RValue&, RValue* a) {
  // The handler toggles only when the current state differs, so asking for the state already set
  // does nothing.
  if (PlatformNumLock() != ArgBool(a[0])) PlatformToggleNumLock();
}

void F_KeyboardClear(CInstance*, CInstance*, int, RValue&, RValue* a) {
  // Pending messages are handled before the flags are cleared, so key events already queued cannot
  // set them again after the clear.
  ProcessMessages();
  const int key = ArgInt32(a[0]);
  if (key < 0 || key >= kKeyCodes) return;
  g_input_flags.key_held[key] = g_input_flags.key_pressed[key] = g_input_flags.key_released[key] = false;
}

void F_MouseClear(CInstance*, CInstance*, int, RValue&, RValue* a) {
  ProcessMessages();
  const int b = ArgInt32(a[0]);
  if (b < 1 || b > kMouseButtons) return;
  g_input_flags.button_held[b] = g_input_flags.button_pressed[b] = g_input_flags.button_released[b] = false;
}

// Waits until `value` (set to 0 first) becomes non-zero, looking at the
// window's messages every 50 ms. Nothing waits for a player in headless mode.
int WaitFor(int& value) {
  // The watched value is reset to 0 first, so input from before the call cannot end the wait. In
  // headless mode the handler returns after one pass of messages, usually with 0.
  value = 0;
  ProcessMessages();
  if (PlatformHeadless()) return value;
  while (value == 0) {
    PlatformWait(kWaitSlice);
    ProcessMessages();
  }
  return value;
}

void F_KeyboardWait(CInstance*, CInstance*, int, RValue& r, RValue*) {
  // The handler returns the last key code recorded while waiting. mouse_wait below does the same
  // with the last button.
  r = RValue::Real(WaitFor(g_input.keyboard_lastkey));
}
void F_MouseWait(CInstance*, CInstance*, int, RValue& r, RValue*) {
  r = RValue::Real(WaitFor(g_input.mouse_lastbutton));
}

void F_MouseCheckButton(CInstance*, CInstance*, int, RValue& r, RValue* a) {
  Bool(r, CheckButton(g_input_flags.button_held, ArgInt32(a[0])));
}
void F_MouseCheckButtonPressed(CInstance*, CInstance*, int, RValue& r, RValue* a) {
  Bool(r, CheckButton(g_input_flags.button_pressed, ArgInt32(a[0])));
}
void F_MouseCheckButtonReleased(CInstance*, CInstance*, int, RValue& r, RValue* a) {
  Bool(r, CheckButton(g_input_flags.button_released, ArgInt32(a[0])));
}

void F_IoClear(CInstance*, CInstance*, int, RValue&, RValue*) {
  ProcessMessages();
  ClearInput();
}
void F_IoHandle(CInstance*, CInstance*, int, RValue&, RValue*) { ProcessMessages(); }

// Joystick 2 for an argument of 2, joystick 1 for any other.
int JoystickIndex(const RValue* a) { return ArgInt32(a[0]) == 2 ? 1 : 0; }

// Joystick 2 maps to index 1, and any other argument maps to index 0. The result is false when
// ReadJoystick gets no state for that index.
bool JoystickState(const RValue* a, RJoystickState& state) {
  return ReadJoystick(JoystickIndex(a), state);
}

bool JoystickInfo(const RValue* a, RJoystickInfo& info) {
  // In headless mode this always reports no information, so name, axes and buttons fall back to
  // "", 0 and 0.
  return !PlatformHeadless() && PlatformJoystickInfo(JoystickIndex(a), info);
}

void F_JoystickExists(CInstance*, CInstance*, int, RValue& r, RValue* a) {
  RJoystickState state;
  Bool(r, JoystickState(a, state));
}

void F_JoystickDirection(CInstance*, CInstance*, int, RValue& r, RValue* a) {
  RJoystickState state;
  if (!JoystickState(a, state)) {
    // With no joystick the result is 101.
    r = RValue::Real(101);
    return;
  }
  const int x = state.axes[0], y = state.axes[1];
  // Each axis splits into three bands: below 20000, from 20000 to 44000, and above 44000. Y picks
  // the row 6, 3 or 0 and x picks the column 1, 2 or 3. For example, x = y = 30000 gives 96 + 3 +
  // 2 = 101, and x = y = 0 gives 103.
  const int row = y < 20000 ? 6 : (y <= 44000 ? 3 : 0);
  const int column = x < 20000 ? 1 : (x <= 44000 ? 2 : 3);
  r = RValue::Real(96 + row + column);
}

void F_JoystickName(CInstance*, CInstance*, int, RValue& r, RValue* a) {
  RJoystickInfo info;
  r = RValue::String(JoystickInfo(a, info) ? info.name : std::string());
}
void F_JoystickAxes(CInstance*, CInstance*, int, RValue& r, RValue* a) {
  RJoystickInfo info;
  r = RValue::Real(JoystickInfo(a, info) ? info.axes : 0);
}
void F_JoystickButtons(CInstance*, CInstance*, int, RValue& r, RValue* a) {
  RJoystickInfo info;
  r = RValue::Real(JoystickInfo(a, info) ? info.buttons : 0);
}
void F_JoystickHasPov(CInstance*, CInstance*, int, RValue& r, RValue* a) {
  RJoystickInfo info;
  Bool(r, JoystickInfo(a, info) && info.has_pov);
}

void F_JoystickCheckButton(CInstance*, CInstance*, int, RValue& r, RValue* a) {
  RJoystickState state;
  const int b = ArgInt32(a[1]);
  // Buttons 1 to 32 map to bit b - 1, so button 3 tests mask 4. The range is checked before the
  // joystick is read.
  Bool(r, b >= 1 && b <= 32 && JoystickState(a, state) && (state.buttons & (1u << (b - 1))));
}

template <int Axis>
void F_JoystickAxis(CInstance*, CInstance*, int, RValue& r, RValue* a) {
  RJoystickState state;
  // A raw axis value is scaled as value / 32767 - 1: 0 gives -1, 32767 gives 0 and 65534 gives 1.
  r = RValue::Real(JoystickState(a, state) ? state.axes[Axis] / 32767.0 - 1 : 0);
}

void F_JoystickPov(CInstance*, CInstance*, int, RValue& r, RValue* a) {
  RJoystickState state;
  // Values above 36000 (or no joystick) give -1. Otherwise the value is in hundredths of a degree,
  // so 9000 returns 90.
  if (!JoystickState(a, state) || state.pov > 36000) {
    r = RValue::Real(-1);
    return;
  }
  r = RValue::Real(state.pov / 100.0);
}

}  // namespace

void RegisterInputFunctions() {
  RegisterFunction("keyboard_check", &F_KeyboardCheck, 1);
  RegisterFunction("keyboard_check_pressed", &F_KeyboardCheckPressed, 1);
  RegisterFunction("keyboard_check_released", &F_KeyboardCheckReleased, 1);
  RegisterFunction("keyboard_check_direct", &F_KeyboardCheckDirect, 1);
  RegisterFunction("keyboard_set_map", &F_KeyboardSetMap, 2);
  RegisterFunction("keyboard_get_map", &F_KeyboardGetMap, 1);
  RegisterFunction("keyboard_unset_map", &F_KeyboardUnsetMap, 0);
  RegisterFunction("keyboard_key_press", &F_KeyboardKeyPress, 1);
  RegisterFunction("keyboard_key_release", &F_KeyboardKeyRelease, 1);
  RegisterFunction("keyboard_get_numlock", &F_KeyboardGetNumlock, 0);
  RegisterFunction("keyboard_set_numlock", &F_KeyboardSetNumlock, 1);
  RegisterFunction("keyboard_clear", &F_KeyboardClear, 1);
  RegisterFunction("keyboard_wait", &F_KeyboardWait, 0);
  RegisterFunction("mouse_check_button", &F_MouseCheckButton, 1);
  RegisterFunction("mouse_check_button_pressed", &F_MouseCheckButtonPressed, 1);
  RegisterFunction("mouse_check_button_released", &F_MouseCheckButtonReleased, 1);
  RegisterFunction("mouse_clear", &F_MouseClear, 1);
  RegisterFunction("mouse_wait", &F_MouseWait, 0);
  RegisterFunction("io_clear", &F_IoClear, 0);
  RegisterFunction("io_handle", &F_IoHandle, 0);
  RegisterFunction("joystick_exists", &F_JoystickExists, 1);
  RegisterFunction("joystick_direction", &F_JoystickDirection, 1);
  RegisterFunction("joystick_name", &F_JoystickName, 1);
  RegisterFunction("joystick_axes", &F_JoystickAxes, 1);
  RegisterFunction("joystick_buttons", &F_JoystickButtons, 1);
  RegisterFunction("joystick_has_pov", &F_JoystickHasPov, 1);
  RegisterFunction("joystick_check_button", &F_JoystickCheckButton, 2);
  // One template instance per axis: x, y, z, r, u and v read axes 0 to 5 of the same state.
  RegisterFunction("joystick_xpos", &F_JoystickAxis<0>, 1);
  RegisterFunction("joystick_ypos", &F_JoystickAxis<1>, 1);
  RegisterFunction("joystick_zpos", &F_JoystickAxis<2>, 1);
  RegisterFunction("joystick_rpos", &F_JoystickAxis<3>, 1);
  RegisterFunction("joystick_upos", &F_JoystickAxis<4>, 1);
  RegisterFunction("joystick_vpos", &F_JoystickAxis<5>, 1);
  RegisterFunction("joystick_pov", &F_JoystickPov, 1);
}
