// Room and game control carried out for the player's special keys and the
// game's requests: saving and loading the game, showing the game
// information.
#pragma once

#include <string>

// Writes the whole game state to `file` (F5).
void SaveGame(const std::string& file);
// Restores the game state from `file` (F6, and the pending load between
// steps).
void LoadGame(const std::string& file);
// Shows the game information window (F1, `show_info`); nothing in
// headless runs.
void ShowGameInformation();
// The window that shows it, installed by the runner's windows.
inline void (*g_game_information_window)() = nullptr;
