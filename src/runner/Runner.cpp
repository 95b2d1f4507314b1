#include "runner/Runner.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "code/Action_Class.h"
#include "code/Code_Constant.h"
#include "code/Code_Error.h"
#include "code/Code_Function.h"
#include "data/Game_Sections.h"
#include "data/Included_File.h"
#include "data/Option_Main.h"
#include "data/Option_Run.h"
#include "data/Support_Stream.h"
#include "dialogs/Dialog_Debug.h"
#include "dialogs/Dialog_File.h"
#include "dialogs/Dialog_Overlay.h"
#include "functions/Function_Extensions.h"
#include "functions/Function_External.h"
#include "graphics/Graphics_D3D.h"
#include "graphics/Graphics_Start.h"
#include "network/Network_Play.h"
#include "platform/Platform_Display.h"
#include "platform/Platform_System.h"
#include "platform/Platform_Temp.h"
#include "platform/Platform_Window.h"
#include "run/IO_Main.h"
#include "run/Run_Main.h"
#include "runner/Runner_Code.h"
#include "runner/Runner_Load.h"
#include "sound/Sound_Main.h"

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

// "Preparing extension pacakges": constants that cannot be defined show
// their message and the preparation goes on.
bool PrepareExtensionsStep() {
  return PrepareExtensions([](std::string_view text) { ShowStartMessage(text); });
}

// "Extracting included files": every file exported to its place; a failure
// to write is silent, a refusal in secure mode is a run-time error.
bool ExportIncludedFilesStep() {
  ExportAllIncludedFiles(SecureMode(),
                         [](std::string_view message) { ReportError(message, false); });
  return true;
}

// "Preparing constants": each bad name or value shows its plain message box
// and the start stops.
bool DefineConstantsStep() {
  return DefineGameConstants(g_settings.constants,
                             [](std::string_view text) { ShowStartMessage(text); });
}

// "Preparing sounds": a sound system that cannot start tells the player once
// and the game goes on silent. Headless runs and runs that capture their
// sound mix on the loopback output, step by step.
bool PrepareSoundsStep() {
  const bool loopback = g_options.headless || !g_options.audio_capture.empty();
  if (!SoundEngineOpen(loopback, g_options.audio_capture,
                       [](const std::string& text) { ShowStartMessage(text); })) {
    std::fprintf(stderr, "encore: cannot write the audio capture file %s\n",
                 g_options.audio_capture.c_str());
    return false;
  }
  return SoundPrepareAll();
}

struct RPrepareStep {
  int percent;
  const char* text;
  bool (*run)();
  const char* failure;
};

constexpr RPrepareStep kPrepareSteps[] = {
    {50, "Extracting included files", &ExportIncludedFilesStep,
     "Failed to extract the included files."},
    {54, "Preparing extension pacakges", &PrepareExtensionsStep,
     "Failed to prepare extension packages."},
    {56, "Preparing constants", &DefineConstantsStep, "Failed to define the constants."},
    {58, "Compiling scripts", &CompileScripts, "Failed to compile the scripts."},
    {70, "Compiling time line actions", &CompileAllTimeLines,
     "Failed to compile the actions in the time lines."},
    {72, "Compiling object actions", &CompileAllObjects,
     "Failed to compile the actions in the objects."},
    {80, "Preparing sounds", &PrepareSoundsStep, "Failed to prepare the sounds."},
};

// Writes the embedded library under its own (plain) name into the temporary
// folder. Our matrix code stands in for it; the file only has to be in place.
bool WriteD3DXLibrary(const std::string& name, const CStream& bytes) {
  if (!IsPlainFileName(name) || TempFolder().empty()) return false;
  return PlatformWriteFile(TempFolder() + "/" + name, bytes.Data(), bytes.Size());
}

void ReportUnexpected() { ShowStartMessage(kUnexpected); }

// A game saved for debugging runs with the debug window beside the game
// window; when that window cannot be made, debug mode goes on without it
// and the player is told on standard error.
void OpenDebugWindow() {
  DebugFormCreate();
  if (!g_options.headless && !DebugViewOpen())
    std::fputs("encore: the debug window cannot be opened; the game runs without it\n", stderr);
}

// Raises the process's and the main thread's priority as the settings ask
// (1 above normal, 2 highest); a refusal by the system is ignored.
void ApplyPriority() {
  switch (g_settings.priority) {
    case 1:
      PlatformSetPriority(PlatformPriority::AboveNormal);
      break;
    case 2:
      PlatformSetPriority(PlatformPriority::Highest);
      break;
    default:
      break;
  }
}

}  // namespace

void ShowStartMessage(std::string_view text) {
  PlatformShowMessage("Encore", text, g_options.headless || !PlatformVideoReady());
}

bool ChooseGameFile(std::string& file) {
  // A 640 x 480 window in the middle of the screen holds the dialog; it is
  // hidden again and its drawing device let go before the game starts.
  int screen_w = 0, screen_h = 0;
  PlatformScreenSize(screen_w, screen_h);
  PlatformWindowSetStyle(false, true, false);
  PlatformWindowSetCaption("Encore");
  PlatformWindowSetClient({(screen_w - 640) / 2, (screen_h - 480) / 2, 640, 480});
  PlatformWindowSetVisible(true);
  if (!DisplayCreateDevice(640, 480, false)) {
    PlatformWindowSetVisible(false);
    return false;
  }
  file = FileDialog().Show({FileDialogKind::Open, "Open", "", std::string(kOpenName),
                            std::string(kOpenFilter), "", std::string(kOpenExtension)});
  DisplayReleaseDevice();
  PlatformWindowSetVisible(false);
  return !file.empty();
}

bool LocateGameData() {
  // A windowed start without a game file has asked for one in the open-game
  // dialog before this point.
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
    if (!step.run()) {
      ShowStartMessage(step.failure);
      return false;
    }
  }
  ShowLoadProgress(90, "Preparing graphics");
  if (!ApplyDisplaySettings()) {
    SoundEngineClose();
    return false;
  }
  InstallInput();
  ShowLoadProgress(100, "Ready");
  CloseLoadForm();
  return true;
}

void ShutDownGame() {
  // The embedded library needs no release: it was never loaded.
  DebugViewClose();
  OverlayEnd();  // a window still showing beside the game
  DisplayReleaseDevice();
  SoundEngineClose();
  MplayShutdown();
  RemoveAllIncludedFiles(SecureMode());
  FreeAllExternalLibraries();
}

namespace {
// The game from its data to its end: locate reads the data and its sections.
template <class Locate>
bool RunGameThrough(Locate locate, int& status) {
  status = kExitStartFailure;
  bool located = false;
  try {
    located = locate();
  } catch (...) {
    ShowStartMessage(kCorrupted);
  }
  if (!located) {
    CloseLoadForm();
    return false;
  }
  if (!g_options.debug_script.empty() && !g_debug_mode) {
    CloseLoadForm();
    std::fputs("encore: --debug-script needs a game saved for debugging\n", stderr);
    status = kExitCommandLine;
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
    if (g_debug_mode) OpenDebugWindow();
    ran = true;
    bool ended_normally = StartOrResume();
    // In debug mode the loop returns as well when the game was paused; the
    // debug window then drives it until it ends.
    if (g_debug_mode) {
      DebugWhilePaused();
      ended_normally = !ErrorStopRequested();
    }
    status = ended_normally && !ErrorStopRequested() ? kExitNormal : kExitGameFailure;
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
}  // namespace

bool RunGame(int& status) { return RunGameThrough(&LocateGameData, status); }

bool RunGameData(CStream& data, int& status) {
  return RunGameThrough([&data] { return ReadGameFile(data); }, status);
}

int RunProgram() {
  PlatformCatchEndSignals();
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
