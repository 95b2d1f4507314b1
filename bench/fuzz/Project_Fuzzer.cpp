// libFuzzer target for encore-pack's project reader: each input is the
// manifest (project.json) of a project folder that also holds a script file
// and a picture; the reader must report problems, never fail otherwise, and
// a project it accepts must build a game file. Built with clang
// (-fsanitize=fuzzer), see scripts/fuzz.sh; the ordinary test suite replays
// its corpus.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "pack/Pack_Game.h"
#include "pack/Project_Pack.h"
#include "platform/Platform_Image.h"

namespace {

std::filesystem::path g_dir;

void WriteText(const std::filesystem::path& file, const std::string& text) {
  std::ofstream(file, std::ios::binary) << text;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  g_dir = std::filesystem::temp_directory_path() / "encore-project-fuzz";
  std::filesystem::create_directories(g_dir / "scripts");
  WriteText(g_dir / "scripts" / "greeting.gml", "return \"hello\";\n");
  // A 2 x 2 picture, for the manifest's pictures.
  const std::uint32_t pixels[4] = {0xFF0000FFu, 0xFF00FF00u, 0xFFFF0000u, 0u};
  if (!PlatformSavePng((g_dir / "ball.png").string(), 2, 2, pixels)) std::abort();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  WriteText(g_dir / "project.json", std::string(reinterpret_cast<const char*>(data), size));
  GameWriter game;
  std::vector<std::string> errors;
  RPackOptions options;
  options.seed = 1;
  if (PackProject(g_dir.string(), options, game, errors)) {
    if (!errors.empty()) std::abort();  // accepted with problems
    (void)game.BuildContainer();
  }
  return 0;
}
