// encore-pack PROJECT_DIR -o GAME_FILE [--seed N]: checks a project folder and
// writes it as a game file.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "functions/Function_Families.h"
#include "pack/Project_Pack.h"

namespace {

// Returns exit code 2 for misuse, which keeps it apart from the exit code 1 that main returns when
// packing or writing fails.
int Usage() {
  std::fputs(
      "usage: encore-pack PROJECT_DIR -o GAME_FILE [--seed N]\n"
      "  --seed N   fix the main block's seed and fillers, so the same project\n"
      "             always gives the same bytes\n",
      stderr);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  RegisterBuiltinFunctions();
  RegisterBuiltinVariables();
  std::string project, output;
  RPackOptions options;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    // An "-o" or "--seed" given as the last argument has no value, so it falls through to the
    // final branch and prints the usage.
    if (arg == "-o" && i + 1 < argc) {
      output = argv[++i];
    } else if (arg == "--seed" && i + 1 < argc) {
      char* end = nullptr;
      const unsigned long long seed = std::strtoull(argv[++i], &end, 10);
      // Rejects an empty value, trailing characters (for example "12x" leaves end at 'x') and
      // anything above 0xFFFFFFFF, so the narrowing cast below never truncates.
      if (!*argv[i] || *end || seed > 0xFFFFFFFFull) return Usage();
      options.seed = static_cast<std::uint32_t>(seed);
    } else if (arg == "--help" || arg == "-h") {
      Usage();
      return 0;
    } else if (!arg.empty() && arg[0] != '-' && project.empty()) {
      project = arg;
    } else {
      return Usage();
    }
  }
  if (project.empty() || output.empty()) return Usage();
  GameWriter game;
  std::vector<std::string> errors;
  // On failure every collected problem is printed and the output file is not written.
  if (!PackProject(project, options, game, errors)) {
    for (const std::string& e : errors) std::fprintf(stderr, "%s\n", e.c_str());
    std::fprintf(stderr, "encore-pack: %zu problem%s; nothing written\n", errors.size(),
                 errors.size() == 1 ? "" : "s");
    return 1;
  }
  if (!WriteRunnableGameFile(game, output)) {
    std::fprintf(stderr, "encore-pack: cannot write %s\n", output.c_str());
    return 1;
  }
  return 0;
}
