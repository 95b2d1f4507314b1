// Steps per second of a headless room: 1,000 or 10,000 instances of one
// object whose step event is a code action of four statements; the draw
// phase is empty.
#include <benchmark/benchmark.h>

#include "code/Action_Class.h"
#include "data/Object_Class.h"
#include "run/Event_Main.h"
#include "run/Object_Lists.h"
#include "run/Run_Main.h"

static void BM_StepInstances(benchmark::State& state) {
  ObjectStore().Clear();
  CObject* obj = ObjectStore().Set(0, "obj", std::make_unique<CObject>());
  CEvent* step = obj->GetOrCreateEvent(3, 0);
  AppendCodeAction(*step, "a = 1; b = a + 2; if (b > 2) c = b * 3; else c = 0;");
  if (!CompileEvent(*step)) {
    state.SkipWithError("the step event does not compile");
    return;
  }
  BuildEventLists();
  CRoom room;
  for (int i = 0; i < state.range(0); ++i) CreateInstance(room, 0, i % 1000, i / 1000);
  g_current_room = &room;
  g_run.pending_room = kNoRequest;
  for (auto _ : state) DoStep();
  state.SetItemsProcessed(state.iterations());
  g_current_room = nullptr;
}
BENCHMARK(BM_StepInstances)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
