#include "run/Run_Command.h"

#include "code/Code_Error.h"
#include "platform/Platform_Window.h"

// Saved games are not part of the runner yet: each request says so through
// the error channel (non-fatal), so a player who presses F5 or F6 learns why
// nothing happened; so does F1 in a program without the game information
// window.

void SaveGame(const std::string& file) {
  ReportError("Cannot save the game to " + file + ": saved games are not supported yet.", false);
}

void LoadGame(const std::string& file) {
  ReportError("Cannot load the game from " + file + ": saved games are not supported yet.", false);
}

void ShowGameInformation() {
  if (PlatformHeadless()) return;  // nothing is shown without a screen
  if (g_game_information_window) {
    g_game_information_window();
    return;
  }
  ReportError("The game information cannot be shown: it is not supported yet.", false);
}
