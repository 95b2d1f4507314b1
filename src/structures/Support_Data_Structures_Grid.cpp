// Grids: cells, regions, disks, region copies between grids, statistics.
#include <algorithm>
#include <cmath>
#include <new>
#include <string>
#include <utility>

#include "structures/Support_Data_Structures.h"
#include "structures/Support_Data_Structures_Form.h"

namespace {

// Coordinates far outside any grid behave alike; clamping them first keeps
// every sum and difference below far from the 64-bit limits.
constexpr std::int64_t kCoordLimit = std::int64_t(1) << 40;

std::int64_t ClampCoord(std::int64_t v) { return std::clamp(v, -kCoordLimit, kCoordLimit); }

// Sizes a grid may take: negative sizes count as 0; false when the cell count
// (a 64-bit product) or a side exceeds the limit.
bool CheckSize(std::int64_t& width, std::int64_t& height) {
  width = std::max<std::int64_t>(width, 0);
  height = std::max<std::int64_t>(height, 0);
  if (width > CDS_Grid::kMaxCells || height > CDS_Grid::kMaxCells) return false;
  return width * height <= CDS_Grid::kMaxCells;
}

}  // namespace

void ApplyGridOp(GridOp op, RValue& cell, const RValue& value) {
  switch (op) {
    case GridOp::Set:
      cell = value;
      return;
    case GridOp::Add:
      if (cell.IsString() != value.IsString()) {
        cell = value;
      } else if (cell.IsString()) {
        if (!value.str.empty()) cell.str = RString::Concat(cell.str.view(), value.str.view());
      } else {
        cell.real += value.real;
      }
      return;
    case GridOp::Multiply:
      if (!cell.IsString() && !value.IsString()) cell.real *= value.real;
      return;
  }
}

bool CDS_Grid::Resize(std::int64_t width, std::int64_t height) {
  if (!CheckSize(width, height)) return false;
  if (width == width_ && height == height_) return true;
  try {
    std::vector<RValue> cells(static_cast<std::size_t>(width * height));
    const std::int64_t keep_w = std::min(width, width_);
    const std::int64_t keep_h = std::min(height, height_);
    for (std::int64_t x = 0; x < keep_w; ++x)
      for (std::int64_t y = 0; y < keep_h; ++y)
        cells[static_cast<std::size_t>(x * height + y)] = std::move(Cell(x, y));
    cells_ = std::move(cells);
  } catch (const std::bad_alloc&) {
    return false;
  }
  width_ = width;
  height_ = height;
  return true;
}

void CDS_Grid::Clear(const RValue& value) { std::fill(cells_.begin(), cells_.end(), value); }

RValue CDS_Grid::Get(std::int64_t x, std::int64_t y) const {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return RValue();
  return Cell(x, y);
}

void CDS_Grid::Apply(GridOp op, std::int64_t x, std::int64_t y, const RValue& value) {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
  ApplyGridOp(op, Cell(x, y), value);
}

// Corners in any order, normalised and clipped to the grid.
CDS_Grid::Rect CDS_Grid::ClipRegion(std::int64_t x1, std::int64_t y1, std::int64_t x2,
                                    std::int64_t y2) const {
  if (x1 > x2) std::swap(x1, x2);
  if (y1 > y2) std::swap(y1, y2);
  return Rect{std::max<std::int64_t>(x1, 0), std::max<std::int64_t>(y1, 0),
              std::min(x2, width_ - 1), std::min(y2, height_ - 1)};
}

template <class F>
void CDS_Grid::ForRegion(const Rect& r, F&& f) const {
  for (std::int64_t x = r.x1; x <= r.x2; ++x)
    for (std::int64_t y = r.y1; y <= r.y2; ++y)
      if (!f(x, y)) return;
}

// Every cell (i, j) inside the grid with floor(xm - r) <= i <= ceil(xm + r),
// the same for j, and (i - xm)^2 + (j - ym)^2 <= r^2, column by column.
template <class F>
void CDS_Grid::ForDisk(double xm, double ym, double r, F&& f) const {
  const double lo_x = std::floor(xm - r), hi_x = std::ceil(xm + r);
  const double lo_y = std::floor(ym - r), hi_y = std::ceil(ym + r);
  if (!(lo_x <= hi_x) || !(lo_y <= hi_y)) return;  // also NaN
  auto clip = [](double v, std::int64_t size) {
    return static_cast<std::int64_t>(std::clamp(v, -1.0, static_cast<double>(size)));
  };
  const std::int64_t x1 = std::max<std::int64_t>(clip(lo_x, width_), 0);
  const std::int64_t x2 = std::min(clip(hi_x, width_), width_ - 1);
  const std::int64_t y1 = std::max<std::int64_t>(clip(lo_y, height_), 0);
  const std::int64_t y2 = std::min(clip(hi_y, height_), height_ - 1);
  const double r2 = r * r;
  for (std::int64_t x = x1; x <= x2; ++x) {
    const double dx = static_cast<double>(x) - xm;
    for (std::int64_t y = y1; y <= y2; ++y) {
      const double dy = static_cast<double>(y) - ym;
      if (dx * dx + dy * dy <= r2 && !f(x, y)) return;
    }
  }
}

void CDS_Grid::ApplyRegion(GridOp op, std::int64_t x1, std::int64_t y1, std::int64_t x2,
                           std::int64_t y2, const RValue& value) {
  ForRegion(ClipRegion(x1, y1, x2, y2), [&](std::int64_t x, std::int64_t y) {
    ApplyGridOp(op, Cell(x, y), value);
    return true;
  });
}

void CDS_Grid::ApplyDisk(GridOp op, double xm, double ym, double r, const RValue& value) {
  ForDisk(xm, ym, r, [&](std::int64_t x, std::int64_t y) {
    ApplyGridOp(op, Cell(x, y), value);
    return true;
  });
}

// The rectangle is normalised and clipped to the source. A negative
// position moves the rectangle's start forward by that much and places it at
// 0. The rectangle is then cut where it would pass the target's edge,
// measured from its own start, so it fills the target up to the edge and
// never beyond. When the destination lies beyond the source start, columns
// (rows) run from last to first, so a copy within one grid reads each cell
// before overwriting it.
void CDS_Grid::ApplyGridRegion(GridOp op, const CDS_Grid& source, std::int64_t x1,
                               std::int64_t y1, std::int64_t x2, std::int64_t y2,
                               std::int64_t xpos, std::int64_t ypos) {
  Rect r = source.ClipRegion(ClampCoord(x1), ClampCoord(y1), ClampCoord(x2), ClampCoord(y2));
  xpos = ClampCoord(xpos);
  ypos = ClampCoord(ypos);
  if (xpos < 0) {
    r.x1 -= xpos;
    xpos = 0;
  }
  if (ypos < 0) {
    r.y1 -= ypos;
    ypos = 0;
  }
  r.x2 = std::min(r.x2, r.x1 + (width_ - 1 - xpos));
  r.y2 = std::min(r.y2, r.y1 + (height_ - 1 - ypos));
  if (r.x1 > r.x2 || r.y1 > r.y2) return;
  const std::int64_t cols = r.x2 - r.x1 + 1, rows = r.y2 - r.y1 + 1;
  const bool back_x = xpos > r.x1, back_y = ypos > r.y1;
  for (std::int64_t i = 0; i < cols; ++i) {
    const std::int64_t dx = back_x ? cols - 1 - i : i;
    for (std::int64_t j = 0; j < rows; ++j) {
      const std::int64_t dy = back_y ? rows - 1 - j : j;
      const RValue value = source.Cell(r.x1 + dx, r.y1 + dy);
      ApplyGridOp(op, Cell(xpos + dx, ypos + dy), value);
    }
  }
}

namespace {

// Sum, extremes and mean over the real cells met; string cells are skipped.
// The extremes start from -1e8 and 1e8 and move only on a strictly larger
// (smaller) value by the shared comparison.
struct StatAccumulator {
  double sum = 0.0;
  std::int64_t count = 0;
  RValue max = RValue::Real(-100000000.0);
  RValue min = RValue::Real(100000000.0);

  void Add(const RValue& cell) {
    if (cell.IsString()) return;
    sum += cell.real;
    ++count;
    if (DSCompare(cell, max) > 0) max.real = cell.real;
    if (DSCompare(cell, min) < 0) min.real = cell.real;
  }
  double Result(GridStat stat) const {
    switch (stat) {
      case GridStat::Sum: return sum;
      case GridStat::Max: return max.real;
      case GridStat::Min: return min.real;
      case GridStat::Mean: return count ? sum / static_cast<double>(count) : 0.0;
    }
    return 0.0;
  }
};

}  // namespace

double CDS_Grid::RegionStat(GridStat stat, std::int64_t x1, std::int64_t y1, std::int64_t x2,
                            std::int64_t y2) const {
  StatAccumulator acc;
  ForRegion(ClipRegion(x1, y1, x2, y2), [&](std::int64_t x, std::int64_t y) {
    acc.Add(Cell(x, y));
    return true;
  });
  return acc.Result(stat);
}

double CDS_Grid::DiskStat(GridStat stat, double xm, double ym, double r) const {
  StatAccumulator acc;
  ForDisk(xm, ym, r, [&](std::int64_t x, std::int64_t y) {
    acc.Add(Cell(x, y));
    return true;
  });
  return acc.Result(stat);
}

bool CDS_Grid::FindInRegion(const RValue& value, std::int64_t x1, std::int64_t y1,
                            std::int64_t x2, std::int64_t y2, std::int64_t& x,
                            std::int64_t& y) const {
  bool found = false;
  ForRegion(ClipRegion(x1, y1, x2, y2), [&](std::int64_t i, std::int64_t j) {
    if (DSCompare(Cell(i, j), value) != 0) return true;
    found = true;
    x = i;
    y = j;
    return false;
  });
  return found;
}

bool CDS_Grid::FindInDisk(const RValue& value, double xm, double ym, double r, std::int64_t& x,
                          std::int64_t& y) const {
  bool found = false;
  ForDisk(xm, ym, r, [&](std::int64_t i, std::int64_t j) {
    if (DSCompare(Cell(i, j), value) != 0) return true;
    found = true;
    x = i;
    y = j;
    return false;
  });
  return found;
}

// width x height x 8 swaps of two cells, each cell drawn as a column and then
// a row.
void CDS_Grid::Shuffle(DSRandomBelow random_below) {
  if (cells_.empty()) return;
  const auto w = static_cast<std::uint32_t>(width_), h = static_cast<std::uint32_t>(height_);
  const std::int64_t swaps = width_ * height_ * 8;
  for (std::int64_t k = 0; k < swaps; ++k) {
    const std::uint32_t ax = random_below(w), ay = random_below(h);
    const std::uint32_t bx = random_below(w), by = random_below(h);
    std::swap(Cell(ax, ay), Cell(bx, by));
  }
}

std::string CDS_Grid::Write() const { return WriteStringForm(*this); }
bool CDS_Grid::Read(std::string_view text) { return ReadStringForm(*this, text); }

void CDS_Grid::WriteBody(CStream& stream) const {
  stream.WriteInt(static_cast<std::int32_t>(width_));
  stream.WriteInt(static_cast<std::int32_t>(height_));
  for (const RValue& cell : cells_) WriteValue(stream, cell);
}

// Width and height must be non-negative, within the size limit, and their
// 64-bit product must fit in the bytes left before any cell is allocated.
void CDS_Grid::ReadBody(CStream& stream) {
  std::int64_t width = stream.ReadInt();
  std::int64_t height = stream.ReadInt();
  if (width < 0 || height < 0 || !CheckSize(width, height))
    throw StreamReadError("grid size out of range");
  const std::int64_t cells = width * height;
  if (static_cast<std::uint64_t>(cells) * kStoredValueMinBytes > stream.Remaining())
    throw StreamReadError("grid larger than the data left");
  cells_.clear();
  cells_.reserve(static_cast<std::size_t>(cells));
  for (std::int64_t i = 0; i < cells; ++i) cells_.push_back(ReadValue(stream));
  width_ = width;
  height_ = height;
}
