// The shared main of the benchmark programs: it registers the built-in
// functions and variables as the program does, then runs the benchmarks.
#include <benchmark/benchmark.h>

#include "functions/Function_Families.h"

int main(int argc, char** argv) {
  RegisterBuiltinFunctions();
  RegisterBuiltinVariables();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
