/*
 * Serializes a time line as a moment count, then each moment's step and action list in vector
 * order, and appends it to the time-lines section.
 */
#include "pack/Pack_TimeLine.h"

#include "data/Support_Stream.h"
#include "pack/Pack_Game.h"

void WriteTimeLine(CStream& out, const PackTimeLine& timeline) {
  out.WriteInt(timeline.version);
  out.WriteInt(static_cast<std::int32_t>(timeline.moments.size()));
  for (const PackMoment& moment : timeline.moments) {
    out.WriteInt(moment.step);
    WriteEvent(out, moment.actions);
  }
}

int AddTimeLine(GameWriter& game, std::string name, const PackTimeLine& timeline) {
  CStream record;
  WriteTimeLine(record, timeline);
  return game.AddRecord(GameSection::TimeLines, std::move(name), record);
}
