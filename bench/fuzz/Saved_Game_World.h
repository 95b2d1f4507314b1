// The game the saved-game fuzzer and its seed writer share: the program
// wired as encore wires it, two empty rooms and a game id, with room 0
// current and holding a few instances.
#pragma once

#include <cstdint>

inline constexpr std::int32_t kSavedGameWorldId = 1234;

void SetUpSavedGameWorld();
