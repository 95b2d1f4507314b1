// Path geometry against values worked out by hand, the editing operations,
// and the stored record with its damaged forms.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "data/Path_Class.h"
#include "data/Support_Stream.h"
#include "pack/Pack_Path.h"

namespace {

// By default this builds an open path of kind 0, which the tests treat as straight segments, at
// precision 4. Kind, closed state and precision are set before the points are added.
CPath MakePath(const std::vector<RPathPoint>& points, int kind = 0, bool closed = false,
               int precision = 4) {
  CPath p;
  p.SetKind(kind);
  p.SetClosed(closed);
  p.SetPrecision(precision);
  for (const RPathPoint& q : points) p.AddPoint(q.x, q.y, q.speed);
  return p;
}

// Positions are compared to within 1e-9. Speed defaults to 100, the speed most points here carry.
void ExpectAt(const CPath& p, double t, double x, double y, double speed = 100) {
  const RPathPoint q = p.PositionAt(t);
  EXPECT_NEAR(q.x, x, 1e-9) << "t " << t;
  EXPECT_NEAR(q.y, y, 1e-9) << "t " << t;
  EXPECT_NEAR(q.speed, speed, 1e-9) << "t " << t;
}

TEST(PathGeometry, PositionsAndLengthsAgainstHandValues) {
  const CPath square =
      MakePath({{0, 0, 100}, {100, 0, 100}, {100, 100, 100}, {0, 100, 100}}, 0, true);
  EXPECT_DOUBLE_EQ(square.Length(), 400);
  EXPECT_EQ(square.Computed().size(), 5u);
  ExpectAt(square, 0, 0, 0);
  ExpectAt(square, 0.125, 50, 0);
  ExpectAt(square, 0.25, 100, 0);
  ExpectAt(square, 0.5, 100, 100);
  ExpectAt(square, 0.875, 0, 50);
  ExpectAt(square, 1, 0, 0);
  ExpectAt(square, 7, 0, 0);  // clamped to the end
  ExpectAt(square, -1, 0, 0);

  const CPath there_and_back = MakePath({{0, 0, 100}, {100, 0, 100}}, 0, true);
  EXPECT_DOUBLE_EQ(there_and_back.Length(), 200);
  // The closed two-point path goes out and back, 200 long. t 0.75 is 150 units along, 50 into the
  // return leg, at x 50.
  ExpectAt(there_and_back, 0.75, 50, 0);

  // Speeds are interpolated like positions.
  const CPath ramp = MakePath({{0, 0, 100}, {100, 0, 200}});
  // Speed is interpolated like position: a quarter of the way from 100 to 200 gives 100 + 0.25 x
  // 100 = 125.
  ExpectAt(ramp, 0.25, 25, 0, 125);
  ExpectAt(ramp, 0.5, 50, 0, 150);

  // A smooth open arch: one subdivision gives P0, (A + 2B + C) / 4, P2.
  const CPath arch1 = MakePath({{0, 0, 100}, {50, 100, 100}, {100, 0, 100}}, 1, false, 1);
  ASSERT_EQ(arch1.Computed().size(), 3u);
  EXPECT_DOUBLE_EQ(arch1.Computed()[1].x, 50);
  EXPECT_DOUBLE_EQ(arch1.Computed()[1].y, 75);
  // The length is two straight legs from the ends to (50, 75), each sqrt(50^2 + 75^2) long.
  EXPECT_NEAR(arch1.Length(), 2 * std::sqrt(50.0 * 50 + 75 * 75), 1e-9);
  // Deeper subdivision keeps the curve symmetric: its midpoint is still the
  // top of the arch, with more points on each side.
  const CPath arch4 = MakePath({{0, 0, 100}, {50, 100, 100}, {100, 0, 100}}, 1, false, 4);
  EXPECT_GT(arch4.Computed().size(), 3u);
  // The upper bound allows the two ends plus at most 15 points between them.
  EXPECT_LE(arch4.Computed().size(), 2u + 15u);
  ExpectAt(arch4, 0.5, 50, 75);
  ExpectAt(arch4, 0, 0, 0);
  ExpectAt(arch4, 1, 100, 0);

  // Two smooth points are a straight line; precision 0 computes no curve.
  EXPECT_DOUBLE_EQ(MakePath({{0, 0, 100}, {30, 40, 100}}, 1).Length(), 50);
  // At precision 0 the open smooth path measures 100, the straight distance between its ends,
  // while the closed one computes no points at all.
  EXPECT_DOUBLE_EQ(MakePath({{0, 0, 100}, {50, 100, 100}, {100, 0, 100}}, 1, false, 0).Length(),
                   100);
  const CPath closed0 = MakePath({{0, 0, 100}, {50, 100, 100}, {100, 0, 100}}, 1, true, 0);
  EXPECT_TRUE(closed0.Computed().empty());
  EXPECT_EQ(closed0.Length(), 0);
}

TEST(PathGeometry, EditingOperations) {
  const std::vector<RPathPoint> ell = {{0, 0, 100}, {100, 0, 50}, {100, 50, 100}};
  auto points = [](const CPath& p) {
    std::vector<std::vector<double>> out;
    for (int i = 0; i < p.Count(); ++i) {
      const RPathPoint q = p.Point(i);
      // Rounding to six places removes float noise, and adding 0.0 turns -0 into 0, so the point
      // lists compare exactly.
      out.push_back(
          {std::round(q.x * 1e6) / 1e6 + 0.0, std::round(q.y * 1e6) / 1e6 + 0.0, q.speed});
    }
    return out;
  };
  using Pts = std::vector<std::vector<double>>;
  CPath p = MakePath(ell);
  p.Reverse();
  EXPECT_EQ(points(p), (Pts{{100, 50, 100}, {100, 0, 50}, {0, 0, 100}}));
  ExpectAt(p, 0, 100, 50);
  p = MakePath(ell);
  p.Mirror();  // about x = 50
  EXPECT_EQ(points(p), (Pts{{100, 0, 100}, {0, 0, 50}, {0, 50, 100}}));
  p = MakePath(ell);
  p.Flip();  // about y = 25
  EXPECT_EQ(points(p), (Pts{{0, 50, 100}, {100, 50, 50}, {100, 0, 100}}));
  p = MakePath(ell);
  p.Rotate(90);  // (dx, dy) -> (dy, -dx) about (50, 25)
  EXPECT_EQ(points(p), (Pts{{25, 75, 100}, {25, -25, 50}, {75, -25, 100}}));
  p = MakePath(ell);
  // Scaling is about the same centre (50, 25): x 0 becomes 50 + 2 x (0 - 50) = -50, and y 0
  // becomes 25 + 0.5 x (0 - 25) = 12.5.
  p.Scale(2, 0.5);
  EXPECT_EQ(points(p), (Pts{{-50, 12.5, 100}, {150, 12.5, 50}, {150, 37.5, 100}}));
  p = MakePath(ell);
  p.Shift(10, -10);
  EXPECT_EQ(points(p), (Pts{{10, -10, 100}, {110, -10, 50}, {110, 40, 100}}));

  p = MakePath({{0, 0, 100}, {100, 0, 100}});
  const CPath tail = MakePath({{100, 100, 100}}, 1, true);
  // Append adds the other path's points but keeps this path's kind and open state. The length is
  // 100 along x, then 100 up to (100, 100).
  p.Append(tail);
  EXPECT_EQ(p.Count(), 3);
  EXPECT_EQ(p.Kind(), 0);
  EXPECT_FALSE(p.Closed());
  EXPECT_DOUBLE_EQ(p.Length(), 200);
  p.Append(p);  // onto itself
  EXPECT_EQ(p.Count(), 6);

  p = MakePath(ell);
  p.InsertPoint(0, -10, 0, 100);
  p.InsertPoint(4, 7, 7, 100);  // n = count appends
  p.InsertPoint(9, 1, 1, 1);    // ignored
  p.ChangePoint(1, 1, 2, 3);
  p.DeletePoint(2);
  p.DeletePoint(-1);
  // Trace: inserting at 0 gives (-10,0), (0,0), (100,0), (100,50); (7,7) is appended; point 1,
  // (0,0), becomes (1,2,3); point 2, (100,0), is deleted.
  EXPECT_EQ(points(p), (Pts{{-10, 0, 100}, {1, 2, 3}, {100, 50, 100}, {7, 7, 100}}));
  EXPECT_EQ(points(p).size(), 4u);
  // An index past the end gives a default point with x 0 and speed 1.
  const RPathPoint none = p.Point(5);
  EXPECT_EQ(none.x, 0);
  EXPECT_EQ(none.speed, 1);
  p.ClearPoints();
  EXPECT_EQ(p.Length(), 0);
  // An empty path has length 0 and still reports speed 100.
  EXPECT_EQ(p.PositionAt(0.5).speed, 100);

  p.SetPrecision(12);
  // Precision is clamped into 0..8, and a kind of 2 is stored as 0.
  EXPECT_EQ(p.Precision(), 8);
  p.SetPrecision(-3);
  EXPECT_EQ(p.Precision(), 0);
  p.SetKind(2);
  EXPECT_EQ(p.Kind(), 0);
}

CStream Record(const PackPath& pack) {
  CStream s;
  WritePath(s, pack);
  s.Seek(0);
  return s;
}

TEST(PathRecord, ReadsTheStoredFormAndRefusesDamagedOnes) {
  PackPath pack;
  pack.kind = 1;
  pack.closed = false;
  pack.precision = 1000;  // would recurse 2^1000 deep if believed
  pack.points = {{0, 0, 100}, {50, 100, 50}, {100, 0, 100}};
  CStream s = Record(pack);
  CPath p;
  ASSERT_TRUE(p.ReadFrom(s));
  // The stored precision of 1000 is clamped to 8, as SetPrecision clamps it.
  EXPECT_EQ(p.Precision(), 8);
  EXPECT_EQ(p.Count(), 3);
  EXPECT_EQ(p.Point(1).speed, 50);
  EXPECT_GT(p.Length(), 100);

  // Version 531 is refused. 530 is set again below so that only the damaged count can make the
  // read fail.
  pack.version = 531;
  CStream wrong = Record(pack);
  EXPECT_FALSE(p.ReadFrom(wrong));

  // A count larger than the data left fails before anything is allocated.
  pack.version = 530;
  CStream big = Record(pack);
  std::vector<std::uint8_t> bytes = big.Bytes();
  bytes[16] = bytes[17] = bytes[18] = 0xFF;  // the count: 2^31 - 1
  bytes[19] = 0x7F;
  CStream damaged(bytes);
  // This damage makes the reader throw StreamReadError rather than return false.
  EXPECT_THROW(p.ReadFrom(damaged), StreamReadError);
}

}  // namespace
