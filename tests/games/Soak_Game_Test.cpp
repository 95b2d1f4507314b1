// The soak: a headless game that in every step creates and destroys
// hundreds of instances, builds and frees data structures and a surface,
// emits particles (the system rebuilt every 100 steps), plays a sound, and
// every 1,000 steps writes a saved game and loads it back. Its resident
// memory after step 1,000 and at the end must stay within a few percent of
// each other, and the run must end cleanly (status 0, nothing from the
// sanitizers). 2,000 steps in the default suite; scripts/soak.sh runs
// 100,000 (ENCORE_SOAK_STEPS).
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "pack/Pack_Game.h"
#include "pack/Pack_Object.h"
#include "pack/Pack_Room.h"
#include "pack/Pack_Sound.h"
#include "support/Encore_Process.h"

namespace {

constexpr const char* kControllerCreate = R"(
steps = 0;
ps = part_system_create(); pt = part_type_create();
part_type_life(pt, 5, 20); part_type_speed(pt, 1, 3, 0, 0); part_type_direction(pt, 0, 359, 0, 0);
)";

constexpr const char* kControllerStep = R"(
steps += 1;
repeat (200) instance_create(random(640), random(480), obj_thing);
with (obj_thing) if (age > 0) instance_destroy(); else age += 1;
var l, m, q, g, s;
l = ds_list_create(); repeat (50) ds_list_add(l, random(100)); ds_list_sort(l, true);
m = ds_map_create(); ds_map_add(m, "key", string(steps)); ds_map_add(m, steps, ds_list_write(l));
q = ds_priority_create(); ds_priority_add(q, "a", random(1)); ds_priority_delete_min(q);
g = ds_grid_create(16, 16); ds_grid_set_region(g, 0, 0, 15, 15, steps);
ds_list_destroy(l); ds_map_destroy(m); ds_priority_destroy(q); ds_grid_destroy(g);
s = surface_create(64, 64); surface_set_target(s); draw_clear(c_red); draw_circle(32, 32, 10, false);
surface_reset_target(); surface_free(s);
if (steps mod 100 == 0) {
  part_type_destroy(pt); part_system_destroy(ps);
  ps = part_system_create(); pt = part_type_create(); part_type_life(pt, 5, 20);
}
part_particles_create(ps, random(640), random(480), pt, 20);
if (steps mod 10 == 0) sound_play(snd_tone);
if (steps mod 1000 == 0) { game_save("soak.sav"); game_load("soak.sav"); }
if (steps == 1000) file_text_close(file_text_open_write("step1000"));
)";

// The end is marked, then the game waits a moment so that its memory can be read.
constexpr const char* kControllerGameEnd = R"(
file_text_close(file_text_open_write("ended"));
sleep(1500);
)";

GameWriter SoakGame() {
  GameWriter game;
  PackSound tone;
  std::vector<std::int16_t> samples(4410);
  for (std::size_t i = 0; i < samples.size(); ++i) samples[i] = (i / 50) % 2 ? 3000 : -3000;
  tone.data = MakeWav(samples, 1, 44100);
  AddSound(game, "snd_tone", tone);
  PackObject controller;
  PackObjectEvent create, step, game_end;
  create.actions.push_back(PackCodeAction(kControllerCreate));
  step.type = 3;
  step.actions.push_back(PackCodeAction(kControllerStep));
  game_end.type = 7;
  game_end.number = 3;
  game_end.actions.push_back(PackCodeAction(kControllerGameEnd));
  controller.events = {create, step, game_end};
  AddObject(game, "obj_controller", controller);
  PackObject thing;
  PackObjectEvent thing_create;
  thing_create.actions.push_back(PackCodeAction("age = 0; speed = 2; direction = random(360);"));
  thing.events = {thing_create};
  AddObject(game, "obj_thing", thing);
  PackRoom room;
  room.speed = 60;
  room.instances.push_back({0, 0, 0, 100001, ""});
  AddRoom(game, "room_soak", room);
  return game;
}

// The child's resident memory in KiB, or -1.
long ResidentKiB(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmRSS:", 0) == 0) return std::strtol(line.c_str() + 6, nullptr, 10);
  return -1;
}

TEST(SoakGame, MemoryStaysLevelAndTheRunEndsClean) {
  const char* asked = std::getenv("ENCORE_SOAK_STEPS");
  const long steps = asked ? std::atol(asked) : 2000;
  ASSERT_GE(steps, 2000);
  const std::string folder = encore_test::MakeScratchFolder();
  ASSERT_TRUE(SoakGame().WriteFile(folder + "/soak.game"));
  const std::filesystem::path cwd = std::filesystem::current_path();
  std::filesystem::current_path(folder);
  long at_1000 = -1, at_end = -1;
  const auto start = std::chrono::steady_clock::now();
  // A quarantine of freed memory that fills within the first 1,000 steps,
  // so that the sanitizer's own bookkeeping does not look like growth.
  const std::string asan =
      std::string(std::getenv("ASAN_OPTIONS") ? std::getenv("ASAN_OPTIONS") : "") +
      ":quarantine_size_mb=16";
  const REncoreRun run = encore_test::RunEncore(
      {"--headless", "--unthrottled", "--max-steps", std::to_string(steps), "soak.game"},
      {{"ASAN_OPTIONS", asan}}, 3600, [&](pid_t pid) {
        if (at_1000 < 0 && std::filesystem::exists("step1000")) at_1000 = ResidentKiB(pid);
        if (at_end < 0 && std::filesystem::exists("ended")) at_end = ResidentKiB(pid);
      });
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::filesystem::current_path(cwd);
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err.find("ERROR"), std::string::npos) << run.err;
  EXPECT_EQ(run.err.find("runtime error"), std::string::npos) << run.err;
  ASSERT_GT(at_1000, 0);
  ASSERT_GT(at_end, 0);
  const double change = 100.0 * (double(at_end) - at_1000) / at_1000;
  std::printf(
      "soak: %ld steps in %.0f s; resident memory after step 1,000: %ld KiB, at the end: "
      "%ld KiB (%+.1f %%)\n",
      steps, seconds, at_1000, at_end, change);
  EXPECT_LT(change, 5.0);
  std::filesystem::remove_all(folder);
}

}  // namespace
