#include "graphics/Room_Draw.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>

#include "code/Code_Error.h"
#include "code/Code_Operator.h"
#include "data/Background_Class.h"
#include "data/Room_Class.h"
#include "data/Sprite_Main.h"
#include "graphics/Graphics_D3D.h"
#include "graphics/Graphics_Draw.h"
#include "graphics/Graphics_Transition.h"
#include "graphics/Room_Draw_State.h"
#include "platform/Platform_Display.h"
#include "run/Event_Main.h"
#include "run/Object_Lists.h"
#include "run/Run_Main.h"
#include "run/Run_Resources.h"

namespace {

// Particle systems at or below this depth count as none left.
constexpr double kParticlesDone = -1e8;
constexpr int kWhite = 0xFFFFFF;

// The drawing depth orders drawing only in 3D mode, through the depth test;
// in 2D mode every vertex stays at depth 0 (a far depth would put it outside
// the camera's range) and the order of drawing decides what covers what.
void UseDepth(double depth) {
  if (g_display.mode_3d) SetDrawDepth(depth);
}

}  // namespace

RoomDrawParticles g_room_draw_particles;

// ---- Views ----------------------------------------------------------------

namespace {

// The instance a view follows: an instance id above 99999, else the first
// instance of the object's family; destroyed instances never count.
CInstance* FollowedInstance(const CRoom& room, int target) {
  if (target > 99999) {
    const int n = static_cast<int>(room.active.size());
    for (int i = 0; i < n; ++i) {
      CInstance* inst = room.active[i].get();
      if (inst->id == target && !inst->destroyed) return inst;
    }
    return nullptr;
  }
  if (!g_resources.object_exists(target)) return nullptr;
  const int n = FamilyListCount(room, target);
  for (int i = 0; i < n; ++i) {
    CInstance* inst = FamilyListAt(room, target, i);
    if (inst && !inst->destroyed) return inst;
  }
  return nullptr;
}

// One axis of view following: the view at `pos` of size `size` with border
// `border` and speed limit `speed` (negative: none) after an instance at
// `target`, kept inside a room of size `room_size`.
int FollowAxis(std::int64_t pos, std::int64_t size, std::int64_t border, std::int64_t speed,
               std::int64_t target, std::int64_t room_size) {
  // A target far outside any room (INT64_MIN for NaN) is brought near enough
  // that the sums below cannot overflow; the view still ends at the same edge.
  constexpr std::int64_t kFar = std::int64_t{1} << 40;
  target = std::clamp(target, -kFar, kFar);
  std::int64_t want;
  if (2 * border < size) {
    if (target - border < pos)
      want = target - border;
    else if (pos + size < target + border)
      want = target + border - size;
    else
      want = pos;
  } else {
    want = target - size / 2;  // the view keeps the instance centred
  }
  if (want < 0) want = 0;
  if (want + size > room_size) want = room_size - size;  // negative when the view is wider
  if (speed >= 0) {
    if (want > pos + speed) want = pos + speed;
    else if (want < pos - speed) want = pos - speed;
  }
  return static_cast<int>(want);
}

}  // namespace

void UpdateViews(CRoom& room) {
  if (!room.views_enabled) {
    for (int v = 0; v < kRoomViews; ++v) g_display.views[v] = RViewMapping();
    return;
  }
  for (CView& view : room.views) {
    if (!view.visible) continue;
    const CInstance* inst = FollowedInstance(room, view.object);
    if (!inst) continue;
    view.xview = FollowAxis(view.xview, view.wview, view.hborder, view.hspeed,
                            RealToInt64(inst->x), room.width);
    view.yview = FollowAxis(view.yview, view.hview, view.vborder, view.vspeed,
                            RealToInt64(inst->y), room.height);
  }
  for (int v = 0; v < kRoomViews; ++v) {
    RViewMapping& m = g_display.views[v];
    m = RViewMapping();
    const CView& view = room.views[v];
    if (!view.visible) continue;
    m.active = true;
    m.view_x = view.xview, m.view_y = view.yview, m.view_w = view.wview, m.view_h = view.hview;
    m.port_x = view.xport, m.port_y = view.yport, m.port_w = view.wport, m.port_h = view.hport;
    m.angle = view.angle;
  }
}

// ---- Drawing the region -----------------------------------------------------

namespace {

void DrawLayers(const CRoom& room, bool foregrounds, double l, double t, double r, double b) {
  for (const CBack& layer : room.layers) {
    if (!layer.visible || layer.foreground != foregrounds) continue;
    const CBackground* bg = GetBackground(layer.background);
    if (!bg) continue;
    DrawBackgroundTiled(layer.background, layer.x, layer.y, layer.xscale, layer.yscale,
                        layer.blend, layer.alpha, l, t, r - l, b - t, layer.htiled, layer.vtiled);
  }
}

void DrawTile(const RTile& tile, double l, double t, double r, double b) {
  UseDepth(std::min(tile.depth, 11000.0));
  const double x2 = tile.x + tile.width * tile.xscale, y2 = tile.y + tile.height * tile.yscale;
  const bool meets = std::min(tile.x, x2) <= r && std::max(tile.x, x2) >= l &&
                     std::min(tile.y, y2) <= b && std::max(tile.y, y2) >= t;
  if (!meets || !GetBackground(tile.background)) return;
  DrawBackgroundPart(tile.background, tile.left, tile.top, tile.width, tile.height, tile.x, tile.y,
                     tile.xscale, tile.yscale, tile.blend, tile.alpha);
}

void DrawInstance(CInstance* inst) {
  UseDepth(std::min(inst->depth, 11000.0));
  if (FindEvent(inst->object_index, ev_draw, 0)) {
    PerformEvent(inst, inst, inst->object_index, ev_draw, 0);
    return;
  }
  if (!GetSprite(inst->sprite_index)) return;
  const int subimage = inst->CurrentImage();
  if (inst->image_xscale == 1 && inst->image_yscale == 1 && inst->image_angle == 0 &&
      inst->image_blend == kWhite && inst->image_alpha == 1) {
    DrawSprite(inst->sprite_index, subimage, inst->x, inst->y);
  } else {
    DrawSpriteExt(inst->sprite_index, subimage, inst->x, inst->y, inst->image_xscale,
                  inst->image_yscale, inst->image_angle, inst->image_blend, inst->image_alpha);
  }
}

// The tiles, instances and particle systems from the deepest to the nearest.
// Draw events may add or remove instances and tiles, so both lists are
// indexed afresh and their lengths re-read on every pass.
void DrawByDepth(CRoom& room, double l, double t, double r, double b) {
  std::size_t ti = 0, ii = 0;
  double pd = g_room_draw_particles.highest_depth_below(INFINITY);
  for (;;) {
    const bool tile_left = ti < room.tiles.size(), inst_left = ii < room.active.size();
    if (!tile_left && !inst_left && pd <= kParticlesDone) break;
    CInstance* inst = inst_left ? room.active[ii].get() : nullptr;
    if (inst && (inst->destroyed || !inst->visible)) {
      ++ii;
      continue;
    }
    if (tile_left && !room.tiles[ti].visible) {
      ++ti;
      continue;
    }
    const double tile_depth = tile_left ? room.tiles[ti].depth : 0;
    if ((inst && pd < inst->depth) || (tile_left && pd < tile_depth) || pd <= kParticlesDone) {
      if (tile_left && (!inst || inst->depth < tile_depth)) {
        DrawTile(room.tiles[ti++], l, t, r, b);
      } else {
        ++ii;
        DrawInstance(inst);
      }
    } else {
      UseDepth(std::min(pd, 11000.0));
      g_room_draw_particles.draw_at(pd);
      pd = g_room_draw_particles.highest_depth_below(pd);
    }
  }
}

}  // namespace

void DrawRegion(CRoom& room, double l, double t, double r, double b) {
  DisplayClearDepth();
  if (room.show_background_color) DisplayClear(room.background_color, 1);
  UseDepth(12000);
  DrawLayers(room, false, l, t, r, b);
  DrawByDepth(room, l, t, r, b);
  UseDepth(-12000);
  DrawLayers(room, true, l, t, r, b);
  UseDepth(-13000);
  if (GetSprite(g_run.cursor_sprite)) {
    int mx = 0, my = 0;
    ViewsMousePosition(mx, my);
    DrawSpriteExt(g_run.cursor_sprite, g_run.cursor_subimage, mx, my, 1, 1, 0, kWhite, 1);
  }
}

// ---- The frame --------------------------------------------------------------

namespace {

void SetViewCurrent(int v) {
  g_room_draw.view_current = v;
  g_display.current_view = v;
}

void DrawViews(CRoom& room) {
  DisplaySetViewport(0, 0, g_display.render_w, g_display.render_h);
  DisplayClear(g_display.window.color, 1);
  for (int v = 0; v < kRoomViews; ++v) {
    SetViewCurrent(v);
    const CView& view = room.views[v];
    if (!view.visible) continue;
    DisplaySetViewport(view.xport, view.yport, view.wport, view.hport);
    DisplaySet2DCamera(view.xview, view.yview, view.wview, view.hview, view.angle);
    const double x = view.xview, y = view.yview, w = view.wview, h = view.hview;
    if (std::fabs(view.angle) >= 0.01) {
      // A rotated view sees beyond its rectangle: draw everything its
      // turned port could show.
      const int hw = view.wview / 2, hh = view.hview / 2;
      DrawRegion(room, x - hh, y - hw, x + w + hh, y + h + hw);
    } else {
      DrawRegion(room, x, y, x + w, y + h);
    }
  }
  // Drawing outside the Draw events of the next step lands in region
  // coordinates.
  DisplaySetViewport(0, 0, g_display.region.width, g_display.region.height);
  DisplaySet2DCamera(0, 0, g_display.region.width, g_display.region.height, 0);
}

void AppendNumber(std::string& s, std::int64_t n) {
  char digits[24];
  const auto end = std::to_chars(digits, digits + sizeof digits, n).ptr;
  s.append(digits, end);
}

}  // namespace

const std::string& RoomCaption(const CRoom& room) {
  static std::string caption;  // kept between frames: no allocation once grown
  const RRoomDrawState& s = g_room_draw;
  caption.assign(room.caption);
  if (s.show_score && (s.score_explicit || g_run.score > 0)) {
    caption += ' ';
    caption += s.caption_score.view();
    AppendNumber(caption, g_run.score);
  }
  if (s.show_lives) {
    caption += ' ';
    caption += s.caption_lives.view();
    AppendNumber(caption, g_run.lives);
  }
  if (s.show_health) {
    caption += ' ';
    caption += s.caption_health.view();
    AppendNumber(caption, RealToInt64(g_run.health));
  }
  return caption;
}

void DrawFrame() {
  CRoom* current = g_current_room;
  if (!current) return;
  CRoom& room = *current;
  UpdateViews(room);
  SortByDepth(room);
  room.SortTiles();
  if (room.views_enabled) {
    DrawViews(room);
  } else {
    SetViewCurrent(0);
    DisplaySetViewport(0, 0, room.width, room.height);
    DisplaySet2DCamera(0, 0, room.width, room.height, 0);
    DrawRegion(room, 0, 0, room.width, room.height);
  }
  const std::string& caption = RoomCaption(room);
  if (caption != g_display.window.caption) WindowSetCaption(caption);
  SetViewCurrent(0);
}

// ---- Region for the room ------------------------------------------------------

void SetRegionForRoom() {
  const CRoom* room = g_current_room;
  if (!room) return;
  std::int64_t w = room->width, h = room->height;
  if (room->views_enabled) {
    w = h = 8;
    for (const CView& view : room->views) {
      if (!view.visible) continue;
      w = std::max(w, std::int64_t{view.xport} + view.wport);
      h = std::max(h, std::int64_t{view.yport} + view.hport);
    }
  }
  const RDisplayMode mode = PlatformDisplayMode();
  w = std::min<std::int64_t>(w, mode.width), h = std::min<std::int64_t>(h, mode.height);
  if (w == g_display.region.width && h == g_display.region.height) return;
  WindowSetRegionSize(static_cast<int>(w), static_cast<int>(h), true);
  WindowDefault();
  DisplaySetRenderSize(static_cast<int>(w), static_cast<int>(h));
}

// ---- Moments of the main loop ---------------------------------------------------

void SizeWindowForRoom(bool game_start) {
  SetRegionForRoom();
  if (game_start) WindowSetVisible(true);
}

void RoomStartDraw() {
  DrawFrame();
  // Plays the transition captured at the end of the last room, if any; the
  // frame ends either way.
  TransitionPerform();
  DisplayBeginScene();
}
