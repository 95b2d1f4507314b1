// Turning a game file back into a project folder: a manifest that packs back
// into the same game, pictures as PNG files and code as text files. A
// damaged or hostile game file gives a message, never a crash, and nothing
// is ever written outside the project folder.
#pragma once

#include <string>
#include <vector>

// Reads `game_file` and writes the project into `dir`, which must not exist
// or be empty. False with the reasons in `errors`.
bool UnpackGame(const std::string& game_file, const std::string& dir,
                std::vector<std::string>& errors);
