#include "runner/Runner.h"

#include <cstdlib>
#include <string>
#include <vector>

#include "code/Code_Error.h"
#include "data/Game_Sections.h"
#include "data/Support_Stream.h"
#include "platform/Platform_System.h"
#include "platform/Platform_Temp.h"
#include "platform/Platform_Window.h"
#include "runner/Option_Main.h"
#include "runner/Runner_Code.h"
#include "runner/Runner_Hooks.h"
#include "runner/Runner_Load.h"
#include "runner/Runner_Options.h"

using namespace runner_text;

namespace {

struct RSectionStep {
  GameSection section;
  int percent;
  const char* text;
};

constexpr RSectionStep kSectionSteps[kGameSectionCount] = {
    {GameSection::ExtensionPackages, 0, "Loading extension packages"},
    {GameSection::Sounds, 5, "Loading sounds"},
    {GameSection::Sprites, 10, "Loading sprites"},
    {GameSection::Backgrounds, 23, "Loading backgrounds"},
    {GameSection::Paths, 30, "Loading paths"},
    {GameSection::Scripts, 32, "Loading scripts"},
    {GameSection::Fonts, 34, "Loading fonts"},
    {GameSection::TimeLines, 36, "Loading time lines"},
    {GameSection::Objects, 38, "Loading objects"},
    {GameSection::Rooms, 40, "Loading rooms"},
    {GameSection::IncludedFiles, 43, "Loading included files"},
    {GameSection::GameInformation, 45, "Loading help"},
    {GameSection::LibraryInitCode, 47, "Loading library init code"},
    {GameSection::RoomOrder, 49, "Loading room order"},
};

struct RPrepareStep {
  int percent;
  const char* text;
  bool (*RunnerHooks::*hook)();
  const char* failure;
};

constexpr RPrepareStep kPrepareSteps[] = {
    {50, "Extracting included files", &RunnerHooks::export_included_files,
     "Failed to extract the included files."},
    {54, "Preparing extension pacakges", &RunnerHooks::prepare_extensions,
     "Failed to prepare extension packages."},
    {56, "Preparing constants", &RunnerHooks::define_constants, "Failed to define the constants."},
    {58, "Compiling scripts", &RunnerHooks::compile_scripts, "Failed to compile the scripts."},
    {70, "Compiling time line actions", &RunnerHooks::compile_timeline_actions,
     "Failed to compile the actions in the time lines."},
    {72, "Compiling object actions", &RunnerHooks::compile_object_actions,
     "Failed to compile the actions in the objects."},
    {80, "Preparing sounds", &RunnerHooks::prepare_sounds, "Failed to prepare the sounds."},
};

// Writes the embedded library under its own (plain) name into the temporary
// folder. Our matrix code stands in for it; the file only has to be in place.
bool WriteD3DXLibrary(const std::string& name, const CStream& bytes) {
  if (!IsPlainFileName(name) || TempFolder().empty()) return false;
  return PlatformWriteFile(TempFolder() + "/" + name, bytes.Data(), bytes.Size());
}

void ReportUnexpected() { ShowStartMessage(kUnexpected); }

}  // namespace

void ShowStartMessage(std::string_view text) {
  PlatformShowMessage("Encore", text, g_options.headless || !PlatformVideoReady());
}

bool LocateGameData() {
  // The open-file dialog of the stand-alone runner takes the place of a
  // missing game file; the command line has already required one.
  std::vector<std::uint8_t> bytes;
  if (g_options.game_file.empty() || !PlatformReadFile(g_options.game_file, bytes)) {
    ShowStartMessage(kCannotRead);
    return false;
  }
  CStream stream(std::move(bytes));
  return ReadGameData(stream);
}

bool ReadGameData(CStream& file) {
  if (file.Size() < kGameDataOffset) {
    ShowStartMessage(kNotValid);
    return false;
  }
  file.Seek(kGameDataOffset);
  return ReadGameFile(file);
}

bool ReadGameFile(CStream& stream) {
  if (stream.ReadInt() != kGameMagic) {
    ShowStartMessage(kNotValid);
    return false;
  }
  if (stream.ReadInt() != kContainerVersion) {
    ShowStartMessage(kWrongVersion);
    return false;
  }
  g_debug_mode = stream.ReadBool();
  if (!ReadSettings(stream)) {
    ShowStartMessage(kResourceData);
    return false;
  }
  ApplyCodeSettings();
  ShowLoadForm(g_debug_mode);
  ShowLoadProgress(1, "Reading data");

  const std::string d3dx_name = stream.ReadString();
  {
    const CStream d3dx = stream.ReadCompressedBlock();
    if (!WriteD3DXLibrary(d3dx_name, d3dx)) {
      ShowStartMessage(kD3DX);
      return false;
    }
  }
  CStream main_block = stream.ReadCompressedBlock();
  return LoadResources(main_block);
}

bool LoadResources(CStream& stream) {
  // The preamble: two filler counts, the fillers around the seed.
  const std::int32_t a = stream.ReadInt();
  const std::int32_t b = stream.ReadInt();
  if (a < 0 || static_cast<std::uint64_t>(a) * 4 > stream.Remaining())
    throw StreamReadError("filler longer than the data");
  stream.Seek(stream.Position() + static_cast<std::size_t>(a) * 4);
  const auto seed = static_cast<std::uint32_t>(stream.ReadInt());
  if (b < 0 || static_cast<std::uint64_t>(b) * 4 > stream.Remaining())
    throw StreamReadError("filler longer than the data");
  stream.Seek(stream.Position() + static_cast<std::size_t>(b) * 4);
  // The byte right after the preamble is stored plain.
  Unscramble(stream, seed, static_cast<std::int64_t>(stream.Position()) + 1, 0);

  (void)stream.ReadInt();
  g_game_id = stream.ReadInt();
  stream.ReadBytes(g_game_guid.data(), g_game_guid.size());

  for (const RSectionStep& step : kSectionSteps) {
    ShowLoadProgress(step.percent, step.text);
    if (!GetSectionLoader(step.section)(stream)) {
      if (step.section == GameSection::ExtensionPackages) ShowStartMessage(kExtensionPackages);
      ShowStartMessage(kResourceData);
      return false;
    }
  }
  return true;
}

bool PrepareGame() {
  ApplyPriority();
  for (const RPrepareStep& step : kPrepareSteps) {
    ShowLoadProgress(step.percent, step.text);
    if (!(g_runner_hooks.*step.hook)()) {
      ShowStartMessage(step.failure);
      return false;
    }
  }
  ShowLoadProgress(90, "Preparing graphics");
  if (!g_runner_hooks.apply_display_settings()) {
    g_runner_hooks.close_sound();
    return false;
  }
  g_runner_hooks.install_input();
  ShowLoadProgress(100, "Ready");
  CloseLoadForm();
  return true;
}

void ShutDownGame() {
  // The embedded library needs no release: it was never loaded.
  g_runner_hooks.release_device();
  g_runner_hooks.close_sound();
  g_runner_hooks.remove_included_files();
}

bool RunGame(int& status) {
  status = kExitStartFailure;
  bool located = false;
  try {
    located = LocateGameData();
  } catch (...) {
    ShowStartMessage(kCorrupted);
  }
  if (!located) {
    CloseLoadForm();
    return false;
  }

  try {
    if (!PrepareGame()) {
      CloseLoadForm();
      return false;
    }
  } catch (...) {
    CloseLoadForm();
    ReportUnexpected();
    return false;
  }

  // From here on the game is prepared: every path ends with ShutDownGame.
  bool ran = false;
  try {
    g_runner_hooks.show_debug_window(g_debug_mode);
    ran = true;
    const bool ended_normally = g_runner_hooks.start_or_resume();
    status = ended_normally && !ErrorStopRequested() ? kExitNormal : kExitGameFailure;
    if (g_debug_mode) {
      // The debug window may have paused the game; the program ends once
      // the game no longer runs.
      while (g_runner_hooks.is_running()) PlatformWait(100000);
    }
  } catch (...) {
    ReportUnexpected();
    status = ran ? kExitGameFailure : kExitStartFailure;
  }
  try {
    ShutDownGame();
  } catch (...) {
    ReportUnexpected();
    if (status == kExitNormal) status = kExitGameFailure;
  }
  PlatformShowMainWindow(false);
  return status == kExitNormal;
}

int RunProgram() {
  if (!MakeTempFolder()) ShowStartMessage(kTempDir);
  // Also when some layer ends the program with exit().
  static const bool removal_registered = (std::atexit(&RemoveTempFolder), true);
  (void)removal_registered;
  // The main window exists, hidden, before the start.
  PlatformMainWindow();
  PlatformShowMainWindow(false);
  PlatformProcessMessages();
  int status = kExitStartFailure;
  RunGame(status);
  RemoveTempFolder();
  return status;
}
