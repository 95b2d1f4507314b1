// Room drawing: the frame of each step. Views follow their instances, the
// room is drawn once through each visible view (or once as a whole), and the
// window caption is rebuilt from the room caption, score, lives and health.
// Drawing a region fills it with the background colour, draws the background
// layers, then the tiles, instances and particle systems from the deepest to
// the nearest, the foreground layers and the cursor sprite. This unit also
// sizes the region when a room starts.
#pragma once

#include <string>

class CRoom;

// The particle systems drawn with the room, between the instances by depth.
// The particle layer sits above drawing, so it installs its systems here;
// the defaults answer that there are none.
inline constexpr double kNoParticles = -1e9;
struct RoomDrawParticles {
  // The highest depth of such a system strictly below `below`, or
  // kNoParticles when there is none.
  double (*highest_depth_below)(double below) = [](double) { return kNoParticles; };
  // Draws every such system whose depth differs from `depth` by less than 0.01.
  void (*draw_at)(double depth) = [](double) {};
};
extern RoomDrawParticles g_room_draw_particles;

// View following (only with views on), then the eight view mapping slots of
// the display are filled from the visible views (all cleared when views are
// off).
void UpdateViews(CRoom& room);
// The whole frame of the current room: views, sorting, every view (or the
// whole room), caption. Nothing without a current room.
void DrawFrame();
// The room content inside the room rectangle (left, top) .. (right, bottom)
// with the viewport and camera already set.
void DrawRegion(CRoom& room, double left, double top, double right, double bottom);
// The caption of the window for a room: the room caption with the score,
// lives and health as the caption settings ask.
const std::string& RoomCaption(const CRoom& room);
// Region size for the current room (room start, and changes of its views):
// from the ports of the visible views or from the room size.
void SetRegionForRoom();
// Room start: the region for the room, and the window shown at game start.
void SizeWindowForRoom(bool game_start);
// The first frame of a room, drawn and presented.
void RoomStartDraw();
