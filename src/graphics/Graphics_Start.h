// Preparing graphics at the start of a game, presenting each drawn step
// (with the frame captures the command line asks for), and releasing the
// device at the end.
#pragma once

#include "run/Run_Main.h"

// Window, display mode and drawing device from the game settings; false when
// the device cannot be made (the player has been told).
bool ApplyDisplaySettings();

// The drawing layer as the main loop uses it: the room's frame, the
// presentation, room start, the special keys' window services, the pointer
// and the mouse through the views.
RunDisplay DisplayForRun();
