/*
 * Finds events through parent chains and runs them for instances. It also keeps per-event lists of
 * the objects that have each event. BuildEventLists fills those lists and the collision pairs by
 * calling FindEvent for every object and number, so it has to run again before dispatch once
 * events or parents change. Each run looks the event up afresh and is wrapped in an
 * RErrorEventScope naming the object that holds it.
 */
#include "run/Event_Main.h"

#include <array>

#include "code/Code_Error.h"
#include "run/Object_Lists.h"
#include "run/Run_Main.h"
#include "run/Run_Resources.h"

namespace {

// The highest number listed for each event type.
constexpr std::array<int, kEventTypes> kListBound = {0, 0, 12, 16, 0, 128, 128, 128, 0, 128, 128};
constexpr int kMaxListBound = 128;

// Indexed [type][number]. Every type has 129 slots, but only those up to its own bound are filled
// or read. Each list is in ascending object order because BuildEventLists scans objects upward.
std::array<std::array<std::vector<int>, kMaxListBound + 1>, kEventTypes> g_event_lists;
std::vector<std::pair<int, int>> g_collision_pairs;
// EventObjects returns this for any type or number out of range, so callers always get a reference
// they can size and index.
const std::vector<int> kNoObjects;

// Calls visit(index) for the object and each ancestor while the parent names
// an existing object; stops when visit returns true (and returns true). A
// chain that loops is cut after as many links as there are objects.
template <class Visit>
bool WalkChain(int object, Visit visit) {
  const int limit = g_resources.object_count();
  for (int steps = 0; steps <= limit && g_resources.object_exists(object); ++steps) {
    if (visit(object)) return true;
    object = g_resources.object_parent(object);
  }
  return false;
}

CEvent* FindInChain(int object, int type, int number, int* owner) {
  CEvent* found = nullptr;
  // Stops at the nearest object in the chain that holds the event itself. When none does, owner is
  // left untouched.
  WalkChain(object, [&](int o) {
    found = g_resources.object_event(o, type, number);
    if (found && owner) *owner = o;
    return found != nullptr;
  });
  return found;
}

}  // namespace

bool RequestPending() { return g_run.pending_room != kNoRequest; }

CEvent* FindEvent(int object, int type, int number, int* owner) {
  if (CEvent* event = FindInChain(object, type, number, owner)) return event;
  if (type != ev_collision || !g_resources.object_exists(number)) return nullptr;
  // A collision event with an ancestor of the other object covers it too.
  CEvent* found = nullptr;
  // Starts at the other object's parent, nearest ancestor first. For each ancestor the whole own
  // chain is searched before moving on, so an event in the object's own chain for B's parent wins
  // over one for B's grandparent.
  WalkChain(g_resources.object_parent(number), [&](int ancestor) {
    found = FindInChain(object, ev_collision, ancestor, owner);
    return found != nullptr;
  });
  return found;
}

void BuildEventLists() {
  const int objects = g_resources.object_count();
  for (int type = 0; type < kEventTypes; ++type) {
    for (auto& list : g_event_lists[type]) list.clear();
    // Collision lists were cleared above but stay empty; collision events are kept as pairs below
    // instead.
    if (type == ev_collision) continue;
    for (int n = 0; n <= kListBound[type]; ++n) {
      for (int j = 0; j < objects; ++j)
        if (g_resources.object_exists(j) && FindEvent(j, type, n)) g_event_lists[type][n].push_back(j);
    }
  }
  g_collision_pairs.clear();
  // FindEvent runs for every ordered pair, so the cost grows with the square of the object count.
  // Pairs inherited through either chain are included.
  for (int i = 0; i < objects; ++i) {
    if (!g_resources.object_exists(i)) continue;
    for (int j = 0; j < objects; ++j)
      if (FindEvent(i, ev_collision, j)) g_collision_pairs.emplace_back(i, j);
  }
}

const std::vector<int>& EventObjects(int type, int number) {
  if (type < 0 || type >= kEventTypes || number < 0 || number > kListBound[type]) return kNoObjects;
  return g_event_lists[type][number];
}

const std::vector<std::pair<int, int>>& CollisionPairs() { return g_collision_pairs; }

void PerformEvent(CInstance* self, CInstance* other, int object, int type, int number) {
  if (RequestPending()) return;
  // FindEvent overwrites owner with the chain member that holds the event, which may be an
  // ancestor; the error scope names that owner.
  int owner = object;
  CEvent* event = FindEvent(object, type, number, &owner);
  if (!event) return;
  RErrorEventScope scope(owner, type, number);
  g_resources.run_actions(self, other, event);
}

void PerformEventOf(CInstance* inst, CInstance* other, int type, int number) {
  if (RequestPending() || !inst) return;
  PerformEvent(inst, other, inst->object_index, type, number);
}

void PerformEventForAll(int type, int number) {
  CRoom* room = g_current_room;
  if (RequestPending() || !room) return;
  const int count = static_cast<int>(room->active.size());
  // count is fixed first, so instances created by these events are not visited this time. The
  // second bound ends the walk if the list shrinks.
  for (int i = 0; i < count && i < static_cast<int>(room->active.size()); ++i) {
    if (RequestPending()) return;
    CInstance* inst = room->active[i].get();
    if (!inst->destroyed) PerformEvent(inst, inst, inst->object_index, type, number);
  }
}

void DispatchListed(int type, int number) {
  CRoom* room = g_current_room;
  if (!room) return;
  // The list may be rebuilt by the events it runs: index it afresh each time.
  const int objects = static_cast<int>(EventObjects(type, number).size());
  for (int k = 0; k < objects; ++k) {
    // The same slot is read again each pass. If a rebuild made the list shorter, the walk ends at
    // the check below.
    const std::vector<int>& listed = EventObjects(type, number);
    if (k >= static_cast<int>(listed.size()) || RequestPending()) return;
    const int object = listed[k];
    // The instance count is taken once per object, and a null entry ends that object's walk early.
    const int count = ObjectListCount(*room, object);
    for (int i = 0; i < count; ++i) {
      if (RequestPending()) return;
      CInstance* inst = ObjectListAt(*room, object, i);
      if (!inst) break;
      // The event is looked up from the instance's own object, not from the listed index.
      if (!inst->destroyed) PerformEventOf(inst, inst, type, number);
    }
  }
}

void PerformMoment(CInstance* inst, int timeline, int moment) {
  if (RequestPending() || !inst) return;
  CEvent* event = g_resources.timeline_moment_event(timeline, moment);
  if (!event) return;
  // Errors report the time line index as owner, the time-line event type, and the moment's time as
  // the number.
  RErrorEventScope scope(timeline, kTimeLineEventType,
                         g_resources.timeline_moment_time(timeline, moment));
  g_resources.run_actions(inst, inst, event);
}
