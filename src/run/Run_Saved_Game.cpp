/*
 * Writes the running game and each room's run-time state as a flat stream of ints, booleans,
 * doubles and strings, and reads it back. Each Write/Read pair must visit the same fields in the
 * same order and types, since nothing in the stream marks where a field ends. ReadSavedGame parses
 * into a local RSavedGame and turns any StreamReadError thrown by the nested readers into
 * kDamaged. It moves the result into out only after every check passes, and InstallSavedGame then
 * moves it into g_run and the globals. The byte-size constants let ReadCount reject counts the
 * remaining bytes cannot hold.
 */
#include "run/Run_Saved_Game.h"

#include <algorithm>
#include <array>
#include <utility>

#include "data/Game_Sections.h"
#include "data/Option_Main.h"
#include "data/Support_Stream.h"
#include "run/Instance_Class.h"
#include "run/Object_Lists.h"
#include "run/Run_Main.h"

namespace {

// The fewest bytes each stored item takes (booleans and integers 4 bytes,
// doubles 8, a string at least its 4-byte length), so that a count read from
// a damaged file is checked against the bytes left before anything is sized.
constexpr std::size_t kLayerBytes = 4 * 2 + 4 + 8 * 2 + 4 * 2 + 8 * 4 + 4 + 8;
// 4 for visible, 8 ints (32), the angle (8) and 5 ints (20): 64 bytes, in WriteView's order.
constexpr std::size_t kViewBytes = 4 + 4 * 8 + 8 + 4 * 5;
// Follows WriteTile: 16 + 20 + 8 + 4 + 16 + 4 + 8 + 4 = 80 bytes per tile.
constexpr std::size_t kTileBytes = 8 * 2 + 4 * 5 + 8 + 4 + 8 * 2 + 4 + 8 + 4;
// The terms follow WriteInstance's order group by group, with one 4-byte term per alarm, so a
// change to the stored instance fields must change this sum too.
constexpr std::size_t kInstanceBytes = 4 * 2 + 8 * 6 + 4 * 2 + 8 + 4 + 8 * 13 + 4 * 4 + 4 * 3 + 4 +
                                       4 * kAlarmCount + 4 * 2 + 4 + 8 * 5 + 4 + 8 * 2 + 4 + 8 * 2 +
                                       4 + 4 * 2;
// 32 + 8 + 8 + 12 = 60 bytes; ReadSavedGame requires at least this much to remain before it
// allocates a room.
constexpr std::size_t kRoomStateBytes = 4 * 8 + 4 * 2 + 4 * 2 + 4 * 3;
constexpr std::size_t kSlotBytes = 4;

void WriteLayer(CStream& s, const CBack& l) {
  s.WriteBool(l.visible);
  s.WriteBool(l.foreground);
  s.WriteInt(l.background);
  s.WriteDouble(l.x);
  s.WriteDouble(l.y);
  s.WriteBool(l.htiled);
  s.WriteBool(l.vtiled);
  s.WriteDouble(l.xscale);
  s.WriteDouble(l.yscale);
  s.WriteDouble(l.hspeed);
  s.WriteDouble(l.vspeed);
  s.WriteInt(l.blend);
  s.WriteDouble(l.alpha);
}

// Must read exactly the fields WriteLayer writes, in the same order; one swapped pair shifts every
// later value in the file.
CBack ReadLayer(CStream& s) {
  CBack l;
  l.visible = s.ReadBool();
  l.foreground = s.ReadBool();
  l.background = s.ReadInt();
  l.x = s.ReadDouble();
  l.y = s.ReadDouble();
  l.htiled = s.ReadBool();
  l.vtiled = s.ReadBool();
  l.xscale = s.ReadDouble();
  l.yscale = s.ReadDouble();
  l.hspeed = s.ReadDouble();
  l.vspeed = s.ReadDouble();
  l.blend = s.ReadInt();
  l.alpha = s.ReadDouble();
  return l;
}

void WriteView(CStream& s, const CView& v) {
  s.WriteBool(v.visible);
  for (int n : {v.xview, v.yview, v.wview, v.hview, v.xport, v.yport, v.wport, v.hport})
    s.WriteInt(n);
  s.WriteDouble(v.angle);
  for (int n : {v.hborder, v.vborder, v.hspeed, v.vspeed, v.object}) s.WriteInt(n);
}

CView ReadView(CStream& s) {
  CView v;
  v.visible = s.ReadBool();
  // Pointers into v let one brace list name the targets in the same order as WriteView's value
  // list.
  for (int* n : {&v.xview, &v.yview, &v.wview, &v.hview, &v.xport, &v.yport, &v.wport, &v.hport})
    *n = s.ReadInt();
  v.angle = s.ReadDouble();
  for (int* n : {&v.hborder, &v.vborder, &v.hspeed, &v.vspeed, &v.object}) *n = s.ReadInt();
  return v;
}

void WriteTile(CStream& s, const RTile& t) {
  s.WriteDouble(t.x);
  s.WriteDouble(t.y);
  for (int n : {t.background, t.left, t.top, t.width, t.height}) s.WriteInt(n);
  s.WriteDouble(t.depth);
  s.WriteInt(t.id);
  s.WriteDouble(t.xscale);
  s.WriteDouble(t.yscale);
  s.WriteInt(t.blend);
  s.WriteDouble(t.alpha);
  s.WriteBool(t.visible);
}

RTile ReadTile(CStream& s) {
  RTile t;
  t.x = s.ReadDouble();
  t.y = s.ReadDouble();
  for (int* n : {&t.background, &t.left, &t.top, &t.width, &t.height}) *n = s.ReadInt();
  t.depth = s.ReadDouble();
  t.id = s.ReadInt();
  t.xscale = s.ReadDouble();
  t.yscale = s.ReadDouble();
  t.blend = s.ReadInt();
  t.alpha = s.ReadDouble();
  t.visible = s.ReadBool();
  return t;
}

// The doubles of the position and motion block, in their stored order.
template <class Inst>
auto MotionFields(Inst& i) {
  // Templated so a const instance yields const double pointers for writing and a mutable one plain
  // pointers for reading, keeping both sides on one list of 13 fields.
  return std::array{&i.x,         &i.y,         &i.xstart, &i.ystart,   &i.xprevious,
                    &i.yprevious, &i.direction, &i.speed,  &i.friction, &i.gravity_direction,
                    &i.gravity,   &i.hspeed,    &i.vspeed};
}

void WriteInstance(CStream& s, const CInstance& i) {
  s.WriteInt(i.id);
  s.WriteInt(i.sprite_index);
  for (double d :
       {i.image_index, i.image_speed, i.image_xscale, i.image_yscale, i.image_angle, i.image_alpha})
    s.WriteDouble(d);
  s.WriteInt(i.image_blend);
  s.WriteInt(i.mask_index);
  s.WriteDouble(i.depth);
  s.WriteBool(i.precise);
  for (const double* d : MotionFields(i)) s.WriteDouble(*d);
  for (int n : {i.bbox_left, i.bbox_right, i.bbox_top, i.bbox_bottom}) s.WriteInt(n);
  s.WriteBool(i.visible);
  s.WriteBool(i.solid);
  s.WriteBool(i.persistent);
  s.WriteInt(i.object_index);
  for (int a : i.alarm) s.WriteInt(a);
  s.WriteBool(i.destroyed);
  s.WriteBool(i.deactivated);
  s.WriteInt(i.path_index);
  for (double d :
       {i.path_position, i.path_positionprevious, i.path_speed, i.path_scale, i.path_orientation})
    s.WriteDouble(d);
  s.WriteInt(i.path_endaction);
  s.WriteDouble(i.path_xorigin);
  s.WriteDouble(i.path_yorigin);
  s.WriteInt(i.timeline_index);
  s.WriteDouble(i.timeline_position);
  s.WriteDouble(i.timeline_speed);
  s.WriteString(i.creation_code);
  i.locals->WriteTo(s);
}

// Every field as stored: the box and precise are taken as they are, not
// recomputed. An object index that names no object is kept; such an
// instance joins no object list.
InstancePtr ReadInstance(CStream& s) {
  const std::int32_t id = s.ReadInt();
  // The id is read first because the constructor takes it; the fields read below replace what the
  // constructor set.
  InstancePtr inst(new CInstance(id, -1, 0, 0));
  CInstance& i = *inst;
  i.sprite_index = s.ReadInt();
  for (double* d : {&i.image_index, &i.image_speed, &i.image_xscale, &i.image_yscale,
                    &i.image_angle, &i.image_alpha})
    *d = s.ReadDouble();
  i.image_blend = s.ReadInt();
  i.mask_index = s.ReadInt();
  i.depth = s.ReadDouble();
  i.precise = s.ReadBool();
  for (double* d : MotionFields(i)) *d = s.ReadDouble();
  for (int* n : {&i.bbox_left, &i.bbox_right, &i.bbox_top, &i.bbox_bottom}) *n = s.ReadInt();
  i.visible = s.ReadBool();
  i.solid = s.ReadBool();
  i.persistent = s.ReadBool();
  i.object_index = s.ReadInt();
  for (int& a : i.alarm) a = s.ReadInt();
  i.destroyed = s.ReadBool();
  i.deactivated = s.ReadBool();
  i.path_index = s.ReadInt();
  for (double* d : {&i.path_position, &i.path_positionprevious, &i.path_speed, &i.path_scale,
                    &i.path_orientation})
    *d = s.ReadDouble();
  i.path_endaction = s.ReadInt();
  i.path_xorigin = s.ReadDouble();
  i.path_yorigin = s.ReadDouble();
  i.timeline_index = s.ReadInt();
  i.timeline_position = s.ReadDouble();
  i.timeline_speed = s.ReadDouble();
  i.creation_code = s.ReadString();
  // A refusal by the locals becomes StreamReadError, which ReadSavedGame turns into kDamaged.
  if (!i.locals->ReadFrom(s)) throw StreamReadError("instance variables of another version");
  return inst;
}

void WriteInstances(CStream& s, const std::vector<InstancePtr>& list) {
  s.WriteInt(static_cast<std::int32_t>(list.size()));
  for (const InstancePtr& inst : list) WriteInstance(s, *inst);
}

void ReadInstances(CStream& s, std::vector<InstancePtr>& list) {
  const std::int32_t count = s.ReadCount(kInstanceBytes);
  // The count has passed ReadCount's check, so reserve is never asked for more instances than the
  // remaining bytes could hold.
  list.reserve(static_cast<std::size_t>(count));
  for (std::int32_t n = 0; n < count; ++n) list.push_back(ReadInstance(s));
}

// Reads `count` items into the first slots; items beyond the slots are read
// and dropped.
template <class Item, class Read>
void ReadIntoSlots(CStream& s, std::size_t min_bytes, Item* slots, int slot_count, Read read) {
  // Every counted item is read, even past slot_count, so the stream stays aligned: with 3 slots
  // and a count of 5, items 0 to 2 are stored and items 3 and 4 are read and dropped. With fewer
  // items than slots, the later slots keep what they held.
  const std::int32_t count = s.ReadCount(min_bytes);
  for (std::int32_t n = 0; n < count; ++n) {
    Item item = read(s);
    if (n < slot_count) slots[n] = item;
  }
}

}  // namespace

void WriteRoomState(CStream& s, const CRoom& room) {
  // Each room state carries its own version, which ReadRoomState checks again.
  s.WriteInt(kSavedGameVersion);
  s.WriteString(room.caption);
  s.WriteInt(room.width);
  s.WriteInt(room.height);
  s.WriteInt(room.speed);
  s.WriteBool(room.persistent);
  s.WriteInt(room.background_color);
  s.WriteBool(room.show_background_color);
  s.WriteString(room.creation_code);
  // The slot counts are stored so that a reader with a different number of slots still consumes
  // every stored item.
  s.WriteInt(kRoomLayers);
  for (const CBack& layer : room.layers) WriteLayer(s, layer);
  s.WriteBool(room.views_enabled);
  s.WriteInt(kRoomViews);
  for (const CView& view : room.views) WriteView(s, view);
  WriteInstances(s, room.active);
  WriteInstances(s, room.deactivated);
  s.WriteInt(static_cast<std::int32_t>(room.tiles.size()));
  for (const RTile& tile : room.tiles) WriteTile(s, tile);
}

void ReadRoomState(CStream& s, CRoom& room) {
  // Cleared first so nothing from an earlier state survives; if a read throws, the room holds a
  // partial state, which in ReadSavedGame belongs to the local copy that is dropped.
  room.Clear();
  if (s.ReadInt() != kSavedGameVersion) throw StreamReadError("room state of another version");
  room.caption = s.ReadString();
  room.width = s.ReadInt();
  room.height = s.ReadInt();
  room.speed = s.ReadInt();
  room.persistent = s.ReadBool();
  room.background_color = s.ReadInt();
  room.show_background_color = s.ReadBool();
  room.creation_code = s.ReadString();
  ReadIntoSlots(s, kLayerBytes, room.layers, kRoomLayers, &ReadLayer);
  room.views_enabled = s.ReadBool();
  ReadIntoSlots(s, kViewBytes, room.views, kRoomViews, &ReadView);
  ReadInstances(s, room.active);
  ReadInstances(s, room.deactivated);
  const std::int32_t tiles = s.ReadCount(kTileBytes);
  room.tiles.reserve(static_cast<std::size_t>(tiles));
  for (std::int32_t n = 0; n < tiles; ++n) room.tiles.push_back(ReadTile(s));
  // Called after both instance lists are filled so the rebuild sees every instance read.
  RebuildObjectLists(room);
}

void WriteSavedGame(CStream& s) {
  // Version and game id come first so ReadSavedGame can reject a file of another version or game
  // before parsing anything else.
  s.WriteInt(kSavedGameVersion);
  s.WriteInt(g_game_id);
  s.WriteInt(g_run.room);
  s.WriteInt(g_run.transition_kind);
  s.WriteInt(g_run.score);
  s.WriteInt(g_run.lives);
  s.WriteDouble(g_run.health);
  s.WriteInt(g_run.cursor_sprite);
  s.WriteInt(g_run.cursor_subimage);
  s.WriteBool(g_run.automatic_draw);
  // The globals sit between the run state and the rooms; ReadGlobals must consume exactly what
  // SaveGlobals writes.
  SaveGlobals(s);
  s.WriteInt(static_cast<std::int32_t>(g_run.room_states.size()));
  for (const std::unique_ptr<CRoom>& state : g_run.room_states) {
    // An absent room is stored as a lone false, so the slot count stays the vector's size and room
    // indices keep their meaning.
    s.WriteBool(state != nullptr);
    if (state) WriteRoomState(s, *state);
  }
  s.WriteInt(g_last_instance_id);
  s.WriteInt(g_last_tile_id);
}

SavedGameRead ReadSavedGame(CStream& s, std::int32_t game_id, RSavedGame& out) {
  try {
    // A mismatch of version or game returns its own code rather than kDamaged, before anything is
    // read into read.
    if (s.ReadInt() != kSavedGameVersion) return SavedGameRead::kOtherVersion;
    if (s.ReadInt() != game_id) return SavedGameRead::kOtherGame;
    RSavedGame read;
    read.room = s.ReadInt();
    read.transition_kind = s.ReadInt();
    read.score = s.ReadInt();
    read.lives = s.ReadInt();
    read.health = s.ReadDouble();
    read.cursor_sprite = s.ReadInt();
    read.cursor_subimage = s.ReadInt();
    read.automatic_draw = s.ReadBool();
    if (!ReadGlobals(s, read.globals)) return SavedGameRead::kDamaged;
    // The resize below is thus bounded by the bytes left divided by 4.
    const std::int32_t slots = s.ReadCount(kSlotBytes);
    // A slot costs 4 bytes of the file but a room only when it is present.
    read.room_states.resize(static_cast<std::size_t>(slots));
    for (std::unique_ptr<CRoom>& state : read.room_states) {
      if (!s.ReadBool()) continue;
      // At least kRoomStateBytes must remain before a CRoom is allocated, so a long run of true
      // flags in a short file fails early.
      if (s.Remaining() < kRoomStateBytes) throw StreamReadError("room state cut short");
      state = std::make_unique<CRoom>();
      ReadRoomState(s, *state);
    }
    read.last_instance_id = s.ReadInt();
    read.last_tile_id = s.ReadInt();
    // Bytes after the end mean the counts before them were not the ones written.
    if (s.Remaining() != 0) return SavedGameRead::kDamaged;
    // The saved room must be a room of this game that has a state to resume.
    if (read.room < 0 || read.room >= slots || !read.room_states[read.room] ||
        !RoomStore().Exists(read.room))
      return SavedGameRead::kDamaged;
    // Reached only after every check, so out is untouched by any failing parse.
    out = std::move(read);
    return SavedGameRead::kRead;
  } catch (const StreamReadError&) {
    // Any StreamReadError from a nested reader ends here, including the room-state version and
    // instance-locals checks.
    return SavedGameRead::kDamaged;
  }
}

// Expects the result of a successful ReadSavedGame, whose checks ensure that saved.room indexes a
// present room state, which the lookup of the current room relies on.
void InstallSavedGame(RSavedGame&& saved) {
  g_run.room = saved.room;
  g_run.transition_kind = saved.transition_kind;
  g_run.score = saved.score;
  g_run.lives = saved.lives;
  g_run.health = saved.health;
  g_run.cursor_sprite = saved.cursor_sprite;
  g_run.cursor_subimage = saved.cursor_subimage;
  g_run.automatic_draw = saved.automatic_draw;
  InstallGlobals(std::move(saved.globals));
  // The current room is looked up in g_run.room_states afterwards because saved.room_states is
  // empty once moved from.
  g_run.room_states = std::move(saved.room_states);
  g_run.carried.clear();
  g_current_room = g_run.room_states[static_cast<std::size_t>(saved.room)].get();
  g_last_instance_id = saved.last_instance_id;
  g_last_tile_id = saved.last_tile_id;
}
