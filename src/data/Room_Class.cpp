/*
 * Room records are read into plain stored structs first, then turned into a CRoom with its layers,
 * views, instances and tiles. Instances are made, copied and indexed only through
 * g_room_instances. A room's tiles live in one vector, where a layer means all tiles of exactly
 * one depth. A tile id is looked up through a cache of the last index found. Below that come the
 * room store and navigation over g_room_order.
 */
#include "data/Room_Class.h"

#include <algorithm>

#include "data/Background_Class.h"
#include "data/Game_Sections.h"
#include "data/Support_Stream.h"

// Rooms make, copy and index their instances only through this seam's make, copy and
// rebuild_lists.
RoomInstanceSeam g_room_instances;

namespace {

constexpr int kRoomVersion = 541;

// Bytes of one stored layer, view, instance (without its code) and tile.
constexpr std::size_t kStoredLayerBytes = 11 * 4;
// These sizes go to ReadCount as the bytes each stored item takes at least.
constexpr std::size_t kStoredViewBytes = 14 * 4;
constexpr std::size_t kStoredInstanceBytes = 5 * 4;
constexpr std::size_t kStoredTileBytes = 9 * 4;

// Fields are read in stored order, and the order must not change.
void ReadLayer(CStream& s, RStoredLayer& layer) {
  layer.visible = s.ReadBool();
  layer.foreground = s.ReadBool();
  layer.background = s.ReadInt();
  layer.x = s.ReadInt();
  layer.y = s.ReadInt();
  layer.htiled = s.ReadBool();
  layer.vtiled = s.ReadBool();
  layer.hspeed = s.ReadInt();
  layer.vspeed = s.ReadInt();
  layer.stretch = s.ReadBool();
}

// The run-time layer of a stored one in a room of the given size.
CBack LayerOf(const RStoredLayer& stored, int room_width, int room_height) {
  CBack layer;
  layer.visible = stored.visible;
  layer.foreground = stored.foreground;
  layer.background = stored.background;
  layer.x = stored.x;
  layer.y = stored.y;
  layer.htiled = stored.htiled;
  layer.vtiled = stored.vtiled;
  layer.hspeed = stored.hspeed;
  layer.vspeed = stored.vspeed;
  // Stretching scales the background to cover the room: a room 640 wide over a background 320 wide
  // gives xscale 2. A missing background or a width of 0 leaves both scales at their defaults, and
  // a height of 0 leaves only yscale.
  const CBackground* back = GetBackground(layer.background);
  if (stored.stretch && back && back->width > 0) {
    layer.xscale = static_cast<double>(room_width) / back->width;
    if (back->height > 0) layer.yscale = static_cast<double>(room_height) / back->height;
  }
  return layer;
}

void ReadView(CStream& s, RStoredView& view) {
  view.visible = s.ReadBool();
  // The pointers are visited in list order, which is the stored order of the view's numbers.
  for (std::int32_t* n :
       {&view.xview, &view.yview, &view.wview, &view.hview, &view.xport, &view.yport, &view.wport,
        &view.hport, &view.hborder, &view.vborder, &view.hspeed, &view.vspeed, &view.object})
    *n = s.ReadInt();
}

CView ViewOf(const RStoredView& stored) {
  CView view;
  view.visible = stored.visible;
  view.xview = stored.xview;
  view.yview = stored.yview;
  view.wview = stored.wview;
  view.hview = stored.hview;
  view.xport = stored.xport;
  view.yport = stored.yport;
  view.wport = stored.wport;
  view.hport = stored.hport;
  view.hborder = stored.hborder;
  view.vborder = stored.vborder;
  view.hspeed = stored.hspeed;
  view.vspeed = stored.vspeed;
  view.object = stored.object;
  return view;
}

RTile TileOf(const RStoredTile& stored) {
  RTile tile;
  tile.x = stored.x;
  tile.y = stored.y;
  tile.background = stored.background;
  tile.left = stored.left;
  tile.top = stored.top;
  tile.width = stored.width;
  tile.height = stored.height;
  tile.depth = stored.depth;
  tile.id = stored.id;
  return tile;
}

// A layer is identified by exact depth equality, with no tolerance.
bool InLayer(const RTile& t, double depth) { return t.depth == depth; }

bool Contains(const RTile& t, int x, int y) {
  // Half-open box: a tile at x 0 and width 16 covers x 0..15 but not 16.
  return t.x <= x && x < t.x + t.width && t.y <= y && y < t.y + t.height;
}

template <class Pred>
void RemoveTilesIf(std::vector<RTile>& tiles, Pred pred) {
  // Erase and remove keeps the remaining tiles in their order.
  tiles.erase(std::remove_if(tiles.begin(), tiles.end(), pred), tiles.end());
}

}  // namespace

CRoom::CRoom() = default;
CRoom::~CRoom() = default;

// Resetting last_found_tile to -1 empties the tile cache along with the tiles.
void CRoom::Clear() {
  active.clear();
  deactivated.clear();
  object_lists.clear();
  family_lists.clear();
  by_id.clear();
  tiles.clear();
  last_found_tile = -1;
  caption.clear();
  speed = 30;
  width = 640;
  height = 480;
  persistent = false;
  background_color = 12632256;
  show_background_color = true;
  for (CBack& layer : layers) layer = CBack();
  views_enabled = false;
  for (CView& view : views) view = CView();
  creation_code.clear();
}

bool ReadRoomRecord(CStream& s, RRoomRecord& record) {
  // The record is reset first, so a failed read leaves defaults or a partly filled record.
  record = RRoomRecord();
  if (s.ReadInt() != kRoomVersion) return false;
  record.caption = s.ReadString();
  record.width = s.ReadInt();
  record.height = s.ReadInt();
  record.speed = s.ReadInt();
  record.persistent = s.ReadBool();
  record.background_color = s.ReadInt();
  record.show_background_color = s.ReadBool();
  record.creation_code = s.ReadString();
  // Each list is preceded by its count; views and instances come after the layers, in that fixed
  // order.
  record.layers.resize(static_cast<std::size_t>(s.ReadCount(kStoredLayerBytes)));
  for (RStoredLayer& layer : record.layers) ReadLayer(s, layer);
  record.views_enabled = s.ReadBool();
  record.views.resize(static_cast<std::size_t>(s.ReadCount(kStoredViewBytes)));
  for (RStoredView& view : record.views) ReadView(s, view);
  record.instances.resize(static_cast<std::size_t>(s.ReadCount(kStoredInstanceBytes)));
  for (RStoredInstance& inst : record.instances) {
    inst.x = s.ReadInt();
    inst.y = s.ReadInt();
    inst.object = s.ReadInt();
    inst.id = s.ReadInt();
    inst.creation_code = s.ReadString();
  }
  record.tiles.resize(static_cast<std::size_t>(s.ReadCount(kStoredTileBytes)));
  for (RStoredTile& t : record.tiles)
    for (std::int32_t* n :
         {&t.x, &t.y, &t.background, &t.left, &t.top, &t.width, &t.height, &t.depth, &t.id})
      *n = s.ReadInt();
  return true;
}

bool CRoom::ReadFrom(CStream& s) {
  // Cleared first, so a record that fails its version check leaves an empty default room.
  Clear();
  RRoomRecord record;
  if (!ReadRoomRecord(s, record)) return false;
  caption = std::move(record.caption);
  width = record.width;
  height = record.height;
  speed = record.speed;
  persistent = record.persistent;
  background_color = record.background_color;
  show_background_color = record.show_background_color;
  creation_code = std::move(record.creation_code);
  // Only the first eight stored layers and views have a slot.
  const std::size_t layer_count = std::min<std::size_t>(record.layers.size(), kRoomLayers);
  for (std::size_t i = 0; i < layer_count; ++i)
    layers[i] = LayerOf(record.layers[i], width, height);
  views_enabled = record.views_enabled;
  const std::size_t view_count = std::min<std::size_t>(record.views.size(), kRoomViews);
  for (std::size_t i = 0; i < view_count; ++i) views[i] = ViewOf(record.views[i]);
  active.reserve(record.instances.size());
  // Instances keep their stored ids and take over their creation code.
  for (RStoredInstance& inst : record.instances)
    active.emplace_back(
        g_room_instances.make(inst.id, inst.object, inst.x, inst.y, std::move(inst.creation_code)));
  tiles.reserve(record.tiles.size());
  for (const RStoredTile& t : record.tiles) tiles.push_back(TileOf(t));
  // The object and family lists derive from the instances, so they are rebuilt only after all
  // instances are in.
  g_room_instances.rebuild_lists(*this);
  return true;
}

void CRoom::CopyFrom(const CRoom& other) {
  // Without this guard Clear would empty the source before anything was copied.
  if (&other == this) return;
  Clear();
  caption = other.caption;
  speed = other.speed;
  width = other.width;
  height = other.height;
  persistent = other.persistent;
  background_color = other.background_color;
  show_background_color = other.show_background_color;
  std::copy(std::begin(other.layers), std::end(other.layers), std::begin(layers));
  views_enabled = other.views_enabled;
  std::copy(std::begin(other.views), std::end(other.views), std::begin(views));
  creation_code = other.creation_code;
  active.reserve(other.active.size());
  // Each instance is copied through the seam, active and deactivated alike, so the two rooms share
  // none.
  for (const InstancePtr& inst : other.active) active.emplace_back(g_room_instances.copy(*inst));
  deactivated.reserve(other.deactivated.size());
  for (const InstancePtr& inst : other.deactivated)
    deactivated.emplace_back(g_room_instances.copy(*inst));
  // Tiles are copied with their ids unchanged.
  tiles = other.tiles;
  g_room_instances.rebuild_lists(*this);
}

// Every layer moves by its speed on each call, visible or not.
void CRoom::ScrollLayers() {
  for (CBack& layer : layers) {
    layer.x += layer.hspeed;
    layer.y += layer.vspeed;
  }
}

int CRoom::AddTile(const RTile& tile) {
  tiles.push_back(tile);
  // Whatever id the caller passed is replaced with the next global tile id, which continues from
  // the value LoadRooms read.
  tiles.back().id = ++g_last_tile_id;
  // Caching the new index lets a following TileIndexOf for this id return at once.
  last_found_tile = static_cast<int>(tiles.size()) - 1;
  return last_found_tile;
}

void CRoom::ClearTiles() {
  tiles.clear();
  last_found_tile = -1;
}

int CRoom::TileIndexOf(int id) {
  const int count = static_cast<int>(tiles.size());
  // The cached index is trusted only when its tile still carries the id, so a cache left stale by
  // deletes or sorting is harmless.
  if (last_found_tile >= 0 && last_found_tile < count && tiles[last_found_tile].id == id)
    return last_found_tile;
  for (int i = 0; i < count; ++i) {
    if (tiles[i].id == id) return last_found_tile = i;
  }
  return -1;
}

bool CRoom::TileAt(int index, RTile& out) const {
  if (index < 0 || index >= static_cast<int>(tiles.size())) return false;
  out = tiles[index];
  return true;
}

void CRoom::SetTileAt(int index, const RTile& tile) {
  if (index >= 0 && index < static_cast<int>(tiles.size())) tiles[index] = tile;
}

void CRoom::DeleteTile(int index) {
  if (index >= 0 && index < static_cast<int>(tiles.size())) tiles.erase(tiles.begin() + index);
}

int CRoom::FindTileAt(int x, int y, bool foreground) {
  for (int i = 0; i < static_cast<int>(tiles.size()); ++i) {
    const RTile& t = tiles[i];
    // Foreground here means depth below 0, so a tile at depth 0 counts as background.
    if (Contains(t, x, y) && (t.depth < 0) == foreground) return last_found_tile = i;
  }
  return -1;
}

void CRoom::DeleteTilesAt(int x, int y, bool foreground) {
  RemoveTilesIf(tiles, [&](const RTile& t) {
    // Unlike Contains, the right and bottom edges count here. A depth of 0 matches both the
    // foreground and the background choice.
    const bool at = t.x <= x && x <= t.x + t.width && t.y <= y && y <= t.y + t.height;
    return at && (foreground ? t.depth <= 0 : t.depth >= 0);
  });
}

void CRoom::HideLayer(double depth) {
  for (RTile& t : tiles)
    if (InLayer(t, depth)) t.visible = false;
}

// Visibility is per tile, so showing a layer also shows any tile of that depth that was hidden on
// its own.
void CRoom::ShowLayer(double depth) {
  for (RTile& t : tiles)
    if (InLayer(t, depth)) t.visible = true;
}

void CRoom::DeleteLayer(double depth) {
  RemoveTilesIf(tiles, [&](const RTile& t) { return InLayer(t, depth); });
}

void CRoom::ShiftLayer(double depth, double dx, double dy) {
  for (RTile& t : tiles) {
    if (InLayer(t, depth)) {
      // Tiles of other depths stay put, so a layer moves as one.
      t.x += dx;
      t.y += dy;
    }
  }
}

int CRoom::FindInLayer(double depth, int x, int y) {
  for (int i = 0; i < static_cast<int>(tiles.size()); ++i)
    if (InLayer(tiles[i], depth) && Contains(tiles[i], x, y)) return last_found_tile = i;
  return -1;
}

void CRoom::DeleteInLayer(double depth, int x, int y) {
  RemoveTilesIf(tiles, [&](const RTile& t) { return InLayer(t, depth) && Contains(t, x, y); });
}

void CRoom::SetLayerDepth(double depth, double new_depth) {
  for (RTile& t : tiles)
    if (InLayer(t, depth)) t.depth = new_depth;
}

// Orders tiles by descending depth, deepest drawn first. Depths 0, 5, -1 become 5, 0, -1.
void CRoom::SortTiles() {
  const std::size_t n = tiles.size();
  bool ordered = true;
  // The pre-check returns early when the depths already never increase, leaving such lists
  // untouched.
  for (std::size_t i = 1; i < n && ordered; ++i) ordered = !(tiles[i].depth > tiles[i - 1].depth);
  if (ordered) return;
  for (std::size_t i = 1; i < n; ++i) {
    RTile t = tiles[i];
    std::size_t j = i;
    // Tiles move only past strictly smaller depths, so ties keep their order and the sort is
    // stable.
    while (j > 0 && t.depth > tiles[j - 1].depth) {
      tiles[j] = tiles[j - 1];
      --j;
    }
    tiles[j] = t;
  }
}

// --- The store -----------------------------------------------------------------

CResourceStore<CRoom>& RoomStore() {
  static CResourceStore<CRoom> store(ResourceKind::Room);
  return store;
}

CRoom* GetRoom(int index) { return RoomStore().Get(index); }

int AddEmptyRoom() { return RoomStore().Append(std::make_unique<CRoom>()); }

int DuplicateRoom(int index) {
  const CRoom* source = GetRoom(index);
  if (!source) return -1;
  auto copy = std::make_unique<CRoom>();
  copy->CopyFrom(*source);
  return RoomStore().Append(std::move(copy));
}

bool AssignRoom(int index, int from) {
  CResourceStore<CRoom>& store = RoomStore();
  const CRoom* source = store.Get(from);
  // index must lie inside the existing table; an empty slot there is allowed.
  if (!source || index < 0 || index >= store.Count()) return false;
  if (index == from) return true;
  // An existing room is overwritten in place, so pointers to it stay valid.
  if (CRoom* target = store.Get(index)) {
    target->CopyFrom(*source);
    return true;
  }
  auto room = std::make_unique<CRoom>();
  room->CopyFrom(*source);
  store.Set(index, "__newroom" + std::to_string(index), std::move(room));
  return true;
}

bool LoadRooms(CStream& stream) {
  CResourceStore<CRoom>& store = RoomStore();
  // Rooms of any earlier load are freed before the section is read.
  store.Clear();
  const bool ok = ReadResourceList(stream, SectionVersion(GameSection::Rooms),
                                   [&](int index, const std::string& name, CStream& s) {
                                     auto room = std::make_unique<CRoom>();
                                     if (!room->ReadFrom(s)) return false;
                                     store.Set(index, name, std::move(room));
                                     return true;
                                   });
  if (!ok) return false;
  // The last instance id and last tile id follow the room list, and new ids continue from them.
  g_last_instance_id = stream.ReadInt();
  g_last_tile_id = stream.ReadInt();
  return true;
}

// --- The room order --------------------------------------------------------------

int FirstRoom() { return g_room_order.empty() ? -1 : g_room_order.front(); }
int LastRoom() { return g_room_order.empty() ? -1 : g_room_order.back(); }

// The search starts at position 1, so the first room in the order has no previous room. When r
// appears more than once, its earliest occurrence after the start decides.
int PreviousRoom(int r) {
  const int n = static_cast<int>(g_room_order.size());
  if (n < 2) return -1;
  for (int i = 1; i < n; ++i)
    if (g_room_order[i] == r) return g_room_order[i - 1];
  return -1;
}

int NextRoom(int r) {
  const int n = static_cast<int>(g_room_order.size());
  if (n < 2) return -1;
  // The search runs backwards from the second-last position, so the last room has no next room.
  // When r appears more than once, its latest occurrence before the end decides.
  for (int i = n - 2; i >= 0; --i)
    if (g_room_order[i] == r) return g_room_order[i + 1];
  return -1;
}
