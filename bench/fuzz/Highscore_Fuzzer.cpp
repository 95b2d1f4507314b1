// libFuzzer target for the stored high-score values: each input is decoded
// as the stored form of one rank under two game ids; a value that decodes
// must encode to a text that decodes to the same score and name. Built with
// clang (-fsanitize=fuzzer), see scripts/fuzz.sh; the ordinary test suite
// replays its corpus.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "dialogs/Dialog_Highscore.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view stored(reinterpret_cast<const char*>(data), size);
  for (const std::uint32_t game_id : {0u, 4000123u}) {
    std::int32_t score = 0;
    std::string name;
    if (!HighscoreDecode(game_id, stored, score, name)) continue;
    std::int32_t score_again = 0;
    std::string name_again;
    if (!HighscoreDecode(game_id, HighscoreEncode(game_id, score, name), score_again, name_again) ||
        score_again != score || name_again != name)
      std::abort();
  }
  return 0;
}
