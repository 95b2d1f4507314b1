// The display_, window_ and screen_ families, set_synchronization,
// set_automatic_draw, draw_getpixel and the texture functions; the graphics
// family registers them in its order (Function_Graphics.cpp).
#include "functions/Function_Display.h"

#include <cmath>
#include <string>

#include "code/Code_Arguments.h"
#include "code/Code_Error.h"
#include "code/Code_Function.h"
#include "data/Background_Class.h"
#include "data/Sprite_Main.h"
#include "graphics/Graphics_D3D.h"
#include "graphics/Graphics_Texture.h"
#include "graphics/Room_Draw.h"
#include "platform/Platform_Display.h"
#include "platform/Platform_Image.h"
#include "platform/Platform_Path.h"
#include "run/Instance_Class.h"
#include "run/Run_Main.h"

// Gives every handler the registry's signature; `other` and `argc` stay unnamed because no handler
// here reads them.
#define FN(name)                                                                        \
  void name([[maybe_unused]] CInstance* self, CInstance*, int, [[maybe_unused]] RValue& result, \
            [[maybe_unused]] RValue* args)

namespace {

// Script booleans are reals: 1 for true, 0 for false.
void Bool(RValue& r, bool b) { r.SetReal(b ? 1 : 0); }

// Unlike SavePicture, the capture is always written as a bitmap file, whatever the name's
// extension.
void SaveScreen(const std::string& file, int x, int y, int w, int h) {
  // The empty name is refused before the secure-mode check, so it gets its own message.
  if (file.empty()) {
    ReportActionError("Trying to save screen to empty image file name.", false);
    return;
  }
  // SecureWriteAllowed reports the refusal itself.
  if (!SecureWriteAllowed(file)) return;
  // Failures to write are ignored.
  SaveBitmapFile(PlatformResolvePath(file), DisplayCapture(x, y, w, h));
}

// The device is reset even when the mode change failed; the result is set first and only reports
// the change.
void ModeChanged(RValue& result, bool ok) {
  Bool(result, ok);
  DisplayResetDevice();
}

}  // namespace

// Any slash or backslash counts as a path: in secure mode "a.png" passes and "shots/a.png" is
// refused. The name is checked before PlatformResolvePath sees it.
bool SecureWriteAllowed(const std::string& name) {
  if (!SecureMode() || name.find_first_of("\\/") == std::string::npos) return true;
  ReportActionError("In secure mode you cannot write file " + name, false);
  return false;
}

void SavePicture(const std::string& name, const CBitmap32& image) {
  // A missing image returns quietly, with no error reported.
  if (!image.Exists() || !SecureWriteAllowed(name)) return;
  const std::string path = PlatformResolvePath(name);
  // A resolved path shorter than four characters gets an empty extension and is written as PNG.
  std::string ext = path.size() >= 4 ? path.substr(path.size() - 4) : std::string();
  // ASCII-only lowering, so "SHOT.BMP" yields ".bmp" and takes the bitmap branch.
  for (char& c : ext) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  if (ext == ".bmp")
    SaveBitmapFile(path, image);
  else
    PlatformSavePng(path, image.Width(), image.Height(), image.Pixels());
}

// The four getters read fields of the current mode from PlatformDisplayMode.
FN(F_DisplayGetWidth) { result.SetReal(PlatformDisplayMode().width); }
FN(F_DisplayGetHeight) { result.SetReal(PlatformDisplayMode().height); }
FN(F_DisplayGetColordepth) { result.SetReal(PlatformDisplayMode().bits); }
FN(F_DisplayGetFrequency) { result.SetReal(PlatformDisplayMode().frequency); }
// The parameters this handler does not set are passed as 0; the order is width, height, frequency,
// colour depth, as display_set_all shows.
FN(F_DisplaySetSize) {
  ModeChanged(result, PlatformChangeDisplayMode(ArgInt32(args[0]), ArgInt32(args[1]), 0, 0, false));
}
FN(F_DisplaySetColordepth) {
  ModeChanged(result, PlatformChangeDisplayMode(0, 0, 0, ArgInt32(args[0]), false));
}
FN(F_DisplaySetFrequency) {
  ModeChanged(result, PlatformChangeDisplayMode(0, 0, ArgInt32(args[0]), 0, false));
}
FN(F_DisplaySetAll) {
  ModeChanged(result, PlatformChangeDisplayMode(ArgInt32(args[0]), ArgInt32(args[1]),
                                                ArgInt32(args[2]), ArgInt32(args[3]), false));
}
// Only this handler passes true as the last argument, and unlike the setters no device reset
// follows.
FN(F_DisplayTestAll) {
  Bool(result, PlatformChangeDisplayMode(ArgInt32(args[0]), ArgInt32(args[1]), ArgInt32(args[2]),
                                         ArgInt32(args[3]), true));
}
// Restores the mode first and then resets the device, the same order ModeChanged uses.
FN(F_DisplayReset) {
  PlatformRestoreDisplayMode();
  DisplayResetDevice();
}
// Screen coordinates, with no window offset applied.
FN(F_DisplayMouseGetX) {
  int x, y;
  PlatformMouseScreen(x, y);
  result.SetReal(x);
}
FN(F_DisplayMouseGetY) {
  int x, y;
  PlatformMouseScreen(x, y);
  result.SetReal(y);
}
FN(F_DisplayMouseSet) { PlatformMouseSetScreen(ArgInt32(args[0]), ArgInt32(args[1])); }

FN(F_WindowSetVisible) { WindowSetVisible(ArgBool(args[0])); }
// Visibility is asked of the platform rather than read from g_display.
FN(F_WindowGetVisible) { Bool(result, PlatformWindowVisible()); }
FN(F_WindowSetFullscreen) { WindowSetFullscreen(ArgBool(args[0])); }
FN(F_WindowGetFullscreen) { Bool(result, g_display.window.fullscreen); }
FN(F_WindowSetShowborder) { WindowSetShowBorder(ArgBool(args[0])); }
FN(F_WindowGetShowborder) { Bool(result, g_display.window.show_border); }
FN(F_WindowSetShowicons) { WindowSetShowIcons(ArgBool(args[0])); }
FN(F_WindowGetShowicons) { Bool(result, g_display.window.show_icons); }
FN(F_WindowSetStayontop) { WindowSetStayOnTop(ArgBool(args[0])); }
FN(F_WindowGetStayontop) { Bool(result, g_display.window.stay_on_top); }
FN(F_WindowSetSizeable) { WindowSetSizeable(ArgBool(args[0])); }
FN(F_WindowGetSizeable) { Bool(result, g_display.window.sizeable); }
FN(F_WindowSetCaption) { WindowSetCaption(std::string(ArgString(args[0]))); }
FN(F_WindowGetCaption) { result.SetString(RString(g_display.window.caption)); }
FN(F_WindowSetCursor) { WindowSetCursor(ArgInt32(args[0])); }
FN(F_WindowGetCursor) { result.SetReal(g_display.window.cursor); }
FN(F_WindowSetColor) { WindowSetColor(ArgInt32(args[0])); }
FN(F_WindowGetColor) { result.SetReal(g_display.window.color); }
FN(F_WindowSetPosition) { WindowSetPosition(ArgInt32(args[0]), ArgInt32(args[1])); }
FN(F_WindowSetSize) { WindowSetSize(ArgInt32(args[0]), ArgInt32(args[1])); }
FN(F_WindowSetRectangle) {
  WindowSetRectangle(ArgInt32(args[0]), ArgInt32(args[1]), ArgInt32(args[2]), ArgInt32(args[3]));
}
FN(F_WindowCenter) { WindowCenter(); }
FN(F_WindowDefault) { WindowDefault(); }
// Position and size come from the platform's client rectangle, not from stored window state.
FN(F_WindowGetX) { result.SetReal(PlatformWindowClient().x); }
FN(F_WindowGetY) { result.SetReal(PlatformWindowClient().y); }
FN(F_WindowGetWidth) { result.SetReal(PlatformWindowClient().w); }
FN(F_WindowGetHeight) { result.SetReal(PlatformWindowClient().h); }
FN(F_WindowSetRegionSize) {
  WindowSetRegionSize(ArgInt32(args[0]), ArgInt32(args[1]), ArgBool(args[2]));
}
FN(F_WindowGetRegionWidth) { result.SetReal(g_display.region.width); }
FN(F_WindowGetRegionHeight) { result.SetReal(g_display.region.height); }
FN(F_WindowSetRegionScale) { WindowSetRegionScale(ArgReal(args[0]), ArgBool(args[1])); }
FN(F_WindowGetRegionScale) { result.SetReal(g_display.region.scale); }
// Window coordinates are screen coordinates minus the client origin: a mouse at screen x 500 over
// a client at x 300 gives 200.
FN(F_WindowMouseGetX) {
  int x, y;
  PlatformMouseScreen(x, y);
  result.SetReal(x - PlatformWindowClient().x);
}
FN(F_WindowMouseGetY) {
  int x, y;
  PlatformMouseScreen(x, y);
  result.SetReal(y - PlatformWindowClient().y);
}
// The inverse of the getters: the client origin is added back before the mouse is moved.
FN(F_WindowMouseSet) {
  const RWindowRect c = PlatformWindowClient();
  PlatformMouseSetScreen(c.x + ArgInt32(args[0]), c.y + ArgInt32(args[1]));
}
// Goes from the mouse's position in the region to room coordinates of view `v`.
static void ViewMouse(int v, int& x, int& y) {
  int rx, ry;
  MouseRegionPosition(rx, ry);
  RegionToRoom(v, rx, ry, x, y);
}
FN(F_WindowViewMouseGetX) {
  int x, y;
  ViewMouse(ArgInt32(args[0]), x, y);
  result.SetReal(x);
}
FN(F_WindowViewMouseGetY) {
  int x, y;
  ViewMouse(ArgInt32(args[0]), x, y);
  result.SetReal(y);
}
// Maps region coordinates to screen coordinates through the client rectangle and the region's size
// and scale.
static void RegionMouseSet(int rx, int ry) {
  const RWindowRect c = PlatformWindowClient();
  int sx, sy;
  RegionToScreen(rx, ry, c.x, c.y, c.w, c.h, g_display.region.width, g_display.region.height,
                 g_display.region.scale, sx, sy);
  PlatformMouseSetScreen(sx, sy);
}
FN(F_WindowViewMouseSet) {
  int rx, ry;
  RoomToRegion(ArgInt32(args[0]), ArgInt32(args[1]), ArgInt32(args[2]), rx, ry);
  RegionMouseSet(rx, ry);
}
FN(F_WindowViewsMouseGetX) {
  int x, y;
  ViewsMousePosition(x, y);
  result.SetReal(x);
}
FN(F_WindowViewsMouseGetY) {
  int x, y;
  ViewsMousePosition(x, y);
  result.SetReal(y);
}
FN(F_WindowViewsMouseSet) {
  int v = 0;
  while (v < kViewMappings && !g_display.views[v].active) ++v;
  int rx = ArgInt32(args[0]), ry = ArgInt32(args[1]);
  // With no active view the arguments are used as region coordinates unchanged.
  if (v < kViewMappings) RoomToRegion(v, ArgInt32(args[0]), ArgInt32(args[1]), rx, ry);
  RegionMouseSet(rx, ry);
}

FN(F_SetSynchronization) {
  // The flag is stored before the device is told, so g_display keeps the last value asked for.
  g_display.vsync = ArgBool(args[0]);
  RenderDevice().SetVSync(g_display.vsync);
}
FN(F_SetAutomaticDraw) { g_run.automatic_draw = ArgBool(args[0]); }
FN(F_ScreenRedraw) {
  // Draws the whole frame, ends it and begins the next scene, in that order.
  DrawFrame();
  DisplayEndFrame();
  DisplayBeginScene();
}
FN(F_ScreenRefresh) { DisplayRepresent(); }
FN(F_ScreenWaitVsync) { PlatformWaitVerticalBlank(); }
FN(F_ScreenSave) {
  // Captures the full render size from the origin.
  SaveScreen(std::string(ArgString(args[0])), 0, 0, g_display.render_w, g_display.render_h);
}
FN(F_ScreenSavePart) {
  SaveScreen(std::string(ArgString(args[0])), ArgInt32(args[1]), ArgInt32(args[2]),
             ArgInt32(args[3]), ArgInt32(args[4]));
}
FN(F_DrawGetpixel) {
  int rx, ry;
  // Room coordinates go through the current view into region coordinates before the pixel is read.
  RoomToRegion(g_display.current_view, ArgReal(args[0]), ArgReal(args[1]), rx, ry);
  result.SetReal(DisplayPixel(rx, ry));
}

FN(F_SpriteGetTexture) {
  const CSprite* s = GetSprite(ArgInt32(args[0]));
  // A missing sprite reports an error and leaves the result untouched.
  if (!s) {
    ReportActionError("Trying to get texture from non-existing sprite.", false);
    return;
  }
  int image = ArgInt32(args[1]);
  // A negative image index means the calling instance's current image, or image 0 when there is no
  // instance.
  if (image < 0) image = self ? self->CurrentImage() : 0;
  result.SetReal(s->ImageTexture(image));
}
FN(F_BackgroundGetTexture) {
  const CBackground* b = GetBackground(ArgInt32(args[0]));
  if (!b) {
    ReportActionError("Trying to get texture from non-existing background.", false);
    return;
  }
  result.SetReal(b->texture);
}
FN(F_TextureExists) { Bool(result, TextureExists(ArgInt32(args[0]))); }
// Width and height report what the TextureWidthFraction and TextureHeightFraction functions
// return.
FN(F_TextureGetWidth) { result.SetReal(TextureWidthFraction(ArgInt32(args[0]))); }
FN(F_TextureGetHeight) { result.SetReal(TextureHeightFraction(ArgInt32(args[0]))); }
FN(F_TexturePreload) { TexturePreload(ArgInt32(args[0])); }
FN(F_TextureSetPriority) { TextureSetPriority(ArgInt32(args[0]), ArgInt32(args[1])); }
// These three take only a flag and no texture id; they change display-wide settings.
FN(F_TextureSetInterpolation) { DisplaySetInterpolation(ArgBool(args[0])); }
FN(F_TextureSetBlending) { DisplaySetTextureBlending(ArgBool(args[0])); }
FN(F_TextureSetRepeat) { DisplaySetTextureRepeat(ArgBool(args[0])); }

#undef FN
