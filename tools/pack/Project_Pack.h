// Reading a project folder (project.json and the files it names) into a
// game file: every field has a default, references go by resource name,
// code is checked with the runner's own compiler, and every problem is
// reported with the file and the field it concerns.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "pack/Pack_Game.h"

struct RPackOptions {
  // Fixes the main block's seed and fillers (derived from it), so that the
  // same project always gives the same bytes. Without it both are random.
  std::optional<std::uint32_t> seed;
};

// Fills `game` from the project in `dir`. False when the project has
// problems; each one is a line of `errors` ("FILE: FIELD: what is wrong").
bool PackProject(const std::string& dir, const RPackOptions& options, GameWriter& game,
                 std::vector<std::string>& errors);

// The main block's seed and fillers, from a fixed seed or at random.
void ChooseSeedAndFillers(GameWriter& game, std::optional<std::uint32_t> seed);
