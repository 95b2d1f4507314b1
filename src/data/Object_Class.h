// Objects: the templates of instances. Each gives its instances a sprite,
// mask, depth, flags and parent, and holds the game's behaviour as an event
// table: for each event type 0..10, action lists by event number.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <vector>

#include "data/Action_Record.h"
#include "data/Resource_Store.h"

class CStream;

inline constexpr int kEventTypeCount = 11;              // ev_create 0 .. ev_keyrelease 10
inline constexpr std::int32_t kObjectVersionOld = 400;  // stores event types 0..8
inline constexpr std::int32_t kObjectVersion = 430;

// What an object gives its instances besides its events.
struct RObjectProperties {
  std::int32_t sprite_index = -1;
  bool solid = false;
  bool visible = true;
  std::int32_t depth = 0;
  bool persistent = false;
  std::int32_t parent_index = -1;
  std::int32_t mask_index = -1;  // -1: the instance's own sprite
};

// One event of an object record: its type, its number and its action list.
struct RStoredEvent {
  std::int32_t type = 0;
  std::int32_t number = 0;
  CEvent event;
};

// An object record as stored: its version, its properties, the last event
// type it stores and its events in stored order. A number stored twice under
// one type is listed twice (the object keeps the later list).
struct RObjectRecord {
  std::int32_t version = kObjectVersion;
  RObjectProperties properties;
  std::int32_t last_event_type = kEventTypeCount - 1;
  std::vector<RStoredEvent> events;
};

// Reads a stored object (version 400 or 430), each action list with
// read_event. Fails on another version and on events stored under a type
// above 10.
bool ReadObjectRecord(CStream& stream, RObjectRecord& record,
                      EventReader read_event = &ReadEventRecord);

class CObject : public RObjectProperties {
 public:
  virtual ~CObject() = default;

  // The event table: per type, the events by number in ascending order. A
  // stored event number may be anything up to 2^31 - 1, so the table holds
  // only the numbers that were stored or asked for.
  std::array<std::map<std::int32_t, CEvent>, kEventTypeCount> events;

  // Frees every event and restores the defaults.
  void Clear();
  // Reads a stored object with ReadObjectRecord.
  bool ReadFrom(CStream& stream, EventReader read_event = &ReadEventRecord);
  // The event (type, number), made empty when missing; null for a type
  // outside 0..10 or a negative number.
  CEvent* GetOrCreateEvent(int type, int number);
  // The event when it holds at least one action, else null.
  CEvent* EventIfAny(int type, int number);
  const CEvent* EventIfAny(int type, int number) const;
  // Whether an event of the type (0..10) exists in this object or, failing
  // that, in one of its ancestors.
  bool HasEventOfType(int type) const;
  // Whether `index` is the parent of this object or an ancestor of the parent.
  bool IsAncestor(int index) const;
};

// The object store. Resources made at run time are named "__newobject" + index.
CResourceStore<CObject>& ObjectStore();
inline CObject* GetObject(int index) { return ObjectStore().Get(index); }
inline bool ObjectExists(int index) { return ObjectStore().Exists(index); }

// Calls visit(index) for each object of the parent chain that starts at
// `first_parent`: that object, its parent and so on, while the index names an
// existing object. Stored parents may form a loop (an object may even be its
// own parent, and so its own ancestor); the walk ends before it would visit
// an object a second time. Stops early when visit returns true, and returns
// whether it did.
template <class Visit>
bool WalkParentChain(int first_parent, Visit visit) {
  const CResourceStore<CObject>& store = ObjectStore();
  int current = first_parent;
  for (int visited = 0; store.Exists(current); ++visited) {
    // Chains are short: look back along the objects already visited.
    int seen = first_parent;
    for (int i = 0; i < visited; ++i) {
      if (seen == current) return false;
      seen = store.Get(seen)->parent_index;
    }
    if (visit(current)) return true;
    current = store.Get(current)->parent_index;
  }
  return false;
}

// The same walk over the ancestors of an object (from its parent on).
template <class Visit>
bool ForEachAncestor(int object, Visit visit) {
  const CObject* obj = ObjectStore().Get(object);
  return obj && WalkParentChain(obj->parent_index, visit);
}

// Whether any event of the type exists in the object or, failing that, in
// one of its ancestors.
bool HasEventOfType(int object, int type);
// Whether `ancestor` is the parent of the object or an ancestor of the parent.
bool IsAncestor(int object, int ancestor);

// Store operations of the run-time functions.
int AddEmptyObject();
bool DeleteObject(int index);
// The objects section: the resource list of object records.
bool LoadObjects(CStream& stream, EventReader read_event = &ReadEventRecord);
