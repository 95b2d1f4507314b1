// The writer of object records (tools/pack), the counterpart of the object
// reader.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "pack/Pack_Action.h"

class CStream;
class GameWriter;

struct PackObjectEvent {
  std::int32_t type = 0;
  std::int32_t number = 0;
  std::vector<PackAction> actions;
};

struct PackObject {
  std::int32_t version = 430;
  std::int32_t sprite_index = -1;
  bool solid = false;
  bool visible = true;
  std::int32_t depth = 0;
  bool persistent = false;
  std::int32_t parent_index = -1;
  std::int32_t mask_index = -1;
  // The last event type written (version 430 only; version 400 writes 0..8).
  std::int32_t last_type = 10;
  // Written per type in this order; events of types above the last are left out.
  std::vector<PackObjectEvent> events;
};

void WriteObject(CStream& out, const PackObject& object);
// Appends an object record to the game's objects section; returns its index.
int AddObject(GameWriter& game, std::string name, const PackObject& object);
