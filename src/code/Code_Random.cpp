/*
 * Keeps a single 32-bit seed and takes every draw from it with one linear congruential step. The
 * seed comes from a fixed option or from the clock.
 */
#include "code/Code_Random.h"

#include <chrono>

#include "data/Option_Run.h"

namespace {

std::uint32_t g_seed = 0;

std::uint32_t Advance() {
  g_seed = g_seed * 134775813u + 1u;
  return g_seed;
}

}  // namespace

void RandomSeed(std::uint32_t seed) { g_seed = seed; }

std::uint32_t RandomGetSeed() { return g_seed; }

double RandomReal() { return static_cast<double>(Advance()) * (1.0 / 4294967296.0); }

std::uint32_t RandomBelow(std::uint32_t n) {
  // For example, a new seed of 2^31 with n = 10 gives a product of 2^31 times 10, whose high 32
  // bits are 5.
  std::uint64_t product = static_cast<std::uint64_t>(Advance()) * n;
  return static_cast<std::uint32_t>(product >> 32);
}

void RandomizeFromClock() {
  auto ticks = std::chrono::steady_clock::now().time_since_epoch().count();
  RandomSeed(static_cast<std::uint32_t>(static_cast<std::uint64_t>(ticks)));
}

void RandomSeedForGameStart() {
  if (g_options.seed)
    RandomSeed(static_cast<std::uint32_t>(static_cast<std::uint64_t>(*g_options.seed)));
  else
    RandomizeFromClock();
}
