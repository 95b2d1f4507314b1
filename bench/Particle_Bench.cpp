// Particles against instances: a headless game with unthrottled steps whose
// room holds 20,000 moving things of 8 x 8 pixels, either live particles of
// one system (updated and drawn by the loop each step) or instances of one
// object with a sprite and a speed (moved and drawn by the loop each step).
// The encore program runs the game for 1 and for 1 + n steps; the
// difference is n steps without the start-up. The counter steps_per_second
// is the rate at which the loop can run such steps, cpu_ms_per_step the
// processor time of a step (every thread, the rasteriser's included). The
// "/0" variants draw nothing (the system is not drawn automatically, the
// instances are invisible): they time the simulation alone.
// BM_ParticleUpdate times the update of such a system in this process,
// without the loop around it. BM_ParticleDraw and BM_QuadDraw draw one frame
// of the same 20,000 things in this process on the off-screen device, as
// particles or as 8 x 8 textured quads (what an instance's sprite draws),
// and split it: building the vertices (build_ms, our work), handing the
// batch to the device (submit_ms: upload and the driver's vertex work) and
// waiting for the pixels (raster_ms: the rasteriser). BM_SpriteDraw draws
// BM_QuadDraw's quads as point sprites, one primitive a quad in place of two
// triangles; lit_pixels shows that both light the same pixels.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "code/Code_Random.h"
#include "data/Bitmap_Class.h"
#include "data/Sprite_Class.h"
#include "graphics/Graphics_D3D.h"
#include "graphics/Graphics_Draw.h"
#include "graphics/Graphics_Texture.h"
#include "pack/Pack_Game.h"
#include "pack/Pack_Object.h"
#include "pack/Pack_Room.h"
#include "pack/Pack_Sprite.h"
#include "particles/Particle_System.h"
#include "platform/Platform_Render.h"

namespace {

constexpr int kCount = 20000;
// Steps timed: the runs without drawing take many more, or the start-up's
// own variation would hide their few milliseconds a step.
constexpr int kDrawnSteps = 20, kUndrawnSteps = 400;

std::string Save(GameWriter& game) {
  char name[] = "/tmp/encore_bench_XXXXXX";
  const int fd = mkstemp(name);
  if (fd >= 0) close(fd);
  game.WriteFile(name);
  return name;
}

// One instance makes the system and its particles: disks of 8 pixels
// (0.125 of the 64-pixel shape) drifting in every direction, living longer
// than the run.
std::string WriteParticleGame(bool drawn) {
  GameWriter game;
  PackObject maker;
  maker.events.push_back(
      {0,
       0,
       {PackCodeAction("ps = part_system_create();"
                       "t = part_type_create();"
                       "part_type_shape(t, pt_shape_disk);"
                       "part_type_size(t, 0.125, 0.125, 0, 0);"
                       "part_type_speed(t, 0.2, 1, 0, 0);"
                       "part_type_direction(t, 0, 360, 0, 0);"
                       "part_type_color1(t, c_orange);"
                       "part_type_life(t, 1000000, 1000000);"
                       "e = part_emitter_create(ps);"
                       "part_emitter_region(ps, e, 0, 640, 0, 480, ps_shape_rectangle, 0);"
                       "part_emitter_burst(ps, e, t, " +
                       std::to_string(kCount) + ");" +
                       (drawn ? "" : "part_system_automatic_draw(ps, false);"))}});
  AddObject(game, "maker", maker);
  PackRoom room;
  room.speed = 60;
  room.instances.push_back({0, 0, 0, 100001, ""});
  AddRoom(game, "room", room);
  return Save(game);
}

// The same number of instances of one object with an 8 x 8 sprite, each
// given a speed and a direction when created.
std::string WriteInstanceGame(bool drawn) {
  GameWriter game;
  CSprite sprite;
  sprite.width = sprite.height = 8;
  sprite.xorigin = sprite.yorigin = 4;
  sprite.transparent = sprite.precise = false;
  sprite.images.push_back(CBitmap32(8, 8, 0xFFFF8040u));
  PackSprite(game, "spr", sprite);
  PackObject object;
  object.sprite_index = 0;
  object.events.push_back(
      {0,
       0,
       {PackCodeAction(std::string("speed = 0.2 + random(0.8); direction = random(360);") +
                       (drawn ? "" : "visible = false;"))}});
  AddObject(game, "obj", object);
  PackRoom room;
  room.speed = 60;
  for (int i = 0; i < kCount; ++i)
    room.instances.push_back({(i * 37) % 640, (i * 91) % 480, 0, 100001 + i, ""});
  AddRoom(game, "room", room);
  return Save(game);
}

// The run's wall time and the processor time it took (all its threads, the
// rasteriser's included), in seconds; wall -1 when it failed.
struct RRun {
  double wall = -1, cpu = 0;
};

double ChildrenCpu() {
  rusage usage{};
  getrusage(RUSAGE_CHILDREN, &usage);
  const auto seconds = [](const timeval& t) { return double(t.tv_sec) + t.tv_usec / 1e6; };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

RRun Run(const std::string& game, int steps) {
  const std::string command = std::string("SDL_VIDEODRIVER=offscreen ") + ENCORE_BINARY +
                              " --headless --unthrottled --seed 1 --max-steps " +
                              std::to_string(steps) + " " + game + " > /dev/null 2>&1";
  const double cpu0 = ChildrenCpu();
  const auto t0 = std::chrono::steady_clock::now();
  const int status = std::system(command.c_str());
  const auto t1 = std::chrono::steady_clock::now();
  RRun run;
  run.cpu = ChildrenCpu() - cpu0;
  if (status == 0) run.wall = std::chrono::duration<double>(t1 - t0).count();
  return run;
}

// Time per step is the difference between runs of 1 + steps and 1 steps;
// cpu_ms_per_step is the processor time of the same difference, which a
// busy machine disturbs less than the wall time.
void StepsPerSecond(benchmark::State& state, const std::string& game, int steps) {
  double total = 0, cpu = 0;
  for (auto _ : state) {
    const RRun with = Run(game, 1 + steps), without = Run(game, 1);
    if (with.wall < 0 || without.wall < 0) {
      state.SkipWithError("the game did not run");
      break;
    }
    const double per_step = std::max(with.wall - without.wall, 1e-9) / steps;
    state.SetIterationTime(per_step);
    total += per_step;
    cpu += (with.cpu - without.cpu) / steps;
  }
  std::remove(game.c_str());
  if (state.iterations() > 0) {
    state.counters["steps_per_second"] = static_cast<double>(state.iterations()) / total;
    state.counters["cpu_ms_per_step"] = cpu * 1000 / static_cast<double>(state.iterations());
  }
}

void BM_Particles20000(benchmark::State& state) {
  const bool drawn = state.range(0) != 0;
  StepsPerSecond(state, WriteParticleGame(drawn), drawn ? kDrawnSteps : kUndrawnSteps);
}
void BM_Instances20000(benchmark::State& state) {
  const bool drawn = state.range(0) != 0;
  StepsPerSecond(state, WriteInstanceGame(drawn), drawn ? kDrawnSteps : kUndrawnSteps);
}

// One update of a system of kCount particles of the benchmark games' type.
void BM_ParticleUpdate(benchmark::State& state) {
  RandomSeed(1);
  const int ps = PartSystemCreate(), t = PartTypeCreate();
  PartTypeSize(t, 0.125, 0.125, 0, 0);
  PartTypeSpeed(t, 0.2, 1, 0, 0);
  PartTypeDirection(t, 0, 360, 0, 0);
  PartTypeLife(t, 1000000000, 1000000000);
  const int e = PartEmitterCreate(ps);
  PartEmitterRegion(ps, e, 0, 640, 0, 480, 0, 0);
  PartEmitterBurst(ps, e, t, kCount);
  for (auto _ : state) PartSystemUpdate(ps);
  state.counters["particles_per_second"] =
      benchmark::Counter(double(kCount), benchmark::Counter::kIsIterationInvariantRate);
  PartSystemDestroy(ps);
  PartTypeDestroy(t);
}

using Clock = std::chrono::steady_clock;

double Ms(Clock::time_point a, Clock::time_point b) {
  return std::chrono::duration<double, std::milli>(b - a).count();
}

// One frame drawn by draw(): cleared, the things drawn, the batch handed to
// the device and a pixel read back (which waits for the drawing), each part
// timed.
template <typename Draw>
void DrawFrames(benchmark::State& state, Draw draw) {
  CRenderDevice& d = RenderDevice();
  double build = 0, submit = 0, raster = 0;
  for (auto _ : state) {
    DrawClear(0);
    d.Flush();
    std::uint32_t pixel = 0;
    d.ReadPixels(0, 0, 1, 1, &pixel);
    const auto t0 = Clock::now();
    draw();
    const auto t1 = Clock::now();
    d.Flush();
    const auto t2 = Clock::now();
    d.ReadPixels(0, 0, 1, 1, &pixel);
    const auto t3 = Clock::now();
    benchmark::DoNotOptimize(pixel);
    build += Ms(t0, t1), submit += Ms(t1, t2), raster += Ms(t2, t3);
    state.SetIterationTime((Ms(t0, t3)) / 1000);
  }
  // The pixels the frame lit, so that two ways of drawing the same things
  // can be seen to draw the same.
  std::vector<std::uint32_t> frame(std::size_t(d.BackBufferWidth()) *
                                   std::size_t(d.BackBufferHeight()));
  d.ReadPixels(0, 0, d.BackBufferWidth(), d.BackBufferHeight(), frame.data());
  state.counters["lit_pixels"] = double(std::count_if(
      frame.begin(), frame.end(), [](std::uint32_t p) { return (p & 0xFFFFFF) != 0; }));
  const double n = double(state.iterations());
  state.counters["build_ms"] = build / n;
  state.counters["submit_ms"] = submit / n;
  state.counters["raster_ms"] = raster / n;
}

bool MakeDevice(benchmark::State& state) {
  if (RenderDevice().Exists() || DisplayCreateDevice(640, 480, false)) return true;
  state.SkipWithError("no device");
  return false;
}

// The benchmark games' particles, drawn by their system.
void BM_ParticleDraw(benchmark::State& state) {
  if (!MakeDevice(state)) return;
  RandomSeed(1);
  const int ps = PartSystemCreate(), t = PartTypeCreate();
  PartTypeShape(t, 1);  // disk
  PartTypeSize(t, 0.125, 0.125, 0, 0);
  PartTypeSpeed(t, 0.2, 1, 0, 0);
  PartTypeDirection(t, 0, 360, 0, 0);
  PartTypeColor1(t, 0x40A0FF);
  PartTypeLife(t, 1000000000, 1000000000);
  const int e = PartEmitterCreate(ps);
  PartEmitterRegion(ps, e, 0, 640, 0, 480, 0, 0);
  PartEmitterBurst(ps, e, t, kCount);
  PartSystemUpdate(ps);
  DrawFrames(state, [ps] { PartSystemDraw(ps); });
  PartSystemDestroy(ps);
  PartTypeDestroy(t);
}

// As many 8 x 8 quads of an 8 x 8 texture at the same kind of places, drawn
// as the room draws instances' sprites.
// The places of BM_QuadDraw's and BM_SpriteDraw's quads.
std::vector<std::pair<double, double>> QuadPlaces() {
  std::vector<std::pair<double, double>> places;
  for (int i = 0; i < kCount; ++i) places.emplace_back((i * 37) % 640 + 0.3, (i * 91) % 480 + 0.6);
  return places;
}

void BM_QuadDraw(benchmark::State& state) {
  if (!MakeDevice(state)) return;
  CBitmap32 image(8, 8, 0xFFFF8040u);
  const int texture = TextureFromBitmap(&image);
  const auto places = QuadPlaces();
  DrawFrames(state, [&] {
    for (const auto& [x, y] : places) DrawTextureQuadExt(texture, x, y, 1, 1, 0, 0xFFFFFF, 1, 4, 4);
  });
}

// The same 8 x 8 quads as BM_QuadDraw handed to the device as point
// sprites: one primitive a quad in place of two triangles.
void BM_SpriteDraw(benchmark::State& state) {
  if (!MakeDevice(state)) return;
  CBitmap32 image(8, 8, 0xFFFF8040u);
  const int texture = TextureFromBitmap(&image);
  const auto places = QuadPlaces();
  DrawFrames(state, [&] {
    const double scale = DrawQuadSpriteScale();
    for (const auto& [x, y] : places)
      DrawTextureQuadAsSprite(texture, x, y, 1, 1, 0, 0xFFFFFF, 1, 4, 4, scale);
  });
}

}  // namespace

BENCHMARK(BM_SpriteDraw)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ParticleDraw)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QuadDraw)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ParticleUpdate)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Particles20000)
    ->Arg(1)
    ->Arg(0)
    ->Iterations(3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Instances20000)
    ->Arg(1)
    ->Arg(0)
    ->Iterations(3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
