/*
 * Serializes a path's header and then a count of its points, each point as three doubles (x, y,
 * speed), and appends the record to the writer's paths section.
 */
#include "pack/Pack_Path.h"

#include "data/Support_Stream.h"
#include "pack/Pack_Game.h"

void WritePath(CStream& out, const PackPath& p) {
  out.WriteInt(p.version);
  out.WriteInt(p.kind);
  out.WriteBool(p.closed);
  out.WriteInt(p.precision);
  out.WriteInt(static_cast<std::int32_t>(p.points.size()));
  for (const PackPathPoint& point : p.points) {
    out.WriteDouble(point.x);
    out.WriteDouble(point.y);
    out.WriteDouble(point.speed);
  }
}

int AddPath(GameWriter& game, std::string name, const PackPath& path) {
  CStream record;
  WritePath(record, path);
  return game.AddRecord(GameSection::Paths, std::move(name), record);
}
