// The run's options from the command line, parsed once by the program entry.
// Any layer may read them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/Platform_Window.h"

struct RCaptureRequest {
  std::int64_t step = 0;  // after this step has been drawn
  std::string file;       // PNG file to write
};

// One line of a scripted input file: a window message applied just before
// step `step` (counted from 1) begins.
struct RScriptedInput {
  std::int64_t step = 0;
  RPlatformEvent event;
};

// One line of a debug script: a command of the debug window given just
// before step `step` (counted from 1) begins; `args` is the rest of the line.
struct RDebugCommand {
  std::int64_t step = 0;
  int line = 0;  // its line in the file, for messages
  std::string command;
  std::string args;
};

struct RRunnerOptions {
  bool headless = false;             // no window, audio device or modal windows
  bool unthrottled = false;          // steps back to back
  std::int64_t max_steps = -1;       // end the game after this many steps; -1 never
  std::optional<std::int64_t> seed;  // every game start seeds the generator with it
  std::vector<RCaptureRequest> captures;
  std::string input_file;              // scripted input, empty for none
  std::vector<RScriptedInput> inputs;  // its lines, in file order
  bool secure = false;                 // secure mode for this run
  std::string audio_capture;           // WAV file of the run's mixed sound, empty for none
  std::string game_file;               // empty: ask for one
  std::vector<std::string> game_args;  // parameters 1.. of the game

  std::string debug_script;                   // debug commands, empty for none
  std::vector<RDebugCommand> debug_commands;  // its lines, ordered by step
};

inline RRunnerOptions g_options;
