// Sprites per frame: a headless game with unthrottled steps whose room holds
// N instances of one object with a 32 x 32 sprite and no events, so that each
// step is the loop, the default drawing of every instance and the frame's
// presentation. The encore program runs the game twice, for 1 and for
// 1 + kSteps steps; the difference is kSteps steps without the start-up.
// The counter sprites_at_60fps is how many such sprites fit in a frame of a
// game running at 60 frames per second.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "data/Sprite_Class.h"
#include "pack/Pack_Game.h"
#include "pack/Pack_Object.h"
#include "pack/Pack_Room.h"
#include "pack/Pack_Sprite.h"

namespace {

constexpr int kSteps = 60;

std::string WriteGame(int instances) {
  GameWriter game;
  CSprite sprite;
  sprite.width = sprite.height = 32;
  sprite.transparent = sprite.precise = false;
  CBitmap32 image(32, 32);
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x) image.At(x, y) = ((x ^ y) & 4) ? 0xFFFFFFFFu : 0x80FF0000u;
  sprite.images.push_back(image);
  PackSprite(game, "spr", sprite);
  PackObject object;
  object.sprite_index = 0;
  AddObject(game, "obj", object);
  PackRoom room;
  room.speed = 60;
  for (int i = 0; i < instances; ++i)
    room.instances.push_back({(i * 37) % 608, (i * 91) % 448, 0, 100001 + i, ""});
  AddRoom(game, "room", room);
  char name[] = "/tmp/encore_bench_XXXXXX";
  const int fd = mkstemp(name);
  if (fd >= 0) close(fd);
  game.WriteFile(name);
  return name;
}

double RunSeconds(const std::string& game, int steps) {
  const std::string command = std::string("SDL_VIDEODRIVER=offscreen ") + ENCORE_BINARY +
                              " --headless --unthrottled --max-steps " + std::to_string(steps) +
                              " " + game + " > /dev/null 2>&1";
  const auto t0 = std::chrono::steady_clock::now();
  const int status = std::system(command.c_str());
  const auto t1 = std::chrono::steady_clock::now();
  return status == 0 ? std::chrono::duration<double>(t1 - t0).count() : -1;
}

void BM_SpritesPerFrame(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const std::string game = WriteGame(n);
  double total = 0;
  for (auto _ : state) {
    const double with = RunSeconds(game, 1 + kSteps), without = RunSeconds(game, 1);
    if (with < 0 || without < 0) {
      state.SkipWithError("the game did not run");
      break;
    }
    const double per_step = std::max(with - without, 1e-9) / kSteps;
    state.SetIterationTime(per_step);
    total += per_step;
  }
  std::remove(game.c_str());
  if (state.iterations() > 0) {
    const double per_step = total / static_cast<double>(state.iterations());
    state.counters["sprites_at_60fps"] = n / per_step / 60;
  }
}

}  // namespace

BENCHMARK(BM_SpritesPerFrame)
    ->Arg(1000)
    ->Arg(4000)
    ->Iterations(3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
