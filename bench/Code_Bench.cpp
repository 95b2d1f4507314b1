// Speed of the game-code compiler (megabytes of code per second) and of the
// interpreter's hot paths.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "code/Code_Exec.h"
#include "code/Code_Main.h"
#include "run/Instance_Class.h"

namespace {

// A script of the kind games carry: locals, instance variables, arrays,
// conditions, loops, with, switch and calls to built-in functions.
const char kScript[] = R"(// move towards the target and count what is near
var dx, dy, d, i, best;
dx = target_x - x; dy = target_y - y;
d = sqrt(dx * dx + dy * dy);
if (d > 4) { x += dx / d * speed_max; y += dy / d * speed_max; }
else { state = 2; alarm_count[0] = room_speed * 2 }
best = -1;
for (i = 0; i < enemy_count; i += 1) {
  if (enemy_hp[i] > 0 && abs(enemy_x[i] - x) < 64) { best = i; break }
}
switch (state) {
  case 0: message = 'idle' + string(best); break;
  case 1: message = "moving " + string(floor(d)); break;
  default: message = ''
}
with (other) { hits = max(hits - 1, 0); }
repeat (3) { score_table[global.level, best + 1] += $10 mod 7 }
)";

std::string BigText(std::size_t bytes) {
  std::string text;
  int n = 0;
  while (text.size() < bytes) {
    std::string chunk = kScript;
    // Vary the names a little so the name table grows as in a real game.
    chunk += "extra_" + std::to_string(n % 200) + " = " + std::to_string(n) + ";\r\n";
    ++n;
    text += chunk;
  }
  return text;
}

void BM_CompileProgram(benchmark::State& state) {
  const std::string text = BigText(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) {
    CCode code(text, false);
    if (!code.Compile()) state.SkipWithError("compile failed");
    benchmark::DoNotOptimize(code.Root());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(text.size()));
}
BENCHMARK(BM_CompileProgram)->Arg(1 << 14)->Arg(1 << 20);

void BM_CompileShortExpression(benchmark::State& state) {
  const std::string text = "x + 32 * (y - 1)";
  for (auto _ : state) {
    CCode code(text, true);
    code.Compile();
    benchmark::DoNotOptimize(code.Root());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(text.size()));
}
BENCHMARK(BM_CompileShortExpression);

// Runs a program once per iteration for one instance; the items are the
// loop turns inside the program.
void RunProgram(benchmark::State& state, const char* text, std::int64_t turns) {
  CInstance inst(100001, 0, 0, 0);
  CCode code(text, false);
  if (!code.Compile()) {
    state.SkipWithError("compile failed");
    return;
  }
  RValue result;
  for (auto _ : state) {
    if (!Execute(&inst, &inst, &code, result)) state.SkipWithError("run failed");
    benchmark::DoNotOptimize(result);
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * turns);
}

void BM_LoopWithLocal(benchmark::State& state) {
  RunProgram(state, "var i, s; s = 0; for (i = 0; i < 10000; i += 1) s += i * 2", 10000);
}
BENCHMARK(BM_LoopWithLocal);

void BM_InstanceVariables(benchmark::State& state) {
  RunProgram(state, "var i; a = 0; b = 1; for (i = 0; i < 10000; i += 1) { a += b; b = a - b + 1; a -= b }",
             10000);
}
BENCHMARK(BM_InstanceVariables);

void BM_ArrayFillAndSum(benchmark::State& state) {
  RunProgram(state,
             "var i, s; for (i = 0; i < 5000; i += 1) arr[i] = i; s = 0;"
             "for (i = 0; i < 5000; i += 1) s += arr[i]",
             10000);
}
BENCHMARK(BM_ArrayFillAndSum);

void BM_BuiltinCalls(benchmark::State& state) {
  RunProgram(state, "var i, s; s = 0; repeat 10000 { s += abs(-3) + floor(2.5) }", 10000);
}
BENCHMARK(BM_BuiltinCalls);

}  // namespace
