// The display mode and the geometry of the game's main window (client area,
// frame, style), the mouse pointer on the screen and the vertical blank.
// Headless runs keep the window as a model of its own: a fixed 1920 x 1080
// screen of 32 bits at 60 Hz on which geometry behaves as on a desktop.
#pragma once

#include <string>
#include <vector>

struct RDisplayMode {
  int width = 1920, height = 1080, bits = 32, frequency = 60;
};

// The mode in force: the one the game switched to, else the desktop's.
RDisplayMode PlatformDisplayMode();
// The modes the window's display offers (headless: the fixed mode only).
std::vector<RDisplayMode> PlatformDisplayModes();
// Asks for a mode change (fields of 0 or less keep the current value);
// test_only changes nothing. A request for the mode in force succeeds at
// once; another succeeds when the display lists that mode, and the window
// then shows it full screen until PlatformRestoreDisplayMode (called at the
// end of every run as well). Headless runs only ever have the fixed mode.
bool PlatformChangeDisplayMode(int width, int height, int frequency, int bits, bool test_only);
// Back to the desktop's mode and the window's own full-screen setting.
void PlatformRestoreDisplayMode();

struct RWindowRect {
  int x = 0, y = 0, w = 0, h = 0;
};
// The client area on the screen.
RWindowRect PlatformWindowClient();
// Outer size minus client size.
void PlatformWindowFrame(int& width, int& height);
// Places the client area exactly (the frame goes round it).
void PlatformWindowSetClient(const RWindowRect& r);
// Full screen covers the whole screen without a border; otherwise the
// border shows when border is set, and can be dragged when sizeable.
void PlatformWindowSetStyle(bool fullscreen, bool border, bool sizeable);
void PlatformWindowSetStayOnTop(bool on);
void PlatformWindowSetCaption(const std::string& caption);
void PlatformWindowSetVisible(bool visible);
bool PlatformWindowVisible();
// Cursor shapes of the game: 0 default, -1 none, -2 arrow, and so on.
void PlatformWindowSetCursor(int shape);

// The pointer in screen pixels.
void PlatformMouseScreen(int& x, int& y);
void PlatformMouseSetScreen(int x, int y);
// The pointer moved to (x, y) of the client area (headless input replay).
void PlatformNoteMouseClient(int x, int y);

void PlatformWaitVerticalBlank();
