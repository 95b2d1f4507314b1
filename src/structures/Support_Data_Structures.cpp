// The shared comparison, the stored value form, stacks, queues, lists and
// the tables of ids.
#include "structures/Support_Data_Structures.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "structures/Support_Data_Structures_Form.h"

// --- Comparison -----------------------------------------------------------

namespace {

constexpr double kDefaultPrecision = 1e-8;

}  // namespace

// One tolerance for all real comparisons; ReleaseAllDataStructures restores the default.
double g_ds_precision = kDefaultPrecision;

double DSPrecision() { return g_ds_precision; }
// Stored as a magnitude, so −0.001 becomes 0.001.
void DSSetPrecision(double precision) { g_ds_precision = std::fabs(precision); }

// At least one string.
int DSCompareSlow(const RValue& a, const RValue& b) {
  // Two strings compare bytewise, reduced to −1, 0 or 1; otherwise the string side is greater, so
  // "a" against 5 gives 1 and 5 against "a" gives −1.
  const bool a_string = a.IsString();
  const bool b_string = b.IsString();
  if (a_string && b_string) {
    const int c = a.str.view().compare(b.str.view());
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
  }
  return a_string ? 1 : -1;
}

namespace {

void WriteValues(CStream& stream, const RValue* values, std::size_t n) {
  // Values only, in order; callers write the count first.
  for (std::size_t i = 0; i < n; ++i) WriteValue(stream, values[i]);
}

// A count followed by that many values; the count is checked against the
// bytes left before anything is sized from it.
std::vector<RValue> ReadCountedValues(CStream& stream) {
  const std::int32_t n = stream.ReadCount(kStoredValueMinBytes);
  std::vector<RValue> values;
  values.reserve(static_cast<std::size_t>(n));
  // Read in stored order, so the container's order comes back unchanged.
  for (std::int32_t i = 0; i < n; ++i) values.push_back(ReadValue(stream));
  return values;
}

}  // namespace

// --- Stack ----------------------------------------------------------------

RValue CDS_Stack::Pop() {
  // Popping an empty stack yields a default value rather than failing.
  if (items_.empty()) return RValue();
  RValue top = std::move(items_.back());
  items_.pop_back();
  return top;
}

std::string CDS_Stack::Write() const { return WriteStringForm(*this); }
bool CDS_Stack::Read(std::string_view text) { return ReadStringForm(*this, text); }

void CDS_Stack::WriteBody(CStream& stream) const {
  // Count, then the values from bottom to top; the list body uses the same layout.
  stream.WriteInt(static_cast<std::int32_t>(items_.size()));
  WriteValues(stream, items_.data(), items_.size());
}

void CDS_Stack::ReadBody(CStream& stream) { items_ = ReadCountedValues(stream); }

// --- Queue ----------------------------------------------------------------

namespace {

// Storage grows by this many slots each time the tail reaches its end.
constexpr std::size_t kGrowSlots = 16;
constexpr std::size_t kCompactHead = 16;

}  // namespace

void CDS_Queue::Clear() {
  storage_ = {};
  head_ = tail_ = 0;
}

void CDS_Queue::Enqueue(const RValue& value) {
  // Keeps head_ ≤ tail_ ≤ storage_.size(); slots past the tail hold default values.
  if (tail_ == storage_.size()) storage_.resize(storage_.size() + kGrowSlots);
  storage_[tail_++] = value;
}

RValue CDS_Queue::Dequeue() {
  if (head_ == tail_) return RValue();
  // The slot before the head keeps its value until the storage is compacted.
  RValue value = storage_[head_++];
  // Once more than half of the used storage lies before the head, the
  // storage slides down so that the head is slot 0 again.
  if (head_ > kCompactHead && 2 * head_ > tail_) {
    storage_.erase(storage_.begin(), storage_.begin() + static_cast<std::ptrdiff_t>(head_));
    tail_ -= head_;
    head_ = 0;
  }
  return value;
}

std::string CDS_Queue::Write() const { return WriteStringForm(*this); }
bool CDS_Queue::Read(std::string_view text) { return ReadStringForm(*this, text); }

void CDS_Queue::WriteBody(CStream& stream) const {
  // Tail, head, then the whole storage with consumed and spare slots, so reading restores the same
  // indices.
  stream.WriteInt(static_cast<std::int32_t>(tail_));
  stream.WriteInt(static_cast<std::int32_t>(head_));
  stream.WriteInt(static_cast<std::int32_t>(storage_.size()));
  WriteValues(stream, storage_.data(), storage_.size());
}

void CDS_Queue::ReadBody(CStream& stream) {
  const std::int32_t tail = stream.ReadInt();
  const std::int32_t head = stream.ReadInt();
  std::vector<RValue> storage = ReadCountedValues(stream);
  // The queue is replaced only after these checks pass, so a bad body leaves it as it was.
  if (head < 0 || head > tail || static_cast<std::size_t>(tail) > storage.size())
    throw StreamReadError("queue indices outside the storage");
  storage_ = std::move(storage);
  head_ = static_cast<std::size_t>(head);
  tail_ = static_cast<std::size_t>(tail);
}

// --- List -----------------------------------------------------------------

void CDS_List::Insert(std::int64_t pos, const RValue& value) {
  // A position equal to the size appends; any other out-of-range position is ignored.
  if (pos < 0 || pos > static_cast<std::int64_t>(items_.size())) return;
  items_.insert(items_.begin() + pos, value);
}

void CDS_List::Replace(std::int64_t pos, const RValue& value) {
  if (pos < 0 || pos >= static_cast<std::int64_t>(items_.size())) return;
  items_[static_cast<std::size_t>(pos)] = value;
}

void CDS_List::Delete(std::int64_t pos) {
  if (pos < 0 || pos >= static_cast<std::int64_t>(items_.size())) return;
  items_.erase(items_.begin() + pos);
}

// The first match wins, and reals within the precision count as equal; −1 when nothing matches.
std::int64_t CDS_List::FindIndex(const RValue& value) const {
  for (std::size_t i = 0; i < items_.size(); ++i)
    if (DSCompare(items_[i], value) == 0) return static_cast<std::int64_t>(i);
  return -1;
}

RValue CDS_List::FindValue(std::int64_t pos) const {
  // Out-of-range positions give a default value.
  if (pos < 0 || pos >= static_cast<std::int64_t>(items_.size())) return RValue();
  return items_[static_cast<std::size_t>(pos)];
}

namespace {

// Up to this many values the list is sorted by pairwise insertion exactly;
// beyond it a merge sort gives the same order whenever the comparison is
// consistent (it is, except for reals chained within the precision).
constexpr std::size_t kInsertionSortLimit = 32;

}  // namespace

void CDS_List::Sort(bool ascend) {
  const std::size_t n = items_.size();
  if (n <= kInsertionSortLimit) {
    // Ascending swaps while the left value is greater (equal values keep
    // their order); descending swaps while it is less or equal (equal values
    // trade places as they pass).
    for (std::size_t i = 1; i < n; ++i) {
      for (std::size_t j = i; j > 0; --j) {
        const int c = DSCompare(items_[j - 1], items_[j]);
        // Descending, equal values swap: a list of two equal values, a then b, ends as b then a.
        if (ascend ? c <= 0 : c > 0) break;
        std::swap(items_[j - 1], items_[j]);
      }
    }
    return;
  }
  if (ascend) {
    std::stable_sort(items_.begin(), items_.end(),
                     [](const RValue& a, const RValue& b) { return DSCompare(a, b) < 0; });
  } else {
    // Reversing first makes the stable sort leave equal values in reverse of their first order, as
    // the insertion branch does.
    std::reverse(items_.begin(), items_.end());
    std::stable_sort(items_.begin(), items_.end(),
                     [](const RValue& a, const RValue& b) { return DSCompare(a, b) > 0; });
  }
}

void CDS_List::Shuffle(DSRandomBelow random_below) {
  const std::size_t n = items_.size();
  // An empty list returns early because no position is below a bound of 0.
  if (n == 0) return;
  const auto bound = static_cast<std::uint32_t>(n);
  // 8n swaps of two positions each below n; a list of 3 gets 24, and a swap of a position with
  // itself changes nothing.
  for (std::size_t k = 0; k < n * 8; ++k) {
    const std::uint32_t a = random_below(bound);
    const std::uint32_t b = random_below(bound);
    std::swap(items_[a], items_[b]);
  }
}

std::string CDS_List::Write() const { return WriteStringForm(*this); }
bool CDS_List::Read(std::string_view text) { return ReadStringForm(*this, text); }

void CDS_List::WriteBody(CStream& stream) const {
  stream.WriteInt(static_cast<std::int32_t>(items_.size()));
  WriteValues(stream, items_.data(), items_.size());
}

void CDS_List::ReadBody(CStream& stream) { items_ = ReadCountedValues(stream); }

// --- Tables ---------------------------------------------------------------

template <class T>
std::int64_t CDS_Table<T>::Create(std::unique_ptr<T> container) {
  // first_free_ is a lower bound on the lowest empty slot, so ids are reused lowest first before
  // the table grows.
  for (std::size_t i = first_free_; i < slots_.size(); ++i) {
    if (!slots_[i]) {
      slots_[i] = std::move(container);
      // Every slot below i + 1 is now filled.
      first_free_ = i + 1;
      return static_cast<std::int64_t>(i);
    }
  }
  slots_.push_back(std::move(container));
  first_free_ = slots_.size();
  return static_cast<std::int64_t>(slots_.size() - 1);
}

template <class T>
bool CDS_Table<T>::Destroy(std::int64_t id) {
  // An id for which Get finds nothing is refused.
  if (!Get(id)) return false;
  slots_[static_cast<std::size_t>(id)].reset();
  // Lowering first_free_ keeps it a lower bound: destroying id 2 while it is 5 makes the next
  // Create return 2.
  first_free_ = std::min(first_free_, static_cast<std::size_t>(id));
  return true;
}

// Explicit instantiations, since the member definitions live only in this file.
template class CDS_Table<CDS_Stack>;
template class CDS_Table<CDS_Queue>;
template class CDS_Table<CDS_List>;
template class CDS_Table<CDS_Map>;
template class CDS_Table<CDS_Priority>;
template class CDS_Table<CDS_Grid>;

// Each table is created on first use and lasts for the program.
CDS_Table<CDS_Stack>& StackTable() {
  static CDS_Table<CDS_Stack> table;
  return table;
}
CDS_Table<CDS_Queue>& QueueTable() {
  static CDS_Table<CDS_Queue> table;
  return table;
}
CDS_Table<CDS_List>& ListTable() {
  static CDS_Table<CDS_List> table;
  return table;
}
CDS_Table<CDS_Map>& MapTable() {
  static CDS_Table<CDS_Map> table;
  return table;
}
CDS_Table<CDS_Priority>& PriorityTable() {
  static CDS_Table<CDS_Priority> table;
  return table;
}
CDS_Table<CDS_Grid>& GridTable() {
  static CDS_Table<CDS_Grid> table;
  return table;
}

void ReleaseAllDataStructures() {
  StackTable().ReleaseAll();
  QueueTable().ReleaseAll();
  ListTable().ReleaseAll();
  MapTable().ReleaseAll();
  PriorityTable().ReleaseAll();
  GridTable().ReleaseAll();
  // Resetting the precision with the tables lets a new game start from the default.
  g_ds_precision = kDefaultPrecision;
}
