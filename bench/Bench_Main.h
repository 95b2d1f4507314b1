// The main of every benchmark program: the program is wired as the encore
// program wires itself, then the benchmarks run.
#pragma once

#include <benchmark/benchmark.h>

#include "runner/Runner_Wiring.h"

#define ENCORE_BENCHMARK_MAIN()                                         \
  int main(int argc, char** argv) {                                     \
    WireProgram();                                                      \
    ::benchmark::Initialize(&argc, argv);                               \
    if (::benchmark::ReportUnrecognizedArguments(argc, argv)) return 1; \
    ::benchmark::RunSpecifiedBenchmarks();                              \
    ::benchmark::Shutdown();                                            \
    return 0;                                                           \
  }
