// The containers that game code creates and addresses by index: stacks,
// queues, lists, maps, priority queues and grids of script values, the value
// comparison they share, their string forms and the six tables of ids.
//
// Every container can be written to a hexadecimal string and read back. A
// read decodes into a fresh container and replaces the target only when the
// whole text was sound, so a damaged or hostile text leaves the target as it
// was and never makes the caller fail.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "code/Variable_Value.h"

class CStream;

// --- Comparison -----------------------------------------------------------

// The tolerance for comparing reals (initially 1e-8). Setting it keeps the
// absolute value.
double DSPrecision();
void DSSetPrecision(double precision);

// -1, 0 or 1. Reals are equal within the precision (with precision 0, within
// max(min(|a|, |b|) * 1e-12, 1e-12)); strings compare by their bytes; a real
// is smaller than any string. Two reals are compared inline; strings out of
// line.
int DSCompareSlow(const RValue& a, const RValue& b);
extern double g_ds_precision;

inline int DSCompare(const RValue& a, const RValue& b) {
  if (a.IsString() || b.IsString()) return DSCompareSlow(a, b);
  double tolerance = g_ds_precision;
  if (tolerance == 0.0)
    tolerance = std::max(std::min(std::fabs(a.real), std::fabs(b.real)) * 1e-12, 1e-12);
  if (std::fabs(a.real - b.real) <= tolerance) return 0;
  return a.real < b.real ? -1 : 1;
}

// An integer draw below n (n > 0) from the game's random number generator.
using DSRandomBelow = std::uint32_t (*)(std::uint32_t n);

// --- Stack ----------------------------------------------------------------

class CDS_Stack {
 public:
  static constexpr std::int32_t kTag = 101;

  std::size_t Size() const { return items_.size(); }
  void Clear() { items_ = {}; }
  void Push(const RValue& value) { items_.push_back(value); }
  // The top value, removed; real 0 when empty.
  RValue Pop();
  RValue Top() const { return items_.empty() ? RValue() : items_.back(); }

  std::string Write() const;
  bool Read(std::string_view text);
  void WriteBody(CStream& stream) const;
  void ReadBody(CStream& stream);  // throws StreamReadError on a fault

 private:
  std::vector<RValue> items_;  // bottom first
};

// --- Queue ----------------------------------------------------------------

// The queued values are storage[head .. tail - 1]. The storage grows by 16
// slots when an enqueue finds it full; slots before the head keep their old
// values until the queue compacts (their contents are part of the string
// form, so they are kept exactly).
class CDS_Queue {
 public:
  static constexpr std::int32_t kTag = 201;

  std::size_t Size() const { return tail_ - head_; }
  std::size_t Head() const { return head_; }
  std::size_t Tail() const { return tail_; }
  std::size_t StorageLength() const { return storage_.size(); }
  void Clear();
  void Enqueue(const RValue& value);
  // The value at the head, removed; real 0 when empty.
  RValue Dequeue();
  RValue HeadValue() const { return Size() ? storage_[head_] : RValue(); }
  RValue TailValue() const { return Size() ? storage_[tail_ - 1] : RValue(); }

  std::string Write() const;
  bool Read(std::string_view text);
  void WriteBody(CStream& stream) const;
  void ReadBody(CStream& stream);

 private:
  std::vector<RValue> storage_;
  std::size_t head_ = 0;
  std::size_t tail_ = 0;
};

// --- List -----------------------------------------------------------------

class CDS_List {
 public:
  static constexpr std::int32_t kTag = 301;

  std::size_t Size() const { return items_.size(); }
  void Clear() { items_ = {}; }
  void Add(const RValue& value) { items_.push_back(value); }
  // Positions outside 0..count (insert) or 0..count-1 (others) are ignored.
  void Insert(std::int64_t pos, const RValue& value);
  void Replace(std::int64_t pos, const RValue& value);
  void Delete(std::int64_t pos);
  // The first position whose value compares equal, or -1.
  std::int64_t FindIndex(const RValue& value) const;
  RValue FindValue(std::int64_t pos) const;
  // Ascending keeps equal values in order; descending reverses their order,
  // as the pairwise insertion sort does.
  void Sort(bool ascend);
  void Shuffle(DSRandomBelow random_below);
  const std::vector<RValue>& Items() const { return items_; }

  std::string Write() const;
  bool Read(std::string_view text);
  void WriteBody(CStream& stream) const;
  void ReadBody(CStream& stream);

 private:
  std::vector<RValue> items_;
};

// --- Map ------------------------------------------------------------------

// Keys kept in ascending order (duplicates allowed, in order of insertion),
// each with its value. The sorted sequence is held in blocks of a few hundred
// entries so that an insertion or deletion moves only one block.
class CDS_Map {
 public:
  static constexpr std::int32_t kTag = 401;

  std::size_t Size() const { return count_; }
  void Clear();
  // Inserts after every key that compares equal.
  void Add(const RValue& key, const RValue& value);
  // Change or remove the entry found at the lower search when it compares
  // equal; otherwise nothing happens.
  void Replace(const RValue& key, const RValue& value);
  void Delete(const RValue& key);
  bool Exists(const RValue& key) const;
  RValue FindValue(const RValue& key) const;
  RValue FindPrevious(const RValue& key) const;
  RValue FindNext(const RValue& key) const;
  RValue FindFirst() const;
  RValue FindLast() const;
  // Every entry in order, for tests and the string form.
  template <class F>
  void ForEach(F&& f) const {
    for (const auto& block : blocks_)
      for (const auto& e : block) f(e.key, e.value);
  }

  std::string Write() const;
  bool Read(std::string_view text);
  void WriteBody(CStream& stream) const;
  void ReadBody(CStream& stream);

 private:
  struct Entry {
    RValue key;
    RValue value;
  };
  struct Pos {
    std::size_t block = 0;
    std::size_t offset = 0;
    bool valid = false;
  };
  Pos Lower(const RValue& key) const;  // first key not less than key
  Pos Upper(const RValue& key) const;  // last key not greater than key
  Pos Next(Pos p) const;
  Pos Prev(Pos p) const;
  const Entry& At(Pos p) const { return blocks_[p.block][p.offset]; }
  void EraseAt(Pos p);
  void Append(Entry entry);  // at the end, ignoring order (reading)
  void SyncBounds(std::size_t block);

  std::vector<std::vector<Entry>> blocks_;  // none empty
  // The first and last key of each block, side by side so that the search
  // over blocks touches one array.
  std::vector<RValue> firsts_;
  std::vector<RValue> lasts_;
  std::size_t count_ = 0;
};

// --- Priority queue --------------------------------------------------------

// Values with priorities, in insertion order. The minimum and maximum are the
// first entries in that order whose priority no later entry beats; an
// ordered index answers them without a scan whenever the nearest priorities
// are clearly apart, and a scan decides the rare close calls.
class CDS_Priority {
 public:
  static constexpr std::int32_t kTag = 501;

  std::size_t Size() const { return values_.size(); }
  void Clear();
  void Add(const RValue& value, const RValue& priority);
  void ChangePriority(const RValue& value, const RValue& priority);
  RValue FindPriority(const RValue& value) const;
  void DeleteValue(const RValue& value);
  RValue FindMin() const;
  RValue FindMax() const;
  RValue DeleteMin();
  RValue DeleteMax();
  const std::vector<RValue>& Values() const { return values_; }
  const std::vector<RValue>& Priorities() const { return priorities_; }

  std::string Write() const;
  bool Read(std::string_view text);
  void WriteBody(CStream& stream) const;
  void ReadBody(CStream& stream);

 private:
  struct IndexKey {
    RValue priority;
    std::size_t pos;
  };
  struct IndexLess {
    bool operator()(const IndexKey& a, const IndexKey& b) const;
  };
  std::ptrdiff_t FindValuePos(const RValue& value) const;
  std::ptrdiff_t BestPos(bool want_max) const;
  std::ptrdiff_t ScanBest(bool want_max) const;
  void RemoveAt(std::size_t pos);  // the last entry takes its place
  void IndexInsert(std::size_t pos);
  void IndexErase(std::size_t pos);
  void RebuildIndex();

  std::vector<RValue> values_;
  std::vector<RValue> priorities_;
  std::set<IndexKey, IndexLess> index_;  // exact order of priorities, then position
  // NaN and infinite priorities compare unequal even to themselves; while
  // any is present the minimum and maximum are found by the scan.
  std::size_t odd_count_ = 0;
};

// --- Grid -----------------------------------------------------------------

enum class GridOp { Set, Add, Multiply };
enum class GridStat { Sum, Max, Min, Mean };

// A width x height grid of values, column by column (x major), new cells
// real 0. Sizes are limited to kMaxCells cells; a larger request fails like
// an allocation that cannot be served.
class CDS_Grid {
 public:
  static constexpr std::int32_t kTag = 601;
  static constexpr std::int64_t kMaxCells = std::int64_t(1) << 28;

  std::int64_t Width() const { return width_; }
  std::int64_t Height() const { return height_; }
  // Negative sizes count as 0. False (and the grid unchanged) when the grid
  // cannot be allocated.
  bool Resize(std::int64_t width, std::int64_t height);
  void Clear(const RValue& value);

  RValue Get(std::int64_t x, std::int64_t y) const;
  void Apply(GridOp op, std::int64_t x, std::int64_t y, const RValue& value);
  void ApplyRegion(GridOp op, std::int64_t x1, std::int64_t y1, std::int64_t x2, std::int64_t y2,
                   const RValue& value);
  void ApplyDisk(GridOp op, double xm, double ym, double r, const RValue& value);
  // Copies, adds or multiplies the source's rectangle (normalised and
  // clipped to the source) onto this grid with its first corner at
  // (xpos, ypos). The source may be this grid.
  void ApplyGridRegion(GridOp op, const CDS_Grid& source, std::int64_t x1, std::int64_t y1,
                       std::int64_t x2, std::int64_t y2, std::int64_t xpos, std::int64_t ypos);

  double RegionStat(GridStat stat, std::int64_t x1, std::int64_t y1, std::int64_t x2,
                    std::int64_t y2) const;
  double DiskStat(GridStat stat, double xm, double ym, double r) const;
  // The first cell (x ascending, then y) that compares equal to the value.
  bool FindInRegion(const RValue& value, std::int64_t x1, std::int64_t y1, std::int64_t x2,
                    std::int64_t y2, std::int64_t& x, std::int64_t& y) const;
  bool FindInDisk(const RValue& value, double xm, double ym, double r, std::int64_t& x,
                  std::int64_t& y) const;
  void Shuffle(DSRandomBelow random_below);

  std::string Write() const;
  bool Read(std::string_view text);
  void WriteBody(CStream& stream) const;
  void ReadBody(CStream& stream);

 private:
  struct Rect {
    std::int64_t x1, y1, x2, y2;  // inclusive; empty when x1 > x2 or y1 > y2
  };
  Rect ClipRegion(std::int64_t x1, std::int64_t y1, std::int64_t x2, std::int64_t y2) const;
  template <class F>
  void ForRegion(const Rect& r, F&& f) const;
  template <class F>
  void ForDisk(double xm, double ym, double r, F&& f) const;
  RValue& Cell(std::int64_t x, std::int64_t y) {
    return cells_[static_cast<std::size_t>(x * height_ + y)];
  }
  const RValue& Cell(std::int64_t x, std::int64_t y) const {
    return cells_[static_cast<std::size_t>(x * height_ + y)];
  }

  std::int64_t width_ = 0;
  std::int64_t height_ = 0;
  std::vector<RValue> cells_;  // cell (x, y) at x * height + y
};

// The cell operations: set stores; add adds reals, appends a string to a
// string and stores the value when the kinds differ; multiply multiplies
// reals and leaves every other case unchanged.
void ApplyGridOp(GridOp op, RValue& cell, const RValue& value);

// --- Tables of ids --------------------------------------------------------

// One table per kind. Ids are reused lowest first; ids at or above the used
// count and destroyed slots do not exist. The tables live until the program
// ends: a game restart keeps every container.
template <class T>
class CDS_Table {
 public:
  // The new container's id.
  std::int64_t Create(std::unique_ptr<T> container);
  std::int64_t Create() { return Create(std::make_unique<T>()); }
  // Null when the id names no container.
  T* Get(std::int64_t id) const {
    if (id < 0 || id >= static_cast<std::int64_t>(slots_.size())) return nullptr;
    return slots_[static_cast<std::size_t>(id)].get();
  }
  bool Destroy(std::int64_t id);
  std::size_t UsedCount() const { return slots_.size(); }
  // Drops every container and slot (program end; tests).
  void ReleaseAll() {
    slots_.clear();
    first_free_ = 0;
  }

 private:
  std::vector<std::unique_ptr<T>> slots_;
  std::size_t first_free_ = 0;  // no empty slot lies below this index
};

CDS_Table<CDS_Stack>& StackTable();
CDS_Table<CDS_Queue>& QueueTable();
CDS_Table<CDS_List>& ListTable();
CDS_Table<CDS_Map>& MapTable();
CDS_Table<CDS_Priority>& PriorityTable();
CDS_Table<CDS_Grid>& GridTable();

// Empties all six tables and restores the default precision. Only for the
// end of the program and for tests; a game restart keeps the containers.
void ReleaseAllDataStructures();
