// Rooms: CRoom serves both as the room definition read from the game data and
// as the run-time state of a room while it is current (or kept because it is
// persistent). Besides its settings, eight background layers, eight views,
// tiles and creation code, a room owns its instances: the active list, the
// deactivated list and, per object index, an object list and a family list.
// The instances themselves are the simulation's (CInstance); this unit makes,
// copies and frees them through g_room_instances, which the simulation fills.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "data/Resource_Store.h"

class CStream;
class CInstance;
class CRoom;

inline constexpr int kRoomLayers = 8;
inline constexpr int kRoomViews = 8;

// How rooms reach the instances they hold, which the simulation defines
// (the program's start installs its functions). Without it a room holds no
// instances.
struct RoomInstanceSeam {
  // A new instance of the room definition: built with this id, object and
  // position, holding its creation code; it belongs to no list yet.
  CInstance* (*make)(int id, int object_index, double x, double y, std::string creation_code) =
      [](int, int, double, double, std::string) -> CInstance* { return nullptr; };
  // A free-standing copy of every field of an instance.
  CInstance* (*copy)(const CInstance& from) = [](const CInstance&) -> CInstance* {
    return nullptr;
  };
  void (*free)(CInstance* inst) = [](CInstance*) {};
  // Rebuilds the object and family lists and the id index from the active list.
  void (*rebuild_lists)(CRoom& room) = [](CRoom&) {};
};
extern RoomInstanceSeam g_room_instances;

struct InstanceDeleter {
  void operator()(CInstance* inst) const { g_room_instances.free(inst); }
};
using InstancePtr = std::unique_ptr<CInstance, InstanceDeleter>;

// One background or foreground layer.
class CBack {
 public:
  bool visible = false;
  bool foreground = false;
  int background = -1;
  double x = 0, y = 0;
  bool htiled = true, vtiled = true;
  double hspeed = 0, vspeed = 0;
  double xscale = 1, yscale = 1;
  int blend = 16777215;
  double alpha = 1;
};

// One view: a part of the room shown in a port of the window.
class CView {
 public:
  bool visible = false;
  int xview = 0, yview = 0, wview = 640, hview = 480;
  int xport = 0, yport = 0, wport = 640, hport = 480;
  double angle = 0;
  int hborder = 32, vborder = 32;
  int hspeed = -1, vspeed = -1;  // -1: no limit
  int object = -1;               // an object index, an instance id above 99999, or -1
};

struct RTile {
  double x = 0, y = 0;
  int background = -1;
  int left = 0, top = 0, width = 0, height = 0;
  double depth = 0;
  int id = 0;
  double xscale = 1, yscale = 1;
  int blend = 16777215;
  double alpha = 1;
  bool visible = true;
};

// The parts of a room record as stored. The game writers write these same
// records.
struct RStoredLayer {
  bool visible = false, foreground = false;
  std::int32_t background = -1;
  std::int32_t x = 0, y = 0;
  bool htiled = true, vtiled = true;
  std::int32_t hspeed = 0, vspeed = 0;
  bool stretch = false;  // scaled to fill the room
};

struct RStoredView {
  bool visible = false;
  std::int32_t xview = 0, yview = 0, wview = 640, hview = 480;
  std::int32_t xport = 0, yport = 0, wport = 640, hport = 480;
  std::int32_t hborder = 32, vborder = 32, hspeed = -1, vspeed = -1, object = -1;
};

struct RStoredInstance {
  std::int32_t x = 0, y = 0;
  std::int32_t object = 0;
  std::int32_t id = 0;
  std::string creation_code;
};

struct RStoredTile {
  std::int32_t x = 0, y = 0, background = -1;
  std::int32_t left = 0, top = 0, width = 0, height = 0;
  std::int32_t depth = 0, id = 0;
};

// A room record as stored: every layer, view, instance and tile it holds, in
// stored order.
struct RRoomRecord {
  std::string caption;
  std::int32_t width = 640, height = 480, speed = 30;
  bool persistent = false;
  std::int32_t background_color = 12632256;
  bool show_background_color = true;
  std::string creation_code;
  std::vector<RStoredLayer> layers;
  bool views_enabled = false;
  std::vector<RStoredView> views;
  std::vector<RStoredInstance> instances;
  std::vector<RStoredTile> tiles;
};

// Reads a stored room (version 541); false on another version.
bool ReadRoomRecord(CStream& stream, RRoomRecord& record);

class CRoom {
 public:
  CRoom();
  virtual ~CRoom();
  CRoom(const CRoom&) = delete;
  CRoom& operator=(const CRoom&) = delete;

  std::string caption;
  int speed = 30;
  int width = 640, height = 480;
  bool persistent = false;
  int background_color = 12632256;
  bool show_background_color = true;
  CBack layers[kRoomLayers];
  bool views_enabled = false;
  CView views[kRoomViews];
  std::string creation_code;

  // The instances (owned). The object and family lists and the id index point
  // into the active list; the simulation keeps them (run/Object_Lists).
  std::vector<InstancePtr> active;
  std::vector<InstancePtr> deactivated;
  std::vector<std::vector<CInstance*>> object_lists;
  std::vector<std::vector<CInstance*>> family_lists;
  std::unordered_map<int, CInstance*> by_id;

  std::vector<RTile> tiles;
  int last_found_tile = -1;

  // Frees every instance and tile and restores every default.
  void Clear();
  // Reads a stored room with ReadRoomRecord. Only the first eight layers and
  // views have a slot; a stretched layer is scaled to the room from the size
  // of its background, which must be loaded by then.
  bool ReadFrom(CStream& stream);
  // Every setting, layer, view, instance (a full copy) and tile of another
  // room; then the object and family lists are rebuilt.
  void CopyFrom(const CRoom& other);

  CBack* Layer(int i) { return i >= 0 && i < kRoomLayers ? &layers[i] : nullptr; }
  CView* View(int i) { return i >= 0 && i < kRoomViews ? &views[i] : nullptr; }
  // Moves every layer by its speed (once per step).
  void ScrollLayers();

  // Tiles. Positions are integers compared with the tiles' real positions; a
  // tile is in layer d when its depth equals d exactly.
  int AddTile(const RTile& tile);
  void ClearTiles();
  int TileIndexOf(int id);
  bool TileAt(int index, RTile& out) const;
  void SetTileAt(int index, const RTile& tile);
  void DeleteTile(int index);
  int FindTileAt(int x, int y, bool foreground);
  void DeleteTilesAt(int x, int y, bool foreground);
  void HideLayer(double depth);
  void ShowLayer(double depth);
  void DeleteLayer(double depth);
  void ShiftLayer(double depth, double dx, double dy);
  int FindInLayer(double depth, int x, int y);
  void DeleteInLayer(double depth, int x, int y);
  void SetLayerDepth(double depth, double new_depth);
  // Stable sort by depth, highest first (does nothing when already in order).
  void SortTiles();
};

// The room store. The id counters (g_last_instance_id, g_last_tile_id) and
// the room order (g_room_order) are kept with the game sections.
CResourceStore<CRoom>& RoomStore();
CRoom* GetRoom(int index);
// A room with the defaults, named "__newroom" + index; returns the index.
int AddEmptyRoom();
// A copy of room i appended to the store; -1 when i has no room.
int DuplicateRoom(int index);
// Room i becomes a copy of room j; false when j has no room or i is outside
// the table (an empty slot i gets a new room).
bool AssignRoom(int index, int from);

// The rooms section: the resource list of room records, then the last
// instance and tile ids.
bool LoadRooms(CStream& stream);

// The room order.
int FirstRoom();
int LastRoom();
// The room before (after) r in the order; -1 when the order has fewer than
// two rooms or r is not in the order at a position with a predecessor
// (successor).
int PreviousRoom(int r);
int NextRoom(int r);
