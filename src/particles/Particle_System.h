// Particle systems: the particle types shared by every system, the systems
// with their live particles, and the emitters, attractors, destroyers,
// deflectors and changers that act on them; updating a system once a step
// and drawing it. The ready-made effects live in Particle_Effects.h.
//
// Every operation is a plain function on indices, called by the built-in
// functions and by the action library alike. A type, system or element
// index that does not exist makes an operation do nothing and a query
// answer 0 (false); nothing here reports errors.
//
// The live particles of a system are one packed array that only grows: an
// update ages, moves, colours and removes them in one pass in place, so a
// step allocates nothing once the array has reached the largest number of
// particles it held.
#pragma once

#include <cstdint>
#include <vector>

inline constexpr int kShapeCount = 14;  // pt_shape_pixel 0 .. pt_shape_snow 13
// The most particles one system holds; more are not created.
inline constexpr int kMaxParticles = 1000000;

// How a particle type looks, moves, changes and dies.
struct RParticleType {
  bool used = false;
  int sprite = -1;
  bool animate = true, stretch = false, random_start = false;
  int shape = 0;
  double size_min = 1, size_max = 1, size_increment = 0, size_wiggle = 0;
  double xscale = 1, yscale = 1;
  int life_min = 100, life_max = 100;
  int death_type = 0, death_number = 0;
  int step_type = 0, step_number = 0;
  double speed_min = 0, speed_max = 0, speed_increment = 0, speed_wiggle = 0;
  double direction_min = 0, direction_max = 0, direction_increment = 0, direction_wiggle = 0;
  double gravity = 0, gravity_direction = 270;
  double angle_min = 0, angle_max = 0, angle_increment = 0, angle_wiggle = 0;
  bool angle_relative = false;
  // 0 one colour, 1 two over life, 2 three over life, 3 RGB ranges, 4 HSV
  // ranges, 5 random mix of two colours.
  int colour_mode = 0;
  double colour[6] = {0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0, 0, 0};
  double alpha1 = 1, alpha2 = 1, alpha3 = 1;
  bool additive = false;
};

struct RParticle {
  bool alive = false;
  int type = 0;
  int age = 0, life = 0;
  double x = 0, y = 0, xprevious = 0, yprevious = 0;
  double speed = 0, direction = 0, angle = 0;
  std::int32_t colour = 0;
  double alpha = 1, size = 1;
  int subimage = 0;
  int seed = 0;
  // The step's motion (cos d x s, -sin d x s) for the speed and direction
  // it was worked out from: particles that keep their speed and direction
  // move by it without working out the angle again.
  double vx = 0, vy = 0;
  double v_speed = -1, v_direction = 0;
};

// Region shapes of emitters, destroyers and changers.
enum : int { kRegionRectangle = 0, kRegionEllipse = 1, kRegionDiamond = 2, kRegionLine = 3 };
struct RParticleRegion {
  double xmin = 0, xmax = 0, ymin = 0, ymax = 0;
  int shape = 0;
};

struct RParticleEmitter {
  bool used = false;
  RParticleRegion region;
  int distribution = 0;  // 0 linear, 1 Gaussian, 2 inverse Gaussian
  int stream_type = 0, stream_number = 0;
};
struct RParticleAttractor {
  bool used = false;
  double x = 0, y = 0, force = 0, distance = 0;
  int kind = 0;  // 0 constant, 1 linear, 2 quadratic
  bool additive = true;
};
struct RParticleDestroyer {
  bool used = false;
  RParticleRegion region;
};
struct RParticleDeflector {
  bool used = false;
  RParticleRegion region;
  int kind = 0;  // 0 vertical, 1 horizontal
  double friction = 0;
};
struct RParticleChanger {
  bool used = false;
  RParticleRegion region;
  int type1 = -1, type2 = -1;
  int kind = 0;  // 0 all, 1 shape, 2 motion
};

struct RParticleSystem {
  bool used = false;
  std::vector<RParticle> particles;  // the live ones, oldest first
  std::vector<RParticleEmitter> emitters;
  std::vector<RParticleAttractor> attractors;
  std::vector<RParticleDestroyer> destroyers;
  std::vector<RParticleDeflector> deflectors;
  std::vector<RParticleChanger> changers;
  bool old_to_new = true;
  double depth = 0;
  double x = 0, y = 0;
  bool automatic_update = true, automatic_draw = true;
};

// ---- Types --------------------------------------------------------------

int PartTypeCreate();
void PartTypeDestroy(int type);
bool PartTypeExists(int type);
void PartTypeClear(int type);
// The type, or null when it does not exist.
RParticleType* PartType(int type);
void PartTypeShape(int type, int shape);
void PartTypeSprite(int type, int sprite, bool animate, bool stretch, bool random_start);
void PartTypeSize(int type, double min, double max, double increment, double wiggle);
void PartTypeScale(int type, double xscale, double yscale);
void PartTypeLife(int type, int min, int max);
void PartTypeStep(int type, int number, int step_type);
void PartTypeDeath(int type, int number, int death_type);
void PartTypeSpeed(int type, double min, double max, double increment, double wiggle);
void PartTypeDirection(int type, double min, double max, double increment, double wiggle);
void PartTypeOrientation(int type, double min, double max, double increment, double wiggle,
                         bool relative);
void PartTypeGravity(int type, double amount, double direction);
void PartTypeColorMix(int type, std::int64_t c1, std::int64_t c2);
void PartTypeColorRgb(int type, double rmin, double rmax, double gmin, double gmax, double bmin,
                      double bmax);
void PartTypeColorHsv(int type, double hmin, double hmax, double smin, double smax, double vmin,
                      double vmax);
void PartTypeColor1(int type, std::int64_t c1);
void PartTypeColor2(int type, std::int64_t c1, std::int64_t c2);
void PartTypeColor3(int type, std::int64_t c1, std::int64_t c2, std::int64_t c3);
void PartTypeAlpha1(int type, double a);
void PartTypeAlpha2(int type, double a1, double a2);
void PartTypeAlpha3(int type, double a1, double a2, double a3);
void PartTypeBlend(int type, bool additive);

// ---- Systems ------------------------------------------------------------

int PartSystemCreate();
void PartSystemDestroy(int ps);
bool PartSystemExists(int ps);
void PartSystemClear(int ps);
// The system, or null when it does not exist.
RParticleSystem* PartSystem(int ps);
void PartSystemDrawOrder(int ps, bool old_to_new);
void PartSystemDepth(int ps, double depth);
void PartSystemPosition(int ps, double x, double y);
void PartSystemAutomaticUpdate(int ps, bool on);
void PartSystemAutomaticDraw(int ps, bool on);
void PartSystemUpdate(int ps);
void PartSystemDraw(int ps);

void PartParticlesCreate(int ps, double x, double y, int type, int number);
void PartParticlesCreateColor(int ps, double x, double y, int type, std::int64_t colour,
                              int number);
void PartParticlesClear(int ps);
int PartParticlesCount(int ps);

// ---- Emitters, attractors, destroyers, deflectors, changers ---------------
// Create returns the element's index within the system, or -1 when the
// system does not exist.

int PartEmitterCreate(int ps);
void PartEmitterDestroy(int ps, int ind);
void PartEmitterDestroyAll(int ps);
bool PartEmitterExists(int ps, int ind);
void PartEmitterClear(int ps, int ind);
void PartEmitterRegion(int ps, int ind, double xmin, double xmax, double ymin, double ymax,
                       int shape, int distribution);
void PartEmitterBurst(int ps, int ind, int type, int number);
void PartEmitterStream(int ps, int ind, int type, int number);

int PartAttractorCreate(int ps);
void PartAttractorDestroy(int ps, int ind);
void PartAttractorDestroyAll(int ps);
bool PartAttractorExists(int ps, int ind);
void PartAttractorClear(int ps, int ind);
void PartAttractorPosition(int ps, int ind, double x, double y);
void PartAttractorForce(int ps, int ind, double force, double distance, int kind, bool additive);

int PartDestroyerCreate(int ps);
void PartDestroyerDestroy(int ps, int ind);
void PartDestroyerDestroyAll(int ps);
bool PartDestroyerExists(int ps, int ind);
void PartDestroyerClear(int ps, int ind);
void PartDestroyerRegion(int ps, int ind, double xmin, double xmax, double ymin, double ymax,
                         int shape);

int PartDeflectorCreate(int ps);
void PartDeflectorDestroy(int ps, int ind);
void PartDeflectorDestroyAll(int ps);
bool PartDeflectorExists(int ps, int ind);
void PartDeflectorClear(int ps, int ind);
void PartDeflectorRegion(int ps, int ind, double xmin, double xmax, double ymin, double ymax);
void PartDeflectorKind(int ps, int ind, int kind);
void PartDeflectorFriction(int ps, int ind, double friction);

int PartChangerCreate(int ps);
void PartChangerDestroy(int ps, int ind);
void PartChangerDestroyAll(int ps);
bool PartChangerExists(int ps, int ind);
void PartChangerClear(int ps, int ind);
void PartChangerRegion(int ps, int ind, double xmin, double xmax, double ymin, double ymax,
                       int shape);
void PartChangerKind(int ps, int ind, int kind);
void PartChangerTypes(int ps, int ind, int type1, int type2);

// ---- The main loop and room drawing ---------------------------------------

// Every used system with automatic update, updated once, in index order.
void PartSystemsUpdateAll();
// Among used systems with automatic draw: the highest depth strictly below
// `below` (-1e9 when none), and drawing every one whose depth differs from
// `depth` by less than 0.01.
double PartSystemsHighestDepthBelow(double below);
void PartSystemsDrawAt(double depth);
// Every type and system gone (a new run of the program's tests).
void PartResetAll();

// ---- The built-in shapes ----------------------------------------------------

// The grey-level picture of shape s (0 .. 13): 64 x 64 bytes, row by row;
// null for another index. Made once, on first use.
const std::uint8_t* PartShapeMask(int shape);
// The texture of shape s, made from its mask on first use; -1 when there is
// none (no device, or an index outside 0 .. 13).
int PartShapeTexture(int shape);
