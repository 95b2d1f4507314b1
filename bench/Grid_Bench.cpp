// Motion-planning grid searches of 1,000 x 1,000 cells: across an open field
// (corner to corner, with and without diagonal moves) and through a maze of
// walls with one gap each, alternating at the top and the bottom, which
// makes the route snake across the whole grid.
#include <benchmark/benchmark.h>

#include <vector>

#include "run/Motion_Grid.h"

namespace {

constexpr int kCells = 1000, kSize = 4;

int OpenField() { return CreateGrid(0, 0, kCells, kCells, kSize, kSize); }

// Walls on every tenth column, each open only at one end.
int Maze() {
  const int id = OpenField();
  CGrid& g = *GetGrid(id);
  for (int i = 5; i < kCells; i += 10) {
    const bool gap_at_top = (i / 10) % 2 == 1;
    for (int j = 0; j < kCells; ++j)
      if (gap_at_top ? j > 0 : j < kCells - 1) g.SetCell(i, j, -1);
  }
  return id;
}

void Search(benchmark::State& state, int id, bool diagonal) {
  CGrid& g = *GetGrid(id);
  std::vector<RPathPoint> route;
  const double far = kCells * kSize - 2;
  for (auto _ : state) {
    if (!g.FindRoute(2, 2, far, far, diagonal, route)) state.SkipWithError("no route");
    benchmark::DoNotOptimize(route.data());
  }
  state.counters["route_points"] = static_cast<double>(route.size());
  DestroyGrid(id);
}

void BM_GridOpenField(benchmark::State& state) { Search(state, OpenField(), false); }
void BM_GridOpenFieldDiagonal(benchmark::State& state) { Search(state, OpenField(), true); }
void BM_GridMaze(benchmark::State& state) { Search(state, Maze(), false); }
void BM_GridMazeDiagonal(benchmark::State& state) { Search(state, Maze(), true); }

BENCHMARK(BM_GridOpenField)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GridOpenFieldDiagonal)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GridMaze)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GridMazeDiagonal)->Unit(benchmark::kMillisecond);

}  // namespace
