// libFuzzer target for the INI reader: each input is read as an INI text,
// asked for entries, changed and written back; what was written must read
// back. Built only with clang (-fsanitize=fuzzer), see bench/CMakeLists.txt:
//   cmake -S . -B build-fuzz -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_C_COMPILER=clang
//         -DENCORE_BENCH=ON -DENCORE_FUZZ=ON -DENCORE_TESTS=OFF -DENCORE_SANITIZE=ON
//   cmake --build build-fuzz --target ini_fuzzer && ./build-fuzz/bench/ini_fuzzer
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/Platform_Ini.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  CIniText ini(text);
  std::string value;
  // Names taken from the text itself reach sections and keys that exist.
  const std::string_view name = text.substr(
      0, text.find_first_of("\r\n=[];") == std::string_view::npos ? std::min<std::size_t>(size, 8)
                                                                  : text.find_first_of("\r\n=[];"));
  ini.Read(name, name, value);
  ini.KeyExists("Main", name);
  ini.SectionExists(name);
  ini.Write("Main", "key", "a=b");
  ini.DeleteKey(name, name);
  ini.Write(name.empty() ? "x" : name, "k", "v");
  const CIniText again(ini.Text());
  if (!again.Read("main", "KEY", value) || value != "a=b") std::abort();
  ini.DeleteSection("main");
  (void)CIniText(ini.Text()).Text();
  return 0;
}
