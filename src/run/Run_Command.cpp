#include "run/Run_Command.h"

#include "code/Code_Error.h"

// Saved games and the game information window are not part of the runner
// yet: each request says so through the error channel (non-fatal), so a
// player who presses F5, F6 or F1 learns why nothing happened.

void SaveGame(const std::string& file) {
  ReportError("Cannot save the game to " + file + ": saved games are not supported yet.", false);
}

void LoadGame(const std::string& file) {
  ReportError("Cannot load the game from " + file + ": saved games are not supported yet.", false);
}

void ShowGameInformation() {
  ReportError("The game information cannot be shown: it is not supported yet.", false);
}
