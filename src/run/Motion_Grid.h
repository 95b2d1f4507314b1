// Motion-planning grids: a room area cut into cells that are free or
// forbidden, and a breadth-first search for a route of cells between two
// room positions. Grids live in a table indexed by grid id; an id is the
// index of its slot, and a destroyed grid's slot is taken by the next one.
#pragma once

#include <cstdint>
#include <vector>

#include "data/Path_Class.h"

// Grids larger than this many cells (8192 x 8192) are refused: a larger
// grid would hold gigabytes of cells and search queues.
inline constexpr std::int64_t kGridMaxCells = std::int64_t{1} << 26;

class CGrid {
 public:
  int left = 0, top = 0;
  int cellwidth = 1, cellheight = 1;
  int hcells = 0, vcells = 0;
  // Cell (i, j) at j + i * vcells: 0 free, -1 forbidden; positive values are
  // distances during a search only.
  std::vector<std::int32_t> cells;

  bool InGrid(int i, int j) const { return i >= 0 && i < hcells && j >= 0 && j < vcells; }
  std::int32_t& Cell(int i, int j) {
    return cells[static_cast<std::size_t>(j) +
                 static_cast<std::size_t>(i) * static_cast<std::size_t>(vcells)];
  }
  // Marks cell (i, j) free (0) or forbidden (-1); ignored outside the grid.
  void SetCell(int i, int j, std::int32_t value);
  // Every cell touching the room rectangle gets value.
  void SetRectangle(double x1, double y1, double x2, double y2, std::int32_t value);
  // The column and row ranges (clamped to the grid) touching a room
  // rectangle; false when one is empty.
  bool CellRange(double x1, double y1, double x2, double y2, int& i1, int& j1, int& i2,
                 int& j2) const;
  // Searches a route from (xs, ys) to (xg, yg), all rounded to integers; on
  // success the route is the start point, the centres of the cells after
  // the start cell up to the goal cell, and the goal point, each with speed 100. False (route
  // untouched) when an end lies outside the grid or on a forbidden cell, or no route exists.
  bool FindRoute(double xs, double ys, double xg, double yg, bool allowdiag,
                 std::vector<RPathPoint>& route);
};

// Creates a grid with every cell free; negative counts count as 0. -1 (and
// nothing created) for a cell size below 1, or a grid that cannot be
// allocated or is larger than kGridMaxCells.
int CreateGrid(int left, int top, int hcells, int vcells, int cellwidth, int cellheight);
// The grid with that id, or null.
CGrid* GetGrid(int id);
void DestroyGrid(int id);
// Destroys every grid (the end of a game).
void DestroyAllGrids();
