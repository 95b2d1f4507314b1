// Priority queues: values with priorities in insertion order, with an
// ordered index for the minimum and maximum.
#include <cmath>
#include <iterator>
#include <utility>

#include "structures/Support_Data_Structures.h"
#include "structures/Support_Data_Structures_Form.h"

namespace {

// NaN and the infinities: their differences are NaN, so the comparison never
// calls them equal, not even to themselves.
bool IsOddPriority(const RValue& p) { return !p.IsString() && !std::isfinite(p.real); }

int Category(const RValue& p) {
  if (p.IsString()) return 2;
  return std::isnan(p.real) ? 1 : 0;
}

// An exact total order of priorities: reals by value, NaN, then strings by
// their bytes.
int ExactOrder(const RValue& a, const RValue& b) {
  const int ca = Category(a), cb = Category(b);
  if (ca != cb) return ca < cb ? -1 : 1;
  if (ca == 2) {
    const int c = a.str.view().compare(b.str.view());
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
  }
  if (ca == 1) return 0;
  return a.real < b.real ? -1 : (b.real < a.real ? 1 : 0);
}

}  // namespace

bool CDS_Priority::IndexLess::operator()(const IndexKey& a, const IndexKey& b) const {
  const int c = ExactOrder(a.priority, b.priority);
  return c != 0 ? c < 0 : a.pos < b.pos;
}

void CDS_Priority::Clear() {
  values_ = {};
  priorities_ = {};
  index_.clear();
  odd_count_ = 0;
}

void CDS_Priority::IndexInsert(std::size_t pos) {
  index_.insert(IndexKey{priorities_[pos], pos});
  if (IsOddPriority(priorities_[pos])) ++odd_count_;
}

void CDS_Priority::IndexErase(std::size_t pos) {
  index_.erase(IndexKey{priorities_[pos], pos});
  if (IsOddPriority(priorities_[pos])) --odd_count_;
}

void CDS_Priority::RebuildIndex() {
  index_.clear();
  odd_count_ = 0;
  for (std::size_t i = 0; i < priorities_.size(); ++i) IndexInsert(i);
}

void CDS_Priority::Add(const RValue& value, const RValue& priority) {
  values_.push_back(value);
  priorities_.push_back(priority);
  IndexInsert(values_.size() - 1);
}

void CDS_Priority::RemoveAt(std::size_t pos) {
  const std::size_t last = values_.size() - 1;
  IndexErase(pos);
  if (pos != last) {
    IndexErase(last);
    values_[pos] = std::move(values_[last]);
    priorities_[pos] = std::move(priorities_[last]);
  }
  values_.pop_back();
  priorities_.pop_back();
  if (pos != last) IndexInsert(pos);
}

std::ptrdiff_t CDS_Priority::FindValuePos(const RValue& value) const {
  for (std::size_t i = 0; i < values_.size(); ++i)
    if (DSCompare(values_[i], value) == 0) return static_cast<std::ptrdiff_t>(i);
  return -1;
}

void CDS_Priority::ChangePriority(const RValue& value, const RValue& priority) {
  const std::ptrdiff_t pos = FindValuePos(value);
  if (pos < 0) return;
  const auto p = static_cast<std::size_t>(pos);
  IndexErase(p);
  priorities_[p] = priority;
  IndexInsert(p);
}

RValue CDS_Priority::FindPriority(const RValue& value) const {
  const std::ptrdiff_t pos = FindValuePos(value);
  return pos < 0 ? RValue() : priorities_[static_cast<std::size_t>(pos)];
}

void CDS_Priority::DeleteValue(const RValue& value) {
  const std::ptrdiff_t pos = FindValuePos(value);
  if (pos >= 0) RemoveAt(static_cast<std::size_t>(pos));
}

// The scan: the first entry is the best so far; a later entry replaces it
// only when its priority compares strictly smaller (larger for the maximum).
std::ptrdiff_t CDS_Priority::ScanBest(bool want_max) const {
  if (priorities_.empty()) return -1;
  std::size_t best = 0;
  for (std::size_t i = 1; i < priorities_.size(); ++i) {
    const int c = DSCompare(priorities_[i], priorities_[best]);
    if (want_max ? c > 0 : c < 0) best = i;
  }
  return static_cast<std::ptrdiff_t>(best);
}

// The scan's answer from the index. When the extreme priority compares
// strictly apart from the nearest different priority, no entry of another
// priority can beat or tie it during the scan, so the scan ends on the
// earliest entry holding exactly the extreme priority. Otherwise (priorities
// chained within the precision, or NaN and infinities) the scan decides.
std::ptrdiff_t CDS_Priority::BestPos(bool want_max) const {
  if (index_.empty()) return -1;
  if (odd_count_ > 0) return ScanBest(want_max);
  if (!want_max) {
    const auto first = index_.begin();
    const auto other =
        index_.upper_bound(IndexKey{first->priority, static_cast<std::size_t>(-1)});
    if (other != index_.end() && DSCompare(first->priority, other->priority) >= 0)
      return ScanBest(false);
    return static_cast<std::ptrdiff_t>(first->pos);
  }
  const RValue& top = std::prev(index_.end())->priority;
  const auto first_top = index_.lower_bound(IndexKey{top, 0});
  if (first_top != index_.begin() && DSCompare(top, std::prev(first_top)->priority) <= 0)
    return ScanBest(true);
  return static_cast<std::ptrdiff_t>(first_top->pos);
}

RValue CDS_Priority::FindMin() const {
  const std::ptrdiff_t pos = BestPos(false);
  return pos < 0 ? RValue() : values_[static_cast<std::size_t>(pos)];
}

RValue CDS_Priority::FindMax() const {
  const std::ptrdiff_t pos = BestPos(true);
  return pos < 0 ? RValue() : values_[static_cast<std::size_t>(pos)];
}

RValue CDS_Priority::DeleteMin() {
  const std::ptrdiff_t pos = BestPos(false);
  if (pos < 0) return RValue();
  RValue value = values_[static_cast<std::size_t>(pos)];
  RemoveAt(static_cast<std::size_t>(pos));
  return value;
}

RValue CDS_Priority::DeleteMax() {
  const std::ptrdiff_t pos = BestPos(true);
  if (pos < 0) return RValue();
  RValue value = values_[static_cast<std::size_t>(pos)];
  RemoveAt(static_cast<std::size_t>(pos));
  return value;
}

std::string CDS_Priority::Write() const { return WriteStringForm(*this); }
bool CDS_Priority::Read(std::string_view text) { return ReadStringForm(*this, text); }

void CDS_Priority::WriteBody(CStream& stream) const {
  stream.WriteInt(static_cast<std::int32_t>(values_.size()));
  for (const RValue& p : priorities_) WriteValue(stream, p);
  for (const RValue& v : values_) WriteValue(stream, v);
}

void CDS_Priority::ReadBody(CStream& stream) {
  const std::int32_t n = stream.ReadCount(2 * kStoredValueMinBytes);
  priorities_.clear();
  values_.clear();
  priorities_.reserve(static_cast<std::size_t>(n));
  values_.reserve(static_cast<std::size_t>(n));
  for (std::int32_t i = 0; i < n; ++i) priorities_.push_back(ReadValue(stream));
  for (std::int32_t i = 0; i < n; ++i) values_.push_back(ReadValue(stream));
  RebuildIndex();
}
