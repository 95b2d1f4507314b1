// The paths of a project: each path lists its points as [x, y] or
// [x, y, speed] (speed 100 when left out), with its kind (0 straight,
// 1 smooth), closed flag and precision (0 to 8).
#include <algorithm>
#include <string>

#include "pack/Pack_Path.h"
#include "pack/Project_Reader.h"

// Reads the manifest's paths in index order. Each null or non-object entry becomes an empty slot,
// so indices match names_[kRefPath].
void ProjectReader::ReadPaths() {
  if (!Has(manifest_, "paths") || !manifest_["paths"].is_array()) return;
  const Json& list = manifest_["paths"];
  for (std::size_t i = 0; i < list.size(); ++i) {
    const Json& p = list[i];
    const std::string where = "paths[" + std::to_string(i) + "]";
    if (p.is_null() || !IsObject(p, where)) {
      game_.AddEmptySlot(GameSection::Paths);
      continue;
    }
    CheckKeys(p, {"name", "kind", "closed", "precision", "points"}, where);
    PackPath path;
    path.kind = Int(p, "kind", path.kind, where);
    // A bad kind is reported but kept in the path as read; the same holds for precision below.
    if (path.kind != 0 && path.kind != 1)
      Error(where + ".kind", "expected 0 (straight) or 1 (smooth)");
    path.closed = Bool(p, "closed", path.closed, where);
    path.precision = Int(p, "precision", path.precision, where);
    if (path.precision < 0 || path.precision > 8)
      Error(where + ".precision", "expected a whole number from 0 to 8");
    if (Has(p, "points")) {
      const Json& points = p["points"];
      if (!points.is_array()) Error(where + ".points", "expected a list of points");
      for (std::size_t k = 0; points.is_array() && k < points.size(); ++k) {
        const Json& q = points[k];
        // A point must be a list of two or three numbers. Any other point is reported and skipped,
        // and the remaining points still load.
        const bool numbers =
            q.is_array() && (q.size() == 2 || q.size() == 3) &&
            std::all_of(q.begin(), q.end(), [](const Json& v) { return v.is_number(); });
        if (!numbers) {
          Error(where + ".points[" + std::to_string(k) + "]", "expected [x, y] or [x, y, speed]");
          continue;
        }
        // Example: [32, 64] gives x 32, y 64 and speed 100; [32, 64, 50] keeps speed 50.
        path.points.push_back(
            {q[0].get<double>(), q[1].get<double>(), q.size() == 3 ? q[2].get<double>() : 100.0});
      }
    }
    AddPath(game_, names_[kRefPath][i], path);
  }
}
