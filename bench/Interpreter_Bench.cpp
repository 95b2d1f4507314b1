// Speed of the interpreter on whole programs. Each workload of
// Interpreter_Workloads.h runs twice: in process, once per iteration on a
// temporary instance; and as a whole game ("game/<name>/<runs>"), a game
// file whose room creation code calls the workload, made a script, `runs`
// times, played by the encore program beside this one with --headless
// --unthrottled --max-steps 1 (CPU time of the whole process, which a loaded
// machine does not inflate as it does wall time; "game/empty/1" is the cost
// of starting and ending).
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "Interpreter_Workloads.h"
#include "code/Code_Exec.h"
#include "code/Code_Function.h"
#include "code/Code_Main.h"
#include "code/Instance_Seam.h"
#include "data/Game_Sections.h"
#include "pack/Pack_Game.h"
#include "pack/Pack_Room.h"
#include "pack/Pack_Script.h"

namespace {

// Loads and compiles the scripts the workloads call, once.
void PrepareScripts() {
  static bool done = false;
  if (done) return;
  done = true;
  CStream section;
  WriteResourceList(section, 400,
                    {PackRecord{true, kFibScriptName, StreamBytes(ScriptRecord(kFibScript))}});
  section.Seek(0);
  if (!LoadScripts(section) || !CompileScripts()) std::fprintf(stderr, "scripts failed\n");
}

void RunWorkload(benchmark::State& state, const RWorkload& workload) {
  PrepareScripts();
  CCode code(workload.code, false);
  if (!code.Compile()) {
    state.SkipWithError("the workload does not compile");
    return;
  }
  CInstance* self = g_instances.make_temporary();
  RValue result;
  for (auto _ : state) {
    if (!Execute(self, self, &code, result)) {
      state.SkipWithError("the workload failed");
      break;
    }
    benchmark::DoNotOptimize(result);
  }
  g_instances.free_temporary(self);
}

// The encore program of the same build.
std::filesystem::path EncoreProgram() {
  return std::filesystem::canonical("/proc/self/exe").parent_path().parent_path() / "encore";
}

// User and system time of the children waited for so far.
double ChildrenCpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_CHILDREN, &usage);
  return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

void RunWorkloadGame(benchmark::State& state, const char* code, int runs) {
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("encore_bench_" + std::to_string(getpid()));
  std::filesystem::create_directories(folder);
  GameWriter game;
  AddScript(game, kFibScriptName, kFibScript);
  AddScript(game, "workload", code);
  PackRoom room;
  room.creation_code = "repeat (" + std::to_string(runs) + ") workload();";
  AddRoom(game, "room0", room);
  const std::filesystem::path file = folder / "bench_game.exe";
  game.WriteFile(file.string());
  const std::string command = "SDL_VIDEODRIVER=offscreen '" + EncoreProgram().string() +
                              "' --headless --unthrottled --max-steps 1 '" + file.string() +
                              "' > /dev/null";
  for (auto _ : state) {
    const double cpu = ChildrenCpuSeconds();
    const int status = std::system(command.c_str());
    state.SetIterationTime(ChildrenCpuSeconds() - cpu);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
      state.SkipWithError("the game did not end normally");
      break;
    }
  }
  std::filesystem::remove_all(folder);
}

}  // namespace

static const bool kRegistered = [] {
  for (const RWorkload& w : kWorkloads)
    benchmark::RegisterBenchmark(w.name, [&w](benchmark::State& s) { RunWorkload(s, w); })
        ->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("game/empty/1",
                               [](benchmark::State& s) { RunWorkloadGame(s, "", 1); })
      ->Unit(benchmark::kMillisecond)
      ->UseManualTime();
  for (const RWorkload& w : kWorkloads)
    benchmark::RegisterBenchmark(
        (std::string("game/") + w.name + "/" + std::to_string(w.game_runs)).c_str(),
        [&w](benchmark::State& s) { RunWorkloadGame(s, w.code, w.game_runs); })
        ->Unit(benchmark::kMillisecond)
        ->UseManualTime();
  return true;
}();
