/*
 * Runs the window side of the platform layer on SDL: PlatformInitVideo must succeed before any
 * window exists, and the main window is made on first request. PlatformProcessMessages polls SDL,
 * lets an optional filter consume raw events, translates the rest into RPlatformEvent values and
 * hands them, with any queued events, to one handler through Deliver, which also records key
 * states for PlatformKeyIsDown. Around this sit a microsecond clock relative to
 * PlatformClockStart, a wait that keeps pumping messages, borderless picture windows drawn from
 * ARGB pixels, and BMP decoding into such pixels.
 */
#include "platform/Platform_Window.h"

#include <SDL.h>
#include <SDL_shape.h>

#include <cstring>
#include <deque>

#include "platform/Platform_System.h"

namespace {

bool g_video_ready = false;
// Set by PlatformInitVideo; while true the main window is never shown, picture windows are not
// made and the screen size reads as 1920x1080.
bool g_headless = false;
SDL_Window* g_main_window = nullptr;
PlatformEventHandler g_event_handler = nullptr;
// Reading of PlatformMicroseconds at PlatformClockStart; zero until then, so PlatformClockNow
// returns the raw clock before it.
std::int64_t g_clock_origin = 0;
std::deque<RPlatformEvent> g_queued;  // generated messages awaiting delivery
// Indexed by virtual-key number and written only by Deliver, so posted and queued key events
// update it as well as real ones.
bool g_key_down[256] = {};            // key states as the key messages told them

struct KeyMapping {
  SDL_Keycode sdl;
  int vk;
};

// Keys whose virtual-key numbers do not follow from their characters.
constexpr KeyMapping kKeys[] = {
    {SDLK_BACKSPACE, 8},    {SDLK_TAB, 9},          {SDLK_RETURN, 13},      {SDLK_KP_ENTER, 13},
    {SDLK_LSHIFT, 16},      {SDLK_RSHIFT, 16},      {SDLK_LCTRL, 17},       {SDLK_RCTRL, 17},
    {SDLK_LALT, 18},        {SDLK_RALT, 18},        {SDLK_PAUSE, 19},       {SDLK_CAPSLOCK, 20},
    {SDLK_ESCAPE, 27},      {SDLK_SPACE, 32},       {SDLK_PAGEUP, 33},      {SDLK_PAGEDOWN, 34},
    {SDLK_END, 35},         {SDLK_HOME, 36},        {SDLK_LEFT, 37},        {SDLK_UP, 38},
    {SDLK_RIGHT, 39},       {SDLK_DOWN, 40},        {SDLK_PRINTSCREEN, 44}, {SDLK_INSERT, 45},
    {SDLK_DELETE, 46},      {SDLK_LGUI, 91},        {SDLK_RGUI, 92},        {SDLK_APPLICATION, 93},
    {SDLK_KP_0, 96},        {SDLK_KP_1, 97},        {SDLK_KP_2, 98},        {SDLK_KP_3, 99},
    {SDLK_KP_4, 100},       {SDLK_KP_5, 101},       {SDLK_KP_6, 102},       {SDLK_KP_7, 103},
    {SDLK_KP_8, 104},       {SDLK_KP_9, 105},       {SDLK_KP_MULTIPLY, 106}, {SDLK_KP_PLUS, 107},
    {SDLK_KP_MINUS, 109},   {SDLK_KP_PERIOD, 110},  {SDLK_KP_DIVIDE, 111},  {SDLK_NUMLOCKCLEAR, 144},
    {SDLK_SCROLLLOCK, 145}, {SDLK_SEMICOLON, 186},  {SDLK_EQUALS, 187},     {SDLK_COMMA, 188},
    {SDLK_MINUS, 189},      {SDLK_PERIOD, 190},     {SDLK_SLASH, 191},      {SDLK_BACKQUOTE, 192},
    {SDLK_LEFTBRACKET, 219}, {SDLK_BACKSLASH, 220}, {SDLK_RIGHTBRACKET, 221}, {SDLK_QUOTE, 222},
};

// Maps SDL's left, right and middle buttons to 1, 2 and 3; any other button gives 0, which
// Translate drops.
int MouseButton(Uint8 sdl_button) {
  switch (sdl_button) {
    case SDL_BUTTON_LEFT: return 1;
    case SDL_BUTTON_RIGHT: return 2;
    case SDL_BUTTON_MIDDLE: return 3;
    default: return 0;
  }
}

// Updates key state before calling the handler, so the handler already sees the new state through
// PlatformKeyIsDown; key numbers outside 0..255 are passed on but not recorded, and with no
// handler set only the key state is kept.
void Deliver(const RPlatformEvent& event) {
  if ((event.kind == PlatformEventKind::KeyDown || event.kind == PlatformEventKind::KeyUp) &&
      event.key >= 0 && event.key < 256)
    g_key_down[event.key] = event.kind == PlatformEventKind::KeyDown;
  if (g_event_handler) g_event_handler(event);
}

// The character a key types by itself when the text input does not report
// it: the control characters of backspace, tab, enter and escape.
int ControlCharacter(SDL_Keycode sym) {
  switch (sym) {
    case SDLK_BACKSPACE: return 8;
    case SDLK_TAB: return 9;
    case SDLK_RETURN:
    case SDLK_KP_ENTER: return 13;
    case SDLK_ESCAPE: return 27;
    default: return 0;
  }
}

// Typed text arrives as UTF-8; the game sees 8-bit characters, so code points
// beyond 255 become '?'.
void DeliverText(const char* text) {
  const auto* p = reinterpret_cast<const unsigned char*>(text);
  while (*p) {
    unsigned code = *p;
    // The lead byte gives the count of continuation bytes, and 0x3F >> extra masks its payload
    // bits (0x1F, 0x0F or 0x07); a lone byte from 0x80 to 0xBF is delivered as its own value.
    int extra = code >= 0xF0 ? 3 : code >= 0xE0 ? 2 : code >= 0xC0 ? 1 : 0;
    code = extra ? code & (0x3F >> extra) : code;
    ++p;
    // Stops early at a byte that is not a continuation, which then starts the next character.
    // Example: C3 A9 gives (0x03 << 6) | 0x29 = 0xE9, delivered as 233; E2 82 AC gives 0x20AC,
    // delivered as '?'.
    for (; extra > 0 && (*p & 0xC0) == 0x80; --extra, ++p) code = (code << 6) | (*p & 0x3F);
    RPlatformEvent out;
    out.kind = PlatformEventKind::Char;
    out.key = code < 256 ? static_cast<int>(code) : '?';
    Deliver(out);
  }
}

void Translate(const SDL_Event& e) {
  RPlatformEvent out;
  switch (e.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP:
      out.kind = e.type == SDL_KEYDOWN ? PlatformEventKind::KeyDown : PlatformEventKind::KeyUp;
      // Keys without a virtual-key number produce no KeyDown or KeyUp.
      out.key = PlatformVirtualKey(e.key.keysym.sym);
      if (out.key) Deliver(out);
      if (e.type == SDL_KEYDOWN) {
        // Backspace, tab, enter and escape also yield a Char on key down, since the text input
        // does not carry them.
        if (const int c = ControlCharacter(e.key.keysym.sym)) {
          RPlatformEvent typed;
          typed.kind = PlatformEventKind::Char;
          typed.key = c;
          Deliver(typed);
        }
      }
      break;
    case SDL_TEXTINPUT:
      DeliverText(e.text.text);
      break;
    case SDL_MOUSEMOTION:
      out.kind = PlatformEventKind::MouseMove;
      out.x = e.motion.x;
      out.y = e.motion.y;
      Deliver(out);
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      out.kind = e.type == SDL_MOUSEBUTTONDOWN ? PlatformEventKind::MouseDown : PlatformEventKind::MouseUp;
      out.button = MouseButton(e.button.button);
      out.x = e.button.x;
      out.y = e.button.y;
      if (out.button) Deliver(out);
      break;
    case SDL_MOUSEWHEEL:
      // Only the vertical direction is reported, one event per SDL wheel event whatever its
      // amount; horizontal scrolling gives nothing.
      if (e.wheel.y == 0) break;
      out.kind = e.wheel.y > 0 ? PlatformEventKind::WheelUp : PlatformEventKind::WheelDown;
      Deliver(out);
      break;
    case SDL_QUIT:
      out.kind = PlatformEventKind::Close;
      Deliver(out);
      break;
    case SDL_WINDOWEVENT:
      // Window events of other windows, such as picture windows, are ignored.
      if (!g_main_window || e.window.windowID != SDL_GetWindowID(g_main_window)) break;
      switch (e.window.event) {
        case SDL_WINDOWEVENT_CLOSE: out.kind = PlatformEventKind::Close; break;
        case SDL_WINDOWEVENT_FOCUS_GAINED: out.kind = PlatformEventKind::FocusGained; break;
        case SDL_WINDOWEVENT_FOCUS_LOST: out.kind = PlatformEventKind::FocusLost; break;
        case SDL_WINDOWEVENT_SIZE_CHANGED:
          out.kind = PlatformEventKind::Resized;
          out.x = e.window.data1;
          out.y = e.window.data2;
          break;
        // Other window event kinds deliver nothing.
        default: return;
      }
      Deliver(out);
      break;
    default: break;
  }
}

}  // namespace

bool PlatformInitVideo(bool headless) {
  // Later calls return true without changing headless, so the first successful call decides it.
  if (g_video_ready) return true;
  g_headless = headless;
  if (headless) SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
  // The close button of the last window is a message to the game, not a
  // request to end the program.
  SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
  // Leaves SIGINT and SIGTERM to the platform's own handlers instead of SDL's.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  // On failure g_video_ready stays false, so a later call tries again.
  if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) return false;
  // Keep the OpenGL library loaded for the whole run, so that windows made
  // and destroyed (the loading window, the game window) do not load and
  // unload the driver each time. A system without it still gets windows.
  (void)SDL_GL_LoadLibrary(nullptr);
  g_video_ready = true;
  return true;
}

void PlatformQuitVideo() {
  if (!g_video_ready) return;
  // The main window goes with the subsystem; a later PlatformInitVideo and PlatformMainWindow make
  // a fresh one.
  if (g_main_window) SDL_DestroyWindow(g_main_window);
  g_main_window = nullptr;
  SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
  g_video_ready = false;
}

bool PlatformHeadless() { return g_headless; }
bool PlatformVideoReady() { return g_video_ready; }

void PlatformScreenSize(int& width, int& height) {
  SDL_DisplayMode mode;
  // Falls back to 1920x1080 when headless, before init, or when the desktop mode of display 0
  // cannot be read.
  if (g_headless || !g_video_ready || SDL_GetDesktopDisplayMode(0, &mode) != 0) {
    width = 1920;
    height = 1080;
    return;
  }
  width = mode.w;
  height = mode.h;
}

SDL_Window* PlatformMainWindow() {
  // Made on the first call after init; a failed creation leaves it null and is tried again on the
  // next call, and before PlatformInitVideo this returns null.
  if (!g_main_window && g_video_ready) {
    // The main window starts hidden and borderless; the display settings
    // give it its size when the game's graphics start.
    g_main_window = SDL_CreateWindow("", 0, 0, 1, 1,
                                     SDL_WINDOW_HIDDEN | SDL_WINDOW_BORDERLESS | SDL_WINDOW_OPENGL);
  }
  return g_main_window;
}

void PlatformShowMainWindow(bool visible) {
  SDL_Window* window = PlatformMainWindow();
  // Headless runs never show it.
  if (!window || g_headless) return;
  if (visible)
    SDL_ShowWindow(window);
  else
    SDL_HideWindow(window);
}

void PlatformSetEventHandler(PlatformEventHandler handler) { g_event_handler = handler; }

namespace {
bool (*g_event_filter)(const void* sdl_event) = nullptr;
}  // namespace

// The filter receives an SDL_Event; returning true consumes it so Translate never sees it.
void PlatformSetEventFilter(bool (*filter)(const void* sdl_event)) { g_event_filter = filter; }

// SDL events go first, then queued events; the queue loop runs until empty, so an event queued by
// the handler during it is delivered in the same call.
void PlatformProcessMessages() {
  if (g_video_ready) {
    SDL_Event e;
    while (SDL_PollEvent(&e))
      if (!g_event_filter || !g_event_filter(&e)) Translate(e);
  }
  while (!g_queued.empty()) {
    const RPlatformEvent event = g_queued.front();
    g_queued.pop_front();
    Deliver(event);
  }
}

// Delivers at once, inside the caller, unlike PlatformQueueEvent, whose events wait for the next
// PlatformProcessMessages.
void PlatformPostEvent(const RPlatformEvent& event) { Deliver(event); }

void PlatformQueueEvent(const RPlatformEvent& event) { g_queued.push_back(event); }

// Out-of-range numbers read as not down.
bool PlatformKeyIsDown(int vk) { return vk >= 0 && vk < 256 && g_key_down[vk]; }

// Example: 'q' gives 'Q' (81), '7' stays 55, F5 gives 112 + 4 = 116; anything not matched gives 0.
int PlatformVirtualKey(std::int32_t sdl) {
  if (sdl >= 'a' && sdl <= 'z') return sdl - 'a' + 'A';
  if (sdl >= '0' && sdl <= '9') return sdl;
  if (sdl >= SDLK_F1 && sdl <= SDLK_F12) return 112 + (sdl - SDLK_F1);
  for (const KeyMapping& k : kKeys)
    if (k.sdl == sdl) return k.vk;
  return 0;
}

void PlatformClockStart() { g_clock_origin = PlatformMicroseconds(); }

std::int64_t PlatformClockNow() { return PlatformMicroseconds() - g_clock_origin; }

void PlatformWait(std::int64_t microseconds) {
  // A zero or negative wait still pumps messages once.
  if (microseconds <= 0) {
    PlatformProcessMessages();
    return;
  }
  const std::int64_t until = PlatformMicroseconds() + microseconds;
  // Sleep in short slices so the window stays responsive, then spin the last
  // stretch for precision.
  for (;;) {
    PlatformProcessMessages();
    const std::int64_t left = until - PlatformMicroseconds();
    if (left <= 0) break;
    // Example: waiting 15000 microseconds sleeps 10000, then with about 5000 left sleeps about
    // 4000, then spins the last 2000 or less while processing messages; a sleep always ends at
    // least 1000 before the deadline.
    if (left > 2000)
      PlatformSleepMicroseconds(std::min<std::int64_t>(left - 1000, 10000));
  }
}

// One borderless window showing a fixed-size ARGB picture, with its wait cursor; made by
// PlatformOpenPictureWindow and freed by PlatformClosePictureWindow.
struct RPlatformPicture {
  SDL_Window* window = nullptr;
  SDL_Cursor* cursor = nullptr;
  int width = 0, height = 0;
  bool shaped = false;  // transparent where the pixels have the key colour
  // Set once the shape has been applied, so the first update that succeeds in shaping fixes it.
  bool shape_set = false;
  // The key colour in the low 24 bits as 0xRRGGBB; the top byte is not used.
  std::uint32_t key = 0;
};

RPlatformPicture* PlatformOpenPictureWindow(int width, int height, int alpha,
                                            bool use_transparent_color, std::uint32_t transparent) {
  // Returns null when headless, before init, or for a non-positive size.
  if (g_headless || !g_video_ready || width <= 0 || height <= 0) return nullptr;
  int screen_w = 0, screen_h = 0;
  PlatformScreenSize(screen_w, screen_h);
  // Centres on the screen: a 640-wide picture on a 1920-wide screen starts at x = 640.
  const int x = (screen_w - width) / 2, y = (screen_h - height) / 2;
  const Uint32 flags = SDL_WINDOW_BORDERLESS | SDL_WINDOW_SKIP_TASKBAR;
  auto* picture = new RPlatformPicture;
  picture->width = width;
  picture->height = height;
  // A window with a colour-keyed shape where the desktop offers one.
  if (use_transparent_color) {
    picture->window = SDL_CreateShapedWindow("", static_cast<unsigned>(x), static_cast<unsigned>(y),
                                             static_cast<unsigned>(width), static_cast<unsigned>(height),
                                             flags);
    // When the shaped window cannot be made, a plain one is made below and shaped stays false.
    picture->shaped = picture->window != nullptr;
    picture->key = transparent;
  }
  if (!picture->window) picture->window = SDL_CreateWindow("", x, y, width, height, flags);
  if (!picture->window) {
    delete picture;
    return nullptr;
  }
  // Translucency where the desktop supports it; a refusal leaves it opaque.
  if (alpha < 255) (void)SDL_SetWindowOpacity(picture->window, alpha <= 0 ? 0.0f : alpha / 255.0f);
  // The wait cursor stays set until PlatformClosePictureWindow restores the default.
  picture->cursor = SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_WAIT);
  if (picture->cursor) SDL_SetCursor(picture->cursor);
  return picture;
}

void PlatformUpdatePictureWindow(RPlatformPicture* picture, const std::uint32_t* pixels) {
  if (!picture) return;
  // Wraps the caller's pixels without copying; they must hold width*height ARGB values and stay
  // valid until the blit below.
  SDL_Surface* source = SDL_CreateRGBSurfaceWithFormatFrom(
      const_cast<std::uint32_t*>(pixels), picture->width, picture->height, 32, picture->width * 4,
      SDL_PIXELFORMAT_ARGB8888);
  if (!source) return;
  // The shape comes from the first picture whose shaping succeeds; later updates change pixels but
  // not the shape, and a failed attempt is tried again on the next update.
  if (picture->shaped && !picture->shape_set) {
    SDL_WindowShapeMode mode;
    mode.mode = ShapeModeColorKey;
    // Splits the key's low 24 bits into red, green and blue, e.g. 0xFF00FF gives red 255, green 0,
    // blue 255.
    mode.parameters.colorKey = SDL_Color{static_cast<Uint8>(picture->key >> 16), static_cast<Uint8>(picture->key >> 8),
                                         static_cast<Uint8>(picture->key), 255};
    picture->shape_set = SDL_SetWindowShape(picture->window, source, &mode) == 0;
  }
  // Drawn through the window's surface; when none is available the update is skipped.
  if (SDL_Surface* target = SDL_GetWindowSurface(picture->window)) {
    SDL_BlitSurface(source, nullptr, target, nullptr);
    SDL_UpdateWindowSurface(picture->window);
  }
  SDL_FreeSurface(source);
}

void PlatformClosePictureWindow(RPlatformPicture* picture) {
  if (!picture) return;
  SDL_DestroyWindow(picture->window);
  // Restores the default cursor so the pointer does not keep the wait cursor after the window
  // closes.
  SDL_SetCursor(SDL_GetDefaultCursor());
  if (picture->cursor) SDL_FreeCursor(picture->cursor);
  delete picture;
}

bool PlatformDecodeBmp(const std::vector<std::uint8_t>& bytes, int& width, int& height,
                       std::vector<std::uint32_t>& pixels) {
  if (bytes.empty()) return false;
  // SDL reads the bytes in place; the 1 passed below makes SDL_LoadBMP_RW close this stream
  // whether or not loading succeeds.
  SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
  if (!rw) return false;
  SDL_Surface* loaded = SDL_LoadBMP_RW(rw, 1);
  if (!loaded) return false;
  // Converted to ARGB8888 whatever the file's depth, so each pixel reads as one 32-bit value.
  SDL_Surface* argb = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0);
  SDL_FreeSurface(loaded);
  if (!argb) return false;
  // width and height are written only after a successful conversion; earlier failures leave them
  // unchanged.
  width = argb->w;
  height = argb->h;
  pixels.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0);
  SDL_LockSurface(argb);
  for (int y = 0; y < height; ++y) {
    // Rows are stepped by pitch, since surface rows may be padded beyond width*4 bytes.
    const auto* row = reinterpret_cast<const std::uint32_t*>(static_cast<const std::uint8_t*>(argb->pixels) +
                                                             static_cast<std::size_t>(y) * argb->pitch);
    for (int x = 0; x < width; ++x)
      pixels[static_cast<std::size_t>(y) * width + x] = row[x] | 0xFF000000u;
  }
  SDL_UnlockSurface(argb);
  SDL_FreeSurface(argb);
  return true;
}
