/*
 * Represents an object resource: RObjectProperties as its base, plus one map of events per event
 * type, keyed by event number. ReadObjectRecord parses a stored record into an RObjectRecord,
 * reading event bodies with the caller's EventReader, and ReadFrom moves the result into the
 * object. Event-type and ancestry queries check the object, then walk its parent chain through
 * WalkParentChain. The store is built at program start, and deleted objects are handed to
 * KeepWhileRunning.
 */
#include "data/Object_Class.h"

#include <memory>

#include "data/Game_Sections.h"
#include "data/Support_Stream.h"

void CObject::Clear() {
  // Assigning a default RObjectProperties resets only the base part, and the events are cleared
  // after it.
  static_cast<RObjectProperties&>(*this) = RObjectProperties();
  for (auto& table : events) table.clear();
}

bool ReadObjectRecord(CStream& stream, RObjectRecord& record, EventReader read_event) {
  record = RObjectRecord();
  record.version = stream.ReadInt();
  if (record.version != kObjectVersionOld && record.version != kObjectVersion) return false;
  RObjectProperties& p = record.properties;
  p.sprite_index = stream.ReadInt();
  p.solid = stream.ReadBool();
  p.visible = stream.ReadBool();
  p.depth = stream.ReadInt();
  p.persistent = stream.ReadBool();
  p.parent_index = stream.ReadInt();
  p.mask_index = stream.ReadInt();
  // The last event type stored; the old version stores types 0..8.
  const std::int32_t last = record.version == kObjectVersion ? stream.ReadInt() : 8;
  record.last_event_type = last;
  // A negative last type means the record has no event lists.
  if (last < 0) return true;
  // Per type: entries of an event number and its action list, up to a
  // negative number.
  for (std::int32_t type = 0;;) {
    const std::int32_t number = stream.ReadInt();
    if (number < 0) {
      if (type >= last) return true;
      ++type;
      continue;
    }
    // There are eleven event types; an event under any other cannot be kept.
    if (type >= kEventTypeCount) return false;
    RStoredEvent& stored = record.events.emplace_back();
    stored.type = type;
    stored.number = number;
    if (!read_event(stream, stored.event)) return false;
  }
}

bool CObject::ReadFrom(CStream& stream, EventReader read_event) {
  Clear();
  RObjectRecord record;
  if (!ReadObjectRecord(stream, record, read_event)) return false;
  static_cast<RObjectProperties&>(*this) = record.properties;
  for (RStoredEvent& stored : record.events)
    *GetOrCreateEvent(stored.type, stored.number) = std::move(stored.event);
  return true;
}

CEvent* CObject::GetOrCreateEvent(int type, int number) {
  if (type < 0 || type >= kEventTypeCount || number < 0) return nullptr;
  // operator[] creates an empty event when the number is new.
  return &events[static_cast<std::size_t>(type)][number];
}

const CEvent* CObject::EventIfAny(int type, int number) const {
  if (type < 0 || type >= kEventTypeCount) return nullptr;
  const auto& table = events[static_cast<std::size_t>(type)];
  auto it = table.find(number);
  // A map entry whose event does not exist counts as absent.
  return it != table.end() && it->second.Exists() ? &it->second : nullptr;
}

CEvent* CObject::EventIfAny(int type, int number) {
  // Delegates to the const version, so both share one lookup.
  return const_cast<CEvent*>(static_cast<const CObject*>(this)->EventIfAny(type, number));
}

CResourceStore<CObject>& ObjectStore() {
  static CResourceStore<CObject> store(ResourceKind::Object);
  return store;
}

namespace {

bool HasOwnEventOfType(const CObject& object, int type) {
  for (const auto& [number, event] : object.events[static_cast<std::size_t>(type)])
    if (event.Exists()) return true;
  return false;
}

}  // namespace

bool CObject::HasEventOfType(int type) const {
  if (type < 0 || type >= kEventTypeCount) return false;
  // The object's own events are checked before its ancestors'.
  if (HasOwnEventOfType(*this, type)) return true;
  return WalkParentChain(parent_index,
                         [type](int i) { return HasOwnEventOfType(*GetObject(i), type); });
}

bool CObject::IsAncestor(int index) const {
  return WalkParentChain(parent_index, [index](int i) { return i == index; });
}

bool HasEventOfType(int object, int type) {
  const CObject* obj = GetObject(object);
  return obj && obj->HasEventOfType(type);
}

bool IsAncestor(int object, int ancestor) {
  const CObject* obj = GetObject(object);
  return obj && obj->IsAncestor(ancestor);
}

int AddEmptyObject() { return ObjectStore().Append(std::make_unique<CObject>()); }

bool DeleteObject(int index) {
  if (!ObjectExists(index)) return false;
  // Take removes the object from its slot, and the shared_ptr held by KeepWhileRunning keeps it
  // alive after that.
  KeepWhileRunning(std::shared_ptr<CObject>(ObjectStore().Take(index)));
  return true;
}

bool LoadObjects(CStream& stream, EventReader read_event) {
  CResourceStore<CObject>& store = ObjectStore();
  // The store is emptied first; if a later record fails, the objects read before it remain.
  store.Clear();
  return ReadResourceList(stream, SectionVersion(GameSection::Objects),
                          [&store, read_event](int index, const std::string& name, CStream& in) {
                            auto object = std::make_unique<CObject>();
                            if (!object->ReadFrom(in, read_event)) return false;
                            store.Set(index, name, std::move(object));
                            return true;
                          });
}

// The store answers name lookups from program start on.
[[maybe_unused]] static const CResourceStore<CObject>& object_store_ready = ObjectStore();
