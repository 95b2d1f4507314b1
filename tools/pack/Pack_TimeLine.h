// The writer of time-line records (tools/pack), the counterpart of the
// time-line reader.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "pack/Pack_Action.h"

class CStream;
class GameWriter;

struct PackMoment {
  std::int32_t step = 0;
  std::vector<PackAction> actions;
};

struct PackTimeLine {
  std::int32_t version = 500;
  std::vector<PackMoment> moments;  // written in this order
};

void WriteTimeLine(CStream& out, const PackTimeLine& timeline);
// Appends a time-line record to the game's time-lines section; returns its index.
int AddTimeLine(GameWriter& game, std::string name, const PackTimeLine& timeline);
