// The tile functions: tiles of the current room by id, and tile layers (all
// tiles of one exact depth). Integers stored in a tile (background, part of
// the background) are rounded; positions, depths, scales and alpha are kept
// as reals.
#include "functions/Function_Tiles.h"

#include "code/Code_Arguments.h"
#include "code/Code_Error.h"
#include "code/Code_Function.h"
#include "data/Background_Class.h"
#include "data/Room_Class.h"
#include "run/Object_Lists.h"

namespace {

// Same handler signature as the other function families.
#define FN(name)                                                                         \
  void name([[maybe_unused]] CInstance* self, CInstance*, int, [[maybe_unused]] RValue& result, \
            [[maybe_unused]] RValue* args)

// Reports a missing background. Callers check this before changing a tile or creating one.
bool BackgroundExists(int index) {
  if (GetBackground(index)) return true;
  ReportActionError("Background does not exist.", false);
  return false;
}

// The tile with the id of the first argument, or null after reporting it.
RTile* TileArg(const RValue& id) {
  // Tiles are found only in the current room. With no room, every id is reported as missing.
  CRoom* room = g_current_room;
  const int index = room ? room->TileIndexOf(ArgInt32(id)) : -1;
  if (index < 0) {
    ReportActionError("Tile does not exist.", false);
    return nullptr;
  }
  // The pointer points into the room's tile storage. It must not be kept across calls that add or
  // delete tiles.
  return &room->tiles[index];
}

// Maps a tile index to its id, keeping -1 for not found.
int FoundId(const CRoom& room, int index) { return index < 0 ? -1 : room.tiles[index].id; }

FN(F_TileAdd) {
  // Set first, so every early return answers -1.
  result.SetReal(-1);
  CRoom* room = g_current_room;
  const int background = ArgInt32(args[0]);
  // The background is checked before the room, so a missing background is reported even when there
  // is no room. A missing room alone returns silently.
  if (!BackgroundExists(background) || !room) return;
  RTile t;
  t.background = background;
  // The source rectangle is rounded to integers. Position and depth stay real.
  t.left = ArgInt32(args[1]), t.top = ArgInt32(args[2]), t.width = ArgInt32(args[3]),
  t.height = ArgInt32(args[4]);
  t.x = ArgReal(args[5]), t.y = ArgReal(args[6]);
  t.depth = ArgReal(args[7]);
  // AddTile returns an index, which is turned into the tile's id.
  result.SetReal(FoundId(*room, room->AddTile(t)));
}

FN(F_TileDelete) {
  // TileArg reports a bad id and also proves a room exists, which the dereference below relies on.
  if (!TileArg(args[0])) return;
  CRoom& room = *g_current_room;
  // The id is looked up again to get the index that DeleteTile takes.
  room.DeleteTile(room.TileIndexOf(ArgInt32(args[0])));
}

FN(F_TileExists) {
  CRoom* room = g_current_room;
  // No message, unlike the getters. It answers 0 with no room.
  result.SetReal(room && room->TileIndexOf(ArgInt32(args[0])) >= 0 ? 1 : 0);
}

FN(F_TileFind) {
  // Starts at -1, so no room or no tile at the point answers -1.
  result.SetReal(-1);
  if (CRoom* room = g_current_room)
    result.SetReal(
        FoundId(*room, room->FindTileAt(ArgInt32(args[0]), ArgInt32(args[1]), ArgBool(args[2]))));
}

// Does nothing without a room. The flag is passed on to DeleteTilesAt.
FN(F_TileDeleteAt) {
  if (CRoom* room = g_current_room)
    room->DeleteTilesAt(ArgInt32(args[0]), ArgInt32(args[1]), ArgBool(args[2]));
}

// Getters: 0 for a tile that does not exist.
template <auto Field>
FN(F_TileGet) {
  // Field is a pointer to an RTile member, and the member is cast to double. A bool such as
  // visible becomes 1 or 0, and a missing tile leaves the result unset.
  if (const RTile* t = TileArg(args[0])) result.SetReal(static_cast<double>(t->*Field));
}

FN(F_TileGetBackground) {
  // Set first, so a missing tile answers -1 rather than a stale value.
  result.SetReal(-1);
  if (const RTile* t = TileArg(args[0])) result.SetReal(t->background);
}

// Real positions, stored without rounding.
FN(F_TileSetPosition) {
  if (RTile* t = TileArg(args[0])) t->x = ArgReal(args[1]), t->y = ArgReal(args[2]);
}

FN(F_TileSetVisible) {
  if (RTile* t = TileArg(args[0])) t->visible = ArgBool(args[1]);
}

// The tile is checked first. A missing tile returns before the background is tested, so it gives
// only one message.
FN(F_TileSetBackground) {
  RTile* t = TileArg(args[0]);
  // The background is stored only when both the tile and the background exist.
  if (t && BackgroundExists(ArgInt32(args[1]))) t->background = ArgInt32(args[1]);
}

// Rounds all four region values to integers.
FN(F_TileSetRegion) {
  if (RTile* t = TileArg(args[0])) {
    t->left = ArgInt32(args[1]), t->top = ArgInt32(args[2]);
    t->width = ArgInt32(args[3]), t->height = ArgInt32(args[4]);
  }
}

// The depth is stored as a real, so a later layer call must pass this exact value to include the
// tile.
FN(F_TileSetDepth) {
  if (RTile* t = TileArg(args[0])) t->depth = ArgReal(args[1]);
}

// The scales are stored as given, with no range check.
FN(F_TileSetScale) {
  if (RTile* t = TileArg(args[0])) t->xscale = ArgReal(args[1]), t->yscale = ArgReal(args[2]);
}

// The blend colour is stored as a 32-bit integer.
FN(F_TileSetBlend) {
  if (RTile* t = TileArg(args[0])) t->blend = ArgInt32(args[1]);
}

// The alpha is stored as a real without clamping.
FN(F_TileSetAlpha) {
  if (RTile* t = TileArg(args[0])) t->alpha = ArgReal(args[1]);
}

// Layers are matched by exact real depth. With no room, these functions do nothing.
FN(F_TileLayerHide) {
  if (CRoom* room = g_current_room) room->HideLayer(ArgReal(args[0]));
}

FN(F_TileLayerShow) {
  if (CRoom* room = g_current_room) room->ShowLayer(ArgReal(args[0]));
}

FN(F_TileLayerDelete) {
  if (CRoom* room = g_current_room) room->DeleteLayer(ArgReal(args[0]));
}

// Moves every tile at depth args[0] by (args[1], args[2]).
FN(F_TileLayerShift) {
  if (CRoom* room = g_current_room)
    room->ShiftLayer(ArgReal(args[0]), ArgReal(args[1]), ArgReal(args[2]));
}

// Starts at -1, so no room or no match answers -1. Otherwise it gives the id of the tile found in
// the layer at the integer point.
FN(F_TileLayerFind) {
  result.SetReal(-1);
  if (CRoom* room = g_current_room)
    result.SetReal(
        FoundId(*room, room->FindInLayer(ArgReal(args[0]), ArgInt32(args[1]), ArgInt32(args[2]))));
}

FN(F_TileLayerDeleteAt) {
  if (CRoom* room = g_current_room)
    room->DeleteInLayer(ArgReal(args[0]), ArgInt32(args[1]), ArgInt32(args[2]));
}

// Moves the layer at depth args[0] to depth args[1].
FN(F_TileLayerDepth) {
  if (CRoom* room = g_current_room) room->SetLayerDepth(ArgReal(args[0]), ArgReal(args[1]));
}

#undef FN

}  // namespace

// In the order of the graphics family list.
void RegisterTileFunctions() {
  // The template is instantiated once per member, and each instance becomes its own handler.
  RegisterFunction("tile_get_x", &F_TileGet<&RTile::x>, 1);
  RegisterFunction("tile_get_y", &F_TileGet<&RTile::y>, 1);
  RegisterFunction("tile_get_left", &F_TileGet<&RTile::left>, 1);
  RegisterFunction("tile_get_top", &F_TileGet<&RTile::top>, 1);
  RegisterFunction("tile_get_width", &F_TileGet<&RTile::width>, 1);
  RegisterFunction("tile_get_height", &F_TileGet<&RTile::height>, 1);
  RegisterFunction("tile_get_depth", &F_TileGet<&RTile::depth>, 1);
  // visible is read through the same template, and its bool becomes 1 or 0 in the result.
  RegisterFunction("tile_get_visible", &F_TileGet<&RTile::visible>, 1);
  RegisterFunction("tile_get_xscale", &F_TileGet<&RTile::xscale>, 1);
  RegisterFunction("tile_get_yscale", &F_TileGet<&RTile::yscale>, 1);
  RegisterFunction("tile_get_blend", &F_TileGet<&RTile::blend>, 1);
  RegisterFunction("tile_get_alpha", &F_TileGet<&RTile::alpha>, 1);
  RegisterFunction("tile_get_background", &F_TileGetBackground, 1);
  RegisterFunction("tile_set_visible", &F_TileSetVisible, 2);
  RegisterFunction("tile_set_background", &F_TileSetBackground, 2);
  RegisterFunction("tile_set_region", &F_TileSetRegion, 5);
  RegisterFunction("tile_set_position", &F_TileSetPosition, 3);
  RegisterFunction("tile_set_depth", &F_TileSetDepth, 2);
  RegisterFunction("tile_set_scale", &F_TileSetScale, 3);
  RegisterFunction("tile_set_blend", &F_TileSetBlend, 2);
  RegisterFunction("tile_set_alpha", &F_TileSetAlpha, 2);
  RegisterFunction("tile_add", &F_TileAdd, 8);
  RegisterFunction("tile_find", &F_TileFind, 3);
  RegisterFunction("tile_exists", &F_TileExists, 1);
  RegisterFunction("tile_delete", &F_TileDelete, 1);
  RegisterFunction("tile_delete_at", &F_TileDeleteAt, 3);
  RegisterFunction("tile_layer_hide", &F_TileLayerHide, 1);
  RegisterFunction("tile_layer_show", &F_TileLayerShow, 1);
  RegisterFunction("tile_layer_delete", &F_TileLayerDelete, 1);
  RegisterFunction("tile_layer_shift", &F_TileLayerShift, 3);
  RegisterFunction("tile_layer_find", &F_TileLayerFind, 3);
  RegisterFunction("tile_layer_delete_at", &F_TileLayerDeleteAt, 3);
  RegisterFunction("tile_layer_depth", &F_TileLayerDepth, 2);
}
