// Preparing graphics at the start of a game, presenting each drawn step
// (with the frame captures the command line asks for), and releasing the
// device at the end.
#include <algorithm>

#include "data/Background_Class.h"
#include "data/Sprite_Main.h"
#include "graphics/Graphics_D3D.h"
#include "platform/Platform_Display.h"
#include "platform/Platform_Image.h"
#include "run/Run_Main.h"
#include "runner/Option_Main.h"
#include "runner/Runner_Hooks.h"
#include "runner/Runner_Options.h"

namespace {

int ChosenDepth(int choice) { return choice == 1 ? 16 : choice == 2 ? 32 : 0; }

void ChosenResolution(int choice, int& w, int& h) {
  static const int sizes[][2] = {{320, 240},  {640, 480},   {800, 600},
                                 {1024, 768}, {1280, 1024}, {1600, 1200}};
  w = h = 0;
  if (choice >= 1 && choice <= 6) w = sizes[choice - 1][0], h = sizes[choice - 1][1];
}

int ChosenFrequency(int choice) {
  static const int hz[] = {60, 70, 85, 100, 120};
  return choice >= 1 && choice <= 5 ? hz[choice - 1] : 0;
}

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
  WindowSetRegionScale(s.scaling / 100.0, true);
  WindowSetStayOnTop(s.stay_on_top);
  WindowSetColor(s.window_color);
  win.fullscreen = s.start_fullscreen;
  ApplyWindowState();
  if (!DisplayCreateDevice(640, 480, s.vsync)) return false;
  DisplaySetInterpolation(s.interpolate);
  SpriteCreateAllTextures();
  BackgroundCreateAllTextures();
  DisplayBeginScene();
  return true;
}

// Writes the drawn frame (the region at its size) for every capture of this step.
void WriteCaptures() {
  for (const RCaptureRequest& c : g_options.captures) {
    if (c.step != g_run.steps_run) continue;
    const CBitmap32 frame = DisplayCapture(0, 0, g_display.region.width, g_display.region.height);
    if (frame.Exists()) PlatformSavePng(c.file, frame.Width(), frame.Height(), frame.Pixels());
  }
}

void PresentFrame() {
  WriteCaptures();
  DisplayEndFrame();
  DisplayBeginScene();
}

[[maybe_unused]] const bool installed = [] {
  g_runner_hooks.apply_display_settings = &ApplyDisplaySettings;
  g_runner_hooks.release_device = &DisplayReleaseDevice;
  g_step_hooks.present_frame = &PresentFrame;
  return true;
}();

}  // namespace
