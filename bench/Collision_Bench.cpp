// Steps per second of a headless room with 2,000 moving instances: 1,000
// balls and 1,000 rocks with precise 16 x 16 circular masks, wandering in a
// 1024 x 768 room at 1 to 3 pixels a step and bouncing off its edges (the
// intersect-boundary event). Balls have a collision event with rocks and
// rocks one with balls (two pairs in the pair list); each turns the instance
// round. The draw phase is empty: this measures the simulation alone.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

#include "code/Action_Class.h"
#include "code/Code_Random.h"
#include "data/Object_Class.h"
#include "data/Sprite_Class.h"
#include "data/Sprite_Main.h"
#include "run/Event_Main.h"
#include "run/Object_Lists.h"
#include "run/Run_Main.h"

namespace {

constexpr int kEach = 1000;  // instances per object
constexpr int kRoomW = 1024, kRoomH = 768, kSize = 16;

void AddCircleSprite() {
  auto s = std::make_unique<CSprite>();
  s->width = s->height = kSize;
  s->precise = true;
  CBitmap32 image(kSize, kSize, 0);
  for (int y = 0; y < kSize; ++y)
    for (int x = 0; x < kSize; ++x) {
      const double dx = x - 7.5, dy = y - 7.5;
      if (dx * dx + dy * dy <= 64) image.At(x, y) = 0xFF00FF00u;
    }
  s->images.push_back(image);
  s->ComputeBox();
  s->BuildMasks();
  SpriteStore().Set(0, "circle", std::move(s));
}

bool AddObject(int index, const char* name, int other) {
  CObject* obj = ObjectStore().Set(index, name, std::make_unique<CObject>());
  obj->sprite_index = 0;
  CEvent* hit = obj->GetOrCreateEvent(ev_collision, other);
  AppendCodeAction(*hit, "hspeed = -hspeed; vspeed = -vspeed;");
  CEvent* edge = obj->GetOrCreateEvent(ev_other, ev_boundary);
  AppendCodeAction(*edge,
                   "if (x < 0 || x > 1008) hspeed = -hspeed;"
                   "if (y < 0 || y > 752) vspeed = -vspeed;");
  return CompileEvent(*hit) && CompileEvent(*edge);
}

void BM_StepTwoThousandCollidingInstances(benchmark::State& state) {
  SpriteStore().Clear();
  ObjectStore().Clear();
  AddCircleSprite();
  if (!AddObject(0, "ball", 1) || !AddObject(1, "rock", 0)) {
    state.SkipWithError("an event does not compile");
    return;
  }
  BuildEventLists();
  CRoom room;
  room.width = kRoomW;
  room.height = kRoomH;
  RandomSeed(7);
  for (int i = 0; i < 2 * kEach; ++i) {
    CInstance* inst = CreateInstance(room, i % 2, (kRoomW - kSize) * RandomReal(),
                                     (kRoomH - kSize) * RandomReal());
    inst->SetSpeed(1 + 2 * RandomReal());
    inst->SetDirection(360 * RandomReal());
  }
  g_current_room = &room;
  g_run.pending_room = kNoRequest;
  for (auto _ : state) DoStep();
  state.SetItemsProcessed(state.iterations());
  state.counters["steps/s"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  g_current_room = nullptr;
}
BENCHMARK(BM_StepTwoThousandCollidingInstances)->Unit(benchmark::kMillisecond)->MinTime(3);

}  // namespace
