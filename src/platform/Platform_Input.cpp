/*
 * Reads the two joysticks through SDL and reports or toggles Num Lock. Joystick starts SDL's
 * joystick subsystem on first use and keeps one open device per index in g_joysticks, which both
 * query functions share. The state query fills the raw axis, button and hat values, and the info
 * query the name and the counts.
 */
#include "platform/Platform_Input.h"

#include <SDL.h>

#include <algorithm>

#include "platform/Platform_Window.h"

namespace {

constexpr int kJoysticks = 2;
constexpr int kNumLockKey = 144;
SDL_Joystick* g_joysticks[kJoysticks] = {};
bool g_tried = false;

// Opens the first two joysticks the system knows, once; a device that goes
// away is let go and looked for again on the next query.
SDL_Joystick* Joystick(int index) {
  if (index < 0 || index >= kJoysticks) return nullptr;
  if (!g_tried) {
    g_tried = true;
    // Initialisation is tried once; if it fails, every later query finds the subsystem down and
    // returns null.
    if (SDL_WasInit(SDL_INIT_JOYSTICK) == 0 && SDL_InitSubSystem(SDL_INIT_JOYSTICK) != 0) return nullptr;
  }
  if (SDL_WasInit(SDL_INIT_JOYSTICK) == 0) return nullptr;
  // Refreshes the device states before they are read.
  SDL_JoystickUpdate();
  SDL_Joystick*& joystick = g_joysticks[index];
  if (joystick && !SDL_JoystickGetAttached(joystick)) {
    SDL_JoystickClose(joystick);
    joystick = nullptr;
  }
  // The slot number is SDL's device index, so slot 0 opens the first device the system lists.
  if (!joystick && index < SDL_NumJoysticks()) joystick = SDL_JoystickOpen(index);
  return joystick;
}

int HatHundredths(Uint8 hat) {
  switch (hat) {
    case SDL_HAT_UP: return 0;
    case SDL_HAT_RIGHTUP: return 4500;
    case SDL_HAT_RIGHT: return 9000;
    case SDL_HAT_RIGHTDOWN: return 13500;
    case SDL_HAT_DOWN: return 18000;
    case SDL_HAT_LEFTDOWN: return 22500;
    case SDL_HAT_LEFT: return 27000;
    case SDL_HAT_LEFTUP: return 31500;
    // Centred, and any other value, reads as 65535.
    default: return 65535;
  }
}

}  // namespace

bool PlatformJoystickState(int index, RJoystickState& out) {
  SDL_Joystick* joystick = Joystick(index);
  if (!joystick) return false;
  // Reset first, so axes the device lacks stay at 32767.
  out = RJoystickState();
  const int axes = std::min(6, SDL_JoystickNumAxes(joystick));
  // SDL axes run -32768..32767, so adding 32768 gives 0..65535.
  for (int a = 0; a < axes; ++a) out.axes[a] = SDL_JoystickGetAxis(joystick, a) + 32768;
  const int buttons = std::min(32, SDL_JoystickNumButtons(joystick));
  for (int b = 0; b < buttons; ++b)
    if (SDL_JoystickGetButton(joystick, b)) out.buttons |= 1u << b;
  // Only the first hat is read.
  if (SDL_JoystickNumHats(joystick) > 0) out.pov = HatHundredths(SDL_JoystickGetHat(joystick, 0));
  return true;
}

bool PlatformJoystickInfo(int index, RJoystickInfo& out) {
  SDL_Joystick* joystick = Joystick(index);
  if (!joystick) return false;
  const char* name = SDL_JoystickName(joystick);
  out.name = std::string(name ? name : "").substr(0, 31);
  // Negative counts, which SDL returns on error, read as 0.
  out.axes = std::max(0, SDL_JoystickNumAxes(joystick));
  out.buttons = std::max(0, SDL_JoystickNumButtons(joystick));
  out.has_pov = SDL_JoystickNumHats(joystick) > 0;
  return true;
}

bool PlatformNumLock() { return (SDL_GetModState() & KMOD_NUM) != 0; }

void PlatformToggleNumLock() {
  // The modifier flag flips at once, and a key down and a key up for kNumLockKey are queued after
  // it.
  SDL_SetModState(static_cast<SDL_Keymod>(SDL_GetModState() ^ KMOD_NUM));
  RPlatformEvent key;
  key.kind = PlatformEventKind::KeyDown;
  key.key = kNumLockKey;
  PlatformQueueEvent(key);
  key.kind = PlatformEventKind::KeyUp;
  PlatformQueueEvent(key);
}
