// Writer of script records for the game-file writer.
#pragma once

#include <string>
#include <string_view>

#include "data/Support_Stream.h"

class GameWriter;

// A script record: version 400, then a compressed block holding the code as
// one string, scrambled flat with the fixed script seed.
CStream ScriptRecord(std::string_view code);
// Appends a script to the Scripts section; returns its index.
int AddScript(GameWriter& game, std::string name, std::string_view code);
