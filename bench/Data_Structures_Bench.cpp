// Speed of the data structures games lean on: a million list adds, map sets
// and finds, and priority-queue inserts and deletes, through the same
// handlers game code calls.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "code/Code_Function.h"
#include "structures/Support_Data_Structures.h"

namespace {

constexpr int kMillion = 1000000;

FunctionHandler Handler(const char* name) {
  return BuiltinFunction(BuiltinFunctionIndex(name)).handler;
}

// A fixed scramble of 0..n-1 (n a power of two), so keys arrive in no order.
double Scrambled(std::uint32_t i) { return static_cast<double>((i * 2654435761u) & 0xFFFFFu); }

void BM_ListAddMillion(benchmark::State& state) {
  const FunctionHandler add = Handler("ds_list_add");
  for (auto _ : state) {
    ReleaseAllDataStructures();
    RValue args[2] = {RValue::Real(static_cast<double>(ListTable().Create())), RValue()};
    RValue result;
    for (int i = 0; i < kMillion; ++i) {
      args[1].real = i;
      add(nullptr, nullptr, 2, result, args);
    }
    benchmark::DoNotOptimize(ListTable().Get(0)->Size());
  }
  state.SetItemsProcessed(state.iterations() * kMillion);
}
BENCHMARK(BM_ListAddMillion)->Unit(benchmark::kMillisecond);

// A million adds of scrambled real keys, then a million finds.
void BM_MapSetAndFindMillion(benchmark::State& state) {
  const FunctionHandler add = Handler("ds_map_add");
  const FunctionHandler find = Handler("ds_map_find_value");
  for (auto _ : state) {
    ReleaseAllDataStructures();
    RValue args[3] = {RValue::Real(static_cast<double>(MapTable().Create())), RValue(), RValue()};
    RValue result;
    for (std::uint32_t i = 0; i < (1u << 20); ++i) {
      args[1].real = Scrambled(i);
      args[2].real = i;
      add(nullptr, nullptr, 3, result, args);
    }
    double sum = 0;
    for (std::uint32_t i = 0; i < (1u << 20); ++i) {
      args[1].real = Scrambled(i * 7 + 3);
      find(nullptr, nullptr, 2, result, args);
      sum += result.real;
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * 2 * (1 << 20));
}
BENCHMARK(BM_MapSetAndFindMillion)->Unit(benchmark::kMillisecond);

// A million inserts with scrambled priorities, then a million delete_min.
void BM_PriorityInsertDeleteMillion(benchmark::State& state) {
  const FunctionHandler add = Handler("ds_priority_add");
  const FunctionHandler delete_min = Handler("ds_priority_delete_min");
  for (auto _ : state) {
    ReleaseAllDataStructures();
    RValue args[3] = {RValue::Real(static_cast<double>(PriorityTable().Create())), RValue(),
                      RValue()};
    RValue result;
    for (std::uint32_t i = 0; i < (1u << 20); ++i) {
      args[1].real = i;
      args[2].real = Scrambled(i);
      add(nullptr, nullptr, 3, result, args);
    }
    double sum = 0;
    for (std::uint32_t i = 0; i < (1u << 20); ++i) {
      delete_min(nullptr, nullptr, 1, result, args);
      sum += result.real;
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * 2 * (1 << 20));
}
BENCHMARK(BM_PriorityInsertDeleteMillion)->Unit(benchmark::kMillisecond);

// The same mix at the size games commonly use: 1000 entries.
void BM_PrioritySmallQueue(benchmark::State& state) {
  CDS_Priority pq;
  for (int i = 0; i < 1000; ++i) pq.Add(RValue::Real(i), RValue::Real(Scrambled(i)));
  std::uint32_t i = 1000;
  for (auto _ : state) {
    pq.Add(RValue::Real(i), RValue::Real(Scrambled(i)));
    ++i;
    benchmark::DoNotOptimize(pq.DeleteMin());
  }
}
BENCHMARK(BM_PrioritySmallQueue);

}  // namespace
