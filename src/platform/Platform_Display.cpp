#include "platform/Platform_Display.h"

#include <SDL.h>
#include <SDL_syswm.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/Platform_Window.h"

namespace {
// The headless window and pointer.
struct RModel {
  RWindowRect client{0, 0, 1, 1};
  bool visible = false;
  int mouse_x = 0, mouse_y = 0;
} g_model;

SDL_Window* GameWindow() { return PlatformHeadless() ? nullptr : PlatformMainWindow(); }
}  // namespace

namespace {
// A mode the game switched to: the window shows it full screen until the
// mode is restored. The window's full-screen flags from before are kept to
// put back.
struct RModeChange {
  bool active = false;
  SDL_DisplayMode mode{};
  Uint32 window_flags = 0;
} g_change;

int BitsOf(Uint32 format) {
  const int bits = static_cast<int>(SDL_BITSPERPIXEL(format));
  return bits == 24 && SDL_BYTESPERPIXEL(format) == 4 ? 32 : bits;
}

RDisplayMode ModeOf(const SDL_DisplayMode& mode) {
  return RDisplayMode{mode.w, mode.h, BitsOf(mode.format), mode.refresh_rate};
}

bool RealDisplay() { return !PlatformHeadless() && PlatformVideoReady(); }

int WindowDisplay() {
  SDL_Window* w = GameWindow();
  const int index = w ? SDL_GetWindowDisplayIndex(w) : 0;
  return index < 0 ? 0 : index;
}

void RestoreAtExit() { PlatformRestoreDisplayMode(); }
}  // namespace

RDisplayMode PlatformDisplayMode() {
  if (!RealDisplay()) return RDisplayMode();
  if (g_change.active) return ModeOf(g_change.mode);
  SDL_DisplayMode mode;
  if (SDL_GetDesktopDisplayMode(WindowDisplay(), &mode) != 0) return RDisplayMode();
  return ModeOf(mode);
}

std::vector<RDisplayMode> PlatformDisplayModes() {
  std::vector<RDisplayMode> modes;
  if (!RealDisplay()) {
    modes.push_back(RDisplayMode());
    return modes;
  }
  const int display = WindowDisplay();
  const int n = SDL_GetNumDisplayModes(display);
  for (int i = 0; i < n; ++i) {
    SDL_DisplayMode mode;
    if (SDL_GetDisplayMode(display, i, &mode) == 0) modes.push_back(ModeOf(mode));
  }
  return modes;
}

bool PlatformChangeDisplayMode(int width, int height, int frequency, int bits, bool test_only) {
  const RDisplayMode now = PlatformDisplayMode();
  const RDisplayMode want{width > 0 ? width : now.width, height > 0 ? height : now.height,
                          bits > 0 ? bits : now.bits, frequency > 0 ? frequency : now.frequency};
  auto same = [&](const RDisplayMode& m) {
    return m.width == want.width && m.height == want.height && m.bits == want.bits &&
           m.frequency == want.frequency;
  };
  // Already in that mode (the only answer without a real display).
  if (same(now)) return true;
  if (!RealDisplay()) return false;
  const int display = WindowDisplay();
  const int n = SDL_GetNumDisplayModes(display);
  SDL_DisplayMode found{};
  bool listed = false;
  for (int i = 0; i < n && !listed; ++i)
    listed = SDL_GetDisplayMode(display, i, &found) == 0 && same(ModeOf(found));
  if (!listed) return false;
  if (test_only) return true;
  SDL_Window* w = GameWindow();
  if (!w) return false;
  const Uint32 flags =
      SDL_GetWindowFlags(w) & (SDL_WINDOW_FULLSCREEN | SDL_WINDOW_FULLSCREEN_DESKTOP);
  if (SDL_SetWindowDisplayMode(w, &found) != 0) return false;
  if (SDL_SetWindowFullscreen(w, SDL_WINDOW_FULLSCREEN) != 0) {
    SDL_SetWindowFullscreen(w, flags);
    return false;
  }
  if (!g_change.active) g_change.window_flags = flags;
  g_change.active = true;
  g_change.mode = found;
  // The desktop gets its own mode back however the program ends.
  static const bool registered = (std::atexit(&RestoreAtExit), true);
  (void)registered;
  return true;
}

void PlatformRestoreDisplayMode() {
  if (!g_change.active) return;
  g_change.active = false;
  SDL_Window* w = GameWindow();
  if (!w || !SDL_WasInit(SDL_INIT_VIDEO)) return;
  SDL_SetWindowFullscreen(w, g_change.window_flags);
}

RWindowRect PlatformWindowClient() {
  SDL_Window* w = GameWindow();
  if (!w) return g_model.client;
  RWindowRect r;
  SDL_GetWindowPosition(w, &r.x, &r.y);
  SDL_GetWindowSize(w, &r.w, &r.h);
  return r;
}

void PlatformWindowFrame(int& width, int& height) {
  width = height = 0;
  SDL_Window* w = GameWindow();
  if (!w) return;
  int top = 0, left = 0, bottom = 0, right = 0;
  if (SDL_GetWindowBordersSize(w, &top, &left, &bottom, &right) == 0) {
    width = left + right;
    height = top + bottom;
  }
}

void PlatformWindowSetClient(const RWindowRect& r) {
  SDL_Window* w = GameWindow();
  if (!w) {
    g_model.client = r;
    return;
  }
  SDL_SetWindowSize(w, r.w > 0 ? r.w : 1, r.h > 0 ? r.h : 1);
  SDL_SetWindowPosition(w, r.x, r.y);
}

void PlatformWindowSetStyle(bool fullscreen, bool border, bool sizeable) {
  SDL_Window* w = GameWindow();
  if (!w) {
    if (fullscreen) {
      const RDisplayMode m = PlatformDisplayMode();
      g_model.client = {0, 0, m.width, m.height};
    }
    return;
  }
  SDL_SetWindowFullscreen(w, fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
  if (!fullscreen) {
    SDL_SetWindowBordered(w, border ? SDL_TRUE : SDL_FALSE);
    SDL_SetWindowResizable(w, sizeable ? SDL_TRUE : SDL_FALSE);
  }
}

void PlatformWindowSetStayOnTop(bool on) {
  if (SDL_Window* w = GameWindow()) SDL_SetWindowAlwaysOnTop(w, on ? SDL_TRUE : SDL_FALSE);
}

void PlatformWindowSetCaption(const std::string& caption) {
  if (SDL_Window* w = GameWindow()) SDL_SetWindowTitle(w, caption.c_str());
}

void PlatformWindowSetVisible(bool visible) {
  g_model.visible = visible;
  PlatformShowMainWindow(visible);
}

bool PlatformWindowVisible() {
  SDL_Window* w = GameWindow();
  if (!w) return g_model.visible;
  return (SDL_GetWindowFlags(w) & SDL_WINDOW_SHOWN) != 0;
}

void PlatformWindowSetCursor(int shape) {
  if (!GameWindow()) return;
  if (shape == -1) {
    SDL_ShowCursor(SDL_DISABLE);
    return;
  }
  SDL_ShowCursor(SDL_ENABLE);
  SDL_SystemCursor id = SDL_SYSTEM_CURSOR_ARROW;
  switch (shape) {
    case -3: id = SDL_SYSTEM_CURSOR_CROSSHAIR; break;
    case -4: id = SDL_SYSTEM_CURSOR_IBEAM; break;
    case -6: id = SDL_SYSTEM_CURSOR_SIZENESW; break;
    case -7: id = SDL_SYSTEM_CURSOR_SIZENS; break;
    case -8: id = SDL_SYSTEM_CURSOR_SIZENWSE; break;
    case -9: id = SDL_SYSTEM_CURSOR_SIZEWE; break;
    case -11: id = SDL_SYSTEM_CURSOR_WAIT; break;
    case -21: id = SDL_SYSTEM_CURSOR_HAND; break;
    case -18: id = SDL_SYSTEM_CURSOR_NO; break;
    case -22: id = SDL_SYSTEM_CURSOR_SIZEALL; break;
    default: break;
  }
  static SDL_Cursor* cursors[SDL_NUM_SYSTEM_CURSORS] = {};
  if (!cursors[id]) cursors[id] = SDL_CreateSystemCursor(id);
  if (cursors[id]) SDL_SetCursor(cursors[id]);
}

void PlatformMouseScreen(int& x, int& y) {
  if (!GameWindow()) {
    x = g_model.mouse_x;
    y = g_model.mouse_y;
    return;
  }
  SDL_GetGlobalMouseState(&x, &y);
}

void PlatformMouseSetScreen(int x, int y) {
  if (!GameWindow()) {
    g_model.mouse_x = x;
    g_model.mouse_y = y;
    return;
  }
  SDL_WarpMouseGlobal(x, y);
}

void PlatformNoteMouseClient(int x, int y) {
  const RWindowRect c = PlatformWindowClient();
  g_model.mouse_x = c.x + x;
  g_model.mouse_y = c.y + y;
}

namespace {
// The GLX video-sync extension waits for the display's own vertical blank
// without presenting a frame. It is used when the window's display is X11,
// a GL context is current and the server lists the extension; Mesa's
// software renderer and Wayland do not offer it.
using GetVideoSyncFn = int (*)(unsigned int*);
using WaitVideoSyncFn = int (*)(int, int, unsigned int*);
struct RVideoSync {
  bool probed = false;
  GetVideoSyncFn get = nullptr;
  WaitVideoSyncFn wait = nullptr;
} g_video_sync;

void ProbeVideoSync(SDL_Window* window) {
  g_video_sync.probed = true;
#if defined(SDL_VIDEO_DRIVER_X11)
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) return;
  if (!SDL_GL_GetCurrentContext()) return;
  using QueryFn = const char* (*)(void*, int);
  auto query = reinterpret_cast<QueryFn>(SDL_GL_GetProcAddress("glXQueryExtensionsString"));
  if (!query) return;
  const char* list = query(info.info.x11.display, 0);
  if (!list || !std::strstr(list, "GLX_SGI_video_sync")) return;
  g_video_sync.get = reinterpret_cast<GetVideoSyncFn>(SDL_GL_GetProcAddress("glXGetVideoSyncSGI"));
  g_video_sync.wait = reinterpret_cast<WaitVideoSyncFn>(SDL_GL_GetProcAddress("glXWaitVideoSyncSGI"));
#else
  (void)window;
#endif
}

// Waits for the next blank through the extension; false when it is not
// offered or the call fails, so the caller falls back to the clock.
bool WaitVideoSync(SDL_Window* window) {
  if (!g_video_sync.probed) ProbeVideoSync(window);
  if (!g_video_sync.get || !g_video_sync.wait) return false;
  unsigned int count = 0;
  if (g_video_sync.get(&count) != 0) return false;
  return g_video_sync.wait(2, static_cast<int>((count + 1) % 2), &count) == 0;
}
}  // namespace

void PlatformWaitVerticalBlank() {
  // Without a visible window there is no blank to wait for.
  SDL_Window* window = GameWindow();
  if (!window) return;
  if (WaitVideoSync(window)) return;
  // No video-sync extension: wait for the next multiple of the display's
  // refresh period on the clock.
  const RDisplayMode m = PlatformDisplayMode();
  const int hz = m.frequency > 0 ? m.frequency : 60;
  const Uint64 period = SDL_GetPerformanceFrequency() / hz;
  const Uint64 now = SDL_GetPerformanceCounter();
  const Uint64 wait = period - now % period;
  // Rounded up, so the wait ends after the boundary: ending just before it
  // would make the next call return almost at once.
  const Uint64 freq = SDL_GetPerformanceFrequency();
  SDL_Delay(static_cast<Uint32>((wait * 1000 + freq - 1) / freq));
}
