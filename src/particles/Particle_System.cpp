/*
 * Keeps every particle type and particle system in two slot tables, and updates and draws the
 * systems. Game code reaches types, systems and their emitters, attractors, destroyers, deflectors
 * and changers through index-based functions, each of which does nothing for an index that is not
 * a live slot. Each step, PartSystemsUpdateAll updates the systems that update automatically. Room
 * drawing walks down the depths with PartSystemsHighestDepthBelow and draws the systems at each
 * depth with PartSystemsDrawAt. Particles hold their type's index, not a pointer, so they read the
 * type's current settings at every step.
 */
#include "particles/Particle_System.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "code/Code_Operator.h"
#include "code/Code_Random.h"
#include "data/Sprite_Main.h"
#include "graphics/Graphics_D3D.h"
#include "graphics/Graphics_Draw.h"

namespace {

constexpr double kDegrees = std::numbers::pi / 180.0;

// Types are shared by every system: a particle in any system names its type by an index into this
// table.
std::vector<RParticleType> g_types;
std::vector<RParticleSystem> g_systems;

// ---- Tables with free slots reused lowest first ----------------------------

template <typename T>
int TakeSlot(std::vector<T>& table) {
  // A freed slot is reset to a default T before reuse. So an index kept after its element was
  // destroyed can come to name a new, unrelated element.
  for (std::size_t i = 0; i < table.size(); ++i)
    if (!table[i].used) {
      table[i] = T{};
      table[i].used = true;
      return static_cast<int>(i);
    }
  table.emplace_back();
  table.back().used = true;
  return static_cast<int>(table.size()) - 1;
}

template <typename T>
T* Slot(std::vector<T>& table, int index) {
  // Negative, out-of-range and unused indices all give null, which is what makes every public
  // setter a no-op on a bad index.
  if (index < 0 || static_cast<std::size_t>(index) >= table.size()) return nullptr;
  T& slot = table[static_cast<std::size_t>(index)];
  return slot.used ? &slot : nullptr;
}

// ---- Random values ----------------------------------------------------------

// Linear between min and max; min itself (and no draw) when max <= min.
double RandomRange(double min, double max) {
  // No random number is drawn when the range is empty, so the number of draws a particle uses
  // depends on its type's ranges.
  if (max <= min) return min;
  return min + RandomReal() * (max - min);
}

// x in [-3, 3) accepted with probability e^(-x^2/2).
double GaussianX() {
  // Rejection sampling of a standard normal cut to [-3, 3). About 0.42 of the tries are accepted,
  // so the loop ends quickly.
  for (;;) {
    const double x = 6 * (RandomReal() - 0.5);
    if (RandomReal() < std::exp(-x * x / 2)) return x;
  }
}

double RandomDistributed(int distribution, double min, double max) {
  if (max <= min) return min;
  // Distribution 1 maps [-3, 3) onto [min, max), so values crowd around the middle of the range.
  if (distribution == 1) return min + (max - min) * (GaussianX() + 3) / 6;
  if (distribution == 2) {
    const double x = GaussianX();
    // Distribution 2 folds the normal so that values crowd at both ends. For example, x = 0.1
    // gives about 1.7% of the way along, and x = -0.1 gives about 98.3%.
    return min + (max - min) * (x >= 0 ? x : x + 6) / 6;
  }
  return min + RandomReal() * (max - min);
}

// "A negative number -n creates one with probability 1/n".
int CountToCreate(int number) {
  // For example, -4 makes one particle with probability 0.25, and otherwise none; 0 makes none.
  if (number >= 0) return number;
  const double n = -static_cast<double>(number);
  return RandomReal() < 1.0 / n ? 1 : 0;
}

// Triangle wave between -1 and 1 over t in [0, 4).
double Tri(double t) { return (t > 2 ? 4 - t : t) - 1; }

// std::fmod keeps the sign, so -30 becomes 330 after the correction, and 720 becomes 0.
double NormaliseDegrees(double d) {
  d = std::fmod(d, 360.0);
  if (d < 0) d += 360;
  return d;
}

// ---- Particles ----------------------------------------------------------------

// A colour parameter as the game colour it was given as.
std::int64_t ColourParam(const RParticleType& t, int i) { return RealToInt64(t.colour[i]); }

// Modes 3 and 4 draw each channel from its own range, and mode 5 mixes two colours at a random
// fraction. Any other mode takes the first colour; modes 1 and 2 then change it over the life in
// Grow.
std::int32_t ColourAtCreation(const RParticleType& t) {
  switch (t.colour_mode) {
    case 3: {
      const int r = RealToInt32(RandomRange(t.colour[0], t.colour[1]));
      const int g = RealToInt32(RandomRange(t.colour[2], t.colour[3]));
      const int b = RealToInt32(RandomRange(t.colour[4], t.colour[5]));
      return static_cast<std::int32_t>(MakeColorRgb(r, g, b));
    }
    case 4: {
      const int h = RealToInt32(RandomRange(t.colour[0], t.colour[1]));
      const int s = RealToInt32(RandomRange(t.colour[2], t.colour[3]));
      const int v = RealToInt32(RandomRange(t.colour[4], t.colour[5]));
      return static_cast<std::int32_t>(MakeColorHsv(h, s, v));
    }
    case 5:
      return static_cast<std::int32_t>(
          MergeColor(ColourParam(t, 0), ColourParam(t, 1), RandomReal()));
    default:
      return static_cast<std::int32_t>(ColourParam(t, 0));
  }
}

// The random draws come in a fixed order: life, speed, direction, angle, size, subimage (only with
// random_start), seed, colour. Reordering them changes which particles a given random sequence
// makes.
RParticle MakeParticle(const RParticleType& t, int type, double x, double y) {
  RParticle p;
  p.alive = true;
  p.type = type;
  p.age = 0;
  p.life = RealToInt32(RandomRange(t.life_min, t.life_max));
  p.x = p.xprevious = x;
  p.y = p.yprevious = y;
  p.speed = RandomRange(t.speed_min, t.speed_max);
  p.direction = RandomRange(t.direction_min, t.direction_max);
  p.angle = RandomRange(t.angle_min, t.angle_max);
  p.size = RandomRange(t.size_min, t.size_max);
  p.alpha = t.alpha1;
  p.subimage = t.random_start ? static_cast<int>(RandomBelow(10000)) : 0;
  // The seed offsets the phase of the particle's wiggles, so particles made together do not wiggle
  // in step.
  p.seed = static_cast<int>(RandomBelow(100000));
  p.colour = ColourAtCreation(t);
  return p;
}

// How many of `number` new particles the system still has room for: a
// system holds at most kMaxParticles, so a huge count or particles that
// multiply every step cannot exhaust the memory.
int Capacity(const RParticleSystem& s, int number) {
  // For example, with 10 places left, a request for 25 makes 10; with a full or overfull system it
  // makes 0.
  const auto left =
      static_cast<std::int64_t>(kMaxParticles) - static_cast<std::int64_t>(s.particles.size());
  return static_cast<int>(std::clamp<std::int64_t>(number, 0, std::max<std::int64_t>(left, 0)));
}

// Appends number particles of the type at (x, y); nothing for a type that
// does not exist. Indices into the array stay valid; references do not.
void AppendParticles(RParticleSystem& s, double x, double y, int type, int number) {
  // The type is looked up by index each time. A spawn or death type naming a destroyed type makes
  // nothing.
  const RParticleType* t = Slot(g_types, type);
  if (!t) return;
  number = Capacity(s, number);
  for (int i = 0; i < number; ++i) s.particles.push_back(MakeParticle(*t, type, x, y));
}

// Mode 1 blends the first colour into the second over the life. Mode 2 blends the first into the
// second over the first half and the second into the third over the second half. For example, age
// 30 of life 40 gives e = 1.5, halfway from the second colour to the third.
std::int32_t ColourDuringLife(const RParticleType& t, const RParticle& p) {
  const auto c = [&](int i) { return ColourParam(t, i); };
  if (t.colour_mode == 1)
    return static_cast<std::int32_t>(MergeColor(c(0), c(1), std::min(double(p.age) / p.life, 1.0)));
  if (t.colour_mode == 2) {
    const double e = std::min(2.0 * p.age / p.life, 2.0);
    return static_cast<std::int32_t>(e >= 1 ? MergeColor(c(1), c(2), e - 1)
                                            : MergeColor(c(0), c(1), e));
  }
  return p.colour;
}

double AlphaDuringLife(const RParticleType& t, const RParticle& p) {
  // Alpha runs through alpha1, alpha2 and alpha3 at the start, middle and end of the life. For
  // example, age 10 of life 40 gives e = 0.5, an equal mix of alpha1 and alpha2. A life of 0 or
  // less gives alpha2.
  const double e = p.life <= 0 ? 1.0 : 2.0 * p.age / p.life;
  if (e >= 1) return (2 - e) * t.alpha2 + (e - 1) * t.alpha3;
  return (1 - e) * t.alpha1 + e * t.alpha2;
}

// Removes the dead particles, keeping the order of the others.
void RemoveDead(RParticleSystem& s) {
  // erase_if keeps the survivors in order, which the draw order depends on.
  std::erase_if(s.particles, [](const RParticle& p) { return !p.alive; });
}

// Inside the region's box and its shape (a line counts as its box).
bool InRegion(const RParticleRegion& r, double x, double y) {
  // The point is mapped to -1..1 on each axis of the box. The ellipse is then the unit circle and
  // the diamond is |px| + |py| ≤ 1. The shown callers check ActiveRegion first, so the box has
  // width and height here.
  if (x < r.xmin || x > r.xmax || y < r.ymin || y > r.ymax) return false;
  if (r.shape != kRegionEllipse && r.shape != kRegionDiamond) return true;
  const double px = (x - (r.xmin + r.xmax) / 2) * 2 / (r.xmax - r.xmin);
  const double py = (y - (r.ymin + r.ymax) / 2) * 2 / (r.ymax - r.ymin);
  if (r.shape == kRegionEllipse) return px * px + py * py <= 1;
  return std::abs(px) + std::abs(py) <= 1;
}

// Destroyers, deflectors and changers act only on a region with an area.
bool ActiveRegion(const RParticleRegion& r) { return r.xmin < r.xmax && r.ymin < r.ymax; }

// ---- The update, step by step --------------------------------------------------

// What the particles of one type do in a step, worked out once per update
// from the type, so the pass over the particles tests plain flags and skips
// what the type does not use.
struct RTypePlan {
  const RParticleType* type = nullptr;  // null: the type no longer exists
  bool steered = false;                 // gravity or the system's attractors set the velocity
  bool wiggles = false;                 // speed or direction wiggle: the motion changes every step
  bool colours = false;                 // colour modes that change over the life
};

// Reused by every update: grows with the type table only.
std::vector<RTypePlan> g_plans;

// Rebuilt at every update, because game code may change or destroy types between updates. The
// plans point into g_types, which nothing in an update grows, so the pointers hold for the whole
// update.
void MakePlans(const RParticleSystem& s) {
  bool attractors = false;
  // Any used attractor steers every type's particles, even one whose force or distance later makes
  // Steer skip it.
  for (const RParticleAttractor& a : s.attractors) attractors = attractors || a.used;
  g_plans.resize(g_types.size());
  for (std::size_t i = 0; i < g_types.size(); ++i) {
    const RParticleType& t = g_types[i];
    RTypePlan& plan = g_plans[i];
    plan = RTypePlan{};
    if (!t.used) continue;
    plan.type = &t;
    plan.steered = t.gravity != 0 || attractors;
    plan.wiggles = t.speed_wiggle != 0 || t.direction_wiggle != 0;
    plan.colours = t.colour_mode == 1 || t.colour_mode == 2;
  }
}

// The unsigned cast sends negative types out of range as well. They get the empty plan, whose null
// type makes Move record the previous position and nothing else.
const RTypePlan& PlanOf(int type) {
  static const RTypePlan none;
  return static_cast<unsigned>(type) < g_plans.size() ? g_plans[static_cast<unsigned>(type)] : none;
}

// Gravity and the attractors: the particle's new speed and direction, and
// the displacement of this step from the attractors that do not add to the
// speed.
[[gnu::noinline]] void Steer(const RParticleSystem& s, const RParticleType& t, RParticle& p,
                             double& dx, double& dy) {
  // Directions are in degrees with 0 to the right and 90 up. Screen y grows downward, hence the
  // negated sine.
  double vx = std::cos(p.direction * kDegrees) * p.speed;
  double vy = -std::sin(p.direction * kDegrees) * p.speed;
  vx += std::cos(t.gravity_direction * kDegrees) * t.gravity;
  vy -= std::sin(t.gravity_direction * kDegrees) * t.gravity;
  for (const RParticleAttractor& a : s.attractors) {
    if (!a.used || a.force == 0 || a.distance == 0) continue;
    const double ex = a.x - p.x, ey = a.y - p.y;
    const double e = std::sqrt(ex * ex + ey * ey);
    // A particle exactly on the attractor, or beyond its distance, gets no pull.
    if (!(e > 0 && e <= a.distance)) continue;
    // scale·(ex, ey) is a vector of length force toward the attractor. Kind 1 fades it linearly
    // with distance and kind 2 quadratically. For example, force 2, distance 100 and a particle 50
    // away with kind 1 give a pull of length 1. A negative force pushes away.
    double scale = a.force / e;
    if (a.kind == 1) scale *= (a.distance - e) / a.distance;
    if (a.kind == 2) scale *= ((a.distance - e) / a.distance) * ((a.distance - e) / a.distance);
    // An additive attractor changes the velocity, which lasts through the new speed and direction.
    // Otherwise it only displaces the particle in this step.
    if (a.additive) {
      vx += scale * ex;
      vy += scale * ey;
    } else {
      dx += scale * ex;
      dy += scale * ey;
    }
  }
  p.speed = std::sqrt(vx * vx + vy * vy);
  // The velocity is turned back into speed and direction, so later increments, wiggles and
  // deflectors work on the steered motion.
  p.direction = (vx == 0 && vy == 0) ? 0 : NormaliseDegrees(-std::atan2(vy, vx) / kDegrees);
}

// The step with the wiggles: the speed and direction moved along their
// triangle waves for this step only.
[[gnu::noinline]] void MoveWiggling(const RParticleType& t, RParticle& p, double dx, double dy) {
  // The speed wiggle repeats every 20 steps and the direction wiggle every 24, with phases shifted
  // by the seed. p.speed and p.direction themselves stay unwiggled, and the cached velocity is not
  // touched.
  const double t1 = ((p.age + 4 * p.seed) % 20) / 5.0;
  const double t2 = ((p.age + 3 * p.seed) % 24) / 6.0;
  const double speed = p.speed + t.speed_wiggle * Tri(t1);
  const double direction = (p.direction + t.direction_wiggle * Tri(t2)) * kDegrees;
  p.x += std::cos(direction) * speed + dx;
  p.y += -std::sin(direction) * speed + dy;
}

// Without wiggles the step is the vector of the speed and direction
// themselves, the same from step to step while neither changes.
[[gnu::noinline]] void TurnVelocity(RParticle& p) {
  // Records the speed and direction the cached velocity came from, so Move can tell when it is
  // stale.
  const double direction = p.direction * kDegrees;
  p.vx = std::cos(direction) * p.speed;
  p.vy = -std::sin(direction) * p.speed;
  p.v_speed = p.speed;
  p.v_direction = p.direction;
}

[[gnu::always_inline]] inline void Move(const RParticleSystem& s, const RTypePlan& plan,
                                        RParticle& p) {
  // The previous position is saved first, even for a particle whose type is gone, because
  // deflectors mirror a crossing particle about it.
  p.xprevious = p.x;
  p.yprevious = p.y;
  const RParticleType* t = plan.type;
  if (!t) return;
  // The speed never goes below 0. The direction is left unnormalised after its increment.
  p.speed = std::max(p.speed + t->speed_increment, 0.0);
  p.direction += t->direction_increment;
  p.angle += t->angle_increment;
  double dx = 0, dy = 0;
  if (plan.steered) Steer(s, *t, p, dx, dy);
  if (plan.wiggles) return MoveWiggling(*t, p, dx, dy);
  // The cached velocity is recomputed only when the speed or direction changed, so steady
  // particles skip the trigonometry.
  if (p.speed != p.v_speed || p.direction != p.v_direction) TurnVelocity(p);
  p.x += p.vx + dx;
  p.y += p.vy + dy;
}

// The size never goes below 0. Only modes 1 and 2 recolour over the life, and not at age 0, so a
// colour given at creation shows for at least the first step.
[[gnu::always_inline]] inline void Grow(const RTypePlan& plan, RParticle& p) {
  const RParticleType* t = plan.type;
  if (!t) return;
  p.size = std::max(p.size + t->size_increment, 0.0);
  if (plan.colours && p.age > 0 && p.life > 0) p.colour = ColourDuringLife(*t, p);
  p.alpha = AlphaDuringLife(*t, p);
}

// Ageing, motion and (when `grow`) size, colour and alpha in one pass. The
// particles made by ageing are appended, not aged, and then moved (and
// grown) like the others; the dead are dropped as the pass goes, the others
// keeping their order. Random numbers are drawn by ageing only, in the order
// of the particles, as in separate passes.
void AgeMoveGrow(RParticleSystem& s, bool grow) {
  // count is fixed before the loop, so particles appended during the pass sit from count on and
  // are handled by the second loop.
  std::vector<RParticle>& all = s.particles;
  const std::size_t count = all.size();
  std::size_t kept = 0;
  for (std::size_t i = 0; i < count; ++i) {
    const RTypePlan& plan = PlanOf(all[i].type);
    // Age is counted before the test, so a life of 1 dies in its first update, and a life of 0 or
    // less dies at once.
    const bool dies = ++all[i].age >= all[i].life;
    if (const RParticleType* t = plan.type) {
      // Spawned particles start at the parent's position before this step's move. A dying particle
      // spawns its death type instead of its step type.
      const int number = dies ? t->death_number : t->step_number;
      if (number != 0)  // appending may move the array
        AppendParticles(s, all[i].x, all[i].y, dies ? t->death_type : t->step_type,
                        CountToCreate(number));
    }
    if (dies) continue;
    // The reference is taken only after appending, since push_back may have moved the array.
    RParticle& p = all[i];
    Move(s, plan, p);
    if (grow) Grow(plan, p);
    // Survivors are packed down over the slots of the dead, keeping their order.
    if (kept != i) all[kept] = p;
    ++kept;
  }
  // Newcomers are moved and grown but not aged, so they neither spawn nor die in the update that
  // made them.
  for (std::size_t i = count; i < all.size(); ++i) {
    RParticle& p = all[i];
    const RTypePlan& plan = PlanOf(p.type);
    Move(s, plan, p);
    if (grow) Grow(plan, p);
  }
  // For example, 5 particles of which 2 die, plus 3 born, leave survivors at 0..2 and newcomers at
  // 5..7. The newcomers move down to 3..5, and the size becomes 6.
  if (kept != count) {
    std::move(all.begin() + static_cast<std::ptrdiff_t>(count), all.end(),
              all.begin() + static_cast<std::ptrdiff_t>(kept));
    all.resize(all.size() - (count - kept));
  }
}

// Deflectors test only the region's box, not its shape. Kind 1 bounces horizontally: direction 30
// becomes 150, and x is mirrored about the previous x, so 14 with a previous 10 becomes 6. Other
// kinds bounce vertically. Each deflection subtracts the friction from the speed, down to 0.
void Deflect(RParticleSystem& s) {
  for (const RParticleDeflector& d : s.deflectors) {
    if (!d.used || !ActiveRegion(d.region)) continue;
    for (RParticle& p : s.particles) {
      const RParticleRegion& r = d.region;
      if (p.x < r.xmin || p.x > r.xmax || p.y < r.ymin || p.y > r.ymax) continue;
      if (d.kind == 1) {
        p.direction = 180 - p.direction;
        if (p.direction < 0) p.direction += 360;
        p.x = 2 * p.xprevious - p.x;
      } else {
        p.direction = 360 - p.direction;
        p.y = 2 * p.yprevious - p.y;
      }
      p.speed = std::max(p.speed - d.friction, 0.0);
    }
  }
}

// Kind 1 takes the new type's look (angle, colour, alpha, size, subimage), and kind 2 takes its
// motion. Any other kind replaces the particle, resetting its age and life. The new particle is
// drawn in full for every kind, so the same random numbers are used whatever the kind.
void Change(RParticleSystem& s) {
  for (const RParticleChanger& c : s.changers) {
    if (!c.used || !ActiveRegion(c.region)) continue;
    const RParticleType* to = Slot(g_types, c.type2);
    if (!to) continue;  // nothing to turn them into
    for (RParticle& p : s.particles) {
      if (p.type != c.type1 || !InRegion(c.region, p.x, p.y)) continue;
      const RParticle made = MakeParticle(*to, c.type2, p.x, p.y);
      if (c.kind == 1) {
        p.angle = made.angle;
        p.colour = made.colour;
        p.alpha = made.alpha;
        p.size = made.size;
        p.subimage = made.subimage;
      } else if (c.kind == 2) {
        p.speed = made.speed;
        p.direction = made.direction;
      } else {
        p = made;
      }
      // The type changes for every kind, so the particle follows type2's increments and colours
      // from now on.
      p.type = c.type2;
    }
  }
}

// Particles are only marked during the destroyer loop, and one RemoveDead drops them all at the
// end.
void Destroy(RParticleSystem& s) {
  bool any = false;
  for (const RParticleDestroyer& d : s.destroyers) {
    if (!d.used || !ActiveRegion(d.region)) continue;
    for (RParticle& p : s.particles)
      if (InRegion(d.region, p.x, p.y)) p.alive = false, any = true;
  }
  if (any) RemoveDead(s);
}

// A point of the emitter's region with its shape and distribution.
void EmitterPoint(const RParticleEmitter& e, double& x, double& y) {
  // f and g are fractions of the box's width and height. For a line, y reuses f, so points fall on
  // the diagonal from (xmin, ymin) to (xmax, ymax); f = 0.25 is a quarter of the way along.
  const RParticleRegion& r = e.region;
  double f = 0.5, g = 0.5;
  for (;;) {
    f = RandomDistributed(e.distribution, 0, 1);
    g = RandomDistributed(e.distribution, 0, 1);
    // With distribution 2, each coordinate crowds at its ends. Replacing one of the two with a
    // uniform draw puts points near the box's edges rather than in its corners only.
    if (e.distribution == 2 && r.shape != kRegionLine) {
      if (RandomReal() < 0.5)
        f = RandomReal();
      else
        g = RandomReal();
    }
    // Ellipse and diamond shapes redraw until the point lies inside them.
    if (r.shape == kRegionEllipse && (f - 0.5) * (f - 0.5) + (g - 0.5) * (g - 0.5) > 0.25) continue;
    if (r.shape == kRegionDiamond && std::abs(f - 0.5) + std::abs(g - 0.5) > 0.5) continue;
    break;
  }
  x = r.xmin + f * (r.xmax - r.xmin);
  y = r.ymin + (r.shape == kRegionLine ? f : g) * (r.ymax - r.ymin);
}

// A negative number makes at most one particle, with the odds given by CountToCreate. Capacity
// then caps the total.
void Burst(RParticleSystem& s, const RParticleEmitter& e, int type, int number) {
  const RParticleType* t = Slot(g_types, type);
  if (!t) return;
  const int n = Capacity(s, CountToCreate(number));
  for (int i = 0; i < n; ++i) {
    double x, y;
    EmitterPoint(e, x, y);
    s.particles.push_back(MakeParticle(*t, type, x, y));
  }
}

void Stream(RParticleSystem& s) {
  for (std::size_t i = 0; i < s.emitters.size(); ++i) {
    // Each used emitter with a nonzero stream number bursts once per update. For example, -5 makes
    // one particle on about one update in five.
    const RParticleEmitter e = s.emitters[i];
    if (e.used && e.stream_number != 0) Burst(s, e, e.stream_type, e.stream_number);
  }
}

void UpdateSystem(RParticleSystem& s) {
  MakePlans(s);
  // Changers make particles anew, so size, colour and alpha wait for them;
  // nothing else between the motion and the growth reads or draws a random
  // number, so growing in the same pass gives the same particles.
  const bool grow_later = !s.changers.empty();
  // Growth is done in the same pass only when no changer would remake particles afterwards.
  AgeMoveGrow(s, !grow_later);
  if (!s.deflectors.empty()) Deflect(s);
  if (!s.changers.empty()) Change(s);
  if (!s.destroyers.empty()) Destroy(s);
  if (grow_later)
    for (RParticle& p : s.particles) Grow(PlanOf(p.type), p);
  // Streamed particles come last, so they keep their starting values until the next update moves
  // them.
  Stream(s);
}

// ---- Drawing ------------------------------------------------------------------

// What a particle draws this step: its type, its sprite or else the
// texture of its shape, its size and its angle in degrees. False when it
// draws nothing.
struct RParticleLook {
  const RParticleType* type = nullptr;
  const CSprite* sprite = nullptr;
  int texture = -1;
  double size = 0, angle = 0;
};

// A sprite takes priority over the shape. Without a sprite, the shape's texture is used, and a
// shape with no texture, or a sprite with no images, draws nothing.
bool LookOf(const RParticle& p, RParticleLook& look) {
  if (p.life <= 0) return false;
  const RParticleType* t = Slot(g_types, p.type);
  if (!t) return false;
  look.type = t;
  look.sprite = GetSprite(t->sprite);
  look.texture = -1;
  if (!look.sprite) {
    look.texture = PartShapeTexture(t->shape);
    if (look.texture < 0) return false;
  } else if (look.sprite->ImageCount() == 0) {
    return false;
  }
  // The size wiggle repeats every 16 steps. For example, age 5 and seed 3 give (8 % 16) / 4 = 2,
  // where Tri is 1, so the full size_wiggle is added.
  look.size = p.size + t->size_wiggle * Tri(((p.age + p.seed) % 16) / 4.0);
  // A relative angle adds the particle's direction of motion, so the picture turns with its path.
  look.angle = p.angle + (t->angle_relative ? p.direction : 0) +
               t->angle_wiggle * Tri(((p.age + 2 * p.seed) % 16) / 4.0);
  return true;
}

// Whether every particle of the system that draws anything is a shape whose
// quad can go to the device as a point sprite (upright, not mirrored, not
// too large). A system is drawn wholly one way or the other: switching
// between sprites and quads within a system would break its one batch into
// many.
bool AllSprites(const RParticleSystem& s, double pixel_scale) {
  // A scale that is not positive, NaN included, sends the whole system down the quad path.
  if (!(pixel_scale > 0)) return false;
  RParticleLook look;
  for (const RParticle& p : s.particles) {
    // Particles that draw nothing do not force the quad path.
    if (!LookOf(p, look)) continue;
    if (look.sprite ||
        !TextureQuadFitsSprite(look.texture, look.type->xscale * look.size,
                               look.type->yscale * look.size, look.angle * kDegrees, pixel_scale))
      return false;
  }
  return true;
}

// sprite_scale: the pixels a unit spans when the system's particles go as
// point sprites, else 0.
void DrawParticle(const RParticleSystem& s, const RParticle& p, bool& additive,
                  double sprite_scale) {
  RParticleLook look;
  if (!LookOf(p, look)) return;
  const RParticleType* t = look.type;
  // The blend mode is switched only when it differs from the last particle's. The caller's flag
  // carries the current mode across particles.
  if (t->additive != additive) {
    DrawSetBlendMode(t->additive ? 1 : 0);
    additive = t->additive;
  }
  // Particles live in system coordinates; the system's position moves them all when drawn.
  const double x = p.x + s.x, y = p.y + s.y, size = look.size;
  if (look.sprite) {
    int subimage = p.subimage;
    // A stretched animation spreads the images over the life: 8 images, life 40 and age 10 give
    // +2. Otherwise the animation moves one image per step.
    if (t->animate) {
      if (t->stretch)
        subimage +=
            static_cast<int>(std::floor(double(look.sprite->ImageCount()) * p.age / p.life));
      else
        subimage += p.age;
    }
    DrawSpriteExt(t->sprite, subimage, x, y, t->xscale * size, t->yscale * size, look.angle,
                  p.colour, p.alpha);
  } else if (sprite_scale <= 0 ||
             !DrawTextureQuadAsSprite(look.texture, x, y, t->xscale * size, t->yscale * size,
                                      look.angle * kDegrees, p.colour, p.alpha, 32, 32,
                                      sprite_scale)) {
    DrawTextureQuadExt(look.texture, x, y, t->xscale * size, t->yscale * size,
                       look.angle * kDegrees, p.colour, p.alpha, 32, 32);
  }
}

void DrawSystem(const RParticleSystem& s) {
  if (s.particles.empty() || !DisplayDeviceExists()) return;
  // Drawing forces interpolation on for the particles, and the caller's setting is restored
  // afterwards.
  const bool interpolation = g_display.interpolation;
  if (!interpolation) DisplaySetInterpolation(true);
  const double scale = DrawQuadSpriteScale();
  const double sprite_scale = AllSprites(s, scale) ? scale : 0;
  bool additive = false;
  // Oldest first puts the newest particles on top; the reverse order puts the oldest on top.
  if (s.old_to_new)
    for (const RParticle& p : s.particles) DrawParticle(s, p, additive, sprite_scale);
  else
    for (auto p = s.particles.rbegin(); p != s.particles.rend(); ++p)
      DrawParticle(s, *p, additive, sprite_scale);
  // The last particle may leave additive blending on, so normal blending is restored for whatever
  // draws next.
  if (additive) DrawSetBlendMode(0);
  if (!interpolation) DisplaySetInterpolation(false);
}

// ---- Elements of a system --------------------------------------------------------

template <typename T>
int ElementCreate(int ps, std::vector<T> RParticleSystem::*list) {
  // The member pointer picks which element list of the system the slot is taken from.
  RParticleSystem* s = PartSystem(ps);
  return s ? TakeSlot(s->*list) : -1;
}

template <typename T>
T* Element(int ps, int ind, std::vector<T> RParticleSystem::*list) {
  RParticleSystem* s = PartSystem(ps);
  return s ? Slot(s->*list, ind) : nullptr;
}

template <typename T>
void ElementDestroyAll(int ps, std::vector<T> RParticleSystem::*list) {
  // The list is emptied rather than marked, so indices start again from 0.
  if (RParticleSystem* s = PartSystem(ps)) (s->*list).clear();
}

void SetRegion(RParticleRegion& r, double xmin, double xmax, double ymin, double ymax) {
  r.xmin = xmin, r.xmax = xmax, r.ymin = ymin, r.ymax = ymax;
}

}  // namespace

// ---- Types --------------------------------------------------------------

int PartTypeCreate() { return TakeSlot(g_types); }
// The slot becomes unused. Its particles keep their index: they still age and die but neither move
// nor draw. If the index is reused by a new type, they follow that type.
void PartTypeDestroy(int type) {
  if (RParticleType* t = PartType(type)) *t = RParticleType{};
}
bool PartTypeExists(int type) { return PartType(type) != nullptr; }
// Unlike destroying, clearing keeps the slot in use, so the index stays valid with default
// settings.
void PartTypeClear(int type) {
  if (RParticleType* t = PartType(type)) {
    *t = RParticleType{};
    t->used = true;
  }
}
RParticleType* PartType(int type) { return Slot(g_types, type); }

void PartTypeShape(int type, int shape) {
  // Choosing a shape drops any sprite, since LookOf prefers a sprite when one exists.
  if (RParticleType* t = PartType(type)) t->shape = shape, t->sprite = -1;
}
void PartTypeSprite(int type, int sprite, bool animate, bool stretch, bool random_start) {
  if (RParticleType* t = PartType(type)) {
    t->sprite = sprite;
    t->animate = animate, t->stretch = stretch, t->random_start = random_start;
  }
}
void PartTypeSize(int type, double min, double max, double increment, double wiggle) {
  if (RParticleType* t = PartType(type)) {
    t->size_min = min, t->size_max = max, t->size_increment = increment, t->size_wiggle = wiggle;
  }
}
void PartTypeScale(int type, double xscale, double yscale) {
  if (RParticleType* t = PartType(type)) t->xscale = xscale, t->yscale = yscale;
}
void PartTypeLife(int type, int min, int max) {
  if (RParticleType* t = PartType(type)) t->life_min = min, t->life_max = max;
}
void PartTypeStep(int type, int number, int step_type) {
  if (RParticleType* t = PartType(type)) t->step_number = number, t->step_type = step_type;
}
void PartTypeDeath(int type, int number, int death_type) {
  if (RParticleType* t = PartType(type)) t->death_number = number, t->death_type = death_type;
}
void PartTypeSpeed(int type, double min, double max, double increment, double wiggle) {
  if (RParticleType* t = PartType(type)) {
    t->speed_min = min, t->speed_max = max;
    t->speed_increment = increment, t->speed_wiggle = wiggle;
  }
}
void PartTypeDirection(int type, double min, double max, double increment, double wiggle) {
  if (RParticleType* t = PartType(type)) {
    t->direction_min = min, t->direction_max = max;
    t->direction_increment = increment, t->direction_wiggle = wiggle;
  }
}
void PartTypeOrientation(int type, double min, double max, double increment, double wiggle,
                         bool relative) {
  if (RParticleType* t = PartType(type)) {
    t->angle_min = min, t->angle_max = max;
    t->angle_increment = increment, t->angle_wiggle = wiggle, t->angle_relative = relative;
  }
}
void PartTypeGravity(int type, double amount, double direction) {
  if (RParticleType* t = PartType(type)) t->gravity = amount, t->gravity_direction = direction;
}

namespace {
// Only as many colour entries as given are written; the rest keep earlier values, which the new
// mode does not read.
void SetColours(int type, int mode, std::initializer_list<double> values) {
  RParticleType* t = PartType(type);
  if (!t) return;
  t->colour_mode = mode;
  int i = 0;
  for (double v : values) t->colour[i++] = v;
}
}  // namespace

void PartTypeColorMix(int type, std::int64_t c1, std::int64_t c2) {
  SetColours(type, 5, {double(c1), double(c2)});
}
void PartTypeColorRgb(int type, double rmin, double rmax, double gmin, double gmax, double bmin,
                      double bmax) {
  SetColours(type, 3, {rmin, rmax, gmin, gmax, bmin, bmax});
}
void PartTypeColorHsv(int type, double hmin, double hmax, double smin, double smax, double vmin,
                      double vmax) {
  SetColours(type, 4, {hmin, hmax, smin, smax, vmin, vmax});
}
void PartTypeColor1(int type, std::int64_t c1) { SetColours(type, 0, {double(c1)}); }
void PartTypeColor2(int type, std::int64_t c1, std::int64_t c2) {
  SetColours(type, 1, {double(c1), double(c2)});
}
void PartTypeColor3(int type, std::int64_t c1, std::int64_t c2, std::int64_t c3) {
  SetColours(type, 2, {double(c1), double(c2), double(c3)});
}
void PartTypeAlpha1(int type, double a) { PartTypeAlpha3(type, a, a, a); }
// The middle alpha is the average, so 1 and 0 pass through 0.5 at half life.
void PartTypeAlpha2(int type, double a1, double a2) { PartTypeAlpha3(type, a1, (a1 + a2) / 2, a2); }
void PartTypeAlpha3(int type, double a1, double a2, double a3) {
  if (RParticleType* t = PartType(type)) t->alpha1 = a1, t->alpha2 = a2, t->alpha3 = a3;
}
void PartTypeBlend(int type, bool additive) {
  if (RParticleType* t = PartType(type)) t->additive = additive;
}

// ---- Systems ------------------------------------------------------------

int PartSystemCreate() {
  // The built-in shapes are made with the first system.
  for (int shape = 0; shape < kShapeCount; ++shape) PartShapeTexture(shape);
  // Without a display device, the textures come back as -1 and are made later by PartShapeTexture
  // when drawing.
  return TakeSlot(g_systems);
}
void PartSystemDestroy(int ps) {
  // Destroying frees the slot along with all of its particles and elements.
  if (RParticleSystem* s = PartSystem(ps)) *s = RParticleSystem{};
}
bool PartSystemExists(int ps) { return PartSystem(ps) != nullptr; }
// Clearing resets the depth, position, flags, particles and all elements, keeping only the slot in
// use.
void PartSystemClear(int ps) {
  if (RParticleSystem* s = PartSystem(ps)) {
    *s = RParticleSystem{};
    s->used = true;
  }
}
RParticleSystem* PartSystem(int ps) { return Slot(g_systems, ps); }
void PartSystemDrawOrder(int ps, bool old_to_new) {
  if (RParticleSystem* s = PartSystem(ps)) s->old_to_new = old_to_new;
}
void PartSystemDepth(int ps, double depth) {
  if (RParticleSystem* s = PartSystem(ps)) s->depth = depth;
}
void PartSystemPosition(int ps, double x, double y) {
  if (RParticleSystem* s = PartSystem(ps)) s->x = x, s->y = y;
}
void PartSystemAutomaticUpdate(int ps, bool on) {
  if (RParticleSystem* s = PartSystem(ps)) s->automatic_update = on;
}
void PartSystemAutomaticDraw(int ps, bool on) {
  if (RParticleSystem* s = PartSystem(ps)) s->automatic_draw = on;
}
void PartSystemUpdate(int ps) {
  if (RParticleSystem* s = PartSystem(ps)) UpdateSystem(*s);
}
void PartSystemDraw(int ps) {
  if (RParticleSystem* s = PartSystem(ps)) DrawSystem(*s);
}

void PartParticlesCreate(int ps, double x, double y, int type, int number) {
  if (RParticleSystem* s = PartSystem(ps)) AppendParticles(*s, x, y, type, number);
}
// Only the particles this call made are recoloured. Types with colour modes 1 or 2 overwrite the
// colour again as they grow.
void PartParticlesCreateColor(int ps, double x, double y, int type, std::int64_t colour,
                              int number) {
  RParticleSystem* s = PartSystem(ps);
  if (!s) return;
  const std::size_t first = s->particles.size();
  AppendParticles(*s, x, y, type, number);
  for (std::size_t i = first; i < s->particles.size(); ++i)
    s->particles[i].colour = static_cast<std::int32_t>(colour);
}
void PartParticlesClear(int ps) {
  if (RParticleSystem* s = PartSystem(ps)) s->particles.clear();
}
int PartParticlesCount(int ps) {
  const RParticleSystem* s = PartSystem(ps);
  return s ? static_cast<int>(s->particles.size()) : 0;
}

// ---- Emitters -----------------------------------------------------------------

int PartEmitterCreate(int ps) { return ElementCreate(ps, &RParticleSystem::emitters); }
void PartEmitterDestroy(int ps, int ind) {
  if (auto* e = Element(ps, ind, &RParticleSystem::emitters)) *e = {};
}
void PartEmitterDestroyAll(int ps) { ElementDestroyAll(ps, &RParticleSystem::emitters); }
bool PartEmitterExists(int ps, int ind) { return Element(ps, ind, &RParticleSystem::emitters); }
void PartEmitterClear(int ps, int ind) {
  if (auto* e = Element(ps, ind, &RParticleSystem::emitters)) {
    *e = {};
    e->used = true;
  }
}
void PartEmitterRegion(int ps, int ind, double xmin, double xmax, double ymin, double ymax,
                       int shape, int distribution) {
  if (auto* e = Element(ps, ind, &RParticleSystem::emitters)) {
    SetRegion(e->region, xmin, xmax, ymin, ymax);
    e->region.shape = shape;
    e->distribution = distribution;
  }
}
void PartEmitterBurst(int ps, int ind, int type, int number) {
  if (auto* e = Element(ps, ind, &RParticleSystem::emitters))
    Burst(*PartSystem(ps), RParticleEmitter(*e), type, number);
}
void PartEmitterStream(int ps, int ind, int type, int number) {
  // The stream number is read at every update; 0 stops the stream.
  if (auto* e = Element(ps, ind, &RParticleSystem::emitters))
    e->stream_type = type, e->stream_number = number;
}

// ---- Attractors -----------------------------------------------------------------

int PartAttractorCreate(int ps) { return ElementCreate(ps, &RParticleSystem::attractors); }
void PartAttractorDestroy(int ps, int ind) {
  if (auto* a = Element(ps, ind, &RParticleSystem::attractors)) *a = {};
}
void PartAttractorDestroyAll(int ps) { ElementDestroyAll(ps, &RParticleSystem::attractors); }
bool PartAttractorExists(int ps, int ind) { return Element(ps, ind, &RParticleSystem::attractors); }
void PartAttractorClear(int ps, int ind) {
  if (auto* a = Element(ps, ind, &RParticleSystem::attractors)) {
    // Clearing an attractor or deflector keeps its kind, and clearing a destroyer or changer keeps
    // its region shape; everything else is reset.
    const int kind = a->kind;
    *a = {};
    a->used = true;
    a->kind = kind;
  }
}
void PartAttractorPosition(int ps, int ind, double x, double y) {
  if (auto* a = Element(ps, ind, &RParticleSystem::attractors)) a->x = x, a->y = y;
}
void PartAttractorForce(int ps, int ind, double force, double distance, int kind, bool additive) {
  if (auto* a = Element(ps, ind, &RParticleSystem::attractors)) {
    a->force = force, a->distance = distance, a->kind = kind, a->additive = additive;
  }
}

// ---- Destroyers -------------------------------------------------------------------

int PartDestroyerCreate(int ps) { return ElementCreate(ps, &RParticleSystem::destroyers); }
void PartDestroyerDestroy(int ps, int ind) {
  if (auto* d = Element(ps, ind, &RParticleSystem::destroyers)) *d = {};
}
void PartDestroyerDestroyAll(int ps) { ElementDestroyAll(ps, &RParticleSystem::destroyers); }
bool PartDestroyerExists(int ps, int ind) { return Element(ps, ind, &RParticleSystem::destroyers); }
void PartDestroyerClear(int ps, int ind) {
  if (auto* d = Element(ps, ind, &RParticleSystem::destroyers)) {
    const int shape = d->region.shape;
    *d = {};
    d->used = true;
    d->region.shape = shape;
  }
}
void PartDestroyerRegion(int ps, int ind, double xmin, double xmax, double ymin, double ymax,
                         int shape) {
  if (auto* d = Element(ps, ind, &RParticleSystem::destroyers)) {
    SetRegion(d->region, xmin, xmax, ymin, ymax);
    d->region.shape = shape;
  }
}

// ---- Deflectors ---------------------------------------------------------------------

int PartDeflectorCreate(int ps) { return ElementCreate(ps, &RParticleSystem::deflectors); }
void PartDeflectorDestroy(int ps, int ind) {
  if (auto* d = Element(ps, ind, &RParticleSystem::deflectors)) *d = {};
}
void PartDeflectorDestroyAll(int ps) { ElementDestroyAll(ps, &RParticleSystem::deflectors); }
bool PartDeflectorExists(int ps, int ind) { return Element(ps, ind, &RParticleSystem::deflectors); }
void PartDeflectorClear(int ps, int ind) {
  if (auto* d = Element(ps, ind, &RParticleSystem::deflectors)) {
    const int kind = d->kind;
    *d = {};
    d->used = true;
    d->kind = kind;
  }
}
void PartDeflectorRegion(int ps, int ind, double xmin, double xmax, double ymin, double ymax) {
  if (auto* d = Element(ps, ind, &RParticleSystem::deflectors))
    SetRegion(d->region, xmin, xmax, ymin, ymax);
}
void PartDeflectorKind(int ps, int ind, int kind) {
  if (auto* d = Element(ps, ind, &RParticleSystem::deflectors)) d->kind = kind;
}
void PartDeflectorFriction(int ps, int ind, double friction) {
  if (auto* d = Element(ps, ind, &RParticleSystem::deflectors)) d->friction = friction;
}

// ---- Changers -------------------------------------------------------------------------

int PartChangerCreate(int ps) { return ElementCreate(ps, &RParticleSystem::changers); }
void PartChangerDestroy(int ps, int ind) {
  if (auto* c = Element(ps, ind, &RParticleSystem::changers)) *c = {};
}
void PartChangerDestroyAll(int ps) { ElementDestroyAll(ps, &RParticleSystem::changers); }
bool PartChangerExists(int ps, int ind) { return Element(ps, ind, &RParticleSystem::changers); }
void PartChangerClear(int ps, int ind) {
  if (auto* c = Element(ps, ind, &RParticleSystem::changers)) {
    const int shape = c->region.shape;
    *c = {};
    c->used = true;
    c->region.shape = shape;
  }
}
void PartChangerRegion(int ps, int ind, double xmin, double xmax, double ymin, double ymax,
                       int shape) {
  if (auto* c = Element(ps, ind, &RParticleSystem::changers)) {
    SetRegion(c->region, xmin, xmax, ymin, ymax);
    c->region.shape = shape;
  }
}
void PartChangerKind(int ps, int ind, int kind) {
  if (auto* c = Element(ps, ind, &RParticleSystem::changers)) c->kind = kind;
}
void PartChangerTypes(int ps, int ind, int type1, int type2) {
  if (auto* c = Element(ps, ind, &RParticleSystem::changers)) c->type1 = type1, c->type2 = type2;
}

// ---- The main loop and room drawing ---------------------------------------

void PartSystemsUpdateAll() {
  for (RParticleSystem& s : g_systems)
    if (s.used && s.automatic_update) UpdateSystem(s);
}

double PartSystemsHighestDepthBelow(double below) {
  // -1e9 means no automatically drawn system lies below the given depth. For example, depths
  // 100000, 0 and -100000 are returned in that order as the depth passed in falls.
  double best = -1e9;
  for (const RParticleSystem& s : g_systems)
    if (s.used && s.automatic_draw && s.depth < below && s.depth > best) best = s.depth;
  return best;
}

void PartSystemsDrawAt(double depth) {
  // Systems within 0.01 of the depth count as at that depth.
  for (const RParticleSystem& s : g_systems)
    if (s.used && s.automatic_draw && std::abs(s.depth - depth) < 0.01) DrawSystem(s);
}

void PartResetAll() {
  // Both tables restart empty, so the next created type and system get index 0 again. g_plans is
  // left as it is, since every update rebuilds it.
  g_types.clear();
  g_systems.clear();
}
