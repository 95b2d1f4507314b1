// libFuzzer target for the game file: each input is the game data (the
// container, without the launcher before it) run from its first byte to
// game end as the encore program runs it: read and load every section,
// prepare, start the first room and play a few steps, then shut down.
// Headless, unthrottled and in secure mode, so a game cannot reach outside
// its temporary folder. Built with clang (-fsanitize=fuzzer), see
// scripts/fuzz.sh; the ordinary test suite replays its corpus.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "data/Option_Run.h"
#include "data/Support_Stream.h"
#include "particles/Particle_System.h"
#include "platform/Platform_Temp.h"
#include "platform/Platform_Window.h"
#include "runner/Runner.h"
#include "runner/Runner_Wiring.h"
#include "structures/Support_Data_Structures.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // The registry store and the display stay away from the user's own,
  // and what a game writes under plain names in secure mode lands in a
  // folder of its own (callers name corpora by absolute paths).
  const std::filesystem::path home = std::filesystem::temp_directory_path() / "encore-game-fuzz";
  std::filesystem::create_directories(home / "work");
  setenv("XDG_DATA_HOME", home.c_str(), 1);
  std::filesystem::current_path(home / "work");
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  WireProgram();
  g_options.headless = true;
  g_options.unthrottled = true;
  g_options.secure = true;
  g_options.max_steps = 3;
  if (!PlatformInitVideo(true)) std::abort();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  CStream stream(std::vector<std::uint8_t>(data, data + size));
  MakeTempFolder();
  PlatformMainWindow();
  PlatformShowMainWindow(false);
  int status = 0;
  RunGameData(stream, status);
  RemoveTempFolder();
  // What outlives a game within the program goes with it here, so that one
  // input's containers and particles do not pile up under the next.
  ReleaseAllDataStructures();
  PartResetAll();
  return 0;
}
