/*
 * The display's window control, coordinate conversions and drawing device all read and write the
 * one g_display state. A mouse position travels from screen to region through the client rectangle
 * and the region scale, then from region to room through a view mapping slot; RegionToScreen and
 * RoomToRegion run the other way. Each window setter first records the windowed geometry, changes
 * one field and then pushes the whole window state to the platform. Each render-state setter
 * stores its flag in g_display before applying all shared states again, which is what lets device
 * creation and reset restore them.
 */
#include "graphics/Graphics_D3D.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "code/Code_Operator.h"
#include "graphics/Graphics_Surface.h"
#include "graphics/Graphics_Texture.h"
#include "platform/Platform_Display.h"
#include "platform/Platform_Files.h"
#include "platform/Platform_Image.h"
#include "platform/Platform_Render.h"
#include "platform/Platform_System.h"
#include "platform/Platform_Window.h"

// ---- Geometry ----------------------------------------------------------

namespace {
// A negative scale becomes the largest one that keeps proportions, the smaller client/region
// ratio: a 1280x720 client with a 640x480 region gives min(1.5, 2) = 1.5. Zero and positive scales
// pass through unchanged.
double EffectiveScale(int cw, int ch, int rw, int rh, double s) {
  if (s < 0) s = std::min(double(ch) / rh, double(cw) / rw);
  return s;
}

// Saturates a 64-bit sum to the int range instead of letting the narrowing wrap it.
int ClampToInt(std::int64_t v) {
  return static_cast<int>(std::clamp<std::int64_t>(v, std::numeric_limits<int>::min(),
                                                   std::numeric_limits<int>::max()));
}
int ClampWindowPosition(int v) { return std::clamp(v, -kMaxWindowSide, kMaxWindowSide); }
int ClampWindowSide(int v) { return std::clamp(v, 0, kMaxWindowSide); }
}  // namespace

// Example: 640 x 1.5 = 960. The cap is tested before rounding, so RealToInt32 only sees values
// within 0..kMaxWindowSide.
int ScaledSide(int side, double scale) {
  const double v = side * scale;
  if (!(v > 0)) return 0;  // NaN too
  if (v >= kMaxWindowSide) return kMaxWindowSide;
  return RealToInt32(v);
}

// Scale 0 stretches the region over the whole client. Otherwise it is centred: client 1280x720,
// region 640x480 and scale -1 give s = 1.5 and the rectangle (160, 0, 960, 720).
RRect32 RegionRectangle(int cw, int ch, int rw, int rh, double s) {
  if (s == 0) return {0, 0, cw, ch};
  s = EffectiveScale(cw, ch, rw, rh, s);
  const int w = ScaledSide(rw, s), h = ScaledSide(rh, s);
  return {(cw - w) / 2, (ch - h) / 2, w, h};
}

void ScreenToRegion(int mx, int my, int ox, int oy, int cw, int ch, int rw, int rh, double s,
                    int& x, int& y) {
  // Stretched: each axis is scaled separately by region/client, and a zero client side gives 0
  // instead of a division by zero.
  if (s == 0) {
    x = cw ? RealToInt32((double(mx) - ox) * rw / cw) : 0;
    y = ch ? RealToInt32((double(my) - oy) * rh / ch) : 0;
    return;
  }
  s = EffectiveScale(cw, ch, rw, rh, s);
  // A negative scale with a zero client side yields 0 here, which would divide by zero below, so
  // both results are 0.
  if (s == 0) {
    x = y = 0;
    return;
  }
  const int offx = (cw - ScaledSide(rw, s)) / 2, offy = (ch - ScaledSide(rh, s)) / 2;
  // Client origin and centring offset come off, then the scale is undone. With the example above,
  // a mouse 1120 pixels right of the client origin gives (1120 - 160) / 1.5 = 640.
  x = RealToInt32((double(mx) - ox - offx) / s);
  y = RealToInt32((double(my) - oy - offy) / s);
}

void RegionToScreen(int x, int y, int ox, int oy, int cw, int ch, int rw, int rh, double s, int& sx,
                    int& sy) {
  // Sums in 64 bits: a far region position scaled up must not wrap them.
  if (s == 0) {
    sx = ClampToInt(std::int64_t{ox} + RealToInt32(double(x) * cw / rw));
    sy = ClampToInt(std::int64_t{oy} + RealToInt32(double(y) * ch / rh));
    return;
  }
  s = EffectiveScale(cw, ch, rw, rh, s);
  // Client origin plus half the client, plus the scaled position, minus half the scaled region.
  // Region x 640 in the example gives 640 + 960 - 480 = 1120, the inverse of ScreenToRegion.
  const auto along = [s](int o, int c, int r, int v) {
    return ClampToInt(std::int64_t{o} + c / 2 + RealToInt32(v * s) -
                      std::int64_t{ScaledSide(r, s)} / 2);
  };
  sx = along(ox, cw, rw, x);
  sy = along(oy, ch, rh, y);
}

void RegionToRoom(int v, int rx, int ry, int& x, int& y) {
  x = rx, y = ry;
  // A bad slot, an inactive one or a zero port size leaves the region position as it is.
  if (v < 0 || v >= kViewMappings) return;
  const RViewMapping& m = g_display.views[v];
  if (!m.active || m.port_w == 0 || m.port_h == 0) return;
  // Port offset scaled to view units: port width 640 showing view width 320 turns rx 100 (port_x
  // 0) into t = 50.
  const double t = (rx - m.port_x) * m.view_w / m.port_w;
  const double u = (ry - m.port_y) * m.view_h / m.port_h;
  // Angles under 0.01 degrees count as unrotated. Otherwise the point is turned by -angle about
  // the view's centre before view_x/view_y are added.
  if (std::fabs(m.angle) < 0.01) {
    x = RealToInt32(t + m.view_x);
    y = RealToInt32(u + m.view_y);
    return;
  }
  const double th = -m.angle * M_PI / 180, t2 = t - m.view_w / 2, u2 = u - m.view_h / 2;
  x = RealToInt32(std::cos(th) * t2 + std::sin(th) * u2 + m.view_w / 2 + m.view_x);
  y = RealToInt32(m.view_h / 2 + m.view_y - std::sin(th) * t2 + std::cos(th) * u2);
}

void RoomToRegion(int v, double x, double y, int& rx, int& ry) {
  rx = RealToInt32(x), ry = RealToInt32(y);
  if (v < 0 || v >= kViewMappings) return;
  const RViewMapping& m = g_display.views[v];
  // A zero view size would divide by zero, so such a slot leaves the rounded room position.
  if (!m.active || m.view_w == 0 || m.view_h == 0) return;
  const double t = (x - m.view_x) * m.port_w / m.view_w;
  const double u = (y - m.view_y) * m.port_h / m.view_h;
  if (std::fabs(m.angle) < 0.01) {
    rx = RealToInt32(t + m.port_x);
    ry = RealToInt32(u + m.port_y);
    return;
  }
  // Inverse of RegionToRoom: scaled into port units, then turned by +angle about the port's
  // centre.
  const double th = m.angle * M_PI / 180, t2 = t - m.port_w / 2, u2 = u - m.port_h / 2;
  rx = RealToInt32(std::cos(th) * t2 + m.port_w / 2 + m.port_x + std::sin(th) * u2);
  ry = RealToInt32(m.port_h / 2 + m.port_y - std::sin(th) * t2 + std::cos(th) * u2);
}

void MouseRegionPosition(int& x, int& y) {
  int mx, my;
  PlatformMouseScreen(mx, my);
  const RWindowRect c = PlatformWindowClient();
  ScreenToRegion(mx, my, c.x, c.y, c.w, c.h, g_display.region.width, g_display.region.height,
                 g_display.region.scale, x, y);
}

void ViewsMousePosition(int& x, int& y) {
  int rx, ry;
  MouseRegionPosition(rx, ry);
  x = rx, y = ry;
  bool any = false;
  // Slots are tried from highest to lowest and the first whose view rectangle contains the
  // converted point wins. When none contains it, x and y keep the conversion through the lowest
  // active slot, the last one tried.
  for (int v = kViewMappings - 1; v >= 0; --v) {
    const RViewMapping& m = g_display.views[v];
    if (!m.active) continue;
    any = true;
    RegionToRoom(v, rx, ry, x, y);
    if (m.view_x <= x && x < m.view_x + m.view_w && m.view_y <= y && y < m.view_y + m.view_h)
      return;
  }
  if (!any) x = rx, y = ry;
}

// ---- Window ------------------------------------------------------------

void RememberGeometry() {
  RWindowState& w = g_display.window;
  // Nothing is recorded in fullscreen, which keeps the windowed rectangle for the way back.
  // Nothing is recorded either while busy is set, as it is during ApplyWindowState.
  if (w.fullscreen || w.busy) return;
  const RWindowRect c = PlatformWindowClient();
  w.client_x = c.x, w.client_y = c.y, w.client_w = c.w, w.client_h = c.h;
  int fw = 0, fh = 0;
  PlatformWindowFrame(fw, fh);
  w.frame_w = fw, w.frame_h = fh;
}

// The style goes first. The stored client rectangle is applied only when windowed, so in
// fullscreen it waits for the return to a window.
void ApplyWindowState() {
  RWindowState& w = g_display.window;
  w.busy = true;
  PlatformWindowSetStyle(w.fullscreen, w.show_border, w.sizeable);
  if (!w.fullscreen) PlatformWindowSetClient({w.client_x, w.client_y, w.client_w, w.client_h});
  w.busy = false;
}

void WindowSetFullscreen(bool on) {
  // Geometry is recorded before the flag flips, while the window is still in its old mode.
  if (on == g_display.window.fullscreen) return;
  RememberGeometry();
  g_display.window.fullscreen = on;
  ApplyWindowState();
}

void WindowSetShowBorder(bool on) {
  RememberGeometry();
  g_display.window.show_border = on;
  ApplyWindowState();
}

void WindowSetShowIcons(bool on) {
  RememberGeometry();
  g_display.window.show_icons = on;
  ApplyWindowState();
}

void WindowSetSizeable(bool on) {
  RememberGeometry();
  g_display.window.sizeable = on;
  ApplyWindowState();
}

void WindowSetStayOnTop(bool on) {
  // Goes straight to the platform, without recording or applying the window geometry.
  g_display.window.stay_on_top = on;
  PlatformWindowSetStayOnTop(on);
}

namespace {
// The client size raised to at least the scaled region (fixed scales only).
void RaiseToRegion(int& w, int& h) {
  // Only fixed scales raise the size: scale 2 with a 640x480 region raises 800x600 to 1280x960.
  const double s = g_display.region.scale;
  if (s <= 0) return;
  w = std::max(w, ScaledSide(g_display.region.width, s));
  h = std::max(h, ScaledSide(g_display.region.height, s));
}
}  // namespace

void WindowSetPosition(int x, int y) {
  RememberGeometry();
  g_display.window.client_x = ClampWindowPosition(x);
  g_display.window.client_y = ClampWindowPosition(y);
  ApplyWindowState();
}

void WindowSetSize(int w, int h) {
  RememberGeometry();
  // Sides are clamped before the raise, so the raise is bounded by ScaledSide's own cap.
  w = ClampWindowSide(w), h = ClampWindowSide(h);
  RaiseToRegion(w, h);
  g_display.window.client_w = w, g_display.window.client_h = h;
  ApplyWindowState();
}

void WindowSetRectangle(int x, int y, int w, int h) {
  RememberGeometry();
  w = ClampWindowSide(w), h = ClampWindowSide(h);
  RaiseToRegion(w, h);
  RWindowState& s = g_display.window;
  s.client_x = ClampWindowPosition(x), s.client_y = ClampWindowPosition(y);
  s.client_w = w, s.client_h = h;
  ApplyWindowState();
}

void WindowCenter() {
  // Recorded first so the client size used for centring is the window's current one. Positions may
  // go negative when the window is larger than the display.
  RememberGeometry();
  const RDisplayMode m = PlatformDisplayMode();
  WindowSetPosition((m.width - g_display.window.client_w) / 2,
                    (m.height - g_display.window.client_h) / 2);
}

void WindowDefault() {
  // For stretched or proportional scales the window takes the unscaled region size; a fixed scale
  // multiplies it first.
  const double s = g_display.region.scale;
  int w = g_display.region.width, h = g_display.region.height;
  if (s > 0) w = ScaledSide(w, s), h = ScaledSide(h, s);
  const RDisplayMode m = PlatformDisplayMode();
  WindowSetRectangle((m.width - w) / 2, (m.height - h) / 2, w, h);
}

namespace {
void AdaptToRegion(bool adapt) {
  const double s = g_display.region.scale;
  // Only fixed scales adapt the window. With adapt the window takes exactly the scaled region
  // size; without it the window only grows, when smaller on either side.
  if (s <= 0) return;
  const int w = ScaledSide(g_display.region.width, s), h = ScaledSide(g_display.region.height, s);
  const RWindowRect c = PlatformWindowClient();
  const RWindowState& ws = g_display.window;
  // In fullscreen the live client is the screen, so the remembered windowed size is compared
  // instead.
  const int cw = ws.fullscreen ? ws.client_w : c.w, ch = ws.fullscreen ? ws.client_h : c.h;
  if (adapt)
    WindowSetSize(w, h);
  else if (cw < w || ch < h)
    WindowSetSize(std::max(cw, w), std::max(ch, h));
}
}  // namespace

void WindowSetRegionSize(int w, int h, bool adapt) {
  // Non-positive sides keep the current value.
  if (w > 0) g_display.region.width = w;
  if (h > 0) g_display.region.height = h;
  AdaptToRegion(adapt);
}

void WindowSetRegionScale(double scale, bool adapt) {
  g_display.region.scale = scale;
  AdaptToRegion(adapt);
}

void WindowSetVisible(bool visible) {
  g_display.window.visible = visible;
  PlatformWindowSetVisible(visible);
  // The geometry is recorded after the visibility change.
  RememberGeometry();
}

void WindowSetCaption(const std::string& caption) {
  g_display.window.caption = caption;
  PlatformWindowSetCaption(caption);
}

void WindowSetCursor(int shape) {
  g_display.window.cursor = shape;
  // Shape -1 hides the cursor; any other shape shows it.
  g_display.window.show_cursor = shape != -1;
  PlatformWindowSetCursor(shape);
}

void WindowSetColor(std::int32_t color) { g_display.window.color = color; }

// ---- Device ------------------------------------------------------------

namespace {
const char* kBadDepth =
    "This program requires 16-bit (High Color) or 32-bit (Full Color) mode. Please change this in "
    "your display properties and run again.";
const char* kNoSurfaces =
    "Failed to initialize drawing surfaces. Please check that your graphics card meets the "
    "minimum requirements and that your drivers are up-to-date. If your graphics card has little "
    "memory, try switching your computer to a lower resolution.";

void ShowDisplayMessage(const char* text) {
  PlatformShowMessage("", text, PlatformHeadless() || !PlatformVideoReady());
}

// 0xFF000000 is opaque black in ARGB.
void ClearToBlack() { RenderDevice().Clear(0xFF000000u); }
}  // namespace

bool DisplayDeviceExists() { return RenderDevice().Exists(); }

bool DisplayCreateDevice(int width, int height, bool vsync) {
  const RDisplayMode mode = PlatformDisplayMode();
  g_display.vsync = vsync;
  // The render size is clamped to the display mode and stored even when the checks below fail.
  g_display.render_w = std::min(width, mode.width);
  g_display.render_h = std::min(height, mode.height);
  if (mode.bits != 16 && mode.bits != 32) {
    ShowDisplayMessage(kBadDepth);
    return false;
  }
  // Without a window or video, the device is created with no window handle.
  const bool own = PlatformHeadless() || !PlatformVideoReady();
  if (!RenderDevice().Create(own ? nullptr : PlatformMainWindow(), mode.width, mode.height)) {
    ShowDisplayMessage(kNoSurfaces);
    return false;
  }
  RenderDevice().SetVSync(vsync);
  ClearToBlack();
  // A new device gets a viewport and 2D camera covering the render size, empty texture and surface
  // tables, and every shared state including the repeat flag.
  DisplaySetViewport(0, 0, g_display.render_w, g_display.render_h);
  DisplaySet2DCamera(0, 0, g_display.render_w, g_display.render_h, 0);
  TextureTableClear();
  SurfaceTableClear();
  DisplayApplyRenderStates();
  return true;
}

bool DisplayResetDevice() {
  if (!RenderDevice().Exists()) return false;
  // Render targets do not survive a reset: every surface goes first.
  SurfaceFreeAll();
  const RDisplayMode mode = PlatformDisplayMode();
  // The viewport is read before the reset and set again after it. The view and projection
  // transforms are not set again here.
  const RRect viewport = RenderDevice().Viewport();
  if (!RenderDevice().Reset(mode.width, mode.height)) return false;
  ClearToBlack();
  RenderDevice().SetViewport(viewport.x, viewport.y, viewport.w, viewport.h);
  DisplayApplyRenderStates();
  return true;
}

void DisplayReleaseDevice() {
  // Surfaces and textures go before the device that holds them; the display mode is restored last.
  SurfaceFreeAll();
  TextureTableClear();
  RenderDevice().Release();
  PlatformRestoreDisplayMode();
}

void DisplaySetRenderSize(int w, int h) {
  const RDisplayMode mode = PlatformDisplayMode();
  w = std::min(w, mode.width), h = std::min(h, mode.height);
  // An unchanged size leaves the viewport and camera alone.
  if (w == g_display.render_w && h == g_display.render_h) return;
  g_display.render_w = w, g_display.render_h = h;
  DisplaySetViewport(0, 0, w, h);
  DisplaySet2DCamera(0, 0, w, h, 0);
}

void DisplaySetViewport(int x, int y, int w, int h) { RenderDevice().SetViewport(x, y, w, h); }

void DisplaySet2DCamera(double x, double y, double w, double h, double angle) {
  DisplaySetCamera(x, y, w, h, angle, g_display.mode_3d && g_display.perspective);
}

void DisplaySetCamera(double x, double y, double w, double h, double angle, bool perspective) {
  // The up vector is turned by -angle, so a positive angle turns the picture the way the view
  // mapping's rotation does.
  const double th = -angle * M_PI / 180;
  const float cx = float(x + w / 2), cy = float(y + h / 2);
  const RVector3 up{float(std::sin(th)), float(std::cos(th)), 0};
  CRenderDevice& d = RenderDevice();
  if (perspective) {
    // The eye stands at distance w in front of the rectangle's centre.
    d.SetTransform(RTransform::View, MatrixLookAtLH({cx, cy, float(-w)}, {cx, cy, 0}, up));
    d.SetTransform(RTransform::Projection, MatrixPerspectiveLH(1, float(h / w), 1, 32000));
  } else {
    // The eye at z -16000 matches the depth range of the 2D drawing, and the negative height makes
    // y grow downwards.
    d.SetTransform(RTransform::View, MatrixLookAtLH({cx, cy, -16000}, {cx, cy, 0}, up));
    d.SetTransform(RTransform::Projection, MatrixOrthoLH(float(w), float(-h), 1, 32000));
  }
}

void DisplayBeginScene() {}

namespace {
// Callbacks set by DisplaySetOverlay; both null means no overlay.
struct ROverlay {
  void (*prepare)() = nullptr;
  void (*draw)(void*) = nullptr;
};
ROverlay g_overlay;
}  // namespace

void DisplaySetOverlay(void (*prepare)(), void (*draw)(void*)) { g_overlay = {prepare, draw}; }

void DisplayEndFrame() {
  CRenderDevice& d = RenderDevice();
  if (!d.Exists()) return;
  // prepare runs before the client rectangle is read.
  if (g_overlay.prepare) g_overlay.prepare();  // may end the overlay
  const RWindowRect c = PlatformWindowClient();
  const RRect32 r = RegionRectangle(c.w, c.h, g_display.region.width, g_display.region.height,
                                    g_display.region.scale);
  // With vsync on, presenting waits for the vertical blank itself.
  if (!d.Present({0, 0, g_display.render_w, g_display.render_h}, {r.x, r.y, r.w, r.h}, c.w, c.h,
                 GameColorToArgb(g_display.window.color), g_overlay.draw, nullptr))
    DisplayResetDevice();
}

void DisplayRepresent(void (*overlay)(void*), void* context) {
  CRenderDevice& d = RenderDevice();
  if (!d.Exists()) return;
  const RWindowRect c = PlatformWindowClient();
  const RRect32 r = RegionRectangle(c.w, c.h, g_display.region.width, g_display.region.height,
                                    g_display.region.scale);
  // Unlike DisplayEndFrame, a failed present here is not followed by a reset.
  d.Present({0, 0, g_display.render_w, g_display.render_h}, {r.x, r.y, r.w, r.h}, c.w, c.h,
            GameColorToArgb(g_display.window.color), overlay, context);
}

void DisplayClear(std::int32_t color, double alpha) {
  // Alpha 0..1 becomes 0..255 and is clamped, so 2.0 gives 255; the colour's own alpha byte is
  // replaced by it.
  const std::uint32_t a = std::uint32_t(std::clamp(RealToInt32(alpha * 255), 0, 255));
  RenderDevice().Clear((GameColorToArgb(color) & 0xFFFFFFu) | (a << 24));
}

void DisplayClearDepth() {
  // The depth buffer is cleared only in 3D mode.
  if (g_display.mode_3d) RenderDevice().ClearDepth();
}

namespace {
// Applies the shared render states. The repeat flag reaches the device only
// when asked (device creation and reset, texture_set_repeat): textured quads
// switch the device to clamped addressing and it stays so until then.
void ApplyRenderStates(bool with_repeat_flag) {
  CRenderDevice& d = RenderDevice();
  if (!d.Exists()) return;
  const RDisplayState& s = g_display;
  d.SetBlend({s.blend_src, s.blend_dst});
  d.SetSampler({s.interpolation, with_repeat_flag ? s.texture_repeat : d.Sampler().wrap});
  RRasterState r;
  // Depth and alpha tests both follow 3D mode together with the hidden flag, so 2D drawing never
  // depth-tests.
  r.depth_test = s.mode_3d && s.hidden;
  r.alpha_test = s.mode_3d && s.hidden;
  r.alpha_ref = 0;
  r.cull_ccw = s.culling;
  r.flat = !s.smooth_shading;
  d.SetRaster(r);
  RShadeState sh;
  sh.texture_blend = s.texture_blending;
  sh.lighting = s.lighting;
  sh.fog = s.fog;
  sh.fog_color = GameColorToArgb(s.fog_color);
  sh.fog_start = float(s.fog_start);
  sh.fog_end = float(s.fog_end);
  d.SetShade(sh);
}
}  // namespace

void DisplayApplyRenderStates() { ApplyRenderStates(true); }

void DisplaySetBlend(int src, int dst) {
  g_display.blend_src = src, g_display.blend_dst = dst;
  ApplyRenderStates(false);
}
void DisplaySetInterpolation(bool on) {
  g_display.interpolation = on;
  ApplyRenderStates(false);
}
void DisplaySetTextureBlending(bool on) {
  g_display.texture_blending = on;
  ApplyRenderStates(false);
}
void DisplaySetTextureRepeat(bool on) {
  // The only setter that passes the repeat flag through to the device sampler.
  g_display.texture_repeat = on;
  DisplayApplyRenderStates();
}
void DisplaySetHidden(bool on) {
  g_display.hidden = on;
  ApplyRenderStates(false);
}
void DisplaySetCulling(bool on) {
  g_display.culling = on;
  ApplyRenderStates(false);
}
void DisplaySetLighting(bool on) {
  g_display.lighting = on;
  ApplyRenderStates(false);
}
void DisplaySetShading(bool smooth) {
  g_display.smooth_shading = smooth;
  ApplyRenderStates(false);
}
void DisplaySetFog(bool on, std::int32_t color, double start, double end) {
  g_display.fog = on, g_display.fog_color = color;
  g_display.fog_start = start, g_display.fog_end = end;
  ApplyRenderStates(false);
}

CBitmap32 DisplayCapture(int x, int y, int w, int h) {
  CRenderDevice& d = RenderDevice();
  if (!d.Exists()) return CBitmap32();
  // Negative x or y is raised to 0 without shrinking the width or height: x -10 with w 20 reads
  // columns 0..19. The far edges are then cut to the render size.
  x = std::max(x, 0), y = std::max(y, 0);
  w = std::min(w, g_display.render_w - x), h = std::min(h, g_display.render_h - y);
  if (w <= 0 || h <= 0) return CBitmap32();
  CBitmap32 b(w, h);
  const RTextureHandle target = d.RenderTarget();
  // Pixels are read from the default target (0), then the target that was current is put back.
  d.SetRenderTarget(0);
  const bool ok = d.ReadPixels(x, y, w, h, b.Pixels());
  d.SetRenderTarget(target);
  // A failed read gives an empty bitmap, as does a rectangle cut to nothing.
  return ok ? b : CBitmap32();
}

std::int32_t DisplayPixel(int x, int y) {
  const CBitmap32 b = DisplayCapture(x, y, 1, 1);
  // An empty capture, off the render area or without a device, gives 0.
  return b.Exists() ? ArgbToGameColor(b.At(0, 0)) : 0;
}

bool SaveBitmapFile(const std::string& file, const CBitmap32& image) {
  if (!image.Exists()) return false;
  // Through the atomic writer: a failed write keeps the old picture whole.
  const auto bytes = EncodeBmp32(image.Width(), image.Height(), image.Pixels());
  return PlatformWriteFileAtomic(
      file, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}
