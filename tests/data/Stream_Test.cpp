/*
 * Pins the scramble tables built from a seed, and the byte scrambling done with them, against
 * fixed expected values.
 */
#include <gtest/gtest.h>

#include "data/Support_Stream.h"

TEST(ScrambleTables, CheckValuesForSeed12345) {
  // The first ten entries of the forward and inverse tables for seed 12345 are checked.
  ScrambleTables t = MakeScrambleTables(12345);
  const int forward[] = {0, 59, 61, 58, 62, 64, 56, 65, 67, 55};
  const int inverse[] = {0, 119, 122, 116, 113, 125, 110, 107, 128, 104};
  for (int i = 0; i < 10; ++i) {
    EXPECT_EQ(t.forward[i], forward[i]) << i;
    EXPECT_EQ(t.inverse[i], inverse[i]) << i;
  }
}

TEST(ScrambleTables, ScrambleAtOffsetsMatchesCheckBytes) {
  CStream s(std::vector<std::uint8_t>(110, 0));
  for (int i = 0; i < 10; ++i) s.Bytes()[100 + i] = static_cast<std::uint8_t>(i);
  // Only the ten bytes from offset 100 change. Unscramble with the same seed and range restores 0
  // to 9.
  Scramble(s, 12345, 100, 10);
  const std::uint8_t expected[] = {0x9f, 0xa0, 0x09, 0xa5, 0xa6, 0x06, 0xab, 0xac, 0x03, 0xb1};
  for (int i = 0; i < 10; ++i) EXPECT_EQ(s.Bytes()[100 + i], expected[i]) << i;
  Unscramble(s, 12345, 100, 10);
  for (int i = 0; i < 10; ++i) EXPECT_EQ(s.Bytes()[100 + i], i);
}

TEST(ScrambleTables, ScriptSeedFlat) {
  std::string text = "x = 1;";
  CStream s(std::vector<std::uint8_t>(text.begin(), text.end()));
  // All six bytes of "x = 1;" are checked after the flat scramble with the script seed.
  ScrambleFlat(s, kScriptScrambleSeed, 0, 0);
  const std::uint8_t expected[] = {0xba, 0x2d, 0x7f, 0x2d, 0x74, 0x1b};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(s.Bytes()[i], expected[i]) << i;
}
