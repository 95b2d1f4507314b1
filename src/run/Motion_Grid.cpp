/*
 * Keeps a process-wide table of grids and the cell work done on them. CreateGrid puts a new grid
 * in the first empty slot or appends it, and the slot index is the id that GetGrid and DestroyGrid
 * take. SetCell and SetRectangle mark cells as 0 or -1. FindRoute writes breadth-first distances
 * into those same cells and sets every cell it reached back to 0 before returning, so between
 * calls the cells hold only the marked values.
 */
#include "run/Motion_Grid.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <new>

#include "code/Code_Operator.h"

namespace {

// A function-local static, so the table exists on first use, whatever the order in which globals
// are initialised.
std::vector<std::unique_ptr<CGrid>>& Grids() {
  static std::vector<std::unique_ptr<CGrid>> grids;
  return grids;
}

// Room coordinate to cell index: (v - origin) div size, truncating toward 0.
int CellOf(double v, int origin, int size) { return TruncToInt32(std::trunc((v - origin) / size)); }

}  // namespace

void CGrid::SetCell(int i, int j, std::int32_t value) {
  if (InGrid(i, j)) Cell(i, j) = value;
}

// Example with left 0 and cellwidth 32: x1 = 40 and x2 = 10 give min 10 → column 0 and max 40 →
// column 1, so i1 = 0 and i2 = 1; the ends are then clamped to 0..hcells-1.
bool CGrid::CellRange(double x1, double y1, double x2, double y2, int& i1, int& j1, int& i2,
                      int& j2) const {
  i1 = std::max(CellOf(std::min(x1, x2), left, cellwidth), 0);
  i2 = std::min(CellOf(std::max(x1, x2), left, cellwidth), hcells - 1);
  j1 = std::max(CellOf(std::min(y1, y2), top, cellheight), 0);
  j2 = std::min(CellOf(std::max(y1, y2), top, cellheight), vcells - 1);
  // After clamping, a rectangle wholly past one side of the grid leaves i1 > i2 or j1 > j2.
  return i1 <= i2 && j1 <= j2;
}

void CGrid::SetRectangle(double x1, double y1, double x2, double y2, std::int32_t value) {
  int i1, j1, i2, j2;
  if (!CellRange(x1, y1, x2, y2, i1, j1, i2, j2)) return;
  for (int i = i1; i <= i2; ++i)
    for (int j = j1; j <= j2; ++j) Cell(i, j) = value;
}

bool CGrid::FindRoute(double xs, double ys, double xg, double yg, bool allowdiag,
                      std::vector<RPathPoint>& route) {
  const std::int64_t sx = RealToInt64(xs), sy = RealToInt64(ys);
  const std::int64_t gx = RealToInt64(xg), gy = RealToInt64(yg);
  // The right and bottom edges are 64-bit, so that hcells * cellwidth cannot overflow int.
  const std::int64_t right = left + std::int64_t{hcells} * cellwidth;
  const std::int64_t bottom = top + std::int64_t{vcells} * cellheight;
  auto inside = [&](std::int64_t x, std::int64_t y) {
    return x >= left && x < right && y >= top && y < bottom;
  };
  // Cell() does not check bounds, so both ends must be inside before their cells are read.
  if (!inside(sx, sy) || !inside(gx, gy)) return false;
  // sx >= left here, so the integer division is never negative and gives the plain column.
  const int si = static_cast<int>((sx - left) / cellwidth),
            sj = static_cast<int>((sy - top) / cellheight);
  const int gi = static_cast<int>((gx - left) / cellwidth),
            gj = static_cast<int>((gy - top) / cellheight);
  if (Cell(si, sj) < 0 || Cell(gi, gj) < 0) return false;

  // Breadth-first from the start; every cell given a value joins `queue`, so
  // the queue also lists what to clear afterwards.
  std::vector<std::int32_t> queue;
  auto index = [this](int i, int j) { return j + i * vcells; };
  auto free_at = [this](int i, int j) { return InGrid(i, j) && Cell(i, j) == 0; };
  // The start gets 1, not 0, so that it no longer counts as free and is not reached again;
  // distances are therefore 1-based.
  Cell(si, sj) = 1;
  queue.push_back(index(si, sj));
  bool found = false;
  // The head is an index, not an iterator, because push_back may reallocate the queue while it is
  // being walked.
  for (std::size_t head = 0; head < queue.size(); ++head) {
    // Reverses index(): j + i * vcells.
    const int i = queue[head] / vcells, j = queue[head] % vcells;
    const std::int32_t n = Cell(i, j);
    // The goal is tested when it is taken off the queue; breadth-first order means its value is
    // then the fewest steps from the start.
    if (i == gi && j == gj) {
      found = true;
      break;
    }
    // These are read before the visits below mark the cells, so a diagonal is tried only when both
    // cells it passes between were still 0 (free and not yet reached) at this point.
    const bool l = free_at(i - 1, j), r = free_at(i + 1, j), u = free_at(i, j - 1),
               d = free_at(i, j + 1);
    auto visit = [&](int ci, int cj) {
      if (!free_at(ci, cj)) return;
      Cell(ci, cj) = n + 1;
      queue.push_back(index(ci, cj));
    };
    visit(i - 1, j);
    visit(i + 1, j);
    visit(i, j - 1);
    visit(i, j + 1);
    if (allowdiag) {
      if (l && d) visit(i - 1, j + 1);
      if (l && u) visit(i - 1, j - 1);
      if (r && d) visit(i + 1, j + 1);
      if (r && u) visit(i + 1, j - 1);
    }
  }
  if (found) {
    route.clear();
    // The route is built from the goal back to the start, then reversed.
    route.push_back({xg, yg, 100});
    int i = gi, j = gj;
    // The first four steps are orthogonal and the last four diagonal, so the loop below takes 4 or
    // 8.
    static constexpr int kSteps[8][2] = {{-1, 0}, {1, 0}, {0, -1},  {0, 1},
                                         {-1, 1}, {1, 1}, {-1, -1}, {1, -1}};
    // The goal cell and every cell stepped to, down to the start cell, add
    // their centres.
    while (!(i == si && j == sj)) {
      // Cell centre, using integer halves: with left 0, cellwidth 32 and i = 2 this is 64 + 16 =
      // 80.
      route.push_back({static_cast<double>(left + std::int64_t{i} * cellwidth + cellwidth / 2),
                       static_cast<double>(top + std::int64_t{j} * cellheight + cellheight / 2),
                       100});
      const std::int32_t n = Cell(i, j);
      bool stepped = false;
      for (int k = 0; k < (allowdiag ? 8 : 4) && !stepped; ++k) {
        const int ci = i + kSteps[k][0], cj = j + kSteps[k][1];
        if (InGrid(ci, cj) && Cell(ci, cj) == n - 1) {
          i = ci;
          j = cj;
          stepped = true;
        }
      }
      if (!stepped) break;  // never: every reached cell has a neighbour one nearer
    }
    route.push_back({xs, ys, 100});
    std::reverse(route.begin(), route.end());
  }
  // Runs on success and on failure alike. Forbidden cells never join the queue, so they stay -1.
  for (std::int32_t c : queue) cells[static_cast<std::size_t>(c)] = 0;
  return found;
}

int CreateGrid(int left, int top, int hcells, int vcells, int cellwidth, int cellheight) {
  // A cell size below 1 would divide by zero when positions map to cells.
  if (cellwidth < 1 || cellheight < 1) return -1;
  hcells = std::max(hcells, 0);
  vcells = std::max(vcells, 0);
  // A 64-bit product, so that for example 100000 × 100000 is compared without overflowing int.
  const std::int64_t count = std::int64_t{hcells} * vcells;
  if (count > kGridMaxCells) return -1;
  auto grid = std::make_unique<CGrid>();
  try {
    grid->cells.assign(static_cast<std::size_t>(count), 0);
  } catch (const std::bad_alloc&) {
    return -1;
  }
  grid->left = left;
  grid->top = top;
  grid->hcells = hcells;
  grid->vcells = vcells;
  grid->cellwidth = cellwidth;
  grid->cellheight = cellheight;
  auto& grids = Grids();
  // After DestroyGrid(0), the next grid created gets id 0 again.
  for (std::size_t i = 0; i < grids.size(); ++i) {
    if (!grids[i]) {
      grids[i] = std::move(grid);
      return static_cast<int>(i);
    }
  }
  grids.push_back(std::move(grid));
  return static_cast<int>(grids.size()) - 1;
}

CGrid* GetGrid(int id) {
  auto& grids = Grids();
  // A destroyed slot holds null, so its id also yields null.
  if (id < 0 || static_cast<std::size_t>(id) >= grids.size()) return nullptr;
  return grids[static_cast<std::size_t>(id)].get();
}

void DestroyGrid(int id) {
  // An unknown id does nothing. A destroyed slot stays in the table, so the ids of later grids are
  // unchanged.
  if (GetGrid(id)) Grids()[static_cast<std::size_t>(id)].reset();
}

// The table is emptied, so ids start again at 0.
void DestroyAllGrids() { Grids().clear(); }
