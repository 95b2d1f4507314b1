// The writer of path records (tools/pack), the counterpart of the path reader.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class CStream;
class GameWriter;

struct PackPathPoint {
  double x = 0, y = 0, speed = 100;
};

struct PackPath {
  std::int32_t version = 530;
  std::int32_t kind = 0;  // 0 straight, 1 smooth
  bool closed = true;
  std::int32_t precision = 4;
  std::vector<PackPathPoint> points;
};

void WritePath(CStream& out, const PackPath& path);
// Appends a path record to the game's paths section; returns its index.
int AddPath(GameWriter& game, std::string name, const PackPath& path);
