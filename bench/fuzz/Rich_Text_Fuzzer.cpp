// libFuzzer target for the rich-text reader of the game information: every
// input must read without a fault, and what it reads must be well-formed
// UTF-8 with at least one paragraph. Built only with clang
// (-fsanitize=fuzzer), see bench/CMakeLists.txt:
//   cmake -S . -B build-fuzz -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_C_COMPILER=clang
//         -DENCORE_BENCH=ON -DENCORE_FUZZ=ON -DENCORE_TESTS=OFF -DENCORE_SANITIZE=ON
//   cmake --build build-fuzz --target rich_text_fuzzer && ./build-fuzz/bench/rich_text_fuzzer
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "dialogs/Dialog_RichText.h"

namespace {

bool WellFormed(std::string_view s) {
  for (std::size_t i = 0; i < s.size();) {
    const auto c = static_cast<std::uint8_t>(s[i]);
    std::size_t extra = 0;
    if (c >= 0x80) {
      if ((c >> 5) == 6)
        extra = 1;
      else if ((c >> 4) == 14)
        extra = 2;
      else if ((c >> 3) == 30)
        extra = 3;
      else
        return false;
    }
    if (i + extra >= s.size()) return false;
    for (std::size_t k = 1; k <= extra; ++k)
      if ((static_cast<std::uint8_t>(s[i + k]) >> 6) != 2) return false;
    i += extra + 1;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view raw(reinterpret_cast<const char*>(data), size);
  // Half the inputs as rich text, so the fuzzer does not have to find the header.
  const std::string text =
      size > 0 && data[0] & 1 ? "{\\rtf1 " + std::string(raw) : std::string(raw);
  const RRichText read = ReadRichText(text);
  if (read.paragraphs.empty()) std::abort();
  for (const RRichParagraph& p : read.paragraphs)
    for (const RRichRun& r : p.runs)
      if (r.size < 1 || r.size > 400) std::abort();
  // Plain input that is not UTF-8 is read through the code page, so every
  // result is well-formed.
  if (!WellFormed(read.Plain())) std::abort();
  return 0;
}
