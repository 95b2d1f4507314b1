// libFuzzer target for the game-code compiler: each input is compiled as a
// program and as an expression. Built with clang (-fsanitize=fuzzer) and run
// by scripts/fuzz.sh compiler; the ordinary test suite replays its corpus.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "code/Code_Main.h"
#include "code/Code_Phase1.h"
#include "functions/Function_Families.h"

// Names of built-in functions and variables compile as they do in the program.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  RegisterBuiltinFunctions();
  RegisterBuiltinVariables();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  RTokenList1 tokens;
  Tokenize(text, tokens);
  CCode program(text, false);
  program.Compile();
  CCode expression(text, true);
  expression.Compile();
  return 0;
}
