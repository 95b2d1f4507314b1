// Native libraries of games: loading a shared library, finding a function in
// it and calling that function with real (double) and string (zero-ended
// bytes) arguments through the platform's C calling convention.
#pragma once

#include <string>
#include <string_view>

// Loads a library named by a game. Backslashes are separators. A name ending
// in ".dll" (any letter case) stands for a library built for this system:
// "lib<name>.so" and "<name>.so" are tried beside it (in its own folder, or
// in `game_folder` when it names none), then the name itself, then the two
// forms on the loader's search path. Any other name is tried beside the game
// when it names no folder, then as given. Null when nothing loads.
void* PlatformLoadLibrary(std::string_view name, const std::string& game_folder);
// The address of an exported function, by exact name; null when missing.
void* PlatformLibrarySymbol(void* library, const std::string& name);
void PlatformFreeLibrary(void* library);

inline constexpr int kNativeMaxArguments = 16;

// One argument of a native call: a real, or the address of a string's
// characters (valid during the call).
struct RNativeArgument {
  bool is_string = false;
  double real = 0;
  const char* text = "";
};

// Calls `entry` with `argc` arguments (at most 16). A string result is copied
// into `text` (a null result gives the empty string); a real result lands in
// `real`. False when the call could not be prepared.
bool PlatformCallNative(void* entry, const RNativeArgument* args, int argc, bool string_result,
                        double& real, std::string& text);
