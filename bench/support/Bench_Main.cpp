// The shared main of the benchmark programs: the program is wired as encore
// wires itself (built-in functions and variables included), then the
// benchmarks run.
#include <benchmark/benchmark.h>

#include "runner/Runner_Wiring.h"

int main(int argc, char** argv) {
  WireProgram();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
