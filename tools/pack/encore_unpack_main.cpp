// encore-unpack GAME_FILE -o PROJECT_DIR: writes a game file out as a
// project folder that encore-pack turns back into the same game.
#include <cstdio>
#include <string>
#include <vector>

#include "functions/Function_Families.h"
#include "pack/Project_Unpack.h"

int main(int argc, char** argv) {
  RegisterBuiltinFunctions();
  RegisterBuiltinVariables();
  std::string game, output;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "-o" && i + 1 < argc) {
      output = argv[++i];
    } else if (!arg.empty() && arg[0] != '-' && game.empty()) {
      game = arg;
    } else {
      game.clear();
      break;
    }
  }
  if (game.empty() || output.empty()) {
    std::fputs("usage: encore-unpack GAME_FILE -o PROJECT_DIR\n", stderr);
    return 2;
  }
  std::vector<std::string> errors;
  if (!UnpackGame(game, output, errors)) {
    for (const std::string& e : errors) std::fprintf(stderr, "%s\n", e.c_str());
    return 1;
  }
  return 0;
}
