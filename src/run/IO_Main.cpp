/*
 * Turns window messages into input state and then, once per step, turns that state into game
 * events. InputHandleEvent receives the messages, maps keys through the key map, and records held,
 * pressed and released flags, the typed text and the client mouse position. A showing overlay
 * takes keys and clicks first. KeyboardEvents, JoystickEvents and MouseEvents then dispatch to the
 * listed objects and stop once a request is pending. ClearStepInput must run at the end of the
 * step, so pressed, released and wheel flags last one step only.
 */
#include "run/IO_Main.h"

#include <algorithm>
#include <string>

#include "code/Code_Error.h"
#include "data/Option_Main.h"
#include "data/Option_Run.h"
#include "platform/Platform_Display.h"
#include "platform/Platform_Input.h"
#include "platform/Platform_System.h"
#include "platform/Platform_Window.h"
#include "run/Event_Main.h"
#include "run/Object_Lists.h"
#include "run/Run_Command.h"
#include "run/Run_Handle_Collision.h"
#include "run/Run_Main.h"

bool ReadJoystick(int index, RJoystickState& out) {
  // In headless runs the && stops before PlatformJoystickState is ever called.
  return !PlatformHeadless() && PlatformJoystickState(index, out);
}

namespace {

constexpr std::size_t kTextLimit = 1024;
constexpr int kFirstEventKey = 8;  // codes 0..7 never have events of their own
// An axis reading below kAxisLow counts as left or up, and one above kAxisHigh as right or down.
// Readings between the two dispatch nothing.
constexpr int kAxisLow = 20000, kAxisHigh = 44000;
constexpr int kJoystickEventButtons = 8;

bool Pending() { return g_run.pending_room != kNoRequest; }

bool InputBlocked() { return g_input_overlays.info_shown() || g_input_overlays.splash_showing(); }

// A key code from the window through the key map; -1 when it falls outside
// the codes the game knows.
int MappedKey(int key) {
  // Both ends are checked. The window's key must index the map, and the entry found there, which
  // can hold any int, must itself be a valid code.
  if (key < 0 || key >= kKeyCodes) return -1;
  const int mapped = g_input_flags.key_map[key];
  return mapped >= 0 && mapped < kKeyCodes ? mapped : -1;
}

void KeyDown(int key) {
  if (InputBlocked()) return;
  const int k = MappedKey(key);
  if (k < 0) return;
  g_input.keyboard_lastkey = g_input.keyboard_key = k;
  // Pressed is set only on the change from up to down, so repeated KeyDown messages for a held key
  // do not press it again.
  if (!g_input_flags.key_held[k]) g_input_flags.key_pressed[k] = true;
  g_input_flags.key_held[k] = true;
}

void KeyUp(int key) {
  // While the game information shows, only Escape does anything: it closes the window. Escape is
  // compared before mapping, and every other release is swallowed.
  if (g_input_overlays.info_shown()) {
    if (key == kKeyEscapeCode) g_input_overlays.close_info();
    return;
  }
  if (g_input_overlays.splash_showing()) {
    // The splash screen receives the raw, unmapped key.
    g_input_overlays.splash_key(key);
    return;
  }
  const int k = MappedKey(key);
  if (k < 0) return;
  // keyboard_key is cleared only when the released key is the one last pressed. Releasing an older
  // key leaves it set.
  if (k == g_input.keyboard_key) g_input.keyboard_key = 0;
  g_input_flags.key_held[k] = false;
  g_input_flags.key_released[k] = true;
}

void CharTyped(int c) {
  if (InputBlocked()) return;
  g_input.keyboard_lastchar = static_cast<char>(c);
  std::string& text = g_input.keyboard_string;
  // Trims from the front, keeping the newest 1024 characters, before the new character is handled.
  if (text.size() > kTextLimit) text.erase(0, text.size() - kTextLimit);
  if (c == 8) {
    if (!text.empty()) text.pop_back();
  } else if ((c & 0xFF) > 31) {
    text.push_back(static_cast<char>(c));
  }
}

void ButtonDown(int b) {
  // The splash sees the click before any check, even for a button outside 1..3.
  if (g_input_overlays.splash_showing()) g_input_overlays.splash_click();
  if (InputBlocked() || b < 1 || b > kMouseButtons) return;
  g_input.mouse_lastbutton = g_input.mouse_button = b;
  g_input_flags.button_held[b] = true;
  // Unlike keys, every down message sets pressed, even while the button is already held.
  g_input_flags.button_pressed[b] = true;
}

void ButtonUp(int b) {
  if (InputBlocked() || b < 1 || b > kMouseButtons) return;
  // Any release clears mouse_button, even while another button is still held.
  g_input.mouse_button = 0;
  g_input_flags.button_held[b] = false;
  g_input_flags.button_released[b] = true;
}

// The window is never closed by its close button: it ends a showing window,
// or becomes Escape or the close-button event for the game.
void CloseButton() {
  if (g_input_overlays.info_shown()) {
    g_input_overlays.close_info();
  } else if (g_input_overlays.splash_showing()) {
    g_input_overlays.end_splash();
  } else if (!g_settings.close_as_esc) {
    PerformEventForAll(ev_other, ev_close_button);
  } else {
    // Escape is marked held but not pressed. So the keyboard event for Escape and the any-key
    // keyboard event run, but no key-press event does.
    g_input_flags.key_held[kKeyEscapeCode] = true;
    g_input.keyboard_key = g_input.keyboard_lastkey = kKeyEscapeCode;
  }
}

// The events (type, k) for each key k that `on` says, then number 0 when
// there was none or 1 (any key) when there was one.
template <class On>
void KeyEvents(int type, On on) {
  bool any = false;
  // Codes 129..255 reach DispatchListed but find no list, because EventObjects bounds these types
  // at 128.
  for (int k = kFirstEventKey; k < kKeyCodes; ++k) {
    if (!on(k)) continue;
    any = true;
    DispatchListed(type, k);
    // A pending request ends the phase before the 0 or 1 event.
    if (Pending()) return;
  }
  DispatchListed(type, any ? 1 : 0);
}

// The mouse event n for each instance of the listed objects that covers the
// point (and, for enter and leave, that `also` accepts).
template <class Also>
void LocalEvent(int n, int px, int py, Also also) {
  const std::vector<int>& listed = EventObjects(ev_mouse, n);
  if (listed.empty() || !g_current_room) return;
  const CRoom& room = *g_current_room;
  const int objects = static_cast<int>(listed.size());
  // The list is read again on each pass in case an event rebuilt it; the second bound ends the
  // walk if it shrank.
  for (int o = 0; o < objects && o < static_cast<int>(EventObjects(ev_mouse, n).size()); ++o) {
    const int object = EventObjects(ev_mouse, n)[o];
    const int count = ObjectListCount(room, object);
    for (int i = 0; i < count; ++i) {
      if (Pending()) return;
      CInstance* inst = ObjectListAt(room, object, i);
      if (!inst) break;
      // Only instances whose shape covers the point receive the event. `also` filters further for
      // enter and leave.
      if (inst->destroyed || !CollidesPoint(inst, true, px, py) || !also(inst)) continue;
      PerformEventOf(inst, inst, ev_mouse, n);
    }
  }
}

void Local(int n) {
  LocalEvent(n, g_input.mouse_x, g_input.mouse_y, [](CInstance*) { return true; });
}

// Any joystick event has a listed object; otherwise the devices are left
// alone.
bool JoystickEventsListed() {
  // 16..43 spans both joysticks' numbers: 16..19 and 21..28 for the first, 31..34 and 36..43 for
  // the second.
  for (int n = 16; n <= 43; ++n)
    if (!EventObjects(ev_mouse, n).empty()) return true;
  return false;
}

}  // namespace

void InstallInput() {
  PlatformSetEventHandler(&InputHandleEvent);
  ClearInput();
  ResetKeyMap();
}

bool StepFrozen() { return g_settings.freeze_inactive && !g_input_flags.window_active; }

namespace {

constexpr int kKeyF1 = 112, kKeyF4 = 115, kKeyF5 = 116, kKeyF6 = 117, kKeyF9 = 120;
constexpr int kFirstScreenshot = 100;

// Game id 42 gives _save42.sav. F5 and F6 build the same name, so F6 loads what F5 saved.
std::string SaveFileName() { return "_save" + std::to_string(g_game_id) + ".sav"; }

// "screenshot" + n + ".bmp" with the smallest n from 100 up that names no file.
std::string NextScreenshotName() {
  // With screenshot100.bmp and screenshot101.bmp present, this returns screenshot102.bmp. There is
  // no upper limit on n.
  for (int n = kFirstScreenshot;; ++n) {
    std::string name = "screenshot" + std::to_string(n) + ".bmp";
    if (!PlatformFileExists(name)) return name;
  }
}

}  // namespace

void HandleSpecialKey(int key) {
  switch (key) {
    case kKeyF1:
      ShowGameInformation();
      // Runs after ShowGameInformation returns and drops every held key and button and the typed
      // text.
      ClearInput();
      break;
    case kKeyF4:
      g_run_display.toggle_fullscreen();
      break;
    case kKeyF5:
      SaveGame(SaveFileName());
      break;
    case kKeyF6:
      LoadGame(SaveFileName());
      break;
    case kKeyF9:
      g_run_display.save_screenshot(NextScreenshotName());
      break;
    default:
      break;
  }
}

void InputHandleEvent(const RPlatformEvent& event) {
  switch (event.kind) {
    case PlatformEventKind::KeyDown:
      KeyDown(event.key);
      break;
    case PlatformEventKind::KeyUp:
      KeyUp(event.key);
      break;
    case PlatformEventKind::Char:
      CharTyped(event.key);
      break;
    case PlatformEventKind::MouseMove:
      // Only the client position is stored here; MouseEvents converts it to room coordinates
      // during the step.
      g_input_flags.client_x = event.x;
      g_input_flags.client_y = event.y;
      break;
    case PlatformEventKind::MouseDown:
      ButtonDown(event.button);
      break;
    case PlatformEventKind::MouseUp:
      ButtonUp(event.button);
      break;
    case PlatformEventKind::WheelUp:
      if (!InputBlocked()) g_input_flags.wheel_up = true;
      break;
    case PlatformEventKind::WheelDown:
      if (!InputBlocked()) g_input_flags.wheel_down = true;
      break;
    case PlatformEventKind::Close:
      CloseButton();
      break;
    case PlatformEventKind::FocusGained:
      // StepFrozen reads window_active.
      g_input_flags.window_active = true;
      break;
    case PlatformEventKind::FocusLost:
      g_input_flags.window_active = false;
      break;
    case PlatformEventKind::Resized:
      break;
  }
}

void ClearStepInput() {
  RInputFlags& f = g_input_flags;
  std::fill(std::begin(f.key_pressed), std::end(f.key_pressed), false);
  std::fill(std::begin(f.key_released), std::end(f.key_released), false);
  std::fill(std::begin(f.button_pressed), std::end(f.button_pressed), false);
  std::fill(std::begin(f.button_released), std::end(f.button_released), false);
  f.wheel_up = f.wheel_down = false;
}

void ClearInput() {
  g_input.keyboard_string.clear();
  g_input.keyboard_key = g_input.keyboard_lastkey = 0;
  g_input.keyboard_lastchar = 0;
  g_input.mouse_button = g_input.mouse_lastbutton = 0;
  std::fill(std::begin(g_input_flags.key_held), std::end(g_input_flags.key_held), false);
  std::fill(std::begin(g_input_flags.button_held), std::end(g_input_flags.button_held), false);
  ClearStepInput();
}

void ResetKeyMap() { g_input_flags.key_map = IdentityKeyMap(); }

void KeyboardEvents() {
  const RInputFlags& f = g_input_flags;
  // A key pressed and released between two steps has held false but pressed true, so it still gets
  // one keyboard event.
  KeyEvents(ev_keyboard, [&f](int k) { return f.key_held[k] || f.key_pressed[k]; });
  if (Pending()) return;
  KeyEvents(ev_keypress, [&f](int k) { return f.key_pressed[k]; });
  if (Pending()) return;
  KeyEvents(ev_keyrelease, [&f](int k) { return f.key_released[k]; });
}

void JoystickEvents() {
  if (!JoystickEventsListed()) return;
  for (int j = 0; j < 2; ++j) {
    RJoystickState state;
    if (!ReadJoystick(j, state)) continue;
    // The first joystick's numbers run from 16, the second's from 31. base is left, base + 1
    // right, base + 2 up, base + 3 down, and base + 5 + b is button bit b. Button 2 on joystick 2
    // dispatches 38.
    const int base = j == 0 ? 16 : 31;
    const int x = state.axes[0], y = state.axes[1];
    if (x < kAxisLow) DispatchListed(ev_mouse, base);
    if (x > kAxisHigh) DispatchListed(ev_mouse, base + 1);
    if (y < kAxisLow) DispatchListed(ev_mouse, base + 2);
    if (y > kAxisHigh) DispatchListed(ev_mouse, base + 3);
    for (int b = 0; b < kJoystickEventButtons; ++b)
      if (state.buttons & (1u << b)) DispatchListed(ev_mouse, base + 5 + b);
    // Checked only after a joystick's whole set, but DispatchListed itself returns at once while a
    // request is pending.
    if (Pending()) return;
  }
}

void MouseEvents() {
  RInputFlags& f = g_input_flags;
  // Last step's room position is saved before the new one is computed, for enter and leave below.
  f.previous_x = g_input.mouse_x;
  f.previous_y = g_input.mouse_y;
  g_run_display.mouse_to_room(f.client_x, f.client_y, g_input.mouse_x, g_input.mouse_y);

  bool any = false;
  for (int b = 1; b <= kMouseButtons && !Pending(); ++b) {
    // Held or pressed buttons give local 0, 1, 2 and global 50, 51, 52 for left, right and middle.
    // With no button at all, local 3 runs instead.
    if (!f.button_held[b] && !f.button_pressed[b]) continue;
    any = true;
    Local(b - 1);
    DispatchListed(ev_mouse, b + 49);
  }
  if (!any) Local(3);
  // Pressed buttons give local 4..6, number 12 once per pressed button, and global 53..55.
  // Released buttons give local 7..9, 13 and global 56..58, so a left release gives 7, 13 and 56.
  for (int b = 1; b <= kMouseButtons && !Pending(); ++b) {
    if (!f.button_pressed[b]) continue;
    Local(b + 3);
    DispatchListed(ev_mouse, 12);
    DispatchListed(ev_mouse, b + 52);
  }
  for (int b = 1; b <= kMouseButtons && !Pending(); ++b) {
    if (!f.button_released[b]) continue;
    Local(b + 6);
    DispatchListed(ev_mouse, 13);
    DispatchListed(ev_mouse, b + 55);
  }
  if (Pending()) return;
  // Enter (10) goes to instances covering the new point but not the old one. Leave (11) goes to
  // those covering the old point but not the new one.
  const int px = f.previous_x, py = f.previous_y;
  LocalEvent(10, g_input.mouse_x, g_input.mouse_y,
             [px, py](CInstance* inst) { return !CollidesPoint(inst, true, px, py); });
  const int cx = g_input.mouse_x, cy = g_input.mouse_y;
  LocalEvent(11, px, py, [cx, cy](CInstance* inst) { return !CollidesPoint(inst, true, cx, cy); });
  if (f.wheel_up) DispatchListed(ev_mouse, 60);
  if (f.wheel_down) DispatchListed(ev_mouse, 61);
}

void ApplyScriptedInput(std::int64_t step) {
  for (const RScriptedInput& line : g_options.inputs) {
    // Every line is scanned each step, and the lines for one step are delivered in file order.
    if (line.step != step) continue;
    // A scripted move puts the headless pointer where a real one would be.
    if (line.event.kind == PlatformEventKind::MouseMove)
      PlatformNoteMouseClient(line.event.x, line.event.y);
    // Posting hands the event straight to the receiver, so the input state changes at once, before
    // the step about to begin reads it.
    PlatformPostEvent(line.event);
  }
}
