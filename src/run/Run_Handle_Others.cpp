#include "run/Run_Handle_Others.h"

#include "run/Event_Main.h"
#include "run/Object_Lists.h"
#include "run/Run_Main.h"
#include "run/Run_Resources.h"

namespace {

constexpr int kOutsideView = 40;
constexpr int kBoundaryView = 50;

bool Pending() { return g_run.pending_room != kNoRequest; }

// An instance has a shape when its sprite or its mask names a sprite; its
// box is then what is tested, otherwise its position as a point.
bool HasShape(const CInstance& inst) {
  RSpriteShape shape;
  return g_resources.sprite_shape(inst.sprite_index, shape) ||
         g_resources.sprite_shape(inst.mask_index, shape);
}

// A rectangle of the room: left, top, right, bottom (right = left + width).
struct Area {
  double left, top, right, bottom;
};

// Completely outside the area.
bool Outside(const CInstance& inst, const Area& a) {
  if (HasShape(inst))
    return inst.bbox_right < a.left || inst.bbox_left > a.right || inst.bbox_bottom < a.top ||
           inst.bbox_top > a.bottom;
  return inst.x < a.left || inst.x > a.right || inst.y < a.top || inst.y > a.bottom;
}

// Not completely inside the area.
bool NotInside(const CInstance& inst, const Area& a) {
  if (HasShape(inst))
    return inst.bbox_left < a.left || inst.bbox_right > a.right || inst.bbox_top < a.top ||
           inst.bbox_bottom > a.bottom;
  return Outside(inst, a);
}

// The other event `number` for every not destroyed instance of the objects
// listed for it that `test` picks, tested when its turn comes.
template <class Test>
void Dispatch(int number, Test test) {
  if (EventObjects(ev_other, number).empty()) return;
  for (std::size_t o = 0; o < EventObjects(ev_other, number).size(); ++o) {
    if (Pending() || !g_current_room) return;
    const int object = EventObjects(ev_other, number)[o];
    const int count = ObjectListCount(*g_current_room, object);
    for (int i = 0; i < count; ++i) {
      if (Pending() || !g_current_room) return;
      CInstance* inst = ObjectListAt(*g_current_room, object, i);
      if (!inst) break;
      if (inst->destroyed || !test(*inst)) continue;
      PerformEventOf(inst, inst, ev_other, number);
    }
  }
}

}  // namespace

// The room, or view v of it, as it is now.
static Area RoomArea() {
  const CRoom& room = *g_current_room;
  return {0, 0, static_cast<double>(room.width), static_cast<double>(room.height)};
}

static Area ViewArea(int v) {
  const CView& view = g_current_room->views[v];
  return {static_cast<double>(view.xview), static_cast<double>(view.yview),
          static_cast<double>(view.xview) + view.wview, static_cast<double>(view.yview) + view.hview};
}

void OutsideEvents() {
  if (!g_current_room) return;
  Dispatch(ev_outside, [](const CInstance& inst) { return Outside(inst, RoomArea()); });
  Dispatch(ev_boundary, [](const CInstance& inst) { return NotInside(inst, RoomArea()); });
  for (int pass = 0; pass < 2; ++pass) {
    for (int v = 0; v < kRoomViews; ++v) {
      if (Pending() || !g_current_room) return;
      const CRoom& room = *g_current_room;
      if (!room.views_enabled || !room.views[v].visible) continue;
      if (pass == 0)
        Dispatch(kOutsideView + v, [v](const CInstance& inst) { return Outside(inst, ViewArea(v)); });
      else
        Dispatch(kBoundaryView + v, [v](const CInstance& inst) { return NotInside(inst, ViewArea(v)); });
    }
  }
}
