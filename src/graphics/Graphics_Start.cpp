/*
 * Turns the game settings into a display mode, window state and drawing device, then makes the
 * textures of sprites, backgrounds and fonts and opens the first scene. It also gives the main
 * loop a table of the drawing layer's functions. Presenting writes the frame captures asked for at
 * the current step, then ends the frame and begins the next scene. ApplyDisplaySettings must
 * succeed before any of those functions draw.
 */
#include "graphics/Graphics_Start.h"

#include <algorithm>

#include "data/Background_Class.h"
#include "data/Font_Class.h"
#include "data/Option_Main.h"
#include "data/Option_Run.h"
#include "data/Sprite_Main.h"
#include "graphics/Graphics_D3D.h"
#include "graphics/Graphics_Transition.h"
#include "graphics/Room_Draw.h"
#include "platform/Platform_Display.h"
#include "platform/Platform_Image.h"
#include "run/Run_Main.h"

namespace {

// A choice of 1 gives 16, 2 gives 32, and any other choice gives 0.
int ChosenDepth(int choice) { return choice == 1 ? 16 : choice == 2 ? 32 : 0; }

// Choices 1 to 6 index the table from one, so choice 3 gives 800 x 600; any other choice leaves 0
// x 0.
void ChosenResolution(int choice, int& w, int& h) {
  static const int sizes[][2] = {{320, 240},  {640, 480},   {800, 600},
                                 {1024, 768}, {1280, 1024}, {1600, 1200}};
  w = h = 0;
  if (choice >= 1 && choice <= 6) w = sizes[choice - 1][0], h = sizes[choice - 1][1];
}

// Choices 1 to 5 index the table from one, so choice 2 gives 70; any other choice gives 0.
int ChosenFrequency(int choice) {
  static const int hz[] = {60, 70, 85, 100, 120};
  return choice >= 1 && choice <= 5 ? hz[choice - 1] : 0;
}

}  // namespace

bool ApplyDisplaySettings() {
  const RGameSettings& s = g_settings;
  if (s.set_resolution) {
    int w, h;
    ChosenResolution(s.resolution, w, h);
    PlatformChangeDisplayMode(w, h, ChosenFrequency(s.frequency), ChosenDepth(s.color_depth),
                              false);
  }
  RWindowState& win = g_display.window;
  win.sizeable = s.sizeable;
  win.show_border = !s.no_border;
  win.show_icons = !s.no_buttons;
  WindowSetRegionSize(8, 8, true);
  // Scaling is a percentage: 150 becomes 1.5.
  WindowSetRegionScale(s.scaling / 100.0, true);
  WindowSetStayOnTop(s.stay_on_top);
  WindowSetColor(s.window_color);
  win.fullscreen = s.start_fullscreen;
  ApplyWindowState();
  // The device is made only after the window state is applied. On failure no texture is made and
  // no scene is begun.
  if (!DisplayCreateDevice(640, 480, s.vsync)) return false;
  DisplaySetInterpolation(s.interpolate);
  SpriteCreateAllTextures();
  BackgroundCreateAllTextures();
  FontCreateAllTextures();
  // The scene is opened here so that the first step's drawing lands in an open scene.
  DisplayBeginScene();
  return true;
}

namespace {

// Writes the drawn frame (the region at its size) for every capture of this step.
void WriteCaptures() {
  for (const RCaptureRequest& c : g_options.captures) {
    // Each request whose step matches is captured on its own, so two requests for the same step
    // capture twice.
    if (c.step != g_run.steps_run) continue;
    const CBitmap32 frame = DisplayCapture(0, 0, g_display.region.width, g_display.region.height);
    // An empty capture is skipped, and the result of the save is not checked.
    if (frame.Exists()) PlatformSavePng(c.file, frame.Width(), frame.Height(), frame.Pixels());
  }
}

// The captures come before DisplayEndFrame so they read the frame just drawn. BeginScene follows
// at once so that the next step's drawing has an open scene.
void PresentFrame() {
  WriteCaptures();
  DisplayEndFrame();
  DisplayBeginScene();
}

}  // namespace

RunDisplay DisplayForRun() {
  return RunDisplay{
      .draw_room = &DrawFrame,
      .present_frame = &PresentFrame,
      .size_window = &SizeWindowForRoom,
      .room_start_draw = &RoomStartDraw,
      .capture_transition = &TransitionCapture,
      .drop_transition = &TransitionDrop,
      .toggle_fullscreen = [] { WindowSetFullscreen(!g_display.window.fullscreen); },
      .save_screenshot =
          [](const std::string& file) {
            // The whole render area, as screen_save writes it; a failed write is ignored.
            SaveBitmapFile(file, DisplayCapture(0, 0, g_display.render_w, g_display.render_h));
          },
      .set_cursor = &WindowSetCursor,
      .mouse_to_room = [](int, int, int& x, int& y) { ViewsMousePosition(x, y); },
  };
}
