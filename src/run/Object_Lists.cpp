/*
 * Manages the instances of a room. New instances are heap-allocated and appended to the active
 * list, which owns them through InstancePtr, and pointers to them go into the object lists, the
 * family lists and the by_id index. Freeing and deactivating first move or reset the owning
 * pointers, then rebuild the object lists, family lists and index from the active list, so these
 * again match the active list. Any change to the lists bumps g_box_generation. The two seam
 * functions hand the same operations to game code and to the room records.
 */
#include "run/Object_Lists.h"

#include <algorithm>

#include "code/Instance_Seam.h"
#include "data/Game_Sections.h"
#include "run/Event_Main.h"
#include "run/Run_Resources.h"

namespace {

// Called inside the parent walk as well, because a parent may have a higher index than its child.
void GrowLists(CRoom& room, int object_index) {
  const std::size_t need = static_cast<std::size_t>(object_index) + 1;
  if (room.object_lists.size() < need) room.object_lists.resize(need);
  if (room.family_lists.size() < need) room.family_lists.resize(need);
}

// Appends an instance to its object list and to the family lists of its
// object and every ancestor. A parent chain that loops back ends at the first
// object already visited (its family list then ends with this instance).
void AddToObjectLists(CRoom& room, CInstance* inst) {
  // Bumped even when the object does not exist and the instance joins no list.
  ++g_box_generation;
  int object = inst->object_index;
  if (!g_resources.object_exists(object)) return;
  GrowLists(room, object);
  room.object_lists[object].push_back(inst);
  while (g_resources.object_exists(object)) {
    GrowLists(room, object);
    std::vector<CInstance*>& family = room.family_lists[object];
    // Example: with parents A → B → A, the instance goes into A's and B's family lists, and the
    // walk stops on returning to A because A's list already ends with it.
    if (!family.empty() && family.back() == inst) break;
    family.push_back(inst);
    object = g_resources.object_parent(object);
  }
}

// Overwrites any entry, so the instance indexed last holds the id.
void Index(CRoom& room, CInstance* inst) { room.by_id[inst->id] = inst; }

void Unindex(CRoom& room, CInstance* inst) {
  auto it = room.by_id.find(inst->id);
  // Erases only an entry that points to this instance, so a newer instance holding the same id
  // stays found.
  if (it != room.by_id.end() && it->second == inst) room.by_id.erase(it);
}

CInstance* Append(CRoom& room, CInstance* inst) {
  room.active.emplace_back(inst);
  AddToObjectLists(room, inst);
  Index(room, inst);
  return inst;
}

// A negative index, or one beyond the lists, counts as an empty list.
template <class Lists>
int ListCount(const Lists& lists, int object_index) {
  if (object_index < 0 || object_index >= static_cast<int>(lists.size())) return 0;
  return static_cast<int>(lists[object_index].size());
}

template <class Lists>
CInstance* ListAt(const Lists& lists, int object_index, int i) {
  if (i < 0 || i >= ListCount(lists, object_index)) return nullptr;
  return lists[object_index][i];
}

}  // namespace

CInstance* CreateInstance(CRoom& room, int object_index, double x, double y) {
  // Pre-increment: the first id handed out is one more than the counter's value.
  return Append(room, new CInstance(++g_last_instance_id, object_index, x, y));
}

CInstance* CreateInstanceCopy(CRoom& room, const CInstance& from) {
  // CopyInstanceState then overwrites the new id with from.id, so the counter advances while the
  // copy keeps the source's id.
  auto* inst = new CInstance(++g_last_instance_id, from.object_index, from.x, from.y);
  inst->CopyInstanceState(from);
  return Append(room, inst);
}

CInstance* CreateInstanceChanged(CRoom& room, const CInstance& from, int object_index) {
  auto* inst = new CInstance(++g_last_instance_id, from.object_index, from.x, from.y);
  inst->CopyInstanceState(from);
  // Comes after the copy, so that the new object's defaults replace the copied sprite, mask, depth
  // and flags.
  inst->SetObject(object_index);
  return Append(room, inst);
}

CInstance* FindInstanceById(const CRoom& room, int id) {
  auto it = room.by_id.find(id);
  return it == room.by_id.end() ? nullptr : it->second;
}

void RemoveDestroyed(CRoom& room) {
  bool any = false;
  // Resetting in place leaves nulls rather than shifting elements mid-loop; erase_if then removes
  // the nulls and keeps the order.
  for (InstancePtr& inst : room.active) {
    if (inst->destroyed) {
      Unindex(room, inst.get());
      inst.reset();
      any = true;
    }
  }
  if (!any) return;
  std::erase_if(room.active, [](const InstancePtr& p) { return p == nullptr; });
  // Needed because the object and family lists still point to the freed instances.
  RebuildObjectLists(room);
}

void ApplyDeactivation(CRoom& room) {
  bool moved = false;
  std::vector<InstancePtr> back;
  // Reactivated instances are taken out before the active list is scanned, so the instances
  // deactivated below are not examined again in this call.
  for (InstancePtr& inst : room.deactivated) {
    if (!inst->deactivated) back.push_back(std::move(inst));
  }
  if (!back.empty()) {
    moved = true;
    std::erase_if(room.deactivated, [](const InstancePtr& p) { return p == nullptr; });
  }
  const std::size_t before = room.deactivated.size();
  for (InstancePtr& inst : room.active) {
    if (inst->deactivated) room.deactivated.push_back(std::move(inst));
  }
  if (room.deactivated.size() != before) {
    moved = true;
    std::erase_if(room.active, [](const InstancePtr& p) { return p == nullptr; });
  }
  for (InstancePtr& inst : back) room.active.push_back(std::move(inst));
  // The object and family lists and the index cover active instances only, so a deactivated
  // instance can no longer be found by id.
  if (moved) RebuildObjectLists(room);
}

void RebuildObjectLists(CRoom& room) {
  ++g_box_generation;
  // A negative object count is treated as no objects.
  const std::size_t objects = static_cast<std::size_t>(std::max(0, g_resources.object_count()));
  room.object_lists.resize(objects);
  room.family_lists.resize(objects);
  for (auto& list : room.object_lists) list.clear();
  for (auto& list : room.family_lists) list.clear();
  room.by_id.clear();
  for (const InstancePtr& inst : room.active) {
    AddToObjectLists(room, inst.get());
    Index(room, inst.get());
  }
}

// Runs before every drawn frame: the list is nearly always in order already,
// and the insertion sort works in place without a buffer.
void SortByDepth(CRoom& room) {
  std::vector<InstancePtr>& list = room.active;
  const std::size_t n = list.size();
  // Skips the prefix that is already in order: each element in it is no deeper than the one
  // before.
  std::size_t first = 1;
  while (first < n && !(list[first]->depth > list[first - 1]->depth)) ++first;
  for (std::size_t i = first; i < n; ++i) {
    // The `!(a > b)` form also leaves NaN depths where they are.
    if (!(list[i]->depth > list[i - 1]->depth)) continue;
    InstancePtr moving = std::move(list[i]);
    std::size_t j = i;
    // The strict > stops at equal depths, which keeps the sort stable. Example: depths 5, 3, 7
    // become 7, 5, 3.
    for (; j > 0 && moving->depth > list[j - 1]->depth; --j) list[j] = std::move(list[j - 1]);
    list[j] = std::move(moving);
  }
}

int ObjectListCount(const CRoom& room, int object_index) {
  return ListCount(room.object_lists, object_index);
}
CInstance* ObjectListAt(const CRoom& room, int object_index, int i) {
  return ListAt(room.object_lists, object_index, i);
}
int FamilyListCount(const CRoom& room, int object_index) {
  return ListCount(room.family_lists, object_index);
}
CInstance* FamilyListAt(const CRoom& room, int object_index, int i) {
  return ListAt(room.family_lists, object_index, i);
}

InstancePtr MakeScratchInstance() { return InstancePtr(new CInstance(0, 0, 0, 0)); }

// --- The instances as game code and rooms see them ---------------------------------

InstanceSeam InstancesForCode() {
  // Each lambda reads g_current_room when it is called, so the seam follows room changes and gives
  // 0 or null while there is no room.
  return InstanceSeam{
      .variables = [](CInstance* inst) { return inst->locals.get(); },
      .id = [](CInstance* inst) { return inst->id; },
      .object_index = [](CInstance* inst) { return inst->object_index; },
      .destroyed = [](CInstance* inst) { return inst->destroyed; },
      .active_count =
          [] { return g_current_room ? static_cast<int>(g_current_room->active.size()) : 0; },
      .active_at = [](int i) -> CInstance* {
        if (!g_current_room || i < 0 || i >= static_cast<int>(g_current_room->active.size()))
          return nullptr;
        return g_current_room->active[i].get();
      },
      .family_count =
          [](int object) { return g_current_room ? FamilyListCount(*g_current_room, object) : 0; },
      .family_at =
          [](int object, int i) {
            return g_current_room ? FamilyListAt(*g_current_room, object, i) : nullptr;
          },
      .find_by_id =
          [](int id) { return g_current_room ? FindInstanceById(*g_current_room, id) : nullptr; },
      .make_temporary = []() -> CInstance* { return new CInstance(0, 0, 0, 0); },
      .free_temporary = [](CInstance* inst) { delete inst; },
      .request_pending = &RequestPending,
  };
}

// Instances made here keep the id they are given and do not advance the id counter; copy keeps the
// source's id. None of them is added to a room's lists until rebuild_lists runs.
RoomInstanceSeam InstancesForRooms() {
  return RoomInstanceSeam{
      .make =
          [](int id, int object, double x, double y, std::string code) {
            auto* inst = new CInstance(id, object, x, y);
            inst->creation_code = std::move(code);
            return inst;
          },
      .copy =
          [](const CInstance& from) {
            auto* inst = new CInstance(from.id, from.object_index, from.x, from.y);
            inst->CopyInstanceState(from);
            return inst;
          },
      .free = [](CInstance* inst) { delete inst; },
      .rebuild_lists = &RebuildObjectLists,
  };
}
