// Creating, destroying, finding and counting instances of the current room,
// and asking which instances touch a point, a shape or a placed instance.
#include "functions/Function_Interaction.h"

#include <algorithm>
#include <string>
#include <vector>

#include "code/Code_Arguments.h"
#include "code/Code_Error.h"
#include "code/Code_Function.h"
#include "code/Variable_Class.h"
#include "functions/Function_Families.h"
#include "run/Event_Main.h"
#include "run/Object_Lists.h"
#include "run/Run_Handle_Collision.h"
#include "run/Run_Resources.h"

namespace {

bool Alive(const CInstance* inst) { return inst && !inst->destroyed; }

// The instance that self or other names, if it is alive.
CInstance* SelfOrOther(int target, CInstance* self, CInstance* other) {
  CInstance* inst = target == TARGET_SELF ? self : other;
  return Alive(inst) ? inst : nullptr;
}

// Calls visit(inst) for each live candidate of a designator that is `all`,
// an object (its family list) or an instance id, in list order, until visit
// returns true.
template <class Visit>
void ForEachCandidate(int target, Visit visit) {
  CRoom* room = g_current_room;
  if (!room) return;
  if (target == TARGET_ALL) {
    const int count = static_cast<int>(room->active.size());
    for (int i = 0; i < count && i < static_cast<int>(room->active.size()); ++i)
      if (Alive(room->active[i].get()) && visit(room->active[i].get())) return;
  } else if (target >= kFirstInstanceId) {
    CInstance* inst = FindInstanceById(*room, target);
    if (Alive(inst)) visit(inst);
  } else if (target >= 0) {
    const int count = FamilyListCount(*room, target);
    for (int i = 0; i < count; ++i) {
      CInstance* inst = FamilyListAt(*room, target, i);
      if (!inst) return;
      if (Alive(inst) && visit(inst)) return;
    }
  }
}

void F_InstanceCreate(CInstance*, CInstance*, int, RValue& result, RValue* args) {
  const int object = ArgInt32(args[2]);
  result.real = TARGET_NOONE;
  if (!g_resources.object_exists(object)) {
    ReportActionError("Creating instance for non-existing object: " + std::to_string(object),
                      false);
    return;
  }
  if (!g_current_room) return;
  CInstance* inst = CreateInstance(*g_current_room, object, ArgReal(args[0]), ArgReal(args[1]));
  const int id = inst->id;
  PerformEvent(inst, inst, object, ev_create, 0);
  result.real = id;
}

// Runs the instance's destroy event (self = other = it), then marks it
// destroyed. An instance_destroy inside the instance's own destroy event only
// marks it: running the event again would never end.
void DestroyInstance(CInstance* inst) {
  static std::vector<CInstance*> destroying;
  if (std::find(destroying.begin(), destroying.end(), inst) == destroying.end()) {
    destroying.push_back(inst);
    PerformEventOf(inst, inst, ev_destroy, 0);
    destroying.erase(std::find(destroying.begin(), destroying.end(), inst));
  }
  inst->destroyed = true;
}

void F_InstanceDestroy(CInstance* self, CInstance*, int, RValue&, RValue*) {
  if (self) DestroyInstance(self);
}

// False (after the error) when the object to change into does not exist.
bool ChangeTargetExists(int object) {
  if (g_resources.object_exists(object)) return true;
  ReportActionError("Asking to change into non-existing object: " + std::to_string(object), false);
  return false;
}

// Replaces the instance by one of `object` that keeps its id and state; with
// perf, the old one's destroy event runs first and the new one's create
// event last.
void ChangeInstance(CInstance* inst, int object, bool perf) {
  if (!g_current_room) return;
  if (perf) PerformEventOf(inst, inst, ev_destroy, 0);
  CInstance* changed = CreateInstanceChanged(*g_current_room, *inst, object);
  inst->destroyed = true;
  if (perf) PerformEvent(changed, changed, object, ev_create, 0);
}

void F_InstanceChange(CInstance* self, CInstance*, int, RValue&, RValue* args) {
  const int object = ArgInt32(args[0]);
  if (ChangeTargetExists(object) && self) ChangeInstance(self, object, ArgBool(args[1]));
}

// Calls act(inst) for every live instance of the room, in list order, that
// covers the point (precise); instances made meanwhile are not visited.
template <class Act>
void ForEachAtPosition(double x, double y, Act act) {
  CRoom* room = g_current_room;
  if (!room) return;
  const int count = static_cast<int>(room->active.size());
  for (int i = 0; i < count && i < static_cast<int>(room->active.size()); ++i) {
    CInstance* inst = room->active[i].get();
    if (Alive(inst) && CollidesPoint(inst, true, x, y)) act(inst);
  }
}

void F_PositionDestroy(CInstance*, CInstance*, int, RValue&, RValue* args) {
  ForEachAtPosition(ArgReal(args[0]), ArgReal(args[1]),
                    [](CInstance* inst) { DestroyInstance(inst); });
}

void F_PositionChange(CInstance*, CInstance*, int, RValue&, RValue* args) {
  const int object = ArgInt32(args[2]);
  if (!ChangeTargetExists(object)) return;
  const bool perf = ArgBool(args[3]);
  ForEachAtPosition(ArgReal(args[0]), ArgReal(args[1]),
                    [&](CInstance* inst) { ChangeInstance(inst, object, perf); });
}

void F_InstanceExists(CInstance* self, CInstance* other, int, RValue& result, RValue* args) {
  const int target = ArgInt32(args[0]);
  if (target == TARGET_SELF || target == TARGET_OTHER) {
    result.real = SelfOrOther(target, self, other) != nullptr;
  } else if (target == TARGET_ALL) {
    result.real = g_current_room && !g_current_room->active.empty();
  } else {
    bool found = false;
    ForEachCandidate(target, [&](CInstance*) { return found = true; });
    result.real = found;
  }
}

void F_InstanceNumber(CInstance* self, CInstance* other, int, RValue& result, RValue* args) {
  const int target = ArgInt32(args[0]);
  if (target == TARGET_SELF || target == TARGET_OTHER) {
    result.real = SelfOrOther(target, self, other) != nullptr;
    return;
  }
  int count = 0;
  ForEachCandidate(target, [&](CInstance*) {
    ++count;
    return false;
  });
  result.real = count;
}

void F_InstanceFind(CInstance*, CInstance*, int, RValue& result, RValue* args) {
  const int target = ArgInt32(args[0]);
  const int n = ArgInt32(args[1]);
  result.real = TARGET_NOONE;
  if (target < 0 && target != TARGET_ALL) return;
  if (target >= kFirstInstanceId && n != 0) return;
  int seen = 0;
  ForEachCandidate(target, [&](CInstance* inst) {
    if (seen++ != n) return false;
    result.real = inst->id;
    return true;
  });
}

constexpr double kNoone = TARGET_NOONE;

// The id of the first candidate of target (skipping `skip`) for which hit(inst)
// holds, or noone.
template <class Hit>
double FirstHit(int target, const CInstance* skip, Hit hit) {
  double found = kNoone;
  ForEachCandidate(target, [&](CInstance* inst) {
    if (inst == skip || !hit(inst)) return false;
    found = inst->id;
    return true;
  });
  return found;
}

// self and other name the current and the other instance (by id); a missing
// one selects nothing.
int ResolveSelfOther(int target, CInstance* self, CInstance* other) {
  if (target != TARGET_SELF && target != TARGET_OTHER) return target;
  CInstance* inst = target == TARGET_SELF ? self : other;
  return inst ? inst->id : TARGET_NOONE;
}

// Calls test() with the calling instance moved to (x, y), then moves it back.
template <class Test>
bool PlacedAt(CInstance* self, double x, double y, Test test) {
  const double ox = self->x, oy = self->y;
  self->SetPosition(x, y);
  const bool result = test();
  self->SetPosition(ox, oy);
  return result;
}

void F_CollisionPoint(CInstance* self, CInstance*, int, RValue& result, RValue* args) {
  const double x = ArgReal(args[0]), y = ArgReal(args[1]);
  const bool prec = ArgBool(args[3]);
  result.real = FirstHit(ArgInt32(args[2]), ArgBool(args[4]) ? self : nullptr,
                         [&](CInstance* i) { return CollidesPoint(i, prec, x, y); });
}

template <bool (*Shape)(const CInstance*, bool, double, double, double, double)>
void F_CollisionShape(CInstance* self, CInstance*, int, RValue& result, RValue* args) {
  const double x1 = ArgReal(args[0]), y1 = ArgReal(args[1]), x2 = ArgReal(args[2]),
               y2 = ArgReal(args[3]);
  const bool prec = ArgBool(args[5]);
  result.real = FirstHit(ArgInt32(args[4]), ArgBool(args[6]) ? self : nullptr,
                         [&](CInstance* i) { return Shape(i, prec, x1, y1, x2, y2); });
}

void F_CollisionCircle(CInstance* self, CInstance*, int, RValue& result, RValue* args) {
  const double xc = ArgReal(args[0]), yc = ArgReal(args[1]), r = ArgReal(args[2]);
  const bool prec = ArgBool(args[4]);
  result.real = FirstHit(ArgInt32(args[3]), ArgBool(args[5]) ? self : nullptr, [&](CInstance* i) {
    return CollidesEllipse(i, prec, xc - r, yc - r, xc + r, yc + r);
  });
}

void F_InstancePosition(CInstance*, CInstance*, int, RValue& result, RValue* args) {
  const double x = ArgReal(args[0]), y = ArgReal(args[1]);
  result.real = FirstHit(ArgInt32(args[2]), nullptr,
                         [&](CInstance* i) { return CollidesPoint(i, true, x, y); });
}

void F_InstancePlace(CInstance* self, CInstance*, int, RValue& result, RValue* args) {
  result.real = kNoone;
  if (!self) return;
  const int target = ArgInt32(args[2]);
  PlacedAt(self, ArgReal(args[0]), ArgReal(args[1]), [&] {
    result.real =
        FirstHit(target, nullptr, [&](CInstance* i) { return CollidesInstance(self, i, true); });
    return true;
  });
}

void F_PositionEmpty(CInstance*, CInstance*, int, RValue& result, RValue* args) {
  const double x = ArgReal(args[0]), y = ArgReal(args[1]);
  result.real = FirstHit(TARGET_ALL, nullptr, [&](CInstance* i) {
                  return CollidesPoint(i, true, x, y);
                }) == kNoone;
}

void F_PositionMeeting(CInstance* self, CInstance* other, int, RValue& result, RValue* args) {
  const double x = ArgReal(args[0]), y = ArgReal(args[1]);
  const int target = ResolveSelfOther(ArgInt32(args[2]), self, other);
  result.real = FirstHit(target, nullptr, [&](CInstance* i) {
                  return CollidesPoint(i, true, x, y);
                }) != kNoone;
}

// Whether the calling instance placed at (x, y) meets a candidate of target
// for which accept(inst) holds.
template <class Accept>
bool PlaceMeets(CInstance* self, double x, double y, int target, Accept accept) {
  if (!self) return false;
  return PlacedAt(self, x, y, [&] {
    return FirstHit(target, nullptr, [&](CInstance* i) {
             return accept(i) && CollidesInstance(self, i, true);
           }) != kNoone;
  });
}

void F_PlaceFree(CInstance* self, CInstance*, int, RValue& result, RValue* args) {
  result.real = !PlaceMeets(self, ArgReal(args[0]), ArgReal(args[1]), TARGET_ALL,
                            [](CInstance* i) { return i->solid; });
}

void F_PlaceEmpty(CInstance* self, CInstance*, int, RValue& result, RValue* args) {
  result.real = !PlaceMeets(self, ArgReal(args[0]), ArgReal(args[1]), TARGET_ALL,
                            [](CInstance*) { return true; });
}

void F_PlaceMeeting(CInstance* self, CInstance* other, int, RValue& result, RValue* args) {
  const int target = ResolveSelfOther(ArgInt32(args[2]), self, other);
  result.real =
      PlaceMeets(self, ArgReal(args[0]), ArgReal(args[1]), target, [](CInstance*) { return true; });
}

// --- Copies, sprites, nearest and furthest ---------------------------------------

void F_InstanceCopy(CInstance* self, CInstance*, int, RValue& result, RValue* args) {
  result.real = kNoone;
  if (!self || !g_current_room) return;
  CInstance* copy = CreateInstance(*g_current_room, self->object_index, self->x, self->y);
  const int id = copy->id;
  copy->CopyInstanceState(*self);
  copy->id = id;
  if (ArgBool(args[0])) PerformEvent(copy, copy, copy->object_index, ev_create, 0);
  result.real = id;
}

void F_InstanceSprite(CInstance* self, CInstance*, int, RValue&, RValue* args) {
  const int sprite = ArgInt32(args[0]);
  RSpriteShape shape;
  if (!g_resources.sprite_shape(sprite, shape)) {
    ReportActionError("Setting instance to non-existing sprite: " + std::to_string(sprite), false);
    return;
  }
  if (self) self->SetSpriteIndex(sprite);
}

// Squared distances at or beyond this are never the nearest.
constexpr double kFarAway = 1e10;

// The candidate of `all` or an object's family whose squared distance from
// (x, y) is preferred by better(d, best), the first found winning ties;
// noone for an instance id or when there is none.
template <class Better>
double ByDistance(RValue* args, double start, Better better) {
  const double x = ArgReal(args[0]), y = ArgReal(args[1]);
  const int target = ArgInt32(args[2]);
  double found = kNoone;
  if (target != TARGET_ALL && (target < 0 || target >= kFirstInstanceId)) return found;
  double best = start;
  ForEachCandidate(target, [&](CInstance* inst) {
    const double dx = x - inst->x, dy = y - inst->y;
    const double d = dx * dx + dy * dy;
    if (better(d, best)) {
      best = d;
      found = inst->id;
    }
    return false;
  });
  return found;
}

void F_InstanceNearest(CInstance*, CInstance*, int, RValue& result, RValue* args) {
  result.real = ByDistance(args, kFarAway, [](double d, double best) { return d < best; });
}

void F_InstanceFurthest(CInstance*, CInstance*, int, RValue& result, RValue* args) {
  result.real = ByDistance(args, -1, [](double d, double best) { return d > best; });
}

// --- Deactivation ------------------------------------------------------------

// Whether `object` is `ancestor` or has it as an ancestor (a parent chain
// that loops is cut after as many links as there are objects).
bool InFamily(int object, int ancestor) {
  const int limit = g_resources.object_count();
  for (int steps = 0; steps <= limit && g_resources.object_exists(object); ++steps) {
    if (object == ancestor) return true;
    object = g_resources.object_parent(object);
  }
  return false;
}

// Sets the deactivated mark of every instance of `list` (taken as it stands:
// nothing runs while marking) for which pick(inst) holds.
template <class Pick>
void MarkEach(const std::vector<InstancePtr>& list, bool mark, Pick pick) {
  for (const InstancePtr& inst : list)
    if (pick(inst.get())) inst->deactivated = mark;
}

// Whether the instance lies outside the region: its box when it has a
// shape, else its position.
bool OutsideRegion(const CInstance* inst, double left, double top, double width, double height) {
  RSpriteShape shape;
  if (g_resources.sprite_shape(inst->sprite_index, shape) ||
      g_resources.sprite_shape(inst->mask_index, shape))
    return !(left <= inst->bbox_right && left + width >= inst->bbox_left &&
             top <= inst->bbox_bottom && top + height >= inst->bbox_top);
  return !(left <= inst->x && inst->x <= left + width && top <= inst->y && inst->y <= top + height);
}

// Marks (or unmarks) the instances a designator names in `list`: self or
// other that one instance, all every one, an id those with that id, an
// object those whose object is it or a descendant of it.
void MarkTarget(const std::vector<InstancePtr>& list, int target, CInstance* self, CInstance* other,
                bool mark) {
  if (target == TARGET_SELF || target == TARGET_OTHER) {
    if (CInstance* inst = target == TARGET_SELF ? self : other) inst->deactivated = mark;
  } else if (target == TARGET_ALL) {
    MarkEach(list, mark, [](CInstance*) { return true; });
  } else if (target >= kFirstInstanceId) {
    MarkEach(list, mark, [target](CInstance* inst) { return inst->id == target; });
  } else if (target >= 0) {
    MarkEach(list, mark,
             [target](CInstance* inst) { return InFamily(inst->object_index, target); });
  }
}

void F_InstanceDeactivateAll(CInstance* self, CInstance*, int, RValue&, RValue* args) {
  CRoom* room = g_current_room;
  if (!room) return;
  const bool notme = ArgBool(args[0]);
  MarkEach(room->active, true, [&](CInstance* inst) { return !(notme && inst == self); });
  ApplyDeactivation(*room);
}

void F_InstanceDeactivateObject(CInstance* self, CInstance* other, int, RValue&, RValue* args) {
  CRoom* room = g_current_room;
  if (!room) return;
  MarkTarget(room->active, ArgInt32(args[0]), self, other, true);
  ApplyDeactivation(*room);
}

// Marks (or unmarks) the instances of `list` that the region of args 0..3
// selects: those not outside it when args[4] (inside) holds, else those
// outside it.
void MarkRegion(const std::vector<InstancePtr>& list, bool mark, RValue* args) {
  const double left = ArgReal(args[0]), top = ArgReal(args[1]);
  const double width = ArgReal(args[2]), height = ArgReal(args[3]);
  const bool inside = ArgBool(args[4]);
  MarkEach(list, mark, [&](CInstance* inst) {
    return OutsideRegion(inst, left, top, width, height) != inside;
  });
}

void F_InstanceDeactivateRegion(CInstance* self, CInstance*, int, RValue&, RValue* args) {
  CRoom* room = g_current_room;
  if (!room) return;
  MarkRegion(room->active, true, args);
  if (ArgBool(args[5]) && self) self->deactivated = false;
  ApplyDeactivation(*room);
}

void F_InstanceActivateAll(CInstance*, CInstance*, int, RValue&, RValue*) {
  CRoom* room = g_current_room;
  if (!room) return;
  MarkEach(room->deactivated, false, [](CInstance*) { return true; });
  ApplyDeactivation(*room);
}

void F_InstanceActivateObject(CInstance* self, CInstance* other, int, RValue&, RValue* args) {
  CRoom* room = g_current_room;
  if (!room) return;
  MarkTarget(room->deactivated, ArgInt32(args[0]), self, other, false);
  ApplyDeactivation(*room);
}

void F_InstanceActivateRegion(CInstance*, CInstance*, int, RValue&, RValue* args) {
  CRoom* room = g_current_room;
  if (!room) return;
  MarkRegion(room->deactivated, false, args);
  ApplyDeactivation(*room);
}

}  // namespace

void VisitCandidates(int target, const std::function<bool(CInstance*)>& visit) {
  ForEachCandidate(target, visit);
}

bool PlaceMeetsTarget(CInstance* self, double x, double y, int target, bool solid_only) {
  return PlaceMeets(self, x, y, target,
                    [solid_only](CInstance* i) { return !solid_only || i->solid; });
}

void RegisterCollisionFunctions() {
  RegisterFunction("collision_point", &F_CollisionPoint, 5);
  RegisterFunction("collision_rectangle", &F_CollisionShape<&CollidesRectangle>, 7);
  RegisterFunction("collision_circle", &F_CollisionCircle, 6);
  RegisterFunction("collision_ellipse", &F_CollisionShape<&CollidesEllipse>, 7);
  RegisterFunction("collision_line", &F_CollisionShape<&CollidesLine>, 7);
  RegisterFunction("instance_position", &F_InstancePosition, 3);
  RegisterFunction("instance_place", &F_InstancePlace, 3);
  RegisterFunction("position_empty", &F_PositionEmpty, 2);
  RegisterFunction("position_meeting", &F_PositionMeeting, 3);
  RegisterFunction("place_free", &F_PlaceFree, 2);
  RegisterFunction("place_empty", &F_PlaceEmpty, 2);
  RegisterFunction("place_meeting", &F_PlaceMeeting, 3);
}

void RegisterInteractionFunctions() {
  RegisterFunction("instance_create", &F_InstanceCreate, 3);
  RegisterFunction("instance_destroy", &F_InstanceDestroy, 0);
  RegisterFunction("instance_change", &F_InstanceChange, 2);
  RegisterFunction("position_destroy", &F_PositionDestroy, 2);
  RegisterFunction("position_change", &F_PositionChange, 4);
  RegisterFunction("instance_exists", &F_InstanceExists, 1);
  RegisterFunction("instance_number", &F_InstanceNumber, 1);
  RegisterFunction("instance_find", &F_InstanceFind, 2);
  RegisterFunction("instance_copy", &F_InstanceCopy, 1);
  RegisterFunction("instance_sprite", &F_InstanceSprite, 1);
  RegisterFunction("instance_nearest", &F_InstanceNearest, 3);
  RegisterFunction("instance_furthest", &F_InstanceFurthest, 3);
  RegisterFunction("instance_deactivate_all", &F_InstanceDeactivateAll, 1);
  RegisterFunction("instance_deactivate_object", &F_InstanceDeactivateObject, 1);
  RegisterFunction("instance_deactivate_region", &F_InstanceDeactivateRegion, 6);
  RegisterFunction("instance_activate_all", &F_InstanceActivateAll, 0);
  RegisterFunction("instance_activate_object", &F_InstanceActivateObject, 1);
  RegisterFunction("instance_activate_region", &F_InstanceActivateRegion, 5);
}
