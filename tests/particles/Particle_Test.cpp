// Particle systems without drawing: counts after bursts, lifetimes, step and
// death particles, colours and alphas over a life, the elements acting on
// particles (destroyers, deflectors, changers, attractors), repeatable runs
// from one seed, and calls with indices that do not exist.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "code/Code_Function.h"
#include "code/Code_Random.h"
#include "graphics/Graphics_Draw.h"
#include "particles/Particle_Effects.h"
#include "particles/Particle_System.h"

namespace {

// Every test starts from no types and no systems.
class Particles : public ::testing::Test {
 protected:
  void SetUp() override {
    // Each test starts from an empty particle state and one seed, so its random draws repeat from
    // run to run.
    PartResetAll();
    RandomSeed(12345);
  }
  // Reset again afterwards, so systems a test leaves behind never reach the next test.
  void TearDown() override { PartResetAll(); }
};

// A system with one type whose particles stand still and live `life` steps.
struct RStill {
  int ps, type;
  // The system is made before the type, in the order the members are declared. Minimum and maximum
  // life are equal, so every particle lives exactly life updates.
  explicit RStill(int life) : ps(PartSystemCreate()), type(PartTypeCreate()) {
    PartTypeLife(type, life, life);
  }
  // i must be below the particle count; the array is read directly.
  const RParticle& At(int i) const { return PartSystem(ps)->particles[std::size_t(i)]; }
};

TEST_F(Particles, BurstsCountAndParticlesLiveExactlyTheirLife) {
  RStill s(5);
  // 30 made directly and 20 from the burst give 50.
  PartParticlesCreate(s.ps, 10, 10, s.type, 30);
  const int emitter = PartEmitterCreate(s.ps);
  PartEmitterRegion(s.ps, emitter, 0, 100, 0, 100, kRegionEllipse, 1);
  PartEmitterBurst(s.ps, emitter, s.type, 20);
  EXPECT_EQ(PartParticlesCount(s.ps), 50);
  // With a life of 5, the particles outlast four updates and go on the fifth.
  for (int step = 1; step <= 4; ++step) {
    PartSystemUpdate(s.ps);
    EXPECT_EQ(PartParticlesCount(s.ps), 50) << "after update " << step;
  }
  PartSystemUpdate(s.ps);
  EXPECT_EQ(PartParticlesCount(s.ps), 0);
}

TEST_F(Particles, EmittedPointsStayInTheirRegionAndShape) {
  RStill s(100);
  const int e = PartEmitterCreate(s.ps);
  struct Case {
    int shape, distribution;
  };
  for (const Case c : {Case{kRegionRectangle, 0}, Case{kRegionEllipse, 1}, Case{kRegionDiamond, 2},
                       Case{kRegionLine, 2}, Case{kRegionEllipse, 2}}) {
    PartParticlesClear(s.ps);
    // x 100..200 and y 50..90, with centre (150, 70) and half sizes 50 and 20.
    PartEmitterRegion(s.ps, e, 100, 200, 50, 90, c.shape, c.distribution);
    PartEmitterBurst(s.ps, e, s.type, 500);
    ASSERT_EQ(PartParticlesCount(s.ps), 500);
    for (int i = 0; i < 500; ++i) {
      const double x = s.At(i).x, y = s.At(i).y;
      ASSERT_TRUE(x >= 100 && x <= 200 && y >= 50 && y <= 90) << c.shape << ": " << x << ", " << y;
      // px and py scale a point into -1..1 about the centre: (200, 90) becomes (1, 1) and (100,
      // 50) becomes (-1, -1).
      const double px = (x - 150) / 50, py = (y - 70) / 20;
      if (c.shape == kRegionEllipse) {
        ASSERT_LE(px * px + py * py, 1 + 1e-9);
      } else if (c.shape == kRegionDiamond) {
        ASSERT_LE(std::abs(px) + std::abs(py), 1 + 1e-9);
      } else if (c.shape == kRegionLine) {
        // Points on a line region fall on the diagonal from (100, 50) to (200, 90), where px
        // equals py.
        ASSERT_NEAR(px, py, 1e-9);  // the diagonal
      }
    }
  }
  // A region without width still emits: a vertical line.
  PartParticlesClear(s.ps);
  // xmin and xmax are both 40.
  PartEmitterRegion(s.ps, e, 40, 40, 0, 100, kRegionRectangle, 0);
  PartEmitterBurst(s.ps, e, s.type, 10);
  ASSERT_EQ(PartParticlesCount(s.ps), 10);
  for (int i = 0; i < 10; ++i) EXPECT_EQ(s.At(i).x, 40);
}

TEST_F(Particles, StreamsEmitEveryUpdateAndNegativeNumbersByChance) {
  RStill s(1000);
  const int e = PartEmitterCreate(s.ps);
  PartEmitterRegion(s.ps, e, 0, 10, 0, 10, kRegionRectangle, 0);
  // A stream of 3 makes 3 particles each update, so ten updates make 30, and none die within a
  // life of 1000.
  PartEmitterStream(s.ps, e, s.type, 3);
  for (int i = 0; i < 10; ++i) PartSystemUpdate(s.ps);
  EXPECT_EQ(PartParticlesCount(s.ps), 30);
  // -10: one particle about every ten updates.
  PartEmitterStream(s.ps, e, s.type, -10);
  PartParticlesClear(s.ps);
  for (int i = 0; i < 900; ++i) PartSystemUpdate(s.ps);
  // 900 updates at about one in ten expect 90, and the margin of 30 allows for chance.
  EXPECT_NEAR(PartParticlesCount(s.ps), 90, 30);
}

TEST_F(Particles, StepAndDeathParticles) {
  RStill s(3);
  const int child = PartTypeCreate();
  PartTypeLife(child, 100, 100);
  // Each update of a living parent makes 2 children, and its death makes 5.
  PartTypeStep(s.type, 2, child);
  PartTypeDeath(s.type, 5, child);
  PartParticlesCreate(s.ps, 0, 0, s.type, 1);
  // Updates 1 and 2: two step particles each; update 3: the parent dies
  // and leaves five.
  PartSystemUpdate(s.ps);
  // One parent and its first two children.
  EXPECT_EQ(PartParticlesCount(s.ps), 3);
  // Index 1 is the first child.
  EXPECT_EQ(s.At(1).age, 0);  // made in this update, not aged in it
  PartSystemUpdate(s.ps);
  EXPECT_EQ(PartParticlesCount(s.ps), 5);
  PartSystemUpdate(s.ps);
  EXPECT_EQ(PartParticlesCount(s.ps), 9);
  // Index 0 now holds a child, so the dead parent is gone from the front of the array.
  EXPECT_EQ(s.At(0).type, child);
  // A step number of -10 makes one particle about every ten steps.
  const int parent = PartTypeCreate();
  PartTypeLife(parent, 100000, 100000);
  PartTypeStep(parent, -10, child);
  PartSystemClear(s.ps);
  PartParticlesCreate(s.ps, 0, 0, parent, 10);
  for (int i = 0; i < 100; ++i) PartSystemUpdate(s.ps);
  // Ten parents over 100 updates, each making about one child per ten updates, give about 100
  // children beyond the 10 parents.
  EXPECT_NEAR(PartParticlesCount(s.ps) - 10, 100, 35);
}

TEST_F(Particles, ParticlesThatMultiplyStopAtTheLimitOfASystem) {
  RStill s(1000);
  // Each particle makes 3 more of its own type per update, so the count grows fourfold: 4^11 =
  // 4194304 after 11 updates. The count must stop at kMaxParticles instead.
  PartTypeStep(s.type, 3, s.type);
  PartParticlesCreate(s.ps, 0, 0, s.type, 1);
  for (int i = 0; i < 11; ++i) PartSystemUpdate(s.ps);
  EXPECT_EQ(PartParticlesCount(s.ps), kMaxParticles);
  // Asking for two billion more adds none past the limit.
  PartParticlesCreate(s.ps, 0, 0, s.type, 2000000000);
  EXPECT_EQ(PartParticlesCount(s.ps), kMaxParticles);
}

TEST_F(Particles, LifeZeroDiesInItsFirstUpdate) {
  RStill s(0);
  // A life of 0 still gives the particle a place until the first update.
  PartParticlesCreate(s.ps, 0, 0, s.type, 4);
  EXPECT_EQ(PartParticlesCount(s.ps), 4);
  PartSystemUpdate(s.ps);
  EXPECT_EQ(PartParticlesCount(s.ps), 0);
}

TEST_F(Particles, AlphaAndColourFollowTheLife) {
  RStill s(10);
  // Alpha goes from 1 to 0 over a life of 10.
  PartTypeAlpha2(s.type, 1, 0);
  PartTypeColor2(s.type, 0x0000FF, 0xFF0000);
  const int three = PartTypeCreate();
  PartTypeLife(three, 10, 10);
  PartTypeColor3(three, 0x0000FF, 0x00FF00, 0xFF0000);
  PartParticlesCreate(s.ps, 0, 0, s.type, 1);
  PartParticlesCreate(s.ps, 0, 0, three, 1);
  EXPECT_EQ(s.At(0).alpha, 1);
  for (int i = 0; i < 5; ++i) PartSystemUpdate(s.ps);
  // After 5 of 10 updates alpha is 1 - 5/10 = 0.5.
  EXPECT_DOUBLE_EQ(s.At(0).alpha, 0.5);
  EXPECT_EQ(s.At(1).colour, 0x00FF00);  // three colours: the second at half the life
  for (int i = 0; i < 4; ++i) PartSystemUpdate(s.ps);
  EXPECT_EQ(s.At(0).age, 9);
  // At age 9 alpha is 1 - 9/10 = 0.1, compared with a tolerance for rounding.
  EXPECT_NEAR(s.At(0).alpha, 0.1, 1e-12);
  // At 9/10 of the life the colour merges the two ends with weight 0.9.
  EXPECT_EQ(s.At(0).colour, MergeColor(0x0000FF, 0xFF0000, 0.9));
}

TEST_F(Particles, ColourGivenAtCreationLastsUntilTheFirstUpdateOfATwoColourType) {
  RStill s(10);
  PartTypeColor2(s.type, 0x0000FF, 0xFF0000);
  const int mix = PartTypeCreate();
  PartTypeColorMix(mix, 0x0000FF, 0xFF0000);
  // The creation colour is shown until the type's own colours take over.
  PartParticlesCreateColor(s.ps, 0, 0, s.type, 0x00FF00, 1);
  PartParticlesCreateColor(s.ps, 0, 0, mix, 0x00FF00, 1);
  EXPECT_EQ(s.At(0).colour, 0x00FF00);
  PartSystemUpdate(s.ps);
  // At the first update the age is 1 of 10, so the weight is 0.1.
  EXPECT_EQ(s.At(0).colour, MergeColor(0x0000FF, 0xFF0000, 0.1));
  EXPECT_EQ(s.At(1).colour, 0x00FF00);  // a mixed colour is kept
}

// Particles moving right at 2 pixels a step from x = 0 .. 9 along y = 5.
struct RMoving : RStill {
  RMoving() : RStill(1000) {
    PartTypeSpeed(type, 2, 2, 0, 0);
    // One particle per call, so index i starts at x = i.
    for (int x = 0; x < 10; ++x) PartParticlesCreate(ps, x, 5, type, 1);
  }
};

TEST_F(Particles, DestroyerEmptiesItsRegionOnly) {
  RMoving s;
  const int d = PartDestroyerCreate(s.ps);
  // A rectangle from x 4 to 7.5 over y 0..10.
  PartDestroyerRegion(s.ps, d, 4, 7.5, 0, 10, kRegionRectangle);
  PartSystemUpdate(s.ps);  // x = 2 .. 11: 4, 5, 6, 7 go
  EXPECT_EQ(PartParticlesCount(s.ps), 6);
  for (int i = 0; i < PartParticlesCount(s.ps); ++i)
    EXPECT_TRUE(s.At(i).x < 4 || s.At(i).x > 7.5) << s.At(i).x;
  // An ellipse misses the corners of its box (the particles moving along
  // y = 5 and the three still ones at (1, 1)); its centre empties.
  PartTypeSpeed(s.type, 0, 0, 0, 0);
  PartDestroyerRegion(s.ps, d, 0, 100, 0, 100, kRegionEllipse);
  PartParticlesCreate(s.ps, 1, 1, s.type, 3);
  PartParticlesCreate(s.ps, 50, 50, s.type, 3);
  PartSystemUpdate(s.ps);
  // The six moving particles and the three at (1, 1) stay; the three at (50, 50) go.
  EXPECT_EQ(PartParticlesCount(s.ps), 9);
  // A region without area does nothing.
  PartDestroyerClear(s.ps, d);
  PartParticlesCreate(s.ps, 0, 0, s.type, 3);
  PartSystemUpdate(s.ps);
  // Nothing is destroyed, so 9 + 3 = 12.
  EXPECT_EQ(PartParticlesCount(s.ps), 12);
}

TEST_F(Particles, DeflectorsBounceAndChangersChangeType) {
  RMoving s;
  const int other = PartTypeCreate();
  PartTypeLife(other, 1000, 1000);
  const int d = PartDeflectorCreate(s.ps);
  // The deflector covers x 10..20 and y 0..10.
  PartDeflectorRegion(s.ps, d, 10, 20, 0, 10);
  PartDeflectorKind(s.ps, d, 1);  // horizontal: turns back in x
  PartDeflectorFriction(s.ps, d, 0.5);
  PartSystemUpdate(s.ps);  // the particle from 9 reaches 11, is sent back to 7
  // Index 9 is the particle that started at x = 9, the last one made.
  const RParticle& p = s.At(9);
  EXPECT_DOUBLE_EQ(p.x, 7);
  EXPECT_DOUBLE_EQ(p.direction, 180);
  // Speed 2 less friction 0.5 leaves 1.5.
  EXPECT_DOUBLE_EQ(p.speed, 1.5);
  const int c = PartChangerCreate(s.ps);
  // The changer covers x -1..5 and y 0..10.
  PartChangerRegion(s.ps, c, -1, 5, 0, 10, kRegionRectangle);
  PartChangerTypes(s.ps, c, s.type, other);
  PartChangerKind(s.ps, c, 2);  // motion: the new type's speed 0
  PartSystemUpdate(s.ps);       // those now at 4, 4.5 and 5 change
  int changed = 0;
  for (int i = 0; i < PartParticlesCount(s.ps); ++i)
    if (s.At(i).type == other) {
      ++changed;
      EXPECT_EQ(s.At(i).speed, 0);
    }
  EXPECT_EQ(changed, 3);
}

TEST_F(Particles, AttractorsPullWithinTheirDistance) {
  RStill s(1000);
  const int a = PartAttractorCreate(s.ps);
  PartAttractorPosition(s.ps, a, 100, 0);
  // Force 2 within a distance of 50, kind 0, additive.
  PartAttractorForce(s.ps, a, 2, 50, 0, true);
  PartParticlesCreate(s.ps, 60, 0, s.type, 1);  // 40 away: pulled
  PartParticlesCreate(s.ps, 0, 0, s.type, 1);   // 100 away: left alone
  PartSystemUpdate(s.ps);
  // 60 is 40 from the attractor, inside 50, so the full force moves it 2 toward x = 100.
  EXPECT_DOUBLE_EQ(s.At(0).x, 62);
  EXPECT_DOUBLE_EQ(s.At(0).direction, 0);
  EXPECT_DOUBLE_EQ(s.At(1).x, 0);
  PartSystemUpdate(s.ps);  // additive: the pull adds to the speed
  // Additive: the speed 2 gains another 2, and 62 becomes 66.
  EXPECT_DOUBLE_EQ(s.At(0).x, 66);
  // Linear: the pull falls off towards the edge of the distance.
  PartAttractorForce(s.ps, a, 2, 50, 1, false);
  PartParticlesClear(s.ps);
  PartParticlesCreate(s.ps, 75, 0, s.type, 1);
  PartSystemUpdate(s.ps);
  EXPECT_DOUBLE_EQ(s.At(0).x, 76);  // 2 * (50 - 25) / 50
  PartSystemUpdate(s.ps);           // not additive: no speed kept
  EXPECT_DOUBLE_EQ(s.At(0).speed, 0);
}

// The positions of a system after some updates of a lively type.
std::vector<double> RunWithSeed(std::uint32_t seed) {
  // Reset and reseeded here because one test calls this three times within a single fixture.
  PartResetAll();
  RandomSeed(seed);
  RStill s(30);
  PartTypeSpeed(s.type, 1, 4, -0.05, 0.5);
  PartTypeDirection(s.type, 0, 360, 1, 10);
  PartTypeGravity(s.type, 0.2, 270);
  PartTypeColorHsv(s.type, 0, 255, 100, 200, 200, 255);
  const int e = PartEmitterCreate(s.ps);
  PartEmitterRegion(s.ps, e, 0, 100, 0, 100, kRegionDiamond, 1);
  PartEmitterStream(s.ps, e, s.type, 5);
  for (int i = 0; i < 40; ++i) PartSystemUpdate(s.ps);
  std::vector<double> out;
  for (const RParticle& p : PartSystem(s.ps)->particles)
    out.insert(out.end(), {p.x, p.y, double(p.colour)});
  return out;
}

TEST_F(Particles, OneSeedGivesTheSameParticles) {
  const std::vector<double> a = RunWithSeed(7), b = RunWithSeed(7), c = RunWithSeed(8);
  // 5 particles per update with a life of 30 leave 5 * 30 = 150 alive after 40 updates, three
  // values each.
  EXPECT_EQ(a.size(), 150u * 3);
  EXPECT_EQ(a, b);
  EXPECT_NE(a, c);
}

TEST_F(Particles, UpdatesReuseTheParticleArray) {
  RStill s(20);
  const int e = PartEmitterCreate(s.ps);
  PartEmitterRegion(s.ps, e, 0, 100, 0, 100, kRegionRectangle, 0);
  // 100 per update with a life of 20 settle at 2000 particles.
  PartEmitterStream(s.ps, e, s.type, 100);
  for (int i = 0; i < 30; ++i) PartSystemUpdate(s.ps);
  const RParticle* array = PartSystem(s.ps)->particles.data();
  for (int i = 0; i < 100; ++i) PartSystemUpdate(s.ps);
  // Once the count has settled, updates keep the same storage and do not reallocate it.
  EXPECT_EQ(PartSystem(s.ps)->particles.data(), array);
  EXPECT_EQ(PartParticlesCount(s.ps), 2000);
}

TEST_F(Particles, TheLoopUpdatesAndDrawsOnlyAutomaticSystemsByDepth) {
  const int a = PartSystemCreate(), b = PartSystemCreate(), c = PartSystemCreate();
  const int type = PartTypeCreate();
  PartTypeLife(type, 1, 1);
  PartSystemDepth(a, 10);
  PartSystemDepth(b, -5);
  PartSystemDepth(c, 10.004);
  // b is not updated by the loop, so its two particles with a life of 1 survive.
  PartSystemAutomaticUpdate(b, false);
  for (int ps : {a, b, c}) PartParticlesCreate(ps, 0, 0, type, 2);
  PartSystemsUpdateAll();
  EXPECT_EQ(PartParticlesCount(a) + PartParticlesCount(c), 0);
  EXPECT_EQ(PartParticlesCount(b), 2);
  // The answer is the greatest depth of a drawn system below the bound: 10.004, then 10, then -5.
  EXPECT_EQ(PartSystemsHighestDepthBelow(INFINITY), 10.004);
  EXPECT_EQ(PartSystemsHighestDepthBelow(10.004), 10);
  EXPECT_EQ(PartSystemsHighestDepthBelow(10), -5);
  PartSystemAutomaticDraw(b, false);
  // With b no longer drawn nothing lies below 10, and -1e9 comes back.
  EXPECT_EQ(PartSystemsHighestDepthBelow(10), -1e9);
}

TEST_F(Particles, IndicesCountLowestFreeFirstAndClearKeepsKindAndShape) {
  const int t0 = PartTypeCreate(), t1 = PartTypeCreate();
  PartTypeDestroy(t0);
  // A destroyed type's index is handed out again first; the next new one follows t1.
  EXPECT_EQ(PartTypeCreate(), t0);
  EXPECT_EQ(PartTypeCreate(), t1 + 1);
  const int ps = PartSystemCreate();
  const int a = PartAttractorCreate(ps);
  PartAttractorForce(ps, a, 3, 10, 2, false);
  PartAttractorClear(ps, a);
  // Clearing keeps the kind, 2, and resets the force to 0 and additive to true.
  EXPECT_EQ(PartSystem(ps)->attractors[0].kind, 2);
  EXPECT_EQ(PartSystem(ps)->attractors[0].force, 0);
  EXPECT_TRUE(PartSystem(ps)->attractors[0].additive);
  const int d = PartDestroyerCreate(ps);
  PartDestroyerRegion(ps, d, 0, 1, 0, 1, kRegionDiamond);
  PartDestroyerClear(ps, d);
  // Clearing keeps the shape and zeroes the bounds.
  EXPECT_EQ(PartSystem(ps)->destroyers[0].region.shape, kRegionDiamond);
  EXPECT_EQ(PartSystem(ps)->destroyers[0].region.xmax, 0);
  PartDestroyerDestroy(ps, d);
  EXPECT_FALSE(PartDestroyerExists(ps, d));
  // A destroyed element's index is used again before a new one.
  EXPECT_EQ(PartDestroyerCreate(ps), d);
  EXPECT_EQ(PartDestroyerCreate(ps), d + 1);
}

// Calls through the built-in functions with a system, type or element that
// never existed or was destroyed: nothing happens and queries answer 0.
TEST_F(Particles, CallsWithIndicesThatDoNotExistAreHarmless) {
  const int ps = PartSystemCreate(), type = PartTypeCreate();
  const int gone_ps = PartSystemCreate(), gone_type = PartTypeCreate();
  const int emitter = PartEmitterCreate(ps);
  PartSystemDestroy(gone_ps);
  PartTypeDestroy(gone_type);
  PartEmitterDestroy(ps, emitter);
  // Looks up the built-in by name and pads or cuts args to its argc with 1s. It calls the handler
  // with null as its first two arguments and returns the real part of the result.
  const auto call = [](const std::string& name, std::vector<double> args) {
    const int id = BuiltinFunctionIndex(name);
    EXPECT_GE(id, 0) << name;
    if (id < 0) return 0.0;
    args.resize(std::size_t(BuiltinFunction(id).argc), 1);
    std::vector<RValue> values;
    for (double v : args) values.push_back(RValue::Real(v));
    RValue result = RValue::Real(0);
    BuiltinFunction(id).handler(nullptr, nullptr, int(values.size()), result, values.data());
    return result.real;
  };
  // A destroyed system, a negative index, one never made, and one beyond the range of a 32-bit
  // int.
  const double bad_systems[] = {double(gone_ps), -1, 99, 1e12};
  const double bad_types[] = {double(gone_type), -1, 99};
  const char* element_kinds[] = {"emitter", "attractor", "destroyer", "deflector", "changer"};
  for (double bad : bad_systems) {
    for (const char* name :
         {"part_system_destroy", "part_system_clear", "part_system_draw_order", "part_system_depth",
          "part_system_position", "part_system_automatic_update", "part_system_automatic_draw",
          "part_system_update", "part_system_drawit", "part_particles_create",
          "part_particles_create_color", "part_particles_clear"})
      call(name, {bad});
    EXPECT_EQ(call("part_system_exists", {bad}), 0);
    EXPECT_EQ(call("part_particles_count", {bad}), 0);
    for (const char* kind : element_kinds) {
      const std::string k = std::string("part_") + kind;
      // Creating an element in a missing system answers -1.
      EXPECT_EQ(call(k + "_create", {bad}), -1) << k;
      EXPECT_EQ(call(k + "_exists", {bad, 0}), 0) << k;
      for (const char* op : {"_destroy", "_destroy_all", "_clear"}) call(k + op, {bad, 0});
    }
  }
  for (double bad : bad_types) {
    EXPECT_EQ(call("part_type_exists", {bad}), 0);
    for (const char* name : {"part_type_destroy",   "part_type_clear",     "part_type_shape",
                             "part_type_sprite",    "part_type_size",      "part_type_scale",
                             "part_type_life",      "part_type_step",      "part_type_death",
                             "part_type_speed",     "part_type_direction", "part_type_orientation",
                             "part_type_gravity",   "part_type_color_mix", "part_type_color_rgb",
                             "part_type_color_hsv", "part_type_color1",    "part_type_color2",
                             "part_type_color3",    "part_type_color",     "part_type_alpha1",
                             "part_type_alpha2",    "part_type_alpha3",    "part_type_alpha",
                             "part_type_blend"})
      call(name, {bad});
    // A bad type in a system that exists.
    call("part_particles_create", {double(ps), 0, 0, bad, 10});
    call("part_particles_create_color", {double(ps), 0, 0, bad, 255, 10});
  }
  // Elements that never existed or were destroyed, in a system that exists.
  for (double bad : {double(emitter), -1.0, 5.0}) {
    for (const char* kind : element_kinds) {
      const std::string k = std::string("part_") + kind;
      EXPECT_EQ(call(k + "_exists", {double(ps), bad}), 0) << k;
      call(k + "_destroy", {double(ps), bad});
      call(k + "_clear", {double(ps), bad});
    }
    for (const char* name :
         {"part_emitter_region", "part_emitter_burst", "part_emitter_stream",
          "part_attractor_position", "part_attractor_force", "part_destroyer_region",
          "part_deflector_region", "part_deflector_kind", "part_deflector_friction",
          "part_changer_region", "part_changer_kind", "part_changer_types"})
      call(name, {double(ps), bad});
  }
  // A type destroyed while its particles live: they stay, still and unseen.
  PartParticlesCreate(ps, 0, 0, type, 3);
  PartTypeDestroy(type);
  PartSystemUpdate(ps);
  EXPECT_EQ(PartParticlesCount(ps), 3);
  EXPECT_EQ(PartParticlesCount(ps), call("part_particles_count", {double(ps)}));
  // Effects of kinds that do not exist do nothing.
  call("effect_create_above", {12, 0, 0, 1, 0});
  call("effect_create_below", {-1, 0, 0, 1, 0});
  call("effect_clear", {});
}

TEST_F(Particles, EffectsMakeTheirParticlesAndEffectClearRemovesThem) {
  // The effects' two systems are expected at before + 1 and before + 2.
  const int before = PartSystemCreate();
  // Kind, size, particles made.
  struct Case {
    int kind, size, count;
  };
  for (const Case c :
       {Case{0, 0, 21}, Case{1, 1, 1}, Case{3, 0, 75}, Case{3, 2, 250}, Case{4, 1, 11},
        Case{5, 2, 16}, Case{9, 7, 1}, Case{10, 2, 9}, Case{11, 0, 1}}) {
    EffectClear();
    // true asks for the effect above the instances, in system before + 2.
    EffectCreate(true, c.kind, 100, 100, c.size, 0xFFFFFF);
    int total = 0;
    for (int ps = before + 1; ps < before + 3; ++ps) total += PartParticlesCount(ps);
    // The total over both systems counts particles of either kind of system.
    EXPECT_EQ(total, c.count) << "kind " << c.kind << " size " << c.size;
  }
  // false puts the effect below the instances, in system before + 1.
  EffectCreate(false, 6, 0, 0, 1, 0);
  EXPECT_EQ(PartSystem(before + 1)->depth, 100000);  // the system below the instances
  EXPECT_EQ(PartSystem(before + 2)->depth, -100000);
  EXPECT_EQ(PartParticlesCount(before + 1), 1);
  EffectClear();
  EXPECT_EQ(PartParticlesCount(before + 1) + PartParticlesCount(before + 2), 0);
  // Rain falls over the whole room, whatever x is given.
  for (int i = 0; i < 50; ++i) EffectCreate(true, 10, -5000, -5000, 2, 0);
  double most = 0;
  for (const RParticle& p : PartSystem(before + 2)->particles) {
    EXPECT_GE(p.x, 0);
    EXPECT_LT(p.y, -10);
    most = std::max(most, p.x);
  }
  // Some drop lies beyond x = 600, far from the -5000 given.
  EXPECT_GT(most, 600);
}

}  // namespace

// A fingerprint of every field of every particle of a system that uses every
// feature of the update at once: step and death particles, increments,
// wiggles, gravity, both kinds of attractor, deflectors, changers,
// destroyers, colours over life and negative start speeds and sizes, with a
// changer and without one. Its
// value was taken from the straightforward update; a faster update must give
// bit for bit the same particles, or games seeded alike would differ.
std::uint64_t FingerprintOfLivelySystem(bool changer) {
  // Seeded before anything is made, so every random draw of the run repeats.
  RandomSeed(99);
  const int ps = PartSystemCreate();
  const int a = PartTypeCreate(), b = PartTypeCreate(), c = PartTypeCreate();
  PartTypeLife(a, 20, 40);
  PartTypeSpeed(a, -1, 3, 0.02, 0.3);
  PartTypeDirection(a, 0, 360, 2, 15);
  PartTypeGravity(a, 0.05, 270);
  PartTypeColor2(a, 0x0000FF, 0xFF8800);
  PartTypeAlpha3(a, 1, 0.25, 0.7);
  PartTypeSize(a, -0.2, 0.6, 0.01, 0.1);
  PartTypeOrientation(a, 0, 90, 3, 5, true);
  PartTypeStep(a, -4, b);
  PartTypeDeath(a, 2, c);
  PartTypeLife(b, 10, 30);
  PartTypeSpeed(b, 0.5, 2, 0, 0);
  PartTypeDirection(b, 0, 360, 0, 0);
  PartTypeColor3(b, 0x00FF00, 0xFFFFFF, 0x202020);
  PartTypeAlpha2(b, 1, 0);
  PartTypeLife(c, 5, 15);
  PartTypeSpeed(c, 0, 1.5, -0.05, 0);
  PartTypeDirection(c, 80, 100, 0, 0);
  PartTypeColorMix(c, 0x123456, 0xABCDEF);
  const int e = PartEmitterCreate(ps);
  PartEmitterRegion(ps, e, 50, 150, 40, 120, kRegionEllipse, 1);
  PartEmitterStream(ps, e, a, 6);
  const int e2 = PartEmitterCreate(ps);
  PartEmitterRegion(ps, e2, 0, 200, 0, 200, kRegionRectangle, 0);
  PartEmitterStream(ps, e2, b, -2);
  const int at = PartAttractorCreate(ps);
  PartAttractorPosition(ps, at, 100, 80);
  PartAttractorForce(ps, at, 0.4, 60, 1, false);
  const int at2 = PartAttractorCreate(ps);
  PartAttractorPosition(ps, at2, 20, 20);
  PartAttractorForce(ps, at2, 0.1, 40, 2, true);
  const int d = PartDeflectorCreate(ps);
  PartDeflectorRegion(ps, d, 0, 200, 150, 170);
  PartDeflectorFriction(ps, d, 0.1);
  if (changer) {
    const int ch = PartChangerCreate(ps);
    PartChangerRegion(ps, ch, 140, 190, 0, 60, kRegionDiamond);
    PartChangerTypes(ps, ch, b, c);
    PartChangerKind(ps, ch, 2);
  }
  const int de = PartDestroyerCreate(ps);
  PartDestroyerRegion(ps, de, 0, 30, 100, 200, kRegionEllipse);
  // The hash xors each value in and multiplies the result, starting from a fixed value, so both
  // the values and their order affect it.
  std::uint64_t h = 1469598103934665603u;
  const auto mix = [&h](std::uint64_t v) { h = (h ^ v) * 1099511628211u; };
  // Copying the double's bytes keeps every bit, so -0.0 and 0.0 hash differently.
  const auto bits = [](double v) {
    std::uint64_t u;
    std::memcpy(&u, &v, sizeof u);
    return u;
  };
  for (int step = 0; step < 80; ++step) {
    PartSystemUpdate(ps);
    // The state is hashed after 20, 40, 60 and 80 updates.
    if (step % 20 != 19) continue;
    mix(std::uint64_t(PartParticlesCount(ps)));
    for (const RParticle& p : PartSystem(ps)->particles) {
      for (double v :
           {p.x, p.y, p.xprevious, p.yprevious, p.speed, p.direction, p.angle, p.alpha, p.size})
        mix(bits(v));
      // Through uint32, a negative int hashes as its 32-bit pattern, not sign-extended to 64 bits.
      for (int v : {p.type, p.age, p.life, int(p.colour), p.subimage, p.seed})
        mix(std::uint64_t(std::uint32_t(v)));
    }
  }
  return h;
}

TEST_F(Particles, TheUpdateGivesExactlyTheParticlesItAlwaysGave) {
  // The two values differ only by whether the changer is present. A change to any field or to the
  // order of random draws changes the fingerprint.
  EXPECT_EQ(FingerprintOfLivelySystem(true), 18092458216690545700u);
  // The state is reset between the two runs so the second starts from no systems and no types.
  PartResetAll();
  EXPECT_EQ(FingerprintOfLivelySystem(false), 16865798866187419226u);
}
