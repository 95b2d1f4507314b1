// Time lines: action lists at given step numbers (moments), kept in
// ascending order of their step.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "data/Action_Record.h"
#include "data/Resource_Store.h"

class CStream;

inline constexpr std::int32_t kTimeLineVersion = 500;

class CTimeLine {
 public:
  virtual ~CTimeLine() = default;

  struct RMoment {
    std::int32_t step = 0;
    // Held apart so that a moment running while moments are added or
    // removed stays where it is.
    std::unique_ptr<CEvent> event = std::make_unique<CEvent>();
  };
  std::vector<RMoment> moments;

  void Clear() { moments.clear(); }
  // Reads a stored time line (version 500).
  bool ReadFrom(CStream& stream, EventReader read_event = &ReadEventRecord);

  int Count() const { return static_cast<int>(moments.size()); }
  // The action list of moment i, or null outside 0..count-1.
  CEvent* MomentEvent(int i);
  // The step number of moment i, or 0 outside the range.
  std::int32_t MomentTime(int i) const;
  // The moment with exactly that step number, or -1.
  int FindMoment(std::int32_t step) const;
  // The first moment whose step number is at least `position`; the count
  // when there is none.
  int FirstMomentAtOrAfter(double position) const;
  // Inserts an empty moment at `step` unless one exists there.
  void AddMoment(std::int32_t step);
  // Removes the moment at exactly `step` with its actions, if any.
  void RemoveMoment(std::int32_t step);
};

// The time-line store. Resources made at run time are named "__newtimeline" + index.
CResourceStore<CTimeLine>& TimeLineStore();
inline CTimeLine* GetTimeLine(int index) { return TimeLineStore().Get(index); }
inline bool TimeLineExists(int index) { return TimeLineStore().Exists(index); }

int AddEmptyTimeLine();
bool DeleteTimeLine(int index);
// The time-lines section: the resource list of time-line records.
bool LoadTimeLines(CStream& stream, EventReader read_event = &ReadEventRecord);
