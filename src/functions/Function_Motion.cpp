// Movement, paths followed by instances, and motion planning: functions that
// move the calling instance directly, set its motion, put it on a path, and
// plan routes around obstacles by straight steps, by steering, or on a grid.
#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "code/Code_Arguments.h"
#include "code/Code_Error.h"
#include "code/Code_Function.h"
#include "code/Code_Random.h"
#include "code/Variable_Class.h"
#include "data/Path_Class.h"
#include "data/Room_Class.h"
#include "functions/Function_Families.h"
#include "functions/Function_Interaction.h"
#include "graphics/Graphics_Draw.h"
#include "run/Instance_Class.h"
#include "run/Motion_Grid.h"
#include "run/Object_Lists.h"
#include "run/Run_Handle_Collision.h"
#include "run/Run_Resources.h"

namespace {

// Declares a built-in function with the signature every registered function shares; each parameter
// is marked maybe-unused so a body can ignore whichever it does not need.
#define FN(name)                                                                      \
  void name([[maybe_unused]] CInstance* self, [[maybe_unused]] CInstance* other, int, \
            [[maybe_unused]] RValue& result, [[maybe_unused]] RValue* args)

constexpr double kRadiansPerDegree = std::numbers::pi / 180.0;
constexpr char kNoPathToAssign[] = "Trying to assign to a non-existing path.";

// Null and destroyed instances are both skipped by every visitor below that uses this test.
bool Alive(const CInstance* inst) { return inst && !inst->destroyed; }

// What counts as an obstacle: the instances of target (all, an object or an
// id), or only the solid ones among them.
struct Obstacles {
  int target = TARGET_ALL;
  bool solid_only = true;
};
// kSolid is the obstacle set for plain moves; the *_all variants switch to kAll through
// SolidOrAll.
constexpr Obstacles kSolid{TARGET_ALL, true};
constexpr Obstacles kAll{TARGET_ALL, false};
Obstacles SolidOrAll(bool all) { return all ? kAll : kSolid; }
// The *_object planning variants count every instance of the given object as an obstacle, solid or
// not.
Obstacles OfObject(int object) { return {object, false}; }

// Free means that self, placed at x,y, would meet no instance of the obstacle target.
bool FreeAt(CInstance* self, double x, double y, const Obstacles& o) {
  return !PlaceMeetsTarget(self, x, y, o.target, o.solid_only);
}

// Angles: reduced into [0, 360); the difference of two, at most 180.
double Reduce(double d) { return d - 360.0 * std::floor(d / 360.0); }
// Works on reduced angles, so 350 and 10 give |350 - 10| = 340, which exceeds 180 and becomes 20.
double AngleDifference(double a, double b) {
  const double d = std::fabs(Reduce(a) - Reduce(b));
  return d > 180 ? 360 - d : d;
}

// With no current room both sizes are 0, so room-based ranges collapse to the origin.
double RoomWidth() { return g_current_room ? g_current_room->width : 0; }
double RoomHeight() { return g_current_room ? g_current_room->height : 0; }

// ---- Direct movement --------------------------------------------------------

FN(F_MoveRandom) {
  if (!self) return;
  const std::int64_t hsnap = ArgInt64(args[0]), vsnap = ArgInt64(args[1]);
  // Without a sprite shape the origin ranges over the whole room; with one, the bounds keep the
  // bounding box inside it. Example: x 100, bbox_left 90, bbox_right 115, width 640 gives ml 10
  // and xr 625.
  std::int64_t ml = 0, mt = 0, xr = RealToInt64(RoomWidth()), yb = RealToInt64(RoomHeight());
  RSpriteShape shape;
  // The mask sprite, when set, decides the shape instead of the drawn sprite.
  const int sprite = self->mask_index >= 0 ? self->mask_index : self->sprite_index;
  if (g_resources.sprite_shape(sprite, shape)) {
    ml = RealToInt64(self->x - self->bbox_left);
    mt = RealToInt64(self->y - self->bbox_top);
    xr = RealToInt64(self->x + RoomWidth() - self->bbox_right);
    yb = RealToInt64(RoomHeight() + self->y - self->bbox_bottom);
  }
  // Adds RandomBelow(span) to low when the span is positive and fits in 32 bits; otherwise low is
  // used as is. Snapping then floors, so 37 with snap 16 becomes 32.
  auto pick = [](std::int64_t low, std::int64_t high, std::int64_t snap) {
    const std::int64_t span = high - low;
    double v = static_cast<double>(low);
    if (span > 0 && span <= 0xFFFFFFFFll) v += RandomBelow(static_cast<std::uint32_t>(span));
    if (snap > 0) v = std::floor(v / static_cast<double>(snap)) * static_cast<double>(snap);
    return v;
  };
  // After 100 blocked tries the instance stays where it is.
  for (int attempt = 0; attempt < 100; ++attempt) {
    const double x = pick(ml, xr, hsnap), y = pick(mt, yb, vsnap);
    if (FreeAt(self, x, y, kSolid)) {
      self->SetPosition(x, y);
      return;
    }
  }
}

// A value counts as snapped within 0.001 of a multiple, and any snap of 0 or less always passes.
// Example: 32.0005 with snap 16 rounds to 2 and differs by 0.0005.
bool Snapped(double v, double snap) {
  return snap <= 0 || std::fabs(v - snap * std::nearbyint(v / snap)) <= 0.001;
}

FN(F_PlaceSnapped) {
  result.SetReal(self && Snapped(self->x, ArgReal(args[0])) && Snapped(self->y, ArgReal(args[1])));
}

FN(F_MoveSnap) {
  if (!self) return;
  const double hs = ArgReal(args[0]), vs = ArgReal(args[1]);
  double x = self->x, y = self->y;
  // nearbyint follows the current rounding mode, by default ties to even: 24 with snap 16 is 1.5
  // and gives 32, while 8 is 0.5 and gives 0.
  if (hs > 0) x = hs * std::nearbyint(x / hs);
  if (vs > 0) y = vs * std::nearbyint(y / vs);
  self->SetPosition(x, y);
}

FN(F_MoveTowardsPoint) {
  if (!self) return;
  // The components are set to the offset towards the point before SetSpeed receives the wanted
  // speed.
  self->SetHspeed(ArgReal(args[0]) - self->x);
  self->SetVspeed(ArgReal(args[1]) - self->y);
  self->SetSpeed(ArgReal(args[2]));
}

// The most one-pixel steps a contact or outside move makes: maxdist, or 1000
// when it is 0 or less. A million steps is far past any room; beyond it (or
// for NaN) a move would only hang the game.
constexpr double kMostSteps = 1e6;
// NaN gives 0 steps. A fractional limit counts whole steps through the double counter: 2.5 runs
// steps 0, 1 and 2.
double MaxSteps(double maxdist) {
  if (std::isnan(maxdist)) return 0;
  return maxdist <= 0 ? 1000 : std::min(maxdist, kMostSteps);
}

// Moves one pixel at a time in direction dir while the next position is
// free, at most maxdist steps; nothing when self is not free where it is.
void MoveContact(CInstance* self, double dir, double maxdist, const Obstacles& o) {
  // An instance already overlapping an obstacle does not move at all; move_outside handles that
  // case.
  if (!self || !FreeAt(self, self->x, self->y, o)) return;
  // Screen y grows downwards, so the sine is negated: direction 90 gives dy -1, one pixel up.
  const double dx = std::cos(dir * kRadiansPerDegree), dy = -std::sin(dir * kRadiansPerDegree);
  const double steps = MaxSteps(maxdist);
  // A NaN or infinite direction yields non-finite steps, and the move is dropped before it starts.
  if (!std::isfinite(dx) || !std::isfinite(dy)) return;
  for (double i = 0; i < steps; ++i) {
    const double nx = self->x + dx, ny = self->y + dy;
    if (!FreeAt(self, nx, ny, o)) return;
    self->SetPosition(nx, ny);
  }
}

// Moves one pixel at a time in direction dir while self is not free, at
// most maxdist steps.
void MoveOutside(CInstance* self, double dir, double maxdist, const Obstacles& o) {
  if (!self) return;
  const double dx = std::cos(dir * kRadiansPerDegree), dy = -std::sin(dir * kRadiansPerDegree);
  const double steps = MaxSteps(maxdist);
  if (!std::isfinite(dx) || !std::isfinite(dy)) return;
  // Stops on the first free position, so an instance that is already free does not move.
  for (double i = 0; i < steps && !FreeAt(self, self->x, self->y, o); ++i)
    self->SetPosition(self->x + dx, self->y + dy);
}

// Picks the move by the current overlap: a free instance walks into contact, an overlapping one
// walks out, each at most 1000 steps.
FN(F_MoveContact) {
  if (!self) return;
  const double dir = ArgReal(args[0]);
  if (FreeAt(self, self->x, self->y, kSolid))
    MoveContact(self, dir, 1000, kSolid);
  else
    MoveOutside(self, dir, 1000, kSolid);
}

template <bool All>
FN(F_MoveContactTo) {
  MoveContact(self, ArgReal(args[0]), ArgReal(args[1]), SolidOrAll(All));
}

template <bool All>
FN(F_MoveOutside) {
  MoveOutside(self, ArgReal(args[0]), ArgReal(args[1]), SolidOrAll(All));
}

// An overlapping instance is first put back at its previous position, and that alone counts as a
// collision.
void Bounce(CInstance* self, bool advanced, const Obstacles& o) {
  if (!self) return;
  bool collided = false;
  if (!FreeAt(self, self->x, self->y, o)) {
    self->SetPosition(self->xprevious, self->yprevious);
    collided = true;
  }
  if (advanced) {
    // Direction rounded to tens: 47 gives 50. Each side is then scanned in 10-degree steps for a
    // free direction at the current speed, at most 35 tries, the last angle kept.
    const double m = 10 * std::nearbyint(self->direction / 10);
    const double s = self->speed;
    auto free_towards = [&](double d) {
      return FreeAt(self, self->x + s * std::cos(d * kRadiansPerDegree),
                    self->y - s * std::sin(d * kRadiansPerDegree), o);
    };
    double cw = m - 10, ccw = m + 10;
    for (int t = 0; t < 35 && !free_towards(cw); ++t) {
      collided = true;
      if (t < 34) cw -= 10;
    }
    for (int t = 0; t < 35 && !free_towards(ccw); ++t) {
      collided = true;
      if (t < 34) ccw += 10;
    }
    // The new direction mirrors the found gap around m. Example: m 50, 40 blocked, 30 free, 60
    // free gives 30 + 60 + 180 - 50 = 220.
    if (collided) self->SetDirection(cw + ccw + 180 - m);
    return;
  }
  // The simple bounce tests horizontal, vertical and diagonal steps separately. Both axes blocked,
  // or only the diagonal blocked at a corner, reverses both speeds; otherwise only the blocked
  // axis reverses.
  const double hs = self->hspeed, vs = self->vspeed;
  const bool h = FreeAt(self, self->x + hs, self->y, o);
  const bool v = FreeAt(self, self->x, self->y + vs, o);
  const bool d = FreeAt(self, self->x + hs, self->y + vs, o);
  if ((!h && !v) || (h && v && !d)) {
    self->SetHspeed(-hs);
    self->SetVspeed(-vs);
  } else if (!h) {
    self->SetHspeed(-hs);
  } else if (!v) {
    self->SetVspeed(-vs);
  }
}

template <bool All>
FN(F_MoveBounce) {
  Bounce(self, ArgBool(args[0]), SolidOrAll(All));
}

// Wraps at most once per call per axis. Example: width 640, margin 0: x -5 becomes 635 and x 650
// becomes 10.
FN(F_MoveWrap) {
  if (!self) return;
  const bool hor = ArgBool(args[0]), vert = ArgBool(args[1]);
  const double margin = ArgReal(args[2]);
  double x = self->x, y = self->y;
  const double w = RoomWidth(), h = RoomHeight();
  if (hor) {
    if (x < -margin)
      x += w + 2 * margin;
    else if (x > w + margin)
      x -= w + 2 * margin;
  }
  if (vert) {
    if (y < -margin)
      y += h + 2 * margin;
    else if (y > h + margin)
      y -= h + 2 * margin;
  }
  // The position is set only when a wrap changed it.
  if (x != self->x || y != self->y) self->SetPosition(x, y);
}

FN(F_MotionSet) {
  if (!self) return;
  self->SetDirection(ArgReal(args[0]));
  self->SetSpeed(ArgReal(args[1]));
}

FN(F_MotionAdd) {
  // The script's second argument is passed to AddMotion first.
  if (self) self->AddMotion(ArgReal(args[1]), ArgReal(args[0]));
}

// Distance along one axis from v to the span lo..hi (0 inside it).
double AxisGap(double v, double lo, double hi) { return v < lo ? lo - v : (v > hi ? v - hi : 0); }

// Distance from the point to the bounding box, 0 inside it. Example: box 10..20 by 10..20, point
// (25, 5) gives gaps 5 and 5, about 7.07.
FN(F_DistanceToPoint) {
  if (!self) return;
  const double dx = AxisGap(ArgReal(args[0]), self->bbox_left, self->bbox_right);
  const double dy = AxisGap(ArgReal(args[1]), self->bbox_top, self->bbox_bottom);
  result.SetReal(std::sqrt(dx * dx + dy * dy));
}

// Gap between two boxes per axis, 0 when they overlap on that axis.
double BoxDistance(const CInstance* a, const CInstance* b) {
  const double dx =
      std::max({0.0, double(b->bbox_left) - a->bbox_right, double(a->bbox_left) - b->bbox_right});
  const double dy =
      std::max({0.0, double(b->bbox_top) - a->bbox_bottom, double(a->bbox_top) - b->bbox_bottom});
  return std::sqrt(dx * dx + dy * dy);
}

FN(F_DistanceToObject) {
  // With no candidate, or only self, the result stays 1000000; self is never measured against
  // itself, so the self target always gives that value.
  double best = 1000000;
  const int target = ArgInt32(args[0]);
  auto consider = [&](CInstance* inst) {
    if (self && Alive(inst) && inst != self) best = std::min(best, BoxDistance(self, inst));
    // Returns false for every candidate visited.
    return false;
  };
  if (target == TARGET_OTHER)
    consider(other);
  else if (target == TARGET_SELF)
    consider(self);
  else
    VisitCandidates(target, consider);
  result.SetReal(best);
}

// ---- Paths followed ------------------------------------------------------------

FN(F_PathStart) {
  // The fourth script argument is passed inverted; speed and end action are taken from arguments 1
  // and 2.
  if (self)
    self->StartPath(ArgInt32(args[0]), !ArgBool(args[3]), ArgReal(args[1]), ArgInt32(args[2]), 1,
                    0);
}

FN(F_PathEnd) {
  // Path index -1 with zero speed takes the instance off its path.
  if (self) self->StartPath(-1, true, 0, 0, 1, 0);
}

// ---- Planning ------------------------------------------------------------------

struct RPotentialSettings {
  // Defaults until mp_potential_settings is called; the values persist across calls and are shared
  // by steps and paths.
  double maxrot = 30, rotstep = 10, ahead = 3;
  bool onspot = true;
};
RPotentialSettings g_potential;

// One straight step of at most s towards the goal; true when the goal was
// within reach (even if it was blocked).
bool LinearStep(CInstance* self, double gx, double gy, double s, const Obstacles& o) {
  // Already at the goal: reports reached without moving or turning.
  if (self->x == gx && self->y == gy) return true;
  const double d = std::hypot(gx - self->x, gy - self->y);
  double tx = gx, ty = gy;
  bool reached = true;
  // Shortens the step to s. Example: from (0,0) to (30,40) with s 10, d is 50 and the target is
  // (6,8).
  if (d > s) {
    tx = self->x + (gx - self->x) * s / d;
    ty = self->y + (gy - self->y) * s / d;
    reached = false;
  }
  // A blocked step moves nothing, and a goal within reach is still reported as reached.
  if (FreeAt(self, tx, ty, o)) {
    self->SetDirection(DirectionOfMotion(tx - self->x, ty - self->y));
    self->SetPosition(tx, ty);
  }
  return reached;
}

// One steering step: the free direction nearest to the goal's within maxrot
// of the current direction; true when the goal was within reach.
bool PotentialStep(CInstance* self, double gx, double gy, double s, const Obstacles& o) {
  // Candidates are tried as g, g - rotstep, g + rotstep, g - 2·rotstep and so on below 180
  // degrees. Each must lie within maxrot of the current direction and be free both ahead·s away
  // and one step away.
  if (self->x == gx && self->y == gy) return true;
  const double dx = gx - self->x, dy = gy - self->y;
  if (std::hypot(dx, dy) <= s) {
    if (FreeAt(self, gx, gy, o)) {
      self->SetDirection(DirectionOfMotion(dx, dy));
      self->SetPosition(gx, gy);
    }
    return true;
  }
  const double g = DirectionOfMotion(dx, dy);
  const RPotentialSettings& p = g_potential;
  auto works = [&](double t) {
    if (AngleDifference(self->direction, t) > p.maxrot) return false;
    const double c = std::cos(t * kRadiansPerDegree), sn = std::sin(t * kRadiansPerDegree);
    if (!FreeAt(self, self->x + c * s * p.ahead, self->y - sn * s * p.ahead, o)) return false;
    const double sx = self->x + c * s, sy = self->y - sn * s;
    if (!FreeAt(self, sx, sy, o)) return false;
    self->SetDirection(t);
    self->SetPosition(sx, sy);
    return true;
  };
  for (double a = 0; a < 180; a += p.rotstep) {
    if (works(g - a)) return false;
    if (a != 0 && works(g + a)) return false;
  }
  // When no direction works, the instance turns on the spot by maxrot if allowed and reports not
  // reached.
  if (p.onspot) self->SetDirection(self->direction + p.maxrot);
  return false;
}

// Saves self's position and direction and puts them back when it ends.
struct RSavedPlace {
  CInstance* self;
  double x, y, direction;
  explicit RSavedPlace(CInstance* s) : self(s), x(s->x), y(s->y), direction(s->direction) {}
  ~RSavedPlace() {
    self->SetPosition(x, y);
    self->SetDirection(direction);
  }
  RSavedPlace(const RSavedPlace&) = delete;
  RSavedPlace& operator=(const RSavedPlace&) = delete;
};

// The path a planning function fills, or null after reporting it missing.
CPath* PathToFill(int index) {
  CPath* path = GetPath(index);
  if (!path) ReportActionError(kNoPathToAssign, false);
  return path;
}

// The negated test also rejects NaN. Each position is recorded before its step; a step that does
// not move means a blocked route and failure. Even a failed route is stored in the path.
bool LinearPath(CInstance* self, CPath* path, double gx, double gy, double s, const Obstacles& o) {
  if (!(s > 0)) return false;
  RSavedPlace saved(self);
  std::vector<RPathPoint> route;
  bool ok = false;
  for (;;) {
    route.push_back({self->x, self->y, 100});
    const double px = self->x, py = self->y;
    if (LinearStep(self, gx, gy, s, o)) {
      ok = true;
      break;
    }
    if (self->x == px && self->y == py) break;
  }
  if (ok) route.push_back({gx, gy, 100});
  path->SetRoute(std::move(route));
  return ok;
}

// A route of steering steps, no longer than factor times the straight
// distance. It also fails when the instance stays on the spot for a whole
// turn (ceil(360 / maxrot) + 1 steps), or for one step without turning on
// the spot: it would never move again and the route would grow for ever.
bool PotentialPath(CInstance* self, CPath* path, double gx, double gy, double s, double factor,
                   const Obstacles& o) {
  // The negated tests reject NaN and a factor below 1, which could not allow even the straight
  // distance.
  if (!(factor >= 1) || !(s > 0)) return false;
  RSavedPlace saved(self);
  std::vector<RPathPoint> route{{self->x, self->y, 100}};
  const double limit = factor * std::hypot(gx - self->x, gy - self->y);
  // Example: maxrot 30 gives ceil(12) + 1 = 13 motionless steps before giving up.
  const double still_limit = std::ceil(360 / g_potential.maxrot) + 1;
  double length = 0, still = 0;
  bool ok = false;
  for (;;) {
    const double px = self->x, py = self->y;
    if (PotentialStep(self, gx, gy, s, o)) {
      ok = true;
      break;
    }
    route.push_back({self->x, self->y, 100});
    length += std::hypot(self->x - px, self->y - py);
    // Example: straight distance 100 and factor 2 give up past 200 units walked.
    if (length > limit) break;
    if (self->x == px && self->y == py) {
      // Without on-spot turning, a motionless step leaves position and direction unchanged, so
      // every further step would repeat it.
      if (!g_potential.onspot || ++still >= still_limit) break;
    } else {
      still = 0;
    }
  }
  if (ok) route.push_back({gx, gy, 100});
  path->SetRoute(std::move(route));
  return ok;
}

template <bool ByObject>
Obstacles PlanObstacles(const RValue& arg) {
  // The *_object variants read an object index; the others read a flag choosing all instances over
  // solid ones.
  return ByObject ? OfObject(ArgInt32(arg)) : SolidOrAll(ArgBool(arg));
}

template <bool ByObject>
FN(F_MpLinearStep) {
  if (self)
    result.SetReal(LinearStep(self, ArgReal(args[0]), ArgReal(args[1]), ArgReal(args[2]),
                              PlanObstacles<ByObject>(args[3])));
}

template <bool ByObject>
FN(F_MpPotentialStep) {
  if (self)
    result.SetReal(PotentialStep(self, ArgReal(args[0]), ArgReal(args[1]), ArgReal(args[2]),
                                 PlanObstacles<ByObject>(args[3])));
}

FN(F_MpPotentialSettings) {
  // Clamping each value to at least 1 keeps the steering loop stepping forward and bounds
  // still_limit by 361.
  g_potential.maxrot = std::max(ArgReal(args[0]), 1.0);
  g_potential.rotstep = std::max(ArgReal(args[1]), 1.0);
  g_potential.ahead = std::max(ArgReal(args[2]), 1.0);
  g_potential.onspot = ArgBool(args[3]);
}

template <bool ByObject>
FN(F_MpLinearPath) {
  CPath* path = PathToFill(ArgInt32(args[0]));
  if (!path || !self) return;
  result.SetReal(LinearPath(self, path, ArgReal(args[1]), ArgReal(args[2]), ArgReal(args[3]),
                            PlanObstacles<ByObject>(args[4])));
}

template <bool ByObject>
FN(F_MpPotentialPath) {
  CPath* path = PathToFill(ArgInt32(args[0]));
  if (!path || !self) return;
  result.SetReal(PotentialPath(self, path, ArgReal(args[1]), ArgReal(args[2]), ArgReal(args[3]),
                               ArgReal(args[4]), PlanObstacles<ByObject>(args[5])));
}

// ---- Grids ---------------------------------------------------------------------

CGrid* GridArg(const RValue* args) { return GetGrid(ArgInt32(args[0])); }

FN(F_MpGridCreate) {
  result.SetReal(CreateGrid(ArgInt32(args[0]), ArgInt32(args[1]), ArgInt32(args[2]),
                            ArgInt32(args[3]), ArgInt32(args[4]), ArgInt32(args[5])));
}
FN(F_MpGridDestroy) { DestroyGrid(ArgInt32(args[0])); }
FN(F_MpGridClearAll) {
  // 0 marks a cell as free; the add functions below store -1 for a forbidden one.
  if (CGrid* g = GridArg(args)) std::fill(g->cells.begin(), g->cells.end(), 0);
}
// Instantiated with 0 for the clear functions and -1 for the add functions.
template <std::int32_t Value>
FN(F_MpGridCell) {
  if (CGrid* g = GridArg(args)) g->SetCell(ArgInt32(args[1]), ArgInt32(args[2]), Value);
}
template <std::int32_t Value>
FN(F_MpGridRectangle) {
  if (CGrid* g = GridArg(args))
    g->SetRectangle(ArgReal(args[1]), ArgReal(args[2]), ArgReal(args[3]), ArgReal(args[4]), Value);
}

FN(F_MpGridAddInstances) {
  CGrid* g = GridArg(args);
  if (!g) return;
  const bool prec = ArgBool(args[2]);
  auto forbid = [&](CInstance* inst) {
    if (!Alive(inst)) return false;
    int i1, j1, i2, j2;
    if (!g->CellRange(inst->bbox_left, inst->bbox_top, inst->bbox_right, inst->bbox_bottom, i1, j1,
                      i2, j2))
      return false;
    for (int i = i1; i <= i2; ++i) {
      for (int j = j1; j <= j2; ++j) {
        std::int32_t& cell = g->Cell(i, j);
        // A cell already forbidden needs no test.
        if (cell < 0) continue;
        if (!prec) {
          cell = -1;
          continue;
        }
        // Cell corners are inclusive, hence the -1. Example: cell (2,1) of 32 by 32 cells at
        // origin 0,0 spans 64..95 by 32..63.
        const double x1 = g->left + double(i) * g->cellwidth;
        const double y1 = g->top + double(j) * g->cellheight;
        // Precise mode forbids a cell only when the instance's shape meets that cell's rectangle;
        // otherwise every cell under the bounding box is forbidden.
        if (CollidesRectangle(inst, true, x1, y1, x1 + g->cellwidth - 1, y1 + g->cellheight - 1))
          cell = -1;
      }
    }
    return false;
  };
  const int target = ArgInt32(args[1]);
  if (target == TARGET_SELF)
    forbid(self);
  else if (target == TARGET_OTHER)
    forbid(other);
  else
    VisitCandidates(target, forbid);
}

FN(F_MpGridPath) {
  CGrid* g = GridArg(args);
  if (!g) return;
  CPath* path = PathToFill(ArgInt32(args[1]));
  if (!path) return;
  std::vector<RPathPoint> route;
  const bool ok = g->FindRoute(ArgReal(args[2]), ArgReal(args[3]), ArgReal(args[4]),
                               ArgReal(args[5]), ArgBool(args[6]), route);
  // Unlike the linear and potential paths, a failed search leaves the path untouched.
  if (ok) path->SetRoute(std::move(route));
  result.SetReal(ok);
}

FN(F_MpGridDraw) {
  CGrid* g = GridArg(args);
  if (!g) return;
  for (int i = 0; i < g->hcells; ++i) {
    for (int j = 0; j < g->vcells; ++j) {
      // Forbidden cells are drawn in one colour and free cells in another, each as an outline.
      const std::int64_t c = g->Cell(i, j) < 0 ? 255 : 32768;
      const double x1 = g->left + double(i) * g->cellwidth;
      const double y1 = g->top + double(j) * g->cellheight;
      DrawRectangleColor(x1, y1, x1 + g->cellwidth - 1, y1 + g->cellheight - 1, c, c, c, c, false);
    }
  }
}

}  // namespace

// Each count given matches how many arguments the function reads.
void RegisterMotionFunctions() {
  RegisterFunction("move_random", &F_MoveRandom, 2);
  RegisterFunction("place_snapped", &F_PlaceSnapped, 2);
  RegisterFunction("move_snap", &F_MoveSnap, 2);
  RegisterFunction("move_towards_point", &F_MoveTowardsPoint, 3);
  RegisterFunction("move_contact", &F_MoveContact, 1);
  RegisterFunction("move_contact_solid", &F_MoveContactTo<false>, 2);
  RegisterFunction("move_contact_all", &F_MoveContactTo<true>, 2);
  RegisterFunction("move_outside_solid", &F_MoveOutside<false>, 2);
  RegisterFunction("move_outside_all", &F_MoveOutside<true>, 2);
  RegisterFunction("move_bounce", &F_MoveBounce<false>, 1);
  // move_bounce and move_bounce_solid register the same function.
  RegisterFunction("move_bounce_solid", &F_MoveBounce<false>, 1);
  RegisterFunction("move_bounce_all", &F_MoveBounce<true>, 1);
  RegisterFunction("move_wrap", &F_MoveWrap, 3);
  RegisterFunction("motion_set", &F_MotionSet, 2);
  RegisterFunction("motion_add", &F_MotionAdd, 2);
  RegisterFunction("distance_to_point", &F_DistanceToPoint, 2);
  RegisterFunction("distance_to_object", &F_DistanceToObject, 1);
  RegisterFunction("path_start", &F_PathStart, 4);
  RegisterFunction("path_end", &F_PathEnd, 0);
  RegisterFunction("mp_linear_step", &F_MpLinearStep<false>, 4);
  RegisterFunction("mp_linear_step_object", &F_MpLinearStep<true>, 4);
  RegisterFunction("mp_potential_step", &F_MpPotentialStep<false>, 4);
  RegisterFunction("mp_potential_step_object", &F_MpPotentialStep<true>, 4);
  RegisterFunction("mp_potential_settings", &F_MpPotentialSettings, 4);
  RegisterFunction("mp_linear_path", &F_MpLinearPath<false>, 5);
  RegisterFunction("mp_linear_path_object", &F_MpLinearPath<true>, 5);
  RegisterFunction("mp_potential_path", &F_MpPotentialPath<false>, 6);
  RegisterFunction("mp_potential_path_object", &F_MpPotentialPath<true>, 6);
  RegisterFunction("mp_grid_create", &F_MpGridCreate, 6);
  RegisterFunction("mp_grid_destroy", &F_MpGridDestroy, 1);
  RegisterFunction("mp_grid_clear_all", &F_MpGridClearAll, 1);
  RegisterFunction("mp_grid_clear_cell", &F_MpGridCell<0>, 3);
  RegisterFunction("mp_grid_clear_rectangle", &F_MpGridRectangle<0>, 5);
  RegisterFunction("mp_grid_add_cell", &F_MpGridCell<-1>, 3);
  RegisterFunction("mp_grid_add_rectangle", &F_MpGridRectangle<-1>, 5);
  RegisterFunction("mp_grid_add_instances", &F_MpGridAddInstances, 3);
  RegisterFunction("mp_grid_path", &F_MpGridPath, 7);
  RegisterFunction("mp_grid_draw", &F_MpGridDraw, 1);
}
