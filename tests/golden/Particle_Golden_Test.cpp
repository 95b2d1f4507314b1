// Particle systems and effects drawn by whole games run with a fixed seed:
// the frame of a given step repeats exactly.
#include <gtest/gtest.h>

#include <string>

#include "data/Bitmap_Class.h"
#include "data/Sprite_Class.h"
#include "golden/Golden_Frames.h"
#include "pack/Pack_Game.h"
#include "pack/Pack_Object.h"
#include "pack/Pack_Room.h"
#include "pack/Pack_Sprite.h"

namespace {

// The frame of step `step` of a room of w x h holding one instance that runs
// `code` when created; run with seed 5.
CBitmap32 CaptureParticles(GameWriter& game, int w, int h, const std::string& code, int step) {
  PackObject maker;
  maker.events.push_back({0, 0, {PackCodeAction(code)}});
  PackRoom room;
  room.width = w, room.height = h;
  room.background_color = 0x201810;
  room.instances.push_back({0, 0, AddObject(game, "maker", maker), 100001, ""});
  AddRoom(game, "room", room);
  return golden::CaptureGame(game, step, {"--seed", "5"});
}

// The fourteen built-in shapes at full size, white on the dark background,
// from pt_shape_pixel (top left) to pt_shape_snow (bottom right).
TEST(GoldenParticles, TheFourteenBuiltInShapes) {
  GameWriter game;
  const char* code =
      "ps = part_system_create();"
      "for (s = 0; s < 14; s += 1) {"
      "  t = part_type_create();"
      "  part_type_shape(t, s);"
      "  part_particles_create(ps, 32 + (s mod 7) * 64, 32 + (s div 7) * 64, t, 1);"
      "}";
  golden::ExpectMatchesGolden("particle_shapes", CaptureParticles(game, 448, 128, code, 1));
}

// Left: a burst of disks going from yellow to blue while they fade. Right:
// stars moving right that leave a trail of small fading sparks (step
// particles, blended additively), one of them made every other step.
TEST(GoldenParticles, BurstOfFadingDisksAndATrailOfStepParticles) {
  GameWriter game;
  const char* code =
      "ps = part_system_create();"
      "disk = part_type_create();"
      "part_type_shape(disk, pt_shape_disk);"
      "part_type_size(disk, 0.15, 0.3, 0, 0);"
      "part_type_speed(disk, 1, 3, -0.02, 0);"
      "part_type_direction(disk, 0, 360, 0, 0);"
      "part_type_color2(disk, c_yellow, c_blue);"
      "part_type_alpha2(disk, 1, 0.2);"
      "part_type_life(disk, 30, 40);"
      "part_particles_create(ps, 80, 90, disk, 60);"
      "spark = part_type_create();"
      "part_type_shape(spark, pt_shape_spark);"
      "part_type_size(spark, 0.1, 0.2, 0, 0);"
      "part_type_color1(spark, c_orange);"
      "part_type_alpha2(spark, 1, 0);"
      "part_type_life(spark, 15, 15);"
      "part_type_blend(spark, true);"
      "star = part_type_create();"
      "part_type_shape(star, pt_shape_star);"
      "part_type_size(star, 0.3, 0.3, 0, 0);"
      "part_type_orientation(star, 0, 0, 6, 0, false);"
      "part_type_speed(star, 2, 2, 0, 0);"
      "part_type_color1(star, c_white);"
      "part_type_life(star, 100, 100);"
      "part_type_step(star, -2, spark);"
      "part_particles_create(ps, 180, 50, star, 1);"
      "part_particles_create(ps, 180, 130, star, 1);";
  golden::ExpectMatchesGolden("particles_burst_trail", CaptureParticles(game, 320, 180, code, 20));
}

// Left: a stream of drops from a line at the top falls with gravity onto a
// floor (a vertical-kind deflector) and bounces with friction. Right: an
// attractor in the middle pulls the particles streaming from a ring around
// it; a destroyer at its centre removes those that arrive.
TEST(GoldenParticles, StreamWithGravityOnADeflectorAndAnAttractor) {
  GameWriter game;
  const char* code =
      "ps = part_system_create();"
      "drop = part_type_create();"
      "part_type_shape(drop, pt_shape_sphere);"
      "part_type_size(drop, 0.1, 0.1, 0, 0);"
      "part_type_color1(drop, c_aqua);"
      "part_type_speed(drop, 0, 0.5, 0, 0);"
      "part_type_direction(drop, 0, 360, 0, 0);"
      "part_type_gravity(drop, 0.25, 270);"
      "part_type_life(drop, 60, 60);"
      "e = part_emitter_create(ps);"
      "part_emitter_region(ps, e, 20, 140, 10, 20, ps_shape_rectangle, ps_distr_linear);"
      "part_emitter_stream(ps, e, drop, 3);"
      "d = part_deflector_create(ps);"
      "part_deflector_region(ps, d, 0, 160, 140, 180);"
      "part_deflector_kind(ps, d, ps_deflect_vertical);"
      "part_deflector_friction(ps, d, 1);"
      "dot = part_type_create();"
      "part_type_shape(dot, pt_shape_flare);"
      "part_type_size(dot, 0.15, 0.15, 0, 0);"
      "part_type_color_mix(dot, c_lime, c_fuchsia);"
      "part_type_life(dot, 80, 80);"
      "r = part_emitter_create(ps);"
      "part_emitter_region(ps, r, 170, 310, 20, 160, ps_shape_ellipse, ps_distr_invgaussian);"
      "part_emitter_stream(ps, r, dot, 2);"
      "a = part_attractor_create(ps);"
      "part_attractor_position(ps, a, 240, 90);"
      "part_attractor_force(ps, a, 0.08, 100, ps_force_constant, true);"
      "k = part_destroyer_create(ps);"
      "part_destroyer_region(ps, k, 234, 246, 84, 96, ps_shape_ellipse);";
  golden::ExpectMatchesGolden("particles_stream_attract",
                              CaptureParticles(game, 320, 180, code, 40));
}

// The twelve effects in their medium size, one per cell of a 4 x 3 grid;
// each cell has a grey square at depth 0 in its middle. Even kinds are made
// below the instances, odd kinds above them; rain and snow fall over the
// whole room.
TEST(GoldenParticles, TheTwelveEffectsBelowAndAboveTheInstances) {
  GameWriter game;
  CSprite square;
  square.width = square.height = 24;
  square.xorigin = square.yorigin = 12;
  square.transparent = false, square.precise = false;
  square.images.push_back(CBitmap32(24, 24, 0xFF808080u));
  PackObject block;
  block.sprite_index = PackSprite(game, "square", square);
  const int blocks = AddObject(game, "block", block);
  PackObject maker;
  maker.events.push_back(
      {0,
       0,
       {PackCodeAction("for (k = 0; k < 12; k += 1) {"
                       "  cx = 40 + (k mod 4) * 80; cy = 40 + (k div 4) * 80;"
                       "  if (k mod 2 == 0) effect_create_below(k, cx, cy, 1, c_orange);"
                       "  else effect_create_above(k, cx, cy, 1, c_aqua);"
                       "}")}});
  PackRoom room;
  room.width = 320, room.height = 240;
  room.background_color = 0x201810;
  int id = 100001;
  for (int k = 0; k < 12; ++k)
    room.instances.push_back({40 + (k % 4) * 80, 40 + (k / 4) * 80, blocks, id++, ""});
  room.instances.push_back({0, 0, AddObject(game, "maker", maker), id++, ""});
  AddRoom(game, "room", room);
  golden::ExpectMatchesGolden("effects_twelve", golden::CaptureGame(game, 6, {"--seed", "5"}));
}

}  // namespace
