// The runner's spine: find and read the game file, load every section with
// a visible progress, prepare the game, hand control to the main loop and
// tear everything down at the end.
#pragma once

#include <string>
#include <string_view>

class CStream;

// The system's own texts of the start.
namespace runner_text {
inline constexpr std::string_view kCannotRead = "Error: Cannot read the game file.";
inline constexpr std::string_view kNotValid = "Error: Not a valid game file.";
inline constexpr std::string_view kWrongVersion = "Error: Wrong version number.";
inline constexpr std::string_view kResourceData = "Error: Error in resource data.";
inline constexpr std::string_view kExtensionPackages = "Error in loading extension packages.";
inline constexpr std::string_view kD3DX = "Error: Failed to initialize D3DX.";
inline constexpr std::string_view kCorrupted = "Failed to load the game data. File seems corrupted.";
inline constexpr std::string_view kUnexpected = "Unexpected error occured when running the game.";
// The open-game dialog: its filter, initial name and the extension added to
// a name typed without one.
inline constexpr std::string_view kOpenFilter = "Game files|*.exe;*.game|All|*.*";
inline constexpr std::string_view kOpenName = "game.exe";
inline constexpr std::string_view kOpenExtension = ".exe";
inline constexpr std::string_view kTempDir =
    "Failed to create temp dir. This can cause serious problems with sounds, etc.";
}  // namespace runner_text

// Exit statuses of the program.
inline constexpr int kExitNormal = 0;
inline constexpr int kExitStartFailure = 1;
inline constexpr int kExitCommandLine = 2;
inline constexpr int kExitGameFailure = 3;

// The whole start and end of a game (the first tick of the start timer):
// makes the temporary folder, runs the game and shuts it down; the folder is
// removed on every path. Returns the exit status.
int RunProgram();

// Locate and load, prepare, start. False when the start failed; status
// receives the exit status either way.
bool RunGame(int& status);
// The open-game dialog of a windowed start without a game file: the file
// browser in a window of its own, listing game files or all files. False
// when the player cancels (or no window can be shown); else `file` is the
// chosen game file.
bool ChooseGameFile(std::string& file);
// The same with the game data in memory: the container alone, without the
// launcher before it.
bool RunGameData(CStream& data, int& status);
// Reads the game file named on the command line, then the container.
// Errors raised while reading propagate to the caller.
bool LocateGameData();
// The whole game file in a stream: checks its size, then reads the container
// at the fixed offset.
bool ReadGameData(CStream& file);
bool ReadGameFile(CStream& stream);
bool LoadResources(CStream& stream);
bool PrepareGame();
void ShutDownGame();

// A start-up failure: one plain message box (standard error only in
// headless mode), and the text on standard error.
void ShowStartMessage(std::string_view text);
