// What the start-up hands to the game-code layer: the settings that shape the
// error channel and variable reads, secure mode, and the preparation steps
// that define the game's constants and compile its scripts.
#pragma once

// Applies the error settings (show, log, abort on all errors) and the
// uninitialised-as-zero setting of the game settings just read, and secure
// mode from the registry's stored flag or the command line. Called right
// after the settings block is read.
void ApplyCodeSettings();
