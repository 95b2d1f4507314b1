/*
 * Serializes a room record field by field and appends it to the rooms section. Layers, views,
 * instances and tiles are each written as a 32-bit count followed by their entries in vector
 * order, so this order and WriteRoom's field order together fix the file layout.
 */
#include "pack/Pack_Room.h"

#include "data/Support_Stream.h"
#include "pack/Pack_Game.h"

void WriteRoom(CStream& out, const PackRoom& room) {
  out.WriteInt(room.version);
  out.WriteString(room.caption);
  out.WriteInt(room.width);
  out.WriteInt(room.height);
  out.WriteInt(room.speed);
  out.WriteBool(room.persistent);
  out.WriteInt(room.background_color);
  out.WriteBool(room.show_background_color);
  out.WriteString(room.creation_code);
  // The count comes from the vector itself, so a room holding more or fewer than its default
  // layers writes exactly what it holds.
  out.WriteInt(static_cast<std::int32_t>(room.layers.size()));
  for (const PackLayer& l : room.layers) {
    out.WriteBool(l.visible);
    out.WriteBool(l.foreground);
    out.WriteInt(l.background);
    out.WriteInt(l.x);
    out.WriteInt(l.y);
    out.WriteBool(l.htiled);
    out.WriteBool(l.vtiled);
    out.WriteInt(l.hspeed);
    out.WriteInt(l.vspeed);
    out.WriteBool(l.stretch);
  }
  out.WriteBool(room.views_enabled);
  out.WriteInt(static_cast<std::int32_t>(room.views.size()));
  for (const PackView& v : room.views) {
    out.WriteBool(v.visible);
    // Thirteen integers follow each view's visible flag, in this fixed order; reordering the list
    // changes the stored layout.
    for (std::int32_t n : {v.xview, v.yview, v.wview, v.hview, v.xport, v.yport, v.wport, v.hport,
                           v.hborder, v.vborder, v.hspeed, v.vspeed, v.object})
      out.WriteInt(n);
  }
  out.WriteInt(static_cast<std::int32_t>(room.instances.size()));
  for (const PackInstance& i : room.instances) {
    out.WriteInt(i.x);
    out.WriteInt(i.y);
    out.WriteInt(i.object);
    out.WriteInt(i.id);
    out.WriteString(i.creation_code);
  }
  out.WriteInt(static_cast<std::int32_t>(room.tiles.size()));
  for (const PackTile& t : room.tiles) {
    // Each tile is nine integers, with the id last.
    for (std::int32_t n : {t.x, t.y, t.background, t.left, t.top, t.width, t.height, t.depth, t.id})
      out.WriteInt(n);
  }
}

int AddRoom(GameWriter& game, std::string name, const PackRoom& room) {
  CStream record;
  WriteRoom(record, room);
  return game.AddRecord(GameSection::Rooms, std::move(name), record);
}
