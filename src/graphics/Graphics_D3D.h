// The display: the game window and its geometry, the region (the virtual
// screen of the room) and the rectangle it occupies in the client area, the
// conversions between screen, region and room positions through the view
// mapping table, and the drawing device with its shared render states,
// frames, presentation and capture.
#pragma once

#include <cstdint>
#include <string>

#include "data/Bitmap_Class.h"

// ---- Window and region -------------------------------------------------

struct RWindowState {
  bool fullscreen = false;
  bool show_border = true, show_icons = true, sizeable = true;
  bool stay_on_top = false;
  // The remembered windowed geometry.
  int client_x = 100, client_y = 100, client_w = 640, client_h = 480;
  int frame_w = 8, frame_h = 32;
  bool busy = false;
  bool show_cursor = true;
  int cursor = 0;
  std::int32_t color = 0;  // game colour around the region
  std::string caption;
  bool visible = false;
};

struct RRegionState {
  int width = 640, height = 480;
  double scale = 1.0;  // > 0 fixed, 0 stretched, < 0 largest that keeps proportions
};

struct RViewMapping {
  bool active = false;
  double view_x = 0, view_y = 0, view_w = 0, view_h = 0;
  double port_x = 0, port_y = 0, port_w = 0, port_h = 0;
  double angle = 0;
};
inline constexpr int kViewMappings = 32;

struct RDisplayState {
  RWindowState window;
  RRegionState region;
  RViewMapping views[kViewMappings];
  // Device.
  int render_w = 640, render_h = 480;
  bool vsync = false;
  bool mode_3d = false, perspective = false;  // owned by 3D mode
  double depth = 0;                           // z of every 2D vertex
  int current_view = 0;                       // mapping slot of the view being drawn
  // Shared render states.
  int blend_src = 5, blend_dst = 6;
  bool interpolation = true, texture_blending = true, texture_repeat = false;
  bool hidden = true, culling = false, lighting = false, smooth_shading = true;
  bool fog = false;
  std::int32_t fog_color = 0;
  double fog_start = 0, fog_end = 1.0;
};
inline RDisplayState g_display;

struct RRect32 {
  int x = 0, y = 0, w = 0, h = 0;
};
// Window sides are held to this many pixels and window positions to as many
// either side of the origin: more than any display holds, and small enough
// that positions, sides and their halves added together stay within int.
inline constexpr int kMaxWindowSide = 16384;
// side x scale in window pixels, rounded and held to 0..kMaxWindowSide
// (a region scaled beyond what any display holds, or by a NaN, is not
// wrapped into a negative size).
int ScaledSide(int side, double scale);

// The region's rectangle in a client area of cw x ch.
RRect32 RegionRectangle(int cw, int ch, int rw, int rh, double scale);
// Screen position of the mouse to region position, for a client area at
// (ox, oy) of size cw x ch.
void ScreenToRegion(int mx, int my, int ox, int oy, int cw, int ch, int rw, int rh, double scale,
                    int& x, int& y);
void RegionToScreen(int x, int y, int ox, int oy, int cw, int ch, int rw, int rh, double scale,
                    int& sx, int& sy);
// Through mapping slot v of the table; positions outside an active slot
// come back unchanged (rounded).
void RegionToRoom(int v, int rx, int ry, int& x, int& y);
void RoomToRegion(int v, double x, double y, int& rx, int& ry);
// The mouse in room coordinates through the active slots (or in region
// coordinates when none is active).
void ViewsMousePosition(int& x, int& y);
void MouseRegionPosition(int& x, int& y);

// Window operations: each remembers the windowed geometry first.
void RememberGeometry();
void ApplyWindowState();
void WindowSetFullscreen(bool on);
void WindowSetShowBorder(bool on);
void WindowSetShowIcons(bool on);
void WindowSetSizeable(bool on);
void WindowSetStayOnTop(bool on);
void WindowSetPosition(int x, int y);
void WindowSetSize(int w, int h);
void WindowSetRectangle(int x, int y, int w, int h);
void WindowCenter();
void WindowDefault();
void WindowSetRegionSize(int w, int h, bool adapt);
void WindowSetRegionScale(double scale, bool adapt);
void WindowSetVisible(bool visible);
void WindowSetCaption(const std::string& caption);
void WindowSetCursor(int shape);
void WindowSetColor(std::int32_t color);

// ---- Device ------------------------------------------------------------

// Makes the device (messages shown on failure); false fails the start.
bool DisplayCreateDevice(int width, int height, bool vsync);
bool DisplayResetDevice();
void DisplayReleaseDevice();
bool DisplayDeviceExists();
void DisplaySetRenderSize(int w, int h);
void DisplaySetViewport(int x, int y, int w, int h);
void DisplaySet2DCamera(double x, double y, double w, double h, double angle);
// The 2D camera for that rectangle, perspective (eye at distance w, y not
// turned downwards) or orthographic whatever the perspective flag says.
void DisplaySetCamera(double x, double y, double w, double h, double angle, bool perspective);
void DisplayBeginScene();
void DisplayEndFrame();
// A window of the runner's shown beside the running game: prepare runs
// before each frame the game presents, then draw draws over the frame in
// window pixels (see CRenderDevice::Present). Null for none (the default).
void DisplaySetOverlay(void (*prepare)(), void (*draw)(void* context));
// Shows the last frame again; an overlay draws over it in window pixels
// first (see CRenderDevice::Present).
void DisplayRepresent(void (*overlay)(void* context) = nullptr, void* context = nullptr);
void DisplayClear(std::int32_t color, double alpha);
void DisplayClearDepth();
void DisplayApplyRenderStates();
void DisplaySetBlend(int src, int dst);
void DisplaySetInterpolation(bool on);
void DisplaySetTextureBlending(bool on);
void DisplaySetTextureRepeat(bool on);
void DisplaySetHidden(bool on);
void DisplaySetCulling(bool on);
void DisplaySetLighting(bool on);
void DisplaySetShading(bool smooth);
void DisplaySetFog(bool on, std::int32_t color, double start, double end);
// The rectangle (x, y, w, h) of the last frame in region pixels, cut to the
// render size; empty when nothing is left.
CBitmap32 DisplayCapture(int x, int y, int w, int h);
// The game colour of a region pixel, or 0.
std::int32_t DisplayPixel(int x, int y);

// Writes a capture as a Windows bitmap; nothing when the capture is empty
// or the file cannot be written.
bool SaveBitmapFile(const std::string& file, const CBitmap32& image);
