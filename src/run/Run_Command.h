// Room and game control carried out for the player's special keys and the
// game's requests: saving and loading the game, showing the game
// information.
#pragma once

#include <string>

class CStream;

// Writes the whole game state to `file` (F5 and game_save): refused in
// secure mode for a name with a folder; a failed write leaves any old file
// whole. Errors are non-fatal and, `from_code`, name the running event.
void SaveGame(const std::string& file, bool from_code = false);
// Restores the game state from `file` (F6, and the pending load between
// steps). A missing file does nothing; a damaged one, one of another version
// or of another game is reported and changes nothing. No event runs.
void LoadGame(const std::string& file);
// The same for the bytes of the file `file`, already read.
void LoadGameFrom(CStream& stream, const std::string& file);
// Shows the game information window (F1, `show_info`); nothing in
// headless runs.
void ShowGameInformation();
// The window that shows it, installed by the runner's windows.
inline void (*g_game_information_window)() = nullptr;
