// Splash screens: a picture, a text or a video shown over the game (inside
// the game window or in a window of its own) until a delay passes, the video
// ends, or the player presses Escape or clicks. The settings are run-wide
// and stay until changed.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

struct RSplashSettings {
  bool in_main = true;
  double scale = -1;  // 0 or less: the largest scale that fits
  std::int32_t color = 0;
  bool fullscreen = false;
  bool border = true;
  std::string caption;
  bool top = true;
  bool interrupt = true;
  bool cursor = true;
  int width = 640, height = 480;
  bool adapt = true;
  bool stop_key = true;
  bool stop_mouse = true;
};
RSplashSettings& SplashSettings();

// Where a picture (or video) of the given size stands in a panel: scaled by
// the scale setting, or by the largest scale that fits when it is 0 or
// less, each side rounded (halves to even) and centred.
struct RSplashPlace {
  int x = 0, y = 0, w = 0, h = 0;
};
RSplashPlace SplashPlace(double scale, int picture_w, int picture_h, int panel_w, int panel_h);

// Whether a key (Escape is 27) or a mouse button pressed ends the splash,
// as the stop settings say.
bool SplashKeyEnds(bool mouse, int key);

// A video file name of this many characters or more is refused.
inline constexpr std::size_t kSplashVideoNameLimit = 127;

// Each returns false when the file does not exist (or, for a video, when its
// name is too long); otherwise the splash is shown until it ends and true
// is returned. Without a screen a splash ends at once.
bool SplashShowImage(std::string_view file, int delay_ms);
bool SplashShowText(std::string_view file, int delay_ms);
bool SplashShowVideo(std::string_view file, bool loop);

// The screen side: a splash of any kind shown over the game.
enum class ESplashKind { Image, Text, Video };
struct TSplashView {
  bool (*available)() = [] { return false; };
  // Shows the file (its resolved path) until the splash ends.
  void (*show)(ESplashKind kind, const std::string& path, int delay_ms,
               bool loop) = [](ESplashKind, const std::string&, int, bool) {};
};
inline TSplashView g_splash_view;

// The splash drawn inside the game window (installed by the program's start).
TSplashView SplashOnScreen();
