/*
 * Settings and entry points of splash screens. Each show call resolves the file and fails when it
 * does not exist. Otherwise it hands the file to g_splash_view when that view is available, and it
 * reports success either way. SplashPlace scales a picture into a panel and centres it, and
 * SplashKeyEnds decides which input ends a splash.
 */
#include "dialogs/Dialog_Splash.h"

#include <algorithm>
#include <cmath>

#include "platform/Platform_Files.h"
#include "platform/Platform_Path.h"

namespace {

// The file's resolved path, or "" when it does not exist.
std::string Existing(std::string_view file) {
  std::string path = PlatformResolvePath(file);
  return PlatformIsFile(path) ? path : std::string();
}

bool Show(ESplashKind kind, std::string_view file, int delay_ms, bool loop) {
  const std::string path = Existing(file);
  if (path.empty()) return false;
  if (g_splash_view.available()) g_splash_view.show(kind, path, delay_ms, loop);
  return true;
}

}  // namespace

RSplashSettings& SplashSettings() {
  static RSplashSettings settings;
  return settings;
}

RSplashPlace SplashPlace(double scale, int picture_w, int picture_h, int panel_w, int panel_h) {
  double s = scale;
  // A scale that is zero, negative or NaN fits the picture in the panel and keeps its shape:
  // 640x480 in a 320x480 panel takes min(1, 0.5) = 0.5, giving 320x240 at x 0, y 120.
  if (!(s > 0)) {
    s = picture_w > 0 && picture_h > 0
            ? std::min(double(panel_h) / picture_h, double(panel_w) / picture_w)
            : 1.0;
  }
  RSplashPlace place;
  // Sizes are rounded and kept in 0..1e6, so a huge scale cannot overflow the int.
  place.w = int(std::clamp(std::nearbyint(picture_w * s), 0.0, 1e6));
  place.h = int(std::clamp(std::nearbyint(picture_h * s), 0.0, 1e6));
  place.x = (panel_w - place.w) / 2;
  place.y = (panel_h - place.h) / 2;
  return place;
}

bool SplashKeyEnds(bool mouse, int key) {
  const RSplashSettings& s = SplashSettings();
  // A click ends a splash only when stop_mouse is set, and a key only when it is Escape (27) and
  // stop_key is set.
  return mouse ? s.stop_mouse : key == 27 && s.stop_key;
}

bool SplashShowImage(std::string_view file, int delay_ms) {
  return Show(ESplashKind::Image, file, delay_ms, false);
}

bool SplashShowText(std::string_view file, int delay_ms) {
  return Show(ESplashKind::Text, file, delay_ms, false);
}

bool SplashShowVideo(std::string_view file, bool loop) {
  // Names of kSplashVideoNameLimit characters or more are refused before the file is looked up.
  if (file.size() >= kSplashVideoNameLimit) return false;
  return Show(ESplashKind::Video, file, 0, loop);
}
