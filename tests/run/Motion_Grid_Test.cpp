// Motion-planning grids: the breadth-first route on small grids against
// routes worked out by hand, and hostile grid sizes.
#include "run/Motion_Grid.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<std::pair<double, double>> Points(const std::vector<RPathPoint>& route) {
  std::vector<std::pair<double, double>> out;
  for (const RPathPoint& p : route) out.emplace_back(p.x, p.y);
  return out;
}

TEST(MotionGrid, DiagonalRouteOnAnEmptyGrid) {
  const int id = CreateGrid(0, 0, 10, 10, 32, 32);
  ASSERT_GE(id, 0);
  CGrid& g = *GetGrid(id);
  std::vector<RPathPoint> route;
  ASSERT_TRUE(g.FindRoute(5, 6, 300, 301, true, route));
  // Start point, the centres of the 9 diagonal cells after the start cell
  // (the goal cell's included), the goal point.
  std::vector<std::pair<double, double>> expected = {{5, 6}};
  for (int k = 1; k <= 9; ++k) expected.emplace_back(16 + 32 * k, 16 + 32 * k);
  expected.emplace_back(300, 301);
  EXPECT_EQ(Points(route), expected);
  for (std::int32_t c : g.cells) ASSERT_EQ(c, 0);  // distances cleared
  DestroyGrid(id);
}

// A 5 x 5 maze ('#' forbidden), start S at the top left, goal G at the
// bottom left; the only way runs right, down the right side and back.
TEST(MotionGrid, RouteThroughAMaze) {
  const char* maze[5] = {"S....",  //
                         "####.",  //
                         ".....",  //
                         ".####",  //
                         "G...."};
  const int id = CreateGrid(10, 20, 5, 5, 10, 10);
  CGrid& g = *GetGrid(id);
  for (int j = 0; j < 5; ++j)
    for (int i = 0; i < 5; ++i)
      if (maze[j][i] == '#') g.SetCell(i, j, -1);
  std::vector<RPathPoint> route;
  ASSERT_TRUE(g.FindRoute(15, 25, 15, 65, false, route));
  std::vector<std::pair<double, double>> expected = {{15, 25}};
  const int cells[][2] = {{1, 0}, {2, 0}, {3, 0}, {4, 0}, {4, 1}, {4, 2},
                          {3, 2}, {2, 2}, {1, 2}, {0, 2}, {0, 3}, {0, 4}};
  for (const auto& c : cells) expected.emplace_back(15 + 10 * c[0], 25 + 10 * c[1]);
  expected.emplace_back(15, 65);
  EXPECT_EQ(Points(route), expected);

  // Blocked goal cell, goal outside, or no way through: false, route untouched.
  std::vector<RPathPoint> untouched = {{1, 2, 3}};
  g.SetCell(0, 3, -1);
  EXPECT_FALSE(g.FindRoute(15, 25, 15, 65, true, untouched));
  EXPECT_FALSE(g.FindRoute(15, 25, 15, 35, true, untouched));
  EXPECT_FALSE(g.FindRoute(15, 25, 9, 25, true, untouched));
  EXPECT_FALSE(g.FindRoute(15, 25, 60, 25, true, untouched));
  EXPECT_EQ(untouched.size(), 1u);
  for (std::int32_t c : g.cells) ASSERT_LE(c, 0);
  DestroyGrid(id);
}

TEST(MotionGrid, IdsAndHostileSizes) {
  const int a = CreateGrid(0, 0, 4, 4, 8, 8);
  const int b = CreateGrid(0, 0, 4, 4, 8, 8);
  EXPECT_EQ(b, a + 1);
  DestroyGrid(a);
  EXPECT_EQ(GetGrid(a), nullptr);
  EXPECT_EQ(CreateGrid(0, 0, 2, 2, 1, 1), a);  // the empty slot is reused
  DestroyGrid(a);
  DestroyGrid(b);
  DestroyGrid(-5);
  DestroyGrid(1 << 30);

  // Cell sizes below 1: nothing made.
  EXPECT_EQ(CreateGrid(0, 0, 10, 10, 0, 8), -1);
  EXPECT_EQ(CreateGrid(0, 0, 10, 10, 8, -3), -1);
  // Far too many cells: refused instead of gigabytes.
  EXPECT_EQ(CreateGrid(0, 0, 65536, 65536, 1, 1), -1);
  EXPECT_EQ(CreateGrid(0, 0, 2147483647, 2147483647, 1, 1), -1);
  // Negative counts are empty grids that answer every question safely.
  const int empty = CreateGrid(0, 0, -4, 7, 8, 8);
  ASSERT_GE(empty, 0);
  CGrid& g = *GetGrid(empty);
  EXPECT_EQ(g.hcells, 0);
  g.SetCell(0, 0, -1);
  g.SetRectangle(-100, -100, 100, 100, -1);
  std::vector<RPathPoint> route;
  EXPECT_FALSE(g.FindRoute(0, 0, 4, 4, true, route));
  DestroyGrid(empty);
  // Huge cells and positions do not overflow the cell arithmetic.
  const int wide = CreateGrid(2000000000, -2000000000, 4, 4, 2000000000, 2000000000);
  ASSERT_GE(wide, 0);
  EXPECT_TRUE(GetGrid(wide)->FindRoute(2000000000, -2000000000, 2e9 + 7e9, 5e9, true, route));
  EXPECT_EQ(route.size(), 5u);
  DestroyGrid(wide);
}

}  // namespace
