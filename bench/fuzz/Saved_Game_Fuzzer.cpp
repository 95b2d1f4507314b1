// libFuzzer target for the saved-game reader: each input is parsed as a
// saved game of a game with two rooms. A file that parses is put in force
// and written back; that writing must parse again and write the same bytes.
// A file that does not parse must change nothing. Built only with clang
// (-fsanitize=fuzzer), see bench/CMakeLists.txt:
//   cmake -S . -B build-fuzz -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_C_COMPILER=clang
//         -DENCORE_BENCH=ON -DENCORE_FUZZ=ON -DENCORE_TESTS=OFF -DENCORE_SANITIZE=ON
//   cmake --build build-fuzz --target saved_game_fuzzer saved_game_seeds
//   ./build-fuzz/bench/saved_game_seeds corpus && ./build-fuzz/bench/saved_game_fuzzer corpus
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "Saved_Game_World.h"
#include "data/Support_Stream.h"
#include "run/Run_Saved_Game.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  SetUpSavedGameWorld();
  return 0;
}

namespace {

std::vector<std::uint8_t> Written() {
  CStream out;
  WriteSavedGame(out);
  return out.Bytes();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::vector<std::uint8_t> before = Written();
  CStream in(std::vector<std::uint8_t>(data, data + size));
  RSavedGame saved;
  if (ReadSavedGame(in, kSavedGameWorldId, saved) != SavedGameRead::kRead) {
    if (Written() != before) std::abort();  // a failed read changed the game
    return 0;
  }
  InstallSavedGame(std::move(saved));
  const std::vector<std::uint8_t> first = Written();
  CStream again(first);
  RSavedGame reread;
  if (ReadSavedGame(again, kSavedGameWorldId, reread) != SavedGameRead::kRead) std::abort();
  InstallSavedGame(std::move(reread));
  if (Written() != first) std::abort();
  return 0;
}
