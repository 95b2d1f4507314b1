// The writer of room records (tools/pack), the counterpart of the room reader.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "data/Room_Class.h"

class CStream;
class GameWriter;

// The parts of a room are written as the room reader stores them.
using PackLayer = RStoredLayer;
using PackView = RStoredView;
using PackInstance = RStoredInstance;
using PackTile = RStoredTile;

// A room record with the version to write; a new one has eight default
// layers and views.
struct PackRoom : RRoomRecord {
  PackRoom() {
    layers.resize(kRoomLayers);
    views.resize(kRoomViews);
  }
  std::int32_t version = 541;
};

void WriteRoom(CStream& out, const PackRoom& room);
// Appends a room record to the game's rooms section; returns its index.
int AddRoom(GameWriter& game, std::string name, const PackRoom& room);
