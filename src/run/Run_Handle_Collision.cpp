/*
 * Answers whether an instance touches a point, a rectangle, an ellipse, a line or another
 * instance, and runs the collision phase of a step. Each test first rejects by the instance's
 * bounding box, whose right and bottom edges are inclusive pixels and so are compared at +1. Only
 * when the caller asks for precision and the instance is precise do the sprite mask routines
 * decide, given the rounded shape and the instance's placement. HandleCollisions walks the
 * collision pair list and finds candidates of the second object through a box index sorted by left
 * edge. When events change the box generation, it queries the index again past the last position
 * handled.
 */
#include "run/Run_Handle_Collision.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "code/Code_Operator.h"
#include "data/Sprite_Class.h"
#include "data/Sprite_Main.h"
#include "run/Event_Main.h"
#include "run/Instance_Class.h"
#include "run/Object_Lists.h"
#include "run/Run_Main.h"

namespace {

// Null counts as not alive, so every test below returns false for a null or destroyed instance
// before it reads any field.
bool Alive(const CInstance* inst) { return inst && !inst->destroyed; }

// The instance's collision sprite when it exists and has images, else null.
const CSprite* CollisionSprite(const CInstance* inst) {
  // A negative mask_index falls back to sprite_index; a sprite with zero images gives null, which
  // makes every precise test below fail.
  const int index = inst->mask_index >= 0 ? inst->mask_index : inst->sprite_index;
  const CSprite* s = GetSprite(index);
  return s && s->ImageCount() > 0 ? s : nullptr;
}

// Only the position is rounded; scale and angle stay real, and every mask routine gets this same
// placement.
RPlacement PlacementOf(const CInstance* inst) {
  return {RealToInt32(inst->x), RealToInt32(inst->y), inst->image_xscale, inst->image_yscale,
          inst->image_angle};
}

RBox BoxOf(const CInstance* inst) {
  return {inst->bbox_left, inst->bbox_top, inst->bbox_right, inst->bbox_bottom};
}

// The corners may come in either order. Example: box 10..19 against a rectangle from x 20 to 30:
// min 20 < 19 + 1 fails, so they do not meet.
bool BoxMeetsRectangle(const CInstance* inst, double x1, double y1, double x2, double y2) {
  return std::min(x1, x2) < inst->bbox_right + 1 && std::max(x1, x2) >= inst->bbox_left &&
         std::min(y1, y2) < inst->bbox_bottom + 1 && std::max(y1, y2) >= inst->bbox_top;
}

// Rounds each coordinate, then orders the corners so that left <= right and top <= bottom.
RBox RoundedRect(double x1, double y1, double x2, double y2) {
  return {RealToInt32(std::min(x1, x2)), RealToInt32(std::min(y1, y2)),
          RealToInt32(std::max(x1, x2)), RealToInt32(std::max(y1, y2))};
}

}  // namespace

bool CollidesPoint(const CInstance* inst, bool precise, double px, double py) {
  if (!Alive(inst)) return false;
  // The point must lie in the half-open box [left, right + 1) by [top, bottom + 1).
  if (!(inst->bbox_left <= px && px < inst->bbox_right + 1 && inst->bbox_top <= py &&
        py < inst->bbox_bottom + 1))
    return false;
  // An imprecise request or an imprecise instance lets the box alone decide.
  if (!precise || !inst->precise) return true;
  const CSprite* s = CollisionSprite(inst);
  return s &&
         PointInMask(*s, inst->CurrentImage(), RealToInt32(px), RealToInt32(py), PlacementOf(inst));
}

bool CollidesRectangle(const CInstance* inst, bool precise, double x1, double y1, double x2,
                       double y2) {
  if (!Alive(inst) || !BoxMeetsRectangle(inst, x1, y1, x2, y2)) return false;
  if (!precise || !inst->precise) return true;
  const CSprite* s = CollisionSprite(inst);
  return s && RectInMask(*s, inst->CurrentImage(), BoxOf(inst), RoundedRect(x1, y1, x2, y2),
                         PlacementOf(inst));
}

bool CollidesEllipse(const CInstance* inst, bool precise, double x1, double y1, double x2,
                     double y2) {
  if (!Alive(inst) || !BoxMeetsRectangle(inst, x1, y1, x2, y2)) return false;
  // A rectangle that rounds to zero width or height would make hx or hy zero, and the division in
  // `inside` would fail, so such a shape is tested as a rectangle.
  if (RealToInt32(x1) == RealToInt32(x2) || RealToInt32(y1) == RealToInt32(y2))
    return CollidesRectangle(inst, precise, x1, y1, x2, y2);
  const RBox e = RoundedRect(x1, y1, x2, y2);
  // Example: rounded rectangle 0..10 by 0..4 gives centre (5, 2) and half-axes 5 and 2.
  const double cx = (e.left + e.right) / 2.0, hx = (e.right - e.left) / 2.0;
  const double cy = (e.top + e.bottom) / 2.0, hy = (e.bottom - e.top) / 2.0;
  auto inside = [&](double px, double py) {
    const double dx = (px - cx) / hx, dy = (py - cy) / hy;
    return dx * dx + dy * dy <= 1;
  };
  const double mx = (x1 + x2) / 2, my = (y1 + y2) / 2;
  const bool x_out = mx < inst->bbox_left || mx > inst->bbox_right;
  const bool y_out = my < inst->bbox_top || my > inst->bbox_bottom;
  // When the centre lies beyond the box on both axes, the box point nearest the ellipse is a
  // corner, so no corner inside means no contact; a centre within the box's span on either axis
  // keeps the box result.
  if (x_out && y_out && !inside(inst->bbox_left, inst->bbox_top) &&
      !inside(inst->bbox_left, inst->bbox_bottom) && !inside(inst->bbox_right, inst->bbox_top) &&
      !inside(inst->bbox_right, inst->bbox_bottom))
    return false;
  if (!precise || !inst->precise) return true;
  const CSprite* s = CollisionSprite(inst);
  return s && EllipseInMask(*s, inst->CurrentImage(), BoxOf(inst), e, PlacementOf(inst));
}

bool CollidesLine(const CInstance* inst, bool precise, double x1, double y1, double x2, double y2) {
  if (!Alive(inst) || !BoxMeetsRectangle(inst, x1, y1, x2, y2)) return false;
  // (ax, ay) is the end with the larger x.
  double ax = x1, ay = y1, bx = x2, by = y2;
  // Swapped only when x2 is strictly larger, so on equal x the first end stays as a.
  if (bx > ax) std::swap(ax, bx), std::swap(ay, by);
  const double left = inst->bbox_left, right = inst->bbox_right + 1;
  // Cuts the line at the box's left column and keeps its slope; a vertical line skips the
  // division. Example: ends (0,0) and (10,10) with left 5: by becomes 0 + 5*10/10 = 5 and bx 5.
  if (bx < left && ax != bx) {
    by += (left - bx) * (ay - by) / (ax - bx);
    bx = left;
  }
  if (ax > right && ax != bx) {
    // The same cut at the exclusive right edge. Example: ends (0,0) and (10,10) with right 8: ay
    // becomes 10 + (8-10)*10/10 = 8.
    ay += (right - ax) * (ay - by) / (ax - bx);
    ax = right;
  }
  // The clipped segment lies over the box's columns and runs monotonically in y, so it misses only
  // when both ends are above the top or both are at or below bottom + 1.
  if (ay < inst->bbox_top && by < inst->bbox_top) return false;
  if (ay >= inst->bbox_bottom + 1 && by >= inst->bbox_bottom + 1) return false;
  if (!precise || !inst->precise) return true;
  const CSprite* s = CollisionSprite(inst);
  // The mask routine gets the clipped ends, rounded, with the left end first.
  return s && LineInMask(*s, inst->CurrentImage(), BoxOf(inst), RealToInt32(bx), RealToInt32(by),
                         RealToInt32(ax), RealToInt32(ay), PlacementOf(inst));
}

bool CollidesInstance(const CInstance* a, const CInstance* b, bool precise) {
  // An instance never collides with itself.
  if (a == b || !Alive(a) || !Alive(b)) return false;
  if (!(b->bbox_left < a->bbox_right + 1 && a->bbox_left < b->bbox_right + 1 &&
        b->bbox_top < a->bbox_bottom + 1 && a->bbox_top < b->bbox_bottom + 1))
    return false;
  // A precise request with at least one precise instance goes to both masks, and if either
  // instance lacks a collision sprite there is no collision.
  if (!precise || (!a->precise && !b->precise)) return true;
  const CSprite* sa = CollisionSprite(a);
  const CSprite* sb = CollisionSprite(b);
  return sa && sb &&
         SpritesOverlap(*sa, a->CurrentImage(), BoxOf(a), PlacementOf(a), *sb, b->CurrentImage(),
                        BoxOf(b), PlacementOf(b));
}

namespace {

// The boxes of one object list sorted by their left edge, so that the
// instances whose boxes may meet a given box are found without visiting the
// whole list. The index belongs to one list as it stood at one box
// generation; any change of a box or of the lists makes it stale, and it is
// rebuilt when next needed. Its buffers keep their capacity between steps.
class CBoxIndex {
 public:
  // The positions (ascending, below `count`, after `after`) of the list's
  // instances whose boxes meet `inst`'s box.
  const std::vector<int>& Meeting(const CRoom& room, int object, int count, int after,
                                  const CInstance* inst) {
    found_.clear();
    // An object index out of range gives the empty result.
    if (object < 0 || object >= static_cast<int>(room.object_lists.size())) return found_;
    const std::vector<CInstance*>& list = room.object_lists[object];
    // Rebuilds when the list is a different object, its storage moved, its size changed or the box
    // generation advanced.
    if (&list != list_ || list.data() != data_ || list.size() != size_ ||
        g_box_generation != generation_)
      Build(list);
    // Stored boxes keep inclusive right and bottom edges; the query box is turned into exclusive
    // edges here.
    const int left = inst->bbox_left, top = inst->bbox_top;
    const int right = inst->bbox_right + 1, bottom = inst->bbox_bottom + 1;
    // Boxes starting left of left - widest cannot reach `left`.
    const long long from = static_cast<long long>(left) - widest_;
    // Example: left 100, widest 30: the scan starts at the first entry with left >= 70. An entry
    // with left 69 has right at most 99, and it meets only if 100 < 99 + 1.
    auto it = std::lower_bound(sorted_.begin(), sorted_.end(), from,
                               [](const RBoxEntry& e, long long v) { return e.left < v; });
    for (; it != sorted_.end() && it->left < right; ++it) {
      // Positions at or before `after` were already handled. Positions at or past `count` are
      // instances added after the pair began. Both are skipped.
      if (it->position <= after || it->position >= count) continue;
      if (left < it->right + 1 && it->top < bottom && top < it->bottom + 1)
        found_.push_back(it->position);
    }
    // Sorting by position restores list order, which the sort by left edge had lost.
    std::sort(found_.begin(), found_.end());
    return found_;
  }

 private:
  // A copy of one box together with the instance's position in the list, so a query reads no
  // instance.
  struct RBoxEntry {
    int left, top, right, bottom, position;
  };
  // widest_ is a long long, so right - left of any box cannot overflow int.
  void Build(const std::vector<CInstance*>& list) {
    list_ = &list;
    data_ = list.data();
    size_ = list.size();
    generation_ = g_box_generation;
    sorted_.clear();
    widest_ = 0;
    for (std::size_t k = 0; k < list.size(); ++k) {
      const CInstance* j = list[k];
      sorted_.push_back(
          {j->bbox_left, j->bbox_top, j->bbox_right, j->bbox_bottom, static_cast<int>(k)});
      widest_ = std::max<long long>(widest_, static_cast<long long>(j->bbox_right) - j->bbox_left);
    }
    std::sort(sorted_.begin(), sorted_.end(),
              [](const RBoxEntry& a, const RBoxEntry& b) { return a.left < b.left; });
  }

  // These four fields identify the list state the index was built from; Meeting compares them
  // before each query.
  const std::vector<CInstance*>* list_ = nullptr;
  CInstance* const* data_ = nullptr;
  std::size_t size_ = 0;
  std::uint64_t generation_ = 0;
  long long widest_ = 0;
  std::vector<RBoxEntry> sorted_;
  std::vector<int> found_;
};

}  // namespace

void HandleCollisions() {
  CRoom* room = g_current_room;
  if (!room) return;
  const auto& pairs = CollisionPairs();
  for (std::size_t p = 0; p < pairs.size(); ++p) {
    const int a = pairs[p].first, b = pairs[p].second;
    // The count is fixed before the walk, so instances created by events in this pair are not
    // visited as the first object.
    const int count_a = ObjectListCount(*room, a);
    for (int i = 0; i < count_a; ++i) {
      CInstance* inst_i = ObjectListAt(*room, a, i);
      // A null from ObjectListAt ends this object's walk.
      if (!inst_i) break;
      if (inst_i->destroyed) continue;
      const int count_b = ObjectListCount(*room, b);
      // The candidates come from the box index in list order. Events may
      // move instances and change the lists: after each one the search
      // starts afresh past the last instance handled.
      static CBoxIndex index;
      // j = -1 means no position has been handled yet, so the first query admits every position
      // below count_b.
      int j = -1;
      std::size_t next = 0;
      // seen is the generation the current candidates belong to.
      std::uint64_t seen = g_box_generation;
      const std::vector<int>* candidates = &index.Meeting(*room, b, count_b, j, inst_i);
      for (;;) {
        if (g_box_generation != seen) {
          // Meeting refills the same vector, so `next` restarts at 0 and `after` = j continues
          // past the last position handled.
          candidates = &index.Meeting(*room, b, count_b, j, inst_i);
          next = 0;
        }
        if (next >= candidates->size()) break;
        j = (*candidates)[next++];
        // Recorded before the events run, so any box change they make forces a new query on the
        // next turn.
        seen = g_box_generation;
        CInstance* inst_j = ObjectListAt(*room, b, j);
        if (!CollidesInstance(inst_i, inst_j, true)) continue;
        // Solid rule: if either is solid, both go back to their previous positions before either
        // event runs.
        if (inst_i->solid || inst_j->solid) {
          inst_i->RestorePrevious();
          inst_j->RestorePrevious();
        }
        // Each instance gets the collision event numbered by the other's object_index, inst_i
        // first.
        PerformEventOf(inst_i, inst_j, ev_collision, inst_j->object_index);
        PerformEventOf(inst_j, inst_i, ev_collision, inst_i->object_index);
        // A pending request abandons the whole collision phase at once.
        if (RequestPending()) return;
        if (!inst_i->solid && !inst_j->solid) continue;
        // Solid pairs move once more along their paths and by their speeds; if they still overlap
        // after that, both go back again.
        inst_i->AdvancePath();
        inst_j->AdvancePath();
        inst_i->SetPosition(inst_i->x + inst_i->hspeed, inst_i->y + inst_i->vspeed);
        inst_j->SetPosition(inst_j->x + inst_j->hspeed, inst_j->y + inst_j->vspeed);
        if (CollidesInstance(inst_i, inst_j, true)) {
          inst_i->RestorePrevious();
          inst_j->RestorePrevious();
        }
      }
    }
  }
}
