/*
 * Reads, queries and edits time lines, whose moments are kept sorted by step, and owns the store
 * of time lines. AddMoment and RemoveMoment find the first moment at or past a step, which keeps
 * the order without any sort. A removed moment's event and a deleted time line are handed to
 * KeepWhileRunning as shared pointers rather than destroyed at the point of removal. ReadFrom
 * takes moments in stored order, so a loaded time line is sorted only as far as its data was.
 */
#include "data/TimeLine_Class.h"

#include <algorithm>
#include <memory>

#include "data/Game_Sections.h"
#include "data/Support_Stream.h"

bool CTimeLine::ReadFrom(CStream& stream, EventReader read_event) {
  // Cleared before the version test, so even a rejected record leaves no moments from before.
  Clear();
  if (stream.ReadInt() != kTimeLineVersion) return false;
  // A moment takes at least its step, the list's version and its count.
  const std::int32_t count = stream.ReadCount(12);
  // Each new moment gets its own empty CEvent from the member initializer, ready for read_event to
  // fill.
  moments.resize(static_cast<std::size_t>(count));
  for (RMoment& moment : moments) {
    moment.step = stream.ReadInt();
    // A failing event read returns false with the moments read so far still present.
    if (!read_event(stream, *moment.event)) return false;
  }
  return true;
}

CEvent* CTimeLine::MomentEvent(int i) {
  if (i < 0 || i >= Count()) return nullptr;
  return moments[static_cast<std::size_t>(i)].event.get();
}

std::int32_t CTimeLine::MomentTime(int i) const {
  if (i < 0 || i >= Count()) return 0;
  return moments[static_cast<std::size_t>(i)].step;
}

int CTimeLine::FindMoment(std::int32_t step) const {
  for (int i = 0; i < Count(); ++i)
    if (moments[static_cast<std::size_t>(i)].step == step) return i;
  return -1;
}

int CTimeLine::FirstMomentAtOrAfter(double position) const {
  // A linear scan comparing integer steps with a double: for steps 0, 2, 3 and position 2.5 the
  // answer is 2.
  auto it = std::find_if(moments.begin(), moments.end(),
                         [position](const RMoment& m) { return m.step >= position; });
  return static_cast<int>(it - moments.begin());
}

void CTimeLine::AddMoment(std::int32_t step) {
  auto it = std::find_if(moments.begin(), moments.end(),
                         [step](const RMoment& m) { return m.step >= step; });
  if (it != moments.end() && it->step == step) return;
  RMoment moment;
  moment.step = step;
  moments.insert(it, std::move(moment));
}

void CTimeLine::RemoveMoment(std::int32_t step) {
  auto it = std::find_if(moments.begin(), moments.end(),
                         [step](const RMoment& m) { return m.step >= step; });
  if (it == moments.end() || it->step != step) return;
  // The event's ownership moves into a shared pointer before erase, so the erase destroys only the
  // moment's now-empty pointer.
  KeepWhileRunning(std::shared_ptr<CEvent>(std::move(it->event)));
  moments.erase(it);
}

CResourceStore<CTimeLine>& TimeLineStore() {
  static CResourceStore<CTimeLine> store(ResourceKind::TimeLine);
  return store;
}

int AddEmptyTimeLine() { return TimeLineStore().Append(std::make_unique<CTimeLine>()); }

bool DeleteTimeLine(int index) {
  if (!TimeLineExists(index)) return false;
  // Take removes the time line from the store and returns it; its lifetime then rests with
  // KeepWhileRunning.
  KeepWhileRunning(std::shared_ptr<CTimeLine>(TimeLineStore().Take(index)));
  return true;
}

bool LoadTimeLines(CStream& stream, EventReader read_event) {
  CResourceStore<CTimeLine>& store = TimeLineStore();
  store.Clear();
  return ReadResourceList(stream, SectionVersion(GameSection::TimeLines),
                          [&store, read_event](int index, const std::string& name, CStream& in) {
                            auto timeline = std::make_unique<CTimeLine>();
                            if (!timeline->ReadFrom(in, read_event)) return false;
                            store.Set(index, name, std::move(timeline));
                            return true;
                          });
}

// The store answers name lookups from program start on.
[[maybe_unused]] static const CResourceStore<CTimeLine>& timeline_store_ready = TimeLineStore();
