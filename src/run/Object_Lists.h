// The instance lists of a room: creation into the active list, the object
// and family lists kept beside it, the id index, removal of destroyed
// instances, deactivation and the depth order.
//
// Loops over these lists take the count once at the start and re-check the
// current length on every pass, indexing afresh each time: events run inside
// such loops may create instances (which grows the lists) or deactivate them
// (which rebuilds the object and family lists).
#pragma once

#include "code/Instance_Seam.h"
#include "data/Room_Class.h"
#include "run/Instance_Class.h"

// The room whose instances the game sees (the current room), or null.
inline CRoom* g_current_room = nullptr;

// A new instance with the next id, appended to the active list and to its
// object and family lists. No event runs here.
CInstance* CreateInstance(CRoom& room, int object_index, double x, double y);
// A new instance (the id counter advances) that takes every field of `from`,
// its id included; it replaces any instance with that id in the id index.
CInstance* CreateInstanceCopy(CRoom& room, const CInstance& from);
// The same copy turned into an instance of another object (SetObject: its
// sprite, mask, depth, solid, visible and persistent come from that object).
CInstance* CreateInstanceChanged(CRoom& room, const CInstance& from, int object_index);

// The active instance with this id (destroyed or not; the newest one when
// an id is held twice), or null.
CInstance* FindInstanceById(const CRoom& room, int id);

// Frees the destroyed instances of the active list (the others keep their
// order); rebuilds the object lists when any was freed.
void RemoveDestroyed(CRoom& room);
// Moves reactivated instances to the end of the active list, then newly
// deactivated ones to the end of the deactivated list.
void ApplyDeactivation(CRoom& room);
// Rebuilds the object and family lists and the id index from the active list.
void RebuildObjectLists(CRoom& room);
// Stable sort of the active list, highest depth first.
void SortByDepth(CRoom& room);

// The object or family list of an object index (empty when there is none).
int ObjectListCount(const CRoom& room, int object_index);
CInstance* ObjectListAt(const CRoom& room, int object_index, int i);
int FamilyListCount(const CRoom& room, int object_index);
CInstance* FamilyListAt(const CRoom& room, int object_index, int i);

// An instance that belongs to no room (id 0, object 0 at (0, 0)): for room
// creation code and library initialisation code.
InstancePtr MakeScratchInstance();

// The instances of the current room as game code sees them, and the
// instances of rooms as the room records hold them (installed by the
// program's start).
InstanceSeam InstancesForCode();
RoomInstanceSeam InstancesForRooms();
