// Creating, destroying, finding and counting instances of the current room.
#include <algorithm>
#include <string>
#include <vector>

#include "code/Code_Error.h"
#include "code/Code_Function.h"
#include "code/Code_Operator.h"
#include "code/Variable_Class.h"
#include "run/Event_Main.h"
#include "run/Object_Lists.h"
#include "run/Run_Resources.h"

namespace {

int Arg(const RValue* args, int i) { return RealToInt32(args[i].real); }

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
  const int object = Arg(args, 2);
  result.real = TARGET_NOONE;
  if (!g_resources.object_exists(object)) {
    ReportActionError("Creating instance for non-existing object: " + std::to_string(object),
                      false);
    return;
  }
  if (!g_current_room) return;
  CInstance* inst = CreateInstance(*g_current_room, object, args[0].real, args[1].real);
  const int id = inst->id;
  PerformEvent(inst, inst, object, ev_create, 0);
  result.real = id;
}

void F_InstanceDestroy(CInstance* self, CInstance*, int, RValue&, RValue*) {
  if (!self) return;
  // An instance_destroy inside the instance's own destroy event only marks it:
  // running the event again would never end.
  static std::vector<CInstance*> destroying;
  if (std::find(destroying.begin(), destroying.end(), self) == destroying.end()) {
    destroying.push_back(self);
    PerformEventOf(self, self, ev_destroy, 0);
    destroying.erase(std::find(destroying.begin(), destroying.end(), self));
  }
  self->destroyed = true;
}

void F_InstanceExists(CInstance* self, CInstance* other, int, RValue& result, RValue* args) {
  const int target = Arg(args, 0);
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
  const int target = Arg(args, 0);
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
  const int target = Arg(args, 0);
  const int n = Arg(args, 1);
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

}  // namespace

ENCORE_REGISTER_FAMILY(Interaction) {
  RegisterFunction("instance_create", &F_InstanceCreate, 3);
  RegisterFunction("instance_destroy", &F_InstanceDestroy, 0);
  RegisterFunction("instance_exists", &F_InstanceExists, 1);
  RegisterFunction("instance_number", &F_InstanceNumber, 1);
  RegisterFunction("instance_find", &F_InstanceFind, 2);
}
