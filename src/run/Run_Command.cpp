#include "run/Run_Command.h"

#include <string_view>
#include <utility>
#include <vector>

#include "code/Code_Error.h"
#include "code/Code_Function.h"
#include "data/Option_Main.h"
#include "data/Support_Stream.h"
#include "platform/Platform_Files.h"
#include "platform/Platform_Path.h"
#include "platform/Platform_System.h"
#include "platform/Platform_Window.h"
#include "run/Run_Main.h"
#include "run/Run_Saved_Game.h"

namespace {

// A request from game code names the running event; the player's keys and
// the load between steps have no event to name.
void Report(const std::string& message, bool from_code) {
  if (from_code)
    ReportActionError(message, false);
  else
    ReportError(message, false);
}

}  // namespace

void SaveGame(const std::string& file, bool from_code) {
  if (SecureMode() && file.find_first_of("\\/") != std::string::npos) {
    Report("In secure mode you cannot save game to file " + file, from_code);
    return;
  }
  CStream stream;
  WriteSavedGame(stream);
  // Written beside the old file and renamed over it: a failed save leaves
  // the previous one whole.
  const std::string_view bytes(reinterpret_cast<const char*>(stream.Data()), stream.Size());
  if (!PlatformWriteFileAtomic(PlatformResolvePath(file), bytes))
    Report("Failed to save game to file " + file, from_code);
}

void LoadGame(const std::string& file) {
  const std::string path = PlatformResolvePath(file);
  if (!PlatformIsFile(path)) return;
  std::vector<std::uint8_t> bytes;
  if (!PlatformReadFile(path, bytes)) {
    ReportError("Failed to load game from file " + file, false);
    return;
  }
  CStream stream(std::move(bytes));
  LoadGameFrom(stream, file);
}

void LoadGameFrom(CStream& stream, const std::string& file) {
  RSavedGame saved;
  switch (ReadSavedGame(stream, g_game_id, saved)) {
    case SavedGameRead::kOtherVersion:
      ReportError("Cannot load game saved with other version.", false);
      return;
    case SavedGameRead::kOtherGame:
      ReportError("This is a save file for a different game!", false);
      return;
    case SavedGameRead::kDamaged:
      ReportError("Failed to load game from file " + file, false);
      return;
    case SavedGameRead::kRead:
      break;
  }
  InstallSavedGame(std::move(saved));
  g_run_display.size_window(false);
}

void ShowGameInformation() {
  if (PlatformHeadless()) return;  // nothing is shown without a screen
  if (g_game_information_window) {
    g_game_information_window();
    return;
  }
  ReportError("The game information cannot be shown: it is not supported yet.", false);
}
