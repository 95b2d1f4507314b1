// The game window's special keys (F1 game information, F4 full screen,
// F5/F6 save and load, F9 screenshot) and the mouse position the game sees:
// the pointer through the region and the views onto the room.
#include <string>

#include "graphics/Graphics_D3D.h"
#include "platform/Platform_System.h"
#include "run/IO_Main.h"
#include "run/Run_Main.h"
#include "runner/Option_Main.h"

namespace {

constexpr int kKeyF1 = 112, kKeyF4 = 115, kKeyF5 = 116, kKeyF6 = 117, kKeyF9 = 120;
constexpr int kFirstScreenshot = 100;

std::string SaveFileName() { return "_save" + std::to_string(g_game_id) + ".sav"; }

// "screenshot" + n + ".bmp" with the smallest n from 100 up that names no file.
std::string NextScreenshotName() {
  for (int n = kFirstScreenshot;; ++n) {
    std::string name = "screenshot" + std::to_string(n) + ".bmp";
    if (!PlatformFileExists(name)) return name;
  }
}

// The special key the main loop handed over (its game setting is on).
void SpecialKey(int key) {
  switch (key) {
    case kKeyF1:
      g_step_hooks.show_game_info();
      g_step_hooks.clear_input();
      break;
    case kKeyF4:
      WindowSetFullscreen(!g_display.window.fullscreen);
      break;
    case kKeyF5:
      g_step_hooks.save_game(SaveFileName());
      break;
    case kKeyF6:
      g_step_hooks.load_game(SaveFileName());
      break;
    case kKeyF9:
      // The whole render area, as screen_save writes it; a failed write is ignored.
      SaveBitmapFile(NextScreenshotName(),
                     DisplayCapture(0, 0, g_display.render_w, g_display.render_h));
      break;
    default:
      break;
  }
}

[[maybe_unused]] const bool installed = [] {
  g_step_hooks.special_key = &SpecialKey;
  g_input_hooks.mouse_to_room = [](int, int, int& x, int& y) { ViewsMousePosition(x, y); };
  return true;
}();

}  // namespace
