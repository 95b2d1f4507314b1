// The game's one random number generator. Every part of the runner that
// draws random numbers (game code, particles, motion, the action library)
// draws from this single 32-bit linear congruential sequence, so a run
// started with a fixed seed repeats exactly.
#pragma once

#include <cstdint>

// Sets the seed; the next draw advances from it.
void RandomSeed(std::uint32_t seed);
std::uint32_t RandomGetSeed();

// Advances the seed (seed * 134775813 + 1, modulo 2^32) and returns the new
// seed times 2^-32: a real in [0, 1).
double RandomReal();
// Advances the seed and returns the high 32 bits of the 64-bit product of the
// new seed and n: an integer in [0, n). Returns 0 for n = 0 (the seed still
// advances).
std::uint32_t RandomBelow(std::uint32_t n);

// Seeds from the high-resolution clock (`randomize`).
void RandomizeFromClock();
// Seeds for a game start: the fixed seed given on the command line when there
// is one, else the clock. Called by the main loop at every game start.
void RandomSeedForGameStart();
