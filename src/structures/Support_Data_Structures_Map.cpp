// Maps: keys in ascending order with their values, held in blocks.
#include <utility>

#include "structures/Support_Data_Structures.h"
#include "structures/Support_Data_Structures_Form.h"

namespace {

// A block splits in two when it reaches kMaxBlock entries; a block that
// shrinks below kMinBlock merges with its right neighbour when both fit.
constexpr std::size_t kMaxBlock = 128;
constexpr std::size_t kMinBlock = kMaxBlock / 8;

}  // namespace

void CDS_Map::Clear() {
  blocks_ = {};
  firsts_ = {};
  lasts_ = {};
  count_ = 0;
}

void CDS_Map::SyncBounds(std::size_t block) {
  firsts_[block] = blocks_[block].front().key;
  lasts_[block] = blocks_[block].back().key;
}

// The first entry whose key is not less than the given key: the first block
// whose last key qualifies, then the first qualifying entry inside it.
CDS_Map::Pos CDS_Map::Lower(const RValue& key) const {
  std::size_t lo = 0, hi = blocks_.size();
  while (lo < hi) {
    const std::size_t mid = lo + (hi - lo) / 2;
    if (DSCompare(lasts_[mid], key) < 0)
      lo = mid + 1;
    else
      hi = mid;
  }
  if (lo == blocks_.size()) return {};
  const auto& block = blocks_[lo];
  std::size_t a = 0, b = block.size() - 1;
  while (a < b) {
    const std::size_t mid = a + (b - a) / 2;
    if (DSCompare(block[mid].key, key) < 0)
      a = mid + 1;
    else
      b = mid;
  }
  return {lo, a, true};
}

// The last entry whose key is not greater than the given key.
CDS_Map::Pos CDS_Map::Upper(const RValue& key) const {
  std::size_t lo = 0, hi = blocks_.size();
  while (lo < hi) {
    const std::size_t mid = lo + (hi - lo) / 2;
    if (DSCompare(firsts_[mid], key) <= 0)
      lo = mid + 1;
    else
      hi = mid;
  }
  if (lo == 0) return {};
  const std::size_t bi = lo - 1;
  const auto& block = blocks_[bi];
  // The block's first key qualifies; find the first greater one after it.
  std::size_t a = 1, b = block.size();
  while (a < b) {
    const std::size_t mid = a + (b - a) / 2;
    if (DSCompare(block[mid].key, key) <= 0)
      a = mid + 1;
    else
      b = mid;
  }
  return {bi, a - 1, true};
}

CDS_Map::Pos CDS_Map::Next(Pos p) const {
  if (!p.valid) return blocks_.empty() ? Pos{} : Pos{0, 0, true};
  if (p.offset + 1 < blocks_[p.block].size()) return {p.block, p.offset + 1, true};
  if (p.block + 1 < blocks_.size()) return {p.block + 1, 0, true};
  return {};
}

CDS_Map::Pos CDS_Map::Prev(Pos p) const {
  if (!p.valid) return {};
  if (p.offset > 0) return {p.block, p.offset - 1, true};
  if (p.block > 0) return {p.block - 1, blocks_[p.block - 1].size() - 1, true};
  return {};
}

void CDS_Map::Add(const RValue& key, const RValue& value) {
  // Insert at upper + 1: after every key that compares equal.
  const Pos up = Upper(key);
  std::size_t bi, offset;
  if (!up.valid) {
    if (blocks_.empty()) {
      blocks_.emplace_back();
      firsts_.emplace_back();
      lasts_.emplace_back();
    }
    bi = 0;
    offset = 0;
  } else {
    bi = up.block;
    offset = up.offset + 1;
  }
  auto& block = blocks_[bi];
  block.insert(block.begin() + static_cast<std::ptrdiff_t>(offset), Entry{key, value});
  ++count_;
  if (block.size() >= kMaxBlock) {
    std::vector<Entry> right(std::make_move_iterator(block.begin() + kMaxBlock / 2),
                             std::make_move_iterator(block.end()));
    block.resize(kMaxBlock / 2);
    const auto at = static_cast<std::ptrdiff_t>(bi) + 1;
    blocks_.insert(blocks_.begin() + at, std::move(right));
    firsts_.insert(firsts_.begin() + at, RValue());
    lasts_.insert(lasts_.begin() + at, RValue());
    SyncBounds(bi + 1);
  }
  SyncBounds(bi);
}

void CDS_Map::EraseAt(Pos p) {
  auto& block = blocks_[p.block];
  block.erase(block.begin() + static_cast<std::ptrdiff_t>(p.offset));
  --count_;
  const auto at = static_cast<std::ptrdiff_t>(p.block);
  if (block.empty()) {
    blocks_.erase(blocks_.begin() + at);
    firsts_.erase(firsts_.begin() + at);
    lasts_.erase(lasts_.begin() + at);
    return;
  }
  if (block.size() < kMinBlock && p.block + 1 < blocks_.size() &&
      block.size() + blocks_[p.block + 1].size() < kMaxBlock) {
    auto& next = blocks_[p.block + 1];
    block.insert(block.end(), std::make_move_iterator(next.begin()),
                 std::make_move_iterator(next.end()));
    blocks_.erase(blocks_.begin() + at + 1);
    firsts_.erase(firsts_.begin() + at + 1);
    lasts_.erase(lasts_.begin() + at + 1);
  }
  SyncBounds(p.block);
}

void CDS_Map::Append(Entry entry) {
  if (blocks_.empty() || blocks_.back().size() >= kMaxBlock / 2) {
    blocks_.emplace_back();
    blocks_.back().reserve(kMaxBlock / 2);
    firsts_.emplace_back();
    lasts_.emplace_back();
  }
  blocks_.back().push_back(std::move(entry));
  SyncBounds(blocks_.size() - 1);
  ++count_;
}

void CDS_Map::Replace(const RValue& key, const RValue& value) {
  const Pos p = Lower(key);
  if (p.valid && DSCompare(At(p).key, key) == 0) blocks_[p.block][p.offset].value = value;
}

void CDS_Map::Delete(const RValue& key) {
  const Pos p = Lower(key);
  if (p.valid && DSCompare(At(p).key, key) == 0) EraseAt(p);
}

bool CDS_Map::Exists(const RValue& key) const {
  const Pos p = Lower(key);
  return p.valid && DSCompare(At(p).key, key) == 0;
}

RValue CDS_Map::FindValue(const RValue& key) const {
  const Pos p = Lower(key);
  if (p.valid && DSCompare(At(p).key, key) == 0) return At(p).value;
  return RValue();
}

// The key before the lower search's entry. A key above every key has no
// lower entry, so it too gives real 0.
RValue CDS_Map::FindPrevious(const RValue& key) const {
  const Pos p = Prev(Lower(key));
  return p.valid ? At(p).key : RValue();
}

// The key after the upper search's entry; a key below every key has no upper
// entry, and the one after "none" is the first key.
RValue CDS_Map::FindNext(const RValue& key) const {
  const Pos p = Next(Upper(key));
  return p.valid ? At(p).key : RValue();
}

RValue CDS_Map::FindFirst() const { return count_ ? blocks_.front().front().key : RValue(); }
RValue CDS_Map::FindLast() const { return count_ ? blocks_.back().back().key : RValue(); }

std::string CDS_Map::Write() const { return WriteStringForm(*this); }
bool CDS_Map::Read(std::string_view text) { return ReadStringForm(*this, text); }

void CDS_Map::WriteBody(CStream& stream) const {
  stream.WriteInt(static_cast<std::int32_t>(count_));
  ForEach([&](const RValue& key, const RValue&) { WriteValue(stream, key); });
  ForEach([&](const RValue&, const RValue& value) { WriteValue(stream, value); });
}

// The keys are taken in the order stored; the writer stores them sorted.
void CDS_Map::ReadBody(CStream& stream) {
  const std::int32_t n = stream.ReadCount(2 * kStoredValueMinBytes);
  std::vector<RValue> keys;
  keys.reserve(static_cast<std::size_t>(n));
  for (std::int32_t i = 0; i < n; ++i) keys.push_back(ReadValue(stream));
  Clear();
  for (std::int32_t i = 0; i < n; ++i)
    Append(Entry{std::move(keys[static_cast<std::size_t>(i)]), ReadValue(stream)});
}
