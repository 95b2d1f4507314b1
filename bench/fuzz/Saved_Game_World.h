// The game the saved-game fuzzer and its seed writer share: rooms holding
// the simulation's instances, two empty rooms and a game id, with room 0
// current.
#pragma once

#include <cstdint>

inline constexpr std::int32_t kSavedGameWorldId = 1234;

void SetUpSavedGameWorld();
