// Starting other programs. A program is started directly with its words as
// separate arguments (posix_spawn), never through a shell, so quotes, ";",
// "|" or "$(...)" in a game's text cannot run anything.
#pragma once

#include <string>
#include <string_view>
#include <vector>

// The words of a command line: blanks separate words, double quotes group
// blanks into a word (the quotes themselves are dropped) and a backslash
// before a double quote makes it a plain character.
std::vector<std::string> PlatformSplitCommandLine(std::string_view line);

// Starts argv[0] (looked up on the PATH when it holds no "/") with the words
// after it as arguments, in the current folder. With `wait` the call polls
// the program every 50 milliseconds, calling `pump` between polls, until it
// ends. False when the program cannot be started.
bool PlatformStartProgram(const std::vector<std::string>& argv, bool wait, void (*pump)());

// The program that opens a file or address with the desktop's choice of
// application: $ENCORE_OPENER when set (tests point it at a stand-in), else
// xdg-open.
std::string PlatformOpenerProgram();
