/*
 * Serializes an object's properties and then its events, grouped by event type, into a record, and
 * appends that record under the given name to the game writer's objects section.
 */
#include "pack/Pack_Object.h"

#include "data/Support_Stream.h"
#include "pack/Pack_Game.h"

void WriteObject(CStream& out, const PackObject& object) {
  out.WriteInt(object.version);
  out.WriteInt(object.sprite_index);
  out.WriteBool(object.solid);
  out.WriteBool(object.visible);
  out.WriteInt(object.depth);
  out.WriteBool(object.persistent);
  out.WriteInt(object.parent_index);
  out.WriteInt(object.mask_index);
  // Version 430 writes its own last type; any other version writes types 0..8 with no count. For
  // example, last_type 10 gives eleven groups, and each group ends with -1 even when it is empty.
  std::int32_t last = 8;
  if (object.version == 430) {
    last = object.last_type;
    out.WriteInt(last);
  }
  for (std::int32_t type = 0; type <= last; ++type) {
    for (const PackObjectEvent& event : object.events) {
      if (event.type != type) continue;
      out.WriteInt(event.number);
      WriteEvent(out, event.actions);
    }
    out.WriteInt(-1);
  }
}

int AddObject(GameWriter& game, std::string name, const PackObject& object) {
  CStream record;
  WriteObject(record, object);
  return game.AddRecord(GameSection::Objects, std::move(name), record);
}
