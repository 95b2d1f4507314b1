// Paths: routes that instances follow. A path is a list of control points
// (position and speed factor, 100 = the instance's path speed) joined by
// straight lines or a smooth curve, open or closed. Every change recomputes
// the polyline of computed points with their distance from the start, so
// that position lookups only search it.
#pragma once

#include <cstdint>
#include <vector>

#include "data/Resource_Store.h"

class CStream;

inline constexpr std::int32_t kPathVersion = 530;
inline constexpr int kPathMaxPrecision = 8;

struct RPathPoint {
  double x = 0, y = 0, speed = 100;
};

class CPath {
 public:
  virtual ~CPath() = default;

  struct RComputed {
    double x = 0, y = 0, speed = 100, l = 0;
  };

  // Reads a stored path (version 530); false on another version.
  bool ReadFrom(CStream& stream);
  void CopyFrom(const CPath& other);

  int Count() const { return static_cast<int>(points_.size()); }
  // Control point i, or (0, 0, 1) outside 0..count-1.
  RPathPoint Point(int i) const;
  int Kind() const { return kind_; }
  bool Closed() const { return closed_; }
  int Precision() const { return precision_; }
  double Length() const { return length_; }
  const std::vector<RComputed>& Computed() const { return computed_; }

  // A kind outside 0..1 becomes 0; the precision is clamped to 0..8.
  void SetKind(int kind);
  void SetClosed(bool closed);
  void SetPrecision(int precision);

  // Appends a point; returns its index.
  int AddPoint(double x, double y, double speed);
  // Inserts before position n for 0 <= n <= count; otherwise nothing.
  void InsertPoint(int n, double x, double y, double speed);
  void ChangePoint(int n, double x, double y, double speed);
  void DeletePoint(int n);
  void ClearPoints();
  // Makes the path straight and open with exactly these points (the routes
  // of motion planning), recomputing once.
  void SetRoute(std::vector<RPathPoint> points);
  // Adds copies of other's control points after this path's own.
  void Append(const CPath& other);
  void Reverse();
  // Mirror: x about the centre of the points' box; Flip: y likewise.
  void Mirror();
  void Flip();
  // Rotates about the box centre, counter-clockwise on the screen for a
  // positive angle (degrees).
  void Rotate(double angle);
  void Scale(double xscale, double yscale);
  void Shift(double xshift, double yshift);

  // The position and speed factor at fraction t of the length (clamped to
  // 0..1); (0, 0, 100) for a path without computed points.
  RPathPoint PositionAt(double t) const;

 private:
  void Recompute();
  void Subdivide(const RPathPoint& e1, const RPathPoint& m, const RPathPoint& e2, int depth);
  void AddComputed(const RPathPoint& p);
  void Centre(double& cx, double& cy) const;

  std::vector<RPathPoint> points_;
  std::int32_t kind_ = 0;
  bool closed_ = true;
  std::int32_t precision_ = 4;
  std::vector<RComputed> computed_;
  double length_ = 0;
};

// The path store. Paths made at run time are named "__newpath" + index.
CResourceStore<CPath>& PathStore();
inline CPath* GetPath(int index) { return PathStore().Get(index); }
inline bool PathExists(int index) { return PathStore().Exists(index); }

int AddEmptyPath();
bool DeletePath(int index);
// A copy of path i appended to the store; its index, or -1.
int DuplicatePath(int index);
// Copies path src into slot dest (making a path there when the slot is
// empty); false when src has no path or dest lies outside the table.
bool AssignPath(int dest, int src);
// The paths section: the resource list of path records.
bool LoadPaths(CStream& stream);
