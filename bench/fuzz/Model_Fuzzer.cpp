// libFuzzer target for the model file reader: each input is read as a model
// file. A read that fails must leave the model empty; one that succeeds must
// write a text that reads back to the same number of entries. Built only with
// clang (-fsanitize=fuzzer), see bench/CMakeLists.txt:
//   cmake -S . -B build-fuzz -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_C_COMPILER=clang
//         -DENCORE_BENCH=ON -DENCORE_FUZZ=ON -DENCORE_TESTS=OFF -DENCORE_SANITIZE=ON
//   cmake --build build-fuzz --target model_fuzzer && ./build-fuzz/bench/model_fuzzer
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "graphics/Graphics_Model.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  C3D_Model model;
  model.Add(kModelVertex, {1, 2, 3});
  if (!model.ReadText(text)) {
    if (model.Count() != 0) std::abort();
    return 0;
  }
  for (int i = 0; i < model.Count(); ++i)
    if (model.Entry(i).kind < 0 || model.Entry(i).kind > kModelEntryKindLast) std::abort();
  C3D_Model again;
  if (!again.ReadText(model.WriteText()) || again.Count() != model.Count()) std::abort();
  return 0;
}
