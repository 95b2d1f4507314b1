// Speed of the operations game code performs most: operators on values and
// reads and writes of variables.
#include <benchmark/benchmark.h>

#include "code/Code_Operator.h"
#include "code/Variable_Class.h"

static void BM_AddReals(benchmark::State& state) {
  RValue left = RValue::Real(1.0), right = RValue::Real(0.5);
  for (auto _ : state) {
    // DoNotOptimize on both the result and left keeps the compiler from folding the constant
    // operands or dropping the call.
    benchmark::DoNotOptimize(ApplyBinary(OPERATOR_ADD, left, right));
    benchmark::DoNotOptimize(left);
  }
}
BENCHMARK(BM_AddReals);

static void BM_CompareReals(benchmark::State& state) {
  const RValue right = RValue::Real(3.0);
  for (auto _ : state) {
    // Unlike BM_AddReals, left is built inside the loop, so its construction is part of the timed
    // cost.
    RValue left = RValue::Real(2.0);
    benchmark::DoNotOptimize(ApplyBinary(OPERATOR_LESS, left, right));
    benchmark::DoNotOptimize(left);
  }
}
BENCHMARK(BM_CompareReals);

static void BM_BitAndReals(benchmark::State& state) {
  const RValue right = RValue::Real(7.0);
  for (auto _ : state) {
    RValue left = RValue::Real(5.5);
    benchmark::DoNotOptimize(ApplyBinary(OPERATOR_BIT_AND, left, right));
    benchmark::DoNotOptimize(left);
  }
}
BENCHMARK(BM_BitAndReals);

static void BM_ConcatStrings(benchmark::State& state) {
  const RValue right = RValue::String("world");
  for (auto _ : state) {
    // A new left string is made each iteration, so the time includes building "hello " as well as
    // the concatenation.
    RValue left = RValue::String("hello ");
    benchmark::DoNotOptimize(ApplyBinary(OPERATOR_ADD, left, right));
    benchmark::DoNotOptimize(left);
  }
}
BENCHMARK(BM_ConcatStrings);

// Reading the oldest of 20 variables: the worst case of the newest-first scan.
static void BM_GetOldestOf20(benchmark::State& state) {
  CVariableList list;
  // Indices base to base + 19 are set in that order, making kUserVariableBase the first one set.
  for (int i = 0; i < 20; ++i) list.SetValue(kUserVariableBase + i, 0, RValue::Real(i));
  RValue out;
  for (auto _ : state) {
    benchmark::DoNotOptimize(list.GetValue(kUserVariableBase, 0, out));
    benchmark::DoNotOptimize(out);
  }
}
BENCHMARK(BM_GetOldestOf20);

static void BM_SetArrayCell(benchmark::State& state) {
  CVariableList list;
  const RValue value = RValue::Real(1.0);
  int i = 0;
  for (auto _ : state) {
    // i & 7 is determined by i & 63, so the same 64 index pairs repeat every 64 iterations: i = 70
    // writes (6, 6), as i = 6 did.
    list.SetValue(kUserVariableBase, FlattenIndex(i & 7, i & 63), value);
    ++i;
  }
}
BENCHMARK(BM_SetArrayCell);
