// Running action lists and the common string conversions of the math family.
#include <benchmark/benchmark.h>

#include <vector>

#include "code/Action_Class.h"
#include "code/Code_Format.h"
#include "code/Code_Function.h"
#include "data/Support_Stream.h"
#include "pack/Pack_Action.h"

namespace {

CEvent Compiled(const std::vector<PackAction>& list) {
  CStream stream;
  WriteEvent(stream, list);
  // Seeking back to the start makes ReadEvent read what WriteEvent just wrote; the event is
  // compiled only after it has been read back.
  stream.Seek(0);
  CEvent event;
  ReadEvent(stream, event);
  CompileEvent(event);
  return event;
}

// Ten function actions with constant arguments, inside a question and a block.
void BM_RunActionList(benchmark::State& state) {
  std::vector<PackAction> list = {PackQuestionAction("abs", {"1"}), PackControlAction(1)};
  for (int i = 0; i < 10; ++i) list.push_back(PackFunctionAction("abs", {"-3"}));
  list.push_back(PackControlAction(2));
  CEvent event = Compiled(list);
  // The 16 bytes stand in for both instance arguments; this code only passes the pointer on and
  // never reads through it.
  static char fake[16];
  CInstance* self = reinterpret_cast<CInstance*>(fake);
  for (auto _ : state) RunActionList(self, self, event);
  // Eleven items an iteration: the question and the ten abs calls, with the two block controls
  // left out.
  state.SetItemsProcessed(state.iterations() * 11);
}
BENCHMARK(BM_RunActionList);

void CallBuiltin(benchmark::State& state, const char* name, std::vector<RValue> args) {
  const RFunction& f = BuiltinFunction(BuiltinFunctionIndex(name));
  // The count is taken before the resize, so the handler is told the real number of arguments
  // while the array holds 16 values.
  const int argc = static_cast<int>(args.size());
  args.resize(16);
  for (auto _ : state) {
    RValue result;
    // Self and other are both null here.
    f.handler(nullptr, nullptr, argc, result, args.data());
    benchmark::DoNotOptimize(result);
  }
}

void BM_StringOfInteger(benchmark::State& state) {
  CallBuiltin(state, "string", {RValue::Real(12345)});
}
void BM_StringOfFraction(benchmark::State& state) {
  CallBuiltin(state, "string", {RValue::Real(3.14159)});
}
void BM_StringCopy(benchmark::State& state) {
  CallBuiltin(state, "string_copy",
              {RValue::String(std::string_view("hello world")), RValue::Real(3), RValue::Real(4)});
}
void BM_Round(benchmark::State& state) { CallBuiltin(state, "round", {RValue::Real(2.5)}); }
BENCHMARK(BM_StringOfInteger);
BENCHMARK(BM_StringOfFraction);
BENCHMARK(BM_StringCopy);
BENCHMARK(BM_Round);

}  // namespace
