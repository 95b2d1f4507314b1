// The runner's command line: parsing it into the run's options, and the
// text of --help.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "data/Option_Run.h"

// Parses the lines of a scripted input file. False with error naming the
// line ("line N: ...") on a malformed line.
bool ParseScriptedInput(const std::string& text, std::vector<RScriptedInput>& out, std::string& error);

// Parses the lines of a debug script, ordered by step (file order within a
// step). False with error naming the line on a malformed line.
bool ParseDebugScript(const std::string& text, std::vector<RDebugCommand>& out, std::string& error);

// What the command line asks for.
enum class RunnerAction { Run, Help, Version, ListFunctions, ListVariables, ListConstants };

// Parses the arguments after the program name: options, then the game file,
// then the game's own arguments (everything after the game file, or after
// "--", belongs to the game). False with a message on a wrong command line.
// Reads the --input file and checks its lines as well.
bool ParseCommandLine(const std::vector<std::string>& args, RRunnerOptions& options,
                      RunnerAction& action, bool& print_progress, std::string& error);

// The text of --help.
const char* RunnerUsage();
