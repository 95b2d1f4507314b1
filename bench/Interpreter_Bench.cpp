// Speed of the interpreter on whole programs: each benchmark runs one
// workload of Interpreter_Workloads.h per iteration on a temporary instance.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

#include "Interpreter_Workloads.h"
#include "code/Code_Exec.h"
#include "code/Code_Function.h"
#include "code/Code_Main.h"
#include "code/Instance_Seam.h"
#include "data/Game_Sections.h"
#include "pack/Pack_Game.h"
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

}  // namespace

static const bool kRegistered = [] {
  for (const RWorkload& w : kWorkloads)
    benchmark::RegisterBenchmark(w.name, [&w](benchmark::State& s) { RunWorkload(s, w); })
        ->Unit(benchmark::kMillisecond);
  return true;
}();

BENCHMARK_MAIN();
