/*
 * Turns each requested effect into particle settings and particles. EffectCreate first makes sure
 * both effect systems and all thirteen effect types exist. It scales the recipe's speeds,
 * increments and lives by TimingFactor, writes the chosen size's values into the kind's own type,
 * and then emits on the system below or above the instances. A kind's type is written again on
 * every call. Particles read their type's settings at every step, so a later call of the same kind
 * with another size also changes the earlier particles of that kind that are still alive.
 */
#include "particles/Particle_Effects.h"

#include <cmath>

#include "code/Code_Operator.h"
#include "code/Code_Random.h"
#include "data/Room_Class.h"
#include "particles/Particle_System.h"
#include "run/Object_Lists.h"
#include "run/Run_Main.h"

namespace {

// The effects' particle types.
enum EffectType {
  // The explosion uses two types: A for the twenty puffs thrown outward and B for the single
  // growing centre. Every other kind has one type of its own, so there are thirteen types for
  // twelve kinds.
  kExplosionA,
  kExplosionB,
  kRing,
  kEllipse,
  kFirework,
  kSmoke,
  kSmokeUp,
  kStar,
  kSpark,
  kFlare,
  kCloud,
  kRain,
  kSnow,
  // Counts the entries above and sizes REffects::types, whose initialiser holds one -1 for each
  // entry.
  kEffectTypes
};

// The indices of the two effect systems and of the effect types. They start at -1, which no slot
// table holds, so the existence checks fail on first use and EnsureMade creates everything.
struct REffects {
  int below = -1, above = -1;
  int types[kEffectTypes] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
} g_effects;

// The system at `index` with the depth of its place, made again when game
// code destroyed it.
void EnsureSystem(int& index, double depth) {
  // The depth is set only when the system is made again; a system that still exists keeps whatever
  // depth it has.
  if (!PartSystemExists(index)) {
    index = PartSystemCreate();
    PartSystemDepth(index, depth);
  }
}

// Made on first use (and again when game code destroyed one of them).
void EnsureMade() {
  EnsureSystem(g_effects.below, 100000);
  EnsureSystem(g_effects.above, -100000);
  for (int& t : g_effects.types)
    if (!PartTypeExists(t)) t = PartTypeCreate();
}

// Speeds and increments are multiplied by f and lives divided by it, so an
// effect lasts the same real time at any room speed.
double TimingFactor() {
  // Without a current room, the speed is taken as 30, which gives a factor of 1.
  const CRoom* room = g_current_room;
  const double speed = room ? room->speed : 30;
  const double fps = g_run.fps;
  // For example, a room speed of 60 at 40 fps gives 60/40 = 1.5 ≥ 1.2, so f = 30/40 = 0.75. A room
  // speed of 60 at 60 fps gives 1 < 1.2, so f = 30/60 = 0.5. Any speed or fps of 30 or less gives
  // 1.
  if (speed <= 30 || fps <= 30) return 1;
  if (speed / fps >= 1.2) return 30 / fps;
  return 30 / speed;
}

// With f = 0.5, a life of 20 steps becomes 40 steps, because the effect moves at half speed per
// step.
int Life(double steps, double f) { return RealToInt32(steps / f); }

// Three values for small, medium and large.
struct Sized {
  double small, medium, large;
  // Any size other than 0 or 2 reads as medium, matching the way EffectCreate narrows its size
  // argument.
  double operator[](int size) const { return size == 0 ? small : size == 2 ? large : medium; }
};

void SetLife(int t, Sized min, Sized max, int size, double f) {
  PartTypeLife(t, Life(min[size], f), Life(max[size], f));
}

// Star, spark and flare: one particle that shrinks.
void Twinkle(int t, int shape, int size, double f) {
  PartTypeShape(t, shape);
  const Sized grow{-0.02, -0.03, -0.04};
  // The shrink rate fits the life: 0.4 / 0.02 = 20, 0.75 / 0.03 = 25 and 1.2 / 0.04 = 30 steps. So
  // at any f the particle reaches size 0 just as it dies.
  PartTypeSize(t, Sized{0.4, 0.75, 1.2}[size], Sized{0.4, 0.75, 1.2}[size], grow[size] * f, 0);
  PartTypeOrientation(t, 0, 360, 0, 0, false);
  SetLife(t, {20, 25, 30}, {20, 25, 30}, size, f);
}

void Smoke(int t, int size, double f) {
  PartTypeShape(t, 10);
  const Sized min{0.2, 0.4, 0.4}, max{0.4, 0.7, 1};
  PartTypeSize(t, min[size], max[size], -0.01 * f, 0);
  PartTypeAlpha2(t, 0.4, 0);
  SetLife(t, {25, 30, 50}, {25, 30, 50}, size, f);
}

void SmokePuffs(int ps, int t, double x, double y, int size, std::int64_t colour) {
  // For each size, shift is half of below, so the random offsets spread the puffs around (x, y)
  // rather than to one side of it.
  const int count = static_cast<int>(Sized{6, 11, 16}[size]);
  const auto below = static_cast<std::uint32_t>(Sized{10, 30, 60}[size]);
  const double shift = Sized{5, 15, 30}[size];
  for (int i = 0; i < count; ++i) {
    const double dx = RandomBelow(below) - shift;
    const double dy = RandomBelow(below) - shift;
    PartParticlesCreateColor(ps, x + dx, y + dy, t, colour, 1);
  }
}

}  // namespace

void EffectCreate(bool above, int kind, double x, double y, int size, std::int64_t colour) {
  // Unknown kinds return before EnsureMade, so they make no systems or types.
  if (kind < 0 || kind > 11) return;
  EnsureMade();
  const int ps = above ? g_effects.above : g_effects.below;
  // Normalises the size so the Sized lookups and the per-kind tables agree on small, medium and
  // large.
  if (size != 0 && size != 2) size = 1;
  const double f = TimingFactor();
  const int* types = g_effects.types;
  const CRoom* room = g_current_room;
  // Rain and snow need the room size to place and time their drops; 640 x 480 stands in when there
  // is no current room.
  const double room_width = room ? room->width : 640, room_height = room ? room->height : 480;
  switch (kind) {
    case 0: {  // explosion
      const int a = types[kExplosionA], b = types[kExplosionB];
      const Sized start{0.1, 0.3, 0.4};
      PartTypeShape(a, 10);
      PartTypeSize(a, start[size], start[size], Sized{0.05, 0.1, 0.2}[size] * f, 0);
      PartTypeOrientation(a, 0, 360, 0, 0, false);
      PartTypeDirection(a, 0, 360, 0, 0);
      PartTypeSpeed(a, Sized{2, 4, 7}[size] * f, Sized{2, 4, 7}[size] * f,
                    Sized{-0.1, -0.18, -0.2}[size] * f, 0);
      PartTypeAlpha2(a, 0.6, 0);
      SetLife(a, {10, 12, 15}, {15, 17, 20}, size, f);
      PartTypeShape(b, 10);
      PartTypeSize(b, start[size], start[size], Sized{0.1, 0.2, 0.4}[size] * f, 0);
      PartTypeOrientation(b, 0, 360, 0, 0, false);
      PartTypeAlpha2(b, 0.8, 0);
      SetLife(b, {15, 17, 20}, {15, 17, 20}, size, f);
      // Twenty coloured puffs fly outward. A single centre particle of type B, with colour 0, is
      // made in the same place and grows in place.
      PartParticlesCreateColor(ps, x, y, a, colour, 20);
      PartParticlesCreateColor(ps, x, y, b, 0, 1);
      break;
    }
    case 1:    // ring
    case 2: {  // ellipse
      const int t = types[kind == 1 ? kRing : kEllipse];
      PartTypeShape(t, 6);
      // Only the ellipse type is squashed to half height; the ring type is never scaled here.
      if (kind == 2) PartTypeScale(t, 1, 0.5);
      const Sized grow = kind == 1 ? Sized{0.15, 0.25, 0.4} : Sized{0.2, 0.35, 0.6};
      PartTypeSize(t, 0, 0, grow[size] * f, 0);
      PartTypeAlpha2(t, 1, 0);
      SetLife(t, {10, 13, 18}, {12, 15, 20}, size, f);
      PartParticlesCreateColor(ps, x, y, t, colour, 1);
      break;
    }
    case 3: {  // firework
      const int t = types[kFirework];
      PartTypeShape(t, 8);
      PartTypeSize(t, 0.1, 0.2, 0, 0);
      PartTypeSpeed(t, 0.5 * f, Sized{3, 6, 8}[size] * f, 0, 0);
      PartTypeDirection(t, 0, 360, 0, 0);
      PartTypeAlpha2(t, 1, 0.4);
      PartTypeGravity(t, Sized{0.1, 0.15, 0.17}[size] * f, 270);
      SetLife(t, {15, 20, 30}, {25, 30, 40}, size, f);
      // The firework is the largest burst: 75, 150 or 250 particles, each with a speed between
      // 0.5·f and the size's maximum.
      PartParticlesCreateColor(ps, x, y, t, colour, static_cast<int>(Sized{75, 150, 250}[size]));
      break;
    }
    case 4:    // smoke
    case 5: {  // smoke going up
      const int t = types[kind == 4 ? kSmoke : kSmokeUp];
      Smoke(t, size, f);
      // Smoke going up differs from plain smoke only by a fixed upward direction and a speed.
      // Plain smoke keeps the type's direction and speed as they stand.
      if (kind == 5) {
        PartTypeDirection(t, 90, 90, 0, 0);
        PartTypeSpeed(t, Sized{3, 5, 6}[size] * f, Sized{4, 6, 7}[size] * f, 0, 0);
      }
      SmokePuffs(ps, t, x, y, size, colour);
      break;
    }
    case 6:
    case 7:
    case 8: {  // star, spark, flare
      const int t = types[kind == 6 ? kStar : kind == 7 ? kSpark : kFlare];
      Twinkle(t, kind == 6 ? 4 : kind == 7 ? 9 : 8, size, f);
      PartParticlesCreateColor(ps, x, y, t, colour, 1);
      break;
    }
    case 9: {  // cloud
      const int t = types[kCloud];
      PartTypeShape(t, 10);
      PartTypeSize(t, Sized{2, 4, 8}[size], Sized{2, 4, 8}[size], 0, 0);
      PartTypeScale(t, 1, 0.5);
      PartTypeAlpha3(t, 0, 0.3, 0);
      // The cloud lives 100 steps at every size, still divided by f, and fades in and then out
      // through its three alphas.
      SetLife(t, {100, 100, 100}, {100, 100, 100}, size, f);
      PartParticlesCreateColor(ps, x, y, t, colour, 1);
      break;
    }
    case 10:    // rain
    case 11: {  // snow
      const bool rain = kind == 10;
      const int t = types[rain ? kRain : kSnow];
      if (rain) {
        PartTypeShape(t, 3);
        PartTypeSize(t, 0.2, 0.3, 0, 0);
        PartTypeOrientation(t, 0, 0, 0, 0, true);
        PartTypeSpeed(t, 7 * f, 7 * f, 0, 0);
        PartTypeDirection(t, 260, 260, 0, 0);
        PartTypeAlpha1(t, 0.4);
        // The life is tied to the room height. In a 480-pixel room at f = 1, the drop lives 96
        // steps at 7 pixels a step.
        const int life = Life(0.2 * room_height, f);
        PartTypeLife(t, life, life);
      } else {
        PartTypeShape(t, 13);
        PartTypeSize(t, 0.1, 0.25, 0, 0);
        PartTypeOrientation(t, 0, 360, 0, 0, false);
        PartTypeSpeed(t, 2.5 * f, 3 * f, 0, 0);
        PartTypeDirection(t, 240, 300, 0, 20);
        PartTypeAlpha1(t, 0.6);
        const int life = Life(0.5 * room_height, f);
        PartTypeLife(t, life, life);
      }
      const int count = static_cast<int>(rain ? Sized{2, 5, 9}[size] : Sized{1, 3, 7}[size]);
      for (int i = 0; i < count; ++i) {
        // Drops start across 1.2 room widths, from 30 pixels above the top edge down to about 10
        // above it. Snow is shifted 60 pixels left.
        const double px = RandomReal() * 1.2 * room_width - (rain ? 0 : 60);
        const double py = -30.0 + RandomBelow(20);
        PartParticlesCreateColor(ps, px, py, t, colour, 1);
      }
      break;
    }
    default:
      break;
  }
}

// Before the first effect, both indices are -1. PartParticlesClear then finds no system and does
// nothing.
void EffectClear() {
  PartParticlesClear(g_effects.below);
  PartParticlesClear(g_effects.above);
}
