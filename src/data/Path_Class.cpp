/*
 * Every CPath change to points, kind, closure or precision ends in Recompute. Recompute rebuilds
 * computed_, either as straight copies of the control points or as subdivided curve points, and
 * gives each point its distance from the start. PositionAt then only searches and interpolates
 * that list. The store functions below add, delete, duplicate, assign and load paths, and each
 * copy goes through CopyFrom so the copy recomputes its own polyline.
 */
#include "data/Path_Class.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>

#include "data/Game_Sections.h"
#include "data/Support_Stream.h"

namespace {

// Speed is averaged with the position, so curve points carry an interpolated speed factor.
RPathPoint Mid(const RPathPoint& a, const RPathPoint& b) {
  return {(a.x + b.x) / 2, (a.y + b.y) / 2, (a.speed + b.speed) / 2};
}

// Speed is ignored here; Subdivide compares this against 16, that is a distance of 4 units.
double SquaredDistance(const RPathPoint& a, const RPathPoint& b) {
  return (a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y);
}

}  // namespace

bool CPath::ReadFrom(CStream& stream) {
  if (stream.ReadInt() != kPathVersion) return false;
  kind_ = stream.ReadInt();
  // Any stored kind other than 0 or 1 falls back to straight lines.
  if (kind_ < 0 || kind_ > 1) kind_ = 0;
  closed_ = stream.ReadBool();
  // A stored precision beyond 8 would make the subdivision recurse that deep.
  precision_ = std::clamp(stream.ReadInt(), 0, kPathMaxPrecision);
  const std::int32_t count = stream.ReadCount(24);
  points_.resize(static_cast<std::size_t>(count));
  for (RPathPoint& p : points_) {
    p.x = stream.ReadDouble();
    p.y = stream.ReadDouble();
    p.speed = stream.ReadDouble();
  }
  // Recomputed after all points are in, so a freshly read path can be queried at once.
  Recompute();
  return true;
}

void CPath::CopyFrom(const CPath& other) {
  kind_ = other.kind_;
  closed_ = other.closed_;
  precision_ = other.precision_;
  points_ = other.points_;
  Recompute();
}

RPathPoint CPath::Point(int i) const {
  if (i < 0 || i >= Count()) return {0, 0, 1};
  return points_[static_cast<std::size_t>(i)];
}

void CPath::SetKind(int kind) {
  kind_ = kind == 1 ? 1 : 0;
  Recompute();
}

void CPath::SetClosed(bool closed) {
  closed_ = closed;
  Recompute();
}

void CPath::SetPrecision(int precision) {
  precision_ = std::clamp(precision, 0, kPathMaxPrecision);
  Recompute();
}

int CPath::AddPoint(double x, double y, double speed) {
  InsertPoint(Count(), x, y, speed);
  // InsertPoint at Count() always succeeds, so the new point is the last one.
  return Count() - 1;
}

void CPath::InsertPoint(int n, double x, double y, double speed) {
  // n equal to Count() appends; any n outside 0..count leaves the path unchanged.
  if (n < 0 || n > Count()) return;
  points_.insert(points_.begin() + n, RPathPoint{x, y, speed});
  Recompute();
}

void CPath::ChangePoint(int n, double x, double y, double speed) {
  if (n < 0 || n >= Count()) return;
  points_[static_cast<std::size_t>(n)] = {x, y, speed};
  Recompute();
}

void CPath::DeletePoint(int n) {
  if (n < 0 || n >= Count()) return;
  points_.erase(points_.begin() + n);
  Recompute();
}

void CPath::ClearPoints() {
  points_.clear();
  Recompute();
}

void CPath::SetRoute(std::vector<RPathPoint> points) {
  kind_ = 0;
  closed_ = false;
  points_ = std::move(points);
  Recompute();
}

void CPath::Append(const CPath& other) {
  // A copy first: a path may be appended to itself.
  const std::vector<RPathPoint> added = other.points_;
  points_.insert(points_.end(), added.begin(), added.end());
  Recompute();
}

void CPath::Reverse() {
  std::reverse(points_.begin(), points_.end());
  Recompute();
}

void CPath::Centre(double& cx, double& cy) const {
  // With no points the box stays inverted and the centre comes out as (0, 0).
  double xmin = 100000000, xmax = -100000000, ymin = 100000000, ymax = -100000000;
  for (const RPathPoint& p : points_) {
    xmin = std::min(xmin, p.x);
    xmax = std::max(xmax, p.x);
    ymin = std::min(ymin, p.y);
    ymax = std::max(ymax, p.y);
  }
  cx = (xmin + xmax) / 2;
  cy = (ymin + ymax) / 2;
}

void CPath::Mirror() {
  double cx, cy;
  Centre(cx, cy);
  // Reflection about the box centre: for x in 10..30 the centre is 20, so 10 becomes 30 and 30
  // becomes 10.
  for (RPathPoint& p : points_) p.x = 2 * cx - p.x;
  Recompute();
}

void CPath::Flip() {
  double cx, cy;
  Centre(cx, cy);
  for (RPathPoint& p : points_) p.y = 2 * cy - p.y;
  Recompute();
}

void CPath::Rotate(double angle) {
  double cx, cy;
  Centre(cx, cy);
  const double a = angle * std::numbers::pi / 180;
  const double c = std::cos(a), s = std::sin(a);
  for (RPathPoint& p : points_) {
    const double dx = p.x - cx, dy = p.y - cy;
    // With y growing downwards, angle 90 gives c = 0 and s = 1, so a point 10 to the right of the
    // centre moves to 10 above it.
    p.x = cx + c * dx + s * dy;
    p.y = cy + c * dy - s * dx;
  }
  Recompute();
}

void CPath::Scale(double xscale, double yscale) {
  double cx, cy;
  Centre(cx, cy);
  for (RPathPoint& p : points_) {
    p.x = cx + (p.x - cx) * xscale;
    p.y = cy + (p.y - cy) * yscale;
  }
  Recompute();
}

void CPath::Shift(double xshift, double yshift) {
  for (RPathPoint& p : points_) {
    p.x += xshift;
    p.y += yshift;
  }
  Recompute();
}

void CPath::AddComputed(const RPathPoint& p) {
  // Storage grows ten points at a time.
  if (computed_.size() == computed_.capacity()) computed_.reserve(computed_.size() + 10);
  // Distance l starts at 0 and is filled in by Recompute once all points are in.
  computed_.push_back({p.x, p.y, p.speed, 0});
}

void CPath::Subdivide(const RPathPoint& e1, const RPathPoint& m, const RPathPoint& e2, int depth) {
  // depth counts down from the precision, so precision 0 adds no curve points at all.
  if (depth <= 0) return;
  // q is the middle of the quadratic curve from e1 to e2 with control point m, i.e. its point at
  // half way.
  const RPathPoint q = {(e1.x + 2 * m.x + e2.x) / 4, (e1.y + 2 * m.y + e2.y) / 4,
                        (e1.speed + 2 * m.speed + e2.speed) / 4};
  // Each half is split again only while its control point lies more than 4 units from that half's
  // end. The order left half, q, right half keeps the points in path order. Only inner points are
  // added, never e1 or e2.
  if (SquaredDistance(m, e1) > 16) Subdivide(e1, Mid(m, e1), q, depth - 1);
  AddComputed(q);
  if (SquaredDistance(m, e2) > 16) Subdivide(q, Mid(m, e2), e2, depth - 1);
}

void CPath::Recompute() {
  computed_.clear();
  const int n = Count();
  if (kind_ == 0) {
    // A straight path uses the control points as they are, and a closed one repeats the first
    // point at the end.
    for (const RPathPoint& p : points_) AddComputed(p);
    if (closed_ && n > 0) AddComputed(points_[0]);
  } else if (n >= 1) {
    // Indices wrap modulo n, so a closed curve's last segments bend through the first points.
    auto at = [&](int i) -> const RPathPoint& { return points_[static_cast<std::size_t>(i % n)]; };
    if (!closed_) AddComputed(points_[0]);
    // Segment k runs from the midpoint of points k and k+1 to the midpoint of k+1 and k+2, with
    // point k+1 as control. For an open path of 4 points that gives segments 0 and 1, bracketed by
    // the exact first and last points. An open path of 1 or 2 points gets no segments.
    const int last = closed_ ? n - 1 : n - 3;
    for (int k = 0; k <= last; ++k)
      Subdivide(Mid(at(k), at(k + 1)), at(k + 1), Mid(at(k + 1), at(k + 2)), precision_);
    if (closed_) {
      // A closed curve with precision 0 produces no points from Subdivide, so there may be nothing
      // to repeat.
      if (!computed_.empty()) {
        // Copied by value because AddComputed may grow the vector, which would leave a reference
        // to front dangling.
        const RComputed first = computed_.front();
        AddComputed({first.x, first.y, first.speed});
      }
    } else {
      AddComputed(points_[static_cast<std::size_t>(n - 1)]);
    }
  }
  length_ = 0;
  // Each point's l is the running sum of segment lengths, so l is non-decreasing and the first
  // point stays at 0.
  for (std::size_t i = 1; i < computed_.size(); ++i) {
    const double dx = computed_[i].x - computed_[i - 1].x;
    const double dy = computed_[i].y - computed_[i - 1].y;
    computed_[i].l = computed_[i - 1].l + std::sqrt(dx * dx + dy * dy);
  }
  if (!computed_.empty()) length_ = computed_.back().l;
}

RPathPoint CPath::PositionAt(double t) const {
  if (computed_.empty()) return {0, 0, 100};
  const RComputed& first = computed_.front();
  // A single point or a zero-length path has no direction, so every t gives the first point.
  if (computed_.size() == 1 || length_ == 0) return {first.x, first.y, first.speed};
  t = std::clamp(t, 0.0, 1.0);
  // NaN reads as the start.
  if (!(t > 0)) return {first.x, first.y, first.speed};
  const RComputed& last = computed_.back();
  if (t == 1) return {last.x, last.y, last.speed};
  const double d = length_ * t;
  const std::size_t count = computed_.size();
  std::size_t i = 0;
  while (i < count - 2 && !(d < computed_[i + 1].l)) ++i;
  const RComputed& a = computed_[i];
  const RComputed& b = computed_[i + 1];
  const double s = b.l - a.l;
  // Repeated computed points give zero-length segments; this guard avoids dividing by zero.
  if (s == 0) return {a.x, a.y, a.speed};
  const double f = (d - a.l) / s;
  return {a.x + (b.x - a.x) * f, a.y + (b.y - a.y) * f, a.speed + (b.speed - a.speed) * f};
}

CResourceStore<CPath>& PathStore() {
  // Function-local, so the store exists whenever it is first asked for, whatever the order of
  // start-up.
  static CResourceStore<CPath> store(ResourceKind::Path);
  return store;
}

int AddEmptyPath() { return PathStore().Append(std::make_unique<CPath>()); }

bool DeletePath(int index) {
  // Remove only empties the slot, so later paths keep their indices.
  if (!PathExists(index)) return false;
  PathStore().Remove(index);
  return true;
}

int DuplicatePath(int index) {
  const CPath* source = GetPath(index);
  if (!source) return -1;
  auto copy = std::make_unique<CPath>();
  copy->CopyFrom(*source);
  return PathStore().Append(std::move(copy));
}

bool AssignPath(int dest, int src) {
  CResourceStore<CPath>& store = PathStore();
  const CPath* source = store.Get(src);
  // dest may be an empty slot but must already lie inside the table, since the table does not grow
  // here.
  if (!source || dest < 0 || dest >= store.Count()) return false;
  // Assigning a path to its own slot is skipped.
  if (dest == src) return true;
  CPath* target = store.Get(dest);
  if (!target) {
    target =
        store.Set(dest, std::string("__newpath") + std::to_string(dest), std::make_unique<CPath>());
  }
  target->CopyFrom(*source);
  return true;
}

bool LoadPaths(CStream& stream) {
  CResourceStore<CPath>& store = PathStore();
  // Paths of any earlier load are freed before the section is read.
  store.Clear();
  return ReadResourceList(stream, SectionVersion(GameSection::Paths),
                          [&store](int index, const std::string& name, CStream& in) {
                            auto path = std::make_unique<CPath>();
                            // A record with the wrong version is not stored, and the callback
                            // reports failure to ReadResourceList.
                            if (!path->ReadFrom(in)) return false;
                            store.Set(index, name, std::move(path));
                            return true;
                          });
}

// The store answers name lookups from program start on.
[[maybe_unused]] static const CResourceStore<CPath>& path_store_ready = PathStore();
