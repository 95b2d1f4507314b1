// Input devices beyond the window's messages: the two joysticks (axes,
// buttons, point-of-view hat, capabilities) and the Num Lock state.
#pragma once

#include <cstdint>
#include <string>

// One joystick as the game reads it. Axes are raw 0..65535 (centre about
// 32767) in the order x, y, z, r, u, v; buttons a bit set (bit 0 = button 1);
// the hat in hundredths of a degree clockwise from up, 65535 when centred.
struct RJoystickState {
  int axes[6] = {32767, 32767, 32767, 32767, 32767, 32767};
  std::uint32_t buttons = 0;
  int pov = 65535;
};

struct RJoystickInfo {
  std::string name;  // at most 31 characters
  int axes = 0;
  int buttons = 0;
  bool has_pov = false;
};

// Joystick 1 or 2 (index 0 or 1): false when there is no such device.
bool PlatformJoystickState(int index, RJoystickState& out);
bool PlatformJoystickInfo(int index, RJoystickInfo& out);

bool PlatformNumLock();
// Presses and releases Num Lock (the keys arrive with the next messages).
void PlatformToggleNumLock();
