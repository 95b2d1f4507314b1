// Grids: sizes, cells, regions and disks clipped at the edges, statistics,
// value searches and region operations between grids.
#include <cmath>
#include <random>
#include <vector>

#include "Ds_Test_Util.h"

namespace {

using DsGrid = DsTest;

// The grid as rows of text: reals as integers, strings as themselves.
std::string Show(const CDS_Grid& g) {
  // Each row ends with "|", cells are separated by single spaces and reals are truncated to
  // integers, so a 2 x 1 grid holding 3.7 and "s" shows as "3 s|".
  std::string out;
  for (std::int64_t y = 0; y < g.Height(); ++y) {
    for (std::int64_t x = 0; x < g.Width(); ++x) {
      const RValue v = g.Get(x, y);
      out += v.IsString() ? v.str.str() : std::to_string(static_cast<long long>(v.real));
      out += x + 1 < g.Width() ? " " : "";
    }
    out += "|";
  }
  return out;
}

// A w x h grid whose cell (x, y) holds 10 * x + y.
CDS_Grid Numbered(std::int64_t w, std::int64_t h) {
  // Each cell's value names its origin, so (2, 1) holds 21 and a moved cell shows where it came
  // from in Show's output.
  CDS_Grid g;
  EXPECT_TRUE(g.Resize(w, h));
  for (std::int64_t x = 0; x < w; ++x)
    for (std::int64_t y = 0; y < h; ++y) g.Apply(GridOp::Set, x, y, R(10.0 * x + y));
  return g;
}

// A negative width counts as 0. The height stays 4 and the grid gets id 0, but it has no cells, so
// any get returns 0.
TEST_F(DsGrid, SizesNegativeCountAsZeroAndHugeOnesFail) {
  const double g = Num("ds_grid_create", {R(-3), R(4)});
  EXPECT_EQ(g, 0);
  EXPECT_EQ(Num("ds_grid_width", {R(g)}), 0);
  EXPECT_EQ(Num("ds_grid_height", {R(g)}), 4);
  EXPECT_VALUE(Call("ds_grid_get", {R(g), R(0), R(0)}), R(0));
  // Products beyond 32 bits, and beyond what can be held, fail cleanly.
  EXPECT_EQ(Num("ds_grid_create", {R(65536), R(65536)}), -1);
  // 65536 * 65536 is exactly 2^32, one past 32 bits. The 1e12 by 0 case fails even though its
  // product is 0.
  EXPECT_EQ(Num("ds_grid_create", {R(1e12), R(1e12)}), -1);
  EXPECT_EQ(Num("ds_grid_create", {R(1e12), R(0)}), -1);
  // Only the grid from the first call holds an id, so the next create gets 1.
  EXPECT_EQ(GridTable().UsedCount(), 1u) << "a failed create takes no id";
  EXPECT_EQ(Num("ds_grid_create", {R(2), R(2)}), 1);

  Call("ds_grid_set", {R(1), R(1), R(1), S("keep")});
  // A 100000 x 100000 resize fails; the width of 2 and the string at (1, 1) remain.
  Call("ds_grid_resize", {R(1), R(100000), R(100000)});
  EXPECT_EQ(Num("ds_grid_width", {R(1)}), 2) << "a failed resize leaves the grid";
  EXPECT_VALUE(Call("ds_grid_get", {R(1), R(1), R(1)}), S("keep"));
}

TEST_F(DsGrid, ResizeKeepsTheOverlapAndZeroesNewCells) {
  CDS_Grid g = Numbered(3, 2);
  // From rows "0 10 20|1 11 21|", resizing to 2 x 4 keeps columns 0 and 1 of rows 0 and 1 and
  // fills the two new rows with 0.
  ASSERT_TRUE(g.Resize(2, 4));
  EXPECT_EQ(Show(g), "0 10|1 11|0 0|0 0|");
  // A negative width empties the grid, yet the resize still succeeds; growing back to 1 x 1 gives
  // a zero cell.
  ASSERT_TRUE(g.Resize(-1, 4));
  EXPECT_EQ(g.Width(), 0);
  ASSERT_TRUE(g.Resize(1, 1));
  EXPECT_EQ(Show(g), "0|");
}

TEST_F(DsGrid, CellOperationsByKind) {
  struct Case {
    GridOp op;
    RValue cell, value, expected;
  };
  // Set takes the value as it is. Add sums two reals and joins two strings, and with mixed kinds
  // the cell takes the value. Multiply changes only a real cell times a real value; every other
  // pair leaves the cell unchanged.
  const Case cases[] = {
      {GridOp::Set, R(1), S("s"), S("s")},       {GridOp::Add, R(1), R(2.5), R(3.5)},
      {GridOp::Add, S("ab"), S("cd"), S("abcd")}, {GridOp::Add, R(1), S("x"), S("x")},
      {GridOp::Add, S("x"), R(4), R(4)},          {GridOp::Multiply, R(3), R(4), R(12)},
      {GridOp::Multiply, S("x"), R(4), S("x")},   {GridOp::Multiply, R(3), S("y"), R(3)},
      {GridOp::Multiply, S("x"), S("y"), S("x")},
  };
  for (const Case& c : cases) {
    RValue cell = c.cell;
    ApplyGridOp(c.op, cell, c.value);
    EXPECT_VALUE(cell, c.expected);
  }
  // Cells outside the grid are ignored; reads there give 0.
  const double g = Num("ds_grid_create", {R(2), R(2)});
  // Coordinates past either edge, huge or NaN are ignored by set and add and read back as 0; the
  // sum of 0 afterwards shows that no write landed anywhere.
  for (double x : {-1.0, 2.0, 1e300, double(NAN)}) {
    Call("ds_grid_set", {R(g), R(x), R(0), R(5)});
    Call("ds_grid_add", {R(g), R(0), R(x), R(5)});
    EXPECT_VALUE(Call("ds_grid_get", {R(g), R(x), R(1)}), R(0));
  }
  EXPECT_EQ(Num("ds_grid_get_sum", {R(g), R(0), R(0), R(1), R(1)}), 0);
  // 1.5 gives column 2, past a width of 2, while 0.5 gives 0 and 1.4 gives 1, so only the second
  // write lands.
  Call("ds_grid_set", {R(g), R(1.5), R(0.5), R(7)});  // (2, 0): outside
  Call("ds_grid_set", {R(g), R(0.5), R(1.4), R(8)});  // (0, 1)
  EXPECT_VALUE(Call("ds_grid_get", {R(g), R(0), R(1)}), R(8));
  EXPECT_EQ(Num("ds_grid_get_sum", {R(g), R(0), R(0), R(1), R(1)}), 8);
}

TEST_F(DsGrid, RegionsAreNormalisedAndClippedAtEveryEdge) {
  struct Case {
    std::int64_t x1, y1, x2, y2;
    const char* expected;
  };
  // Each case sets one region of a fresh 4 x 3 grid to 1. Corners are put in order and clipped to
  // the grid, and the INT64 extremes must still cover exactly the whole grid.
  const Case cases[] = {
      {1, 1, 2, 2, "0 0 0 0|0 1 1 0|0 1 1 0|"},
      {2, 2, 1, 1, "0 0 0 0|0 1 1 0|0 1 1 0|"},       // corners in any order
      {-5, -5, 0, 0, "1 0 0 0|0 0 0 0|0 0 0 0|"},     // clipped at the top left
      {3, 2, 99, 99, "0 0 0 0|0 0 0 0|0 0 0 1|"},     // clipped at the bottom right
      {-9, 1, 9, 1, "0 0 0 0|1 1 1 1|0 0 0 0|"},
      {4, 0, 9, 2, "0 0 0 0|0 0 0 0|0 0 0 0|"},       // wholly outside
      {INT64_MIN, INT64_MIN, INT64_MAX, INT64_MAX, "1 1 1 1|1 1 1 1|1 1 1 1|"},
  };
  for (const Case& c : cases) {
    CDS_Grid g;
    g.Resize(4, 3);
    g.ApplyRegion(GridOp::Set, c.x1, c.y1, c.x2, c.y2, R(1));
    EXPECT_EQ(Show(g), c.expected) << c.x1 << "," << c.y1 << " " << c.x2 << "," << c.y2;
  }
  // Set fills all 12 cells with 2. The add region (3,2)-(2,1) is reordered to columns 2-3 of rows
  // 1-2, making those cells 3. The multiply region clips to the single cell (0,0), making it 20.
  const double g = Num("ds_grid_create", {R(4), R(3)});
  Call("ds_grid_set_region", {R(g), R(0), R(0), R(3), R(2), R(2)});
  Call("ds_grid_add_region", {R(g), R(3), R(2), R(2), R(1), R(1)});
  Call("ds_grid_multiply_region", {R(g), R(-1), R(-1), R(0), R(0), R(10)});
  // The grid made through the functions has id 0, so its table entry is read directly.
  EXPECT_EQ(Show(*GridTable().Get(0)), "20 2 2 2|2 2 3 3|2 2 3 3|");
}

// Random centres inside and outside a 7 x 6 grid, with radii from -1 to 5, are checked cell by
// cell against the predicate below.
TEST_F(DsGrid, DiskCoversExactlyTheCellsWithinTheRadius) {
  std::mt19937 rng(5);
  for (int round = 0; round < 200; ++round) {
    const double xm = std::uniform_real_distribution<>(-3, 9)(rng);
    const double ym = std::uniform_real_distribution<>(-3, 9)(rng);
    const double r = std::uniform_real_distribution<>(-1, 5)(rng);
    CDS_Grid g;
    g.Resize(7, 6);
    g.ApplyDisk(GridOp::Set, xm, ym, r, R(1));
    // fx and fy keep the first inside cell in the scan order below (x outer, y inner), which
    // FindInDisk must return too.
    std::int64_t fx = -1, fy = -1;
    for (std::int64_t x = 0; x < 7; ++x)
      for (std::int64_t y = 0; y < 6; ++y) {
        // A cell counts when it lies in the box from floor(xm - r) to ceil(xm + r) on each axis
        // and within distance r of the centre. A radius of -1 around x = 2 gives a box from 3 to
        // 1, which holds no cell even though r * r is positive.
        const bool inside = x >= std::floor(xm - r) && x <= std::ceil(xm + r) &&
                            y >= std::floor(ym - r) && y <= std::ceil(ym + r) &&
                            (x - xm) * (x - xm) + (y - ym) * (y - ym) <= r * r;
        ASSERT_EQ(g.Get(x, y).real, inside ? 1 : 0) << xm << " " << ym << " " << r;
        if (inside && fx < 0) fx = x, fy = y;
      }
    std::int64_t x = -1, y = -1;
    EXPECT_EQ(g.FindInDisk(R(1), xm, ym, r, x, y), fx >= 0);
    if (fx >= 0) {
      EXPECT_TRUE(x == fx && y == fy) << "column by column";
    }
  }
  CDS_Grid g;
  g.Resize(3, 3);
  // A NaN radius or a NaN centre coordinate covers no cell.
  g.ApplyDisk(GridOp::Set, 1, 1, NAN, R(1));
  g.ApplyDisk(GridOp::Set, NAN, 1, 1, R(1));
  EXPECT_EQ(Show(g), "0 0 0|0 0 0|0 0 0|");
  // A centre far outside the grid, with an infinite radius, still reaches all nine cells.
  g.ApplyDisk(GridOp::Set, -1e300, 1, INFINITY, R(1));
  EXPECT_EQ(Show(g), "1 1 1|1 1 1|1 1 1|") << "an infinite radius covers everything";
}

// At first every cell holds a string, so no real is counted: max and min stay at their starting
// values of -1e8 and 1e8, and sum and mean are 0.
TEST_F(DsGrid, StatisticsSkipStringCells) {
  const double g = Num("ds_grid_create", {R(3), R(3)});
  Call("ds_grid_set_region", {R(g), R(0), R(0), R(2), R(2), S("s")});
  struct Case {
    const char* function;
    double expected;
  };
  for (const Case& c : {Case{"ds_grid_get_max", -100000000}, {"ds_grid_get_min", 100000000},
                        {"ds_grid_get_sum", 0}, {"ds_grid_get_mean", 0}}) {
    EXPECT_EQ(Num(c.function, {R(g), R(0), R(0), R(2), R(2)}), c.expected) << c.function;
  }
  Call("ds_grid_set", {R(g), R(0), R(0), R(4)});
  Call("ds_grid_set", {R(g), R(2), R(1), R(-2)});
  Call("ds_grid_set", {R(g), R(1), R(1), R(1)});
  // The region (2,2)-(-7,0) is reordered and clipped to the whole grid. The three reals 4, -2 and
  // 1 give sum 3 and mean 3 / 3 = 1, so the mean divides by the real cells only, not by all 9.
  for (const Case& c : {Case{"ds_grid_get_max", 4}, {"ds_grid_get_min", -2}, {"ds_grid_get_sum", 3},
                        {"ds_grid_get_mean", 1}}) {
    EXPECT_EQ(Num(c.function, {R(g), R(2), R(2), R(-7), R(0)}), c.expected) << c.function;
  }
  EXPECT_EQ(Num("ds_grid_get_max", {R(g), R(5), R(5), R(7), R(7)}), -100000000)
      << "an empty region";
  // The disk around (1, 1) of radius 1: the centre and its four neighbours.
  for (const Case& c : {Case{"ds_grid_get_disk_max", 1}, {"ds_grid_get_disk_min", -2},
                        {"ds_grid_get_disk_sum", -1}, {"ds_grid_get_disk_mean", -0.5}}) {
    // Of the five disk cells only (1,1) = 1 and (2,1) = -2 are reals, giving sum -1 and mean -1 /
    // 2 = -0.5.
    EXPECT_EQ(Num(c.function, {R(g), R(1), R(1), R(1)}), c.expected) << c.function;
  }
  // Values below -1e8 never beat the starting maximum.
  Call("ds_grid_clear", {R(g), R(-5e8)});
  // No cell exceeds the starting maximum, so max reports -1e8, while min finds -5e8.
  EXPECT_EQ(Num("ds_grid_get_max", {R(g), R(0), R(0), R(2), R(2)}), -100000000);
  EXPECT_EQ(Num("ds_grid_get_min", {R(g), R(0), R(0), R(2), R(2)}), -5e8);
}

// "x" sits at (2,0) and (1,3). The scan reaches column 1 first, so the result is x 1, y 3, even
// though (2,0) is on the lower row.
TEST_F(DsGrid, ValueSearchesGoColumnByColumn) {
  const double g = Num("ds_grid_create", {R(4), R(4)});
  Call("ds_grid_set", {R(g), R(2), R(0), S("x")});
  Call("ds_grid_set", {R(g), R(1), R(3), S("x")});
  Call("ds_grid_set", {R(g), R(3), R(3), R(7.000000001)});
  struct Case {
    const char* function;
    RValue value;
    double x1, y1, x2, y2, expected;
  };
  // The region (3,2)-(2,0) is reordered to columns 2-3 and rows 0-2, which hold only the x at
  // (2,0). Column 0 alone holds no x, and a miss gives 0 for value_x as it does for value_exists.
  const Case cases[] = {
      {"ds_grid_value_exists", S("x"), 0, 0, 3, 3, 1},
      {"ds_grid_value_x", S("x"), 0, 0, 3, 3, 1},  // column 1 comes before column 2
      {"ds_grid_value_y", S("x"), 0, 0, 3, 3, 3},
      {"ds_grid_value_x", S("x"), 3, 2, 2, 0, 2},
      {"ds_grid_value_exists", S("x"), 0, 0, 0, 3, 0},
      {"ds_grid_value_x", S("y"), 0, 0, 3, 3, 0},
      {"ds_grid_value_y", R(7), 0, 0, 3, 3, 3},  // equal within the precision
  };
  for (const Case& c : cases)
    EXPECT_EQ(Num(c.function, {R(g), R(c.x1), R(c.y1), R(c.x2), R(c.y2), c.value}), c.expected)
        << c.function << " " << c.x1;
  // A radius of 0.5 around (1, 3) holds only that cell.
  EXPECT_EQ(Num("ds_grid_value_disk_exists", {R(g), R(1), R(3), R(0.5), S("x")}), 1);
  // Both "x" cells lie in this disk; column 1 comes first.
  EXPECT_EQ(Num("ds_grid_value_disk_x", {R(g), R(1.5), R(1.5), R(2), S("x")}), 1);
  // The disk around (1.5, 1.5) with radius 2 holds both x cells, so y comes from the first one
  // found, (1, 3).
  EXPECT_EQ(Num("ds_grid_value_disk_y", {R(g), R(1.5), R(1.5), R(2), S("x")}), 3);
  // Around (2, 1) with radius 2, (2, 0) is at distance 1 but (1, 3) is at sqrt(5), about 2.24, so
  // only column 2 is found.
  EXPECT_EQ(Num("ds_grid_value_disk_x", {R(g), R(2), R(1), R(2), S("x")}), 2);
  // Around (0, 0) with radius 1 neither x cell is in reach, and the miss gives 0.
  EXPECT_EQ(Num("ds_grid_value_disk_x", {R(g), R(0), R(0), R(1), S("x")}), 0);
}

// The reference for region operations: every target cell computed from a
// snapshot of the source taken before any write.
void ReferenceGridRegion(GridOp op, CDS_Grid& target, const CDS_Grid& source_now,
                         std::int64_t x1, std::int64_t y1, std::int64_t x2, std::int64_t y2,
                         std::int64_t xpos, std::int64_t ypos) {
  // The snapshot makes a grid copying onto itself read only its old values, even where the target
  // rectangle overlaps the source rectangle.
  const CDS_Grid source = source_now;
  if (x1 > x2) std::swap(x1, x2);
  if (y1 > y2) std::swap(y1, y2);
  // Clipping is against the source only, before the offsets are taken: with x1 = -2 clipped to 0,
  // source column 0 lands at xpos, not xpos + 2.
  x1 = std::max<std::int64_t>(x1, 0);
  y1 = std::max<std::int64_t>(y1, 0);
  x2 = std::min(x2, source.Width() - 1);
  y2 = std::min(y2, source.Height() - 1);
  for (std::int64_t sx = x1; sx <= x2; ++sx)
    for (std::int64_t sy = y1; sy <= y2; ++sy) {
      const std::int64_t tx = xpos + sx - x1, ty = ypos + sy - y1;
      // Cells outside the target are skipped one at a time, so a rectangle partly off the target
      // still writes its visible part.
      if (tx < 0 || ty < 0 || tx >= target.Width() || ty >= target.Height()) continue;
      RValue cell = target.Get(tx, ty);
      ApplyGridOp(op, cell, source.Get(sx, sy));
      target.Apply(GridOp::Set, tx, ty, cell);
    }
}

// round % 3 picks the operation and round % 2 picks the source, so all six pairings recur.
// Coordinates from -4 to 9 fall on both sides of the 6 x 5 and 4 x 7 grids.
TEST_F(DsGrid, GridRegionMatchesACopyFromASnapshot) {
  std::mt19937 rng(9);
  auto coord = [&] { return static_cast<std::int64_t>(rng() % 14) - 4; };
  for (int round = 0; round < 400; ++round) {
    const GridOp op = round % 3 == 0 ? GridOp::Set : round % 3 == 1 ? GridOp::Add : GridOp::Multiply;
    const bool same = round % 2 == 0;
    CDS_Grid target = Numbered(6, 5), other = Numbered(4, 7), expected = target;
    const CDS_Grid& source = same ? target : other;
    const std::int64_t x1 = coord(), y1 = coord(), x2 = coord(), y2 = coord();
    const std::int64_t xpos = coord(), ypos = coord();
    // When source and target are the same grid, the reference gets expected as both, matching
    // target acting on itself in the call below.
    ReferenceGridRegion(op, expected, same ? expected : other, x1, y1, x2, y2, xpos, ypos);
    target.ApplyGridRegion(op, source, x1, y1, x2, y2, xpos, ypos);
    ASSERT_EQ(Show(target), Show(expected)) << round << ": " << x1 << "," << y1 << " " << x2
                                            << "," << y2 << " at " << xpos << "," << ypos;
  }
}

TEST_F(DsGrid, GridRegionNotStartingAtZeroFillsToTheTargetsEdge) {
  // A 3-wide rectangle from column 2 of the source placed at column 2 of a
  // 4-wide target: columns 2 and 3 of the target are filled.
  const double t = Num("ds_grid_create", {R(4), R(1)});
  // The source row becomes 1 2 3 4 5 6.
  const double s = Num("ds_grid_create", {R(6), R(1)});
  for (int x = 0; x < 6; ++x) Call("ds_grid_set", {R(s), R(x), R(0), R(x + 1)});
  // Source columns 2 to 4 hold 3, 4 and 5; the 5 would land at column 4, past the target's edge.
  Call("ds_grid_set_grid_region", {R(t), R(s), R(2), R(0), R(4), R(0), R(2), R(0)});
  EXPECT_EQ(Show(*GridTable().Get(0)), "0 0 3 4|");
  // A negative position moves the rectangle's start forward.
  Call("ds_grid_add_grid_region", {R(t), R(s), R(0), R(0), R(5), R(0), R(-3), R(0)});
  // Source column sx lands at sx - 3, so columns 3, 4 and 5 add 4, 5 and 6 to target columns 0, 1
  // and 2, giving 4, 5 and 3 + 6 = 9; column 3 keeps its 4.
  EXPECT_EQ(Show(*GridTable().Get(0)), "4 5 9 4|");
  // The target is its own source: cell 0, holding 4, multiplies cell 3, holding 4, giving 16.
  Call("ds_grid_multiply_grid_region", {R(t), R(t), R(0), R(0), R(0), R(0), R(3), R(0)});
  EXPECT_EQ(Show(*GridTable().Get(0)), "4 5 9 16|");
  // Source id 7 names no grid, so the call reports the missing structure.
  EXPECT_TRUE(Contains(ErrorsOf("ds_grid_set_grid_region",
                                {R(t), R(7), R(0), R(0), R(1), R(1), R(0), R(0)}),
                       kNoSuchStructure));
}

TEST_F(DsGrid, ClearCopyAndShuffle) {
  // Shuffling moves cells but keeps every value, so the shuffled grid's sum must equal a fresh
  // numbered grid's sum.
  CDS_Grid g = Numbered(5, 4);
  const std::string before = Show(g);
  RandomSeed(3);
  g.Shuffle(&RandomBelow);
  EXPECT_NE(Show(g), before);
  double sum = g.RegionStat(GridStat::Sum, 0, 0, 4, 3);
  EXPECT_EQ(sum, Numbered(5, 4).RegionStat(GridStat::Sum, 0, 0, 4, 3));
  const double a = Num("ds_grid_create", {R(2), R(3)});
  const double b = Num("ds_grid_create", {R(9), R(9)});
  Call("ds_grid_clear", {R(a), S("c")});
  // Copying also takes the source's size: b shrinks from 9 x 9 to 2 x 3, holding the cleared "c"
  // cells.
  Call("ds_grid_copy", {R(b), R(a)});
  EXPECT_EQ(Num("ds_grid_width", {R(b)}), 2);
  EXPECT_EQ(Show(*GridTable().Get(1)), "c c|c c|c c|");
  Call("ds_grid_shuffle", {R(a)});  // all cells equal: nothing shows, nothing fails
  // A grid with no cells must shuffle without failing.
  CDS_Grid empty;
  empty.Shuffle(&RandomBelow);
}

}  // namespace
