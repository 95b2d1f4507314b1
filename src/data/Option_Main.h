// The game settings: the run-wide choices the game's author made (window,
// special keys, loading window, error handling, constants), read from the
// settings block of the game file before anything else. Any layer may read
// them; only the cursor functions change `show_cursor` later.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class CStream;

// A picture as stored in the game file: the bytes of a BMP file.
using RBitmapBytes = std::optional<std::vector<std::uint8_t>>;

inline constexpr int kSettingsVersion = 702;

struct RGameSettings {
  bool start_fullscreen = false;
  bool interpolate = false;
  bool no_border = false;
  bool show_cursor = true;
  std::int32_t scaling = 100;
  bool sizeable = false;
  bool stay_on_top = false;
  std::int32_t window_color = 16777215;
  bool set_resolution = false;
  std::int32_t color_depth = 0;
  std::int32_t resolution = 0;
  std::int32_t frequency = 0;
  bool no_buttons = false;
  bool vsync = false;
  bool key_f4 = true;
  bool key_f1 = true;
  bool key_esc = true;
  bool key_f5_f6 = true;
  bool key_f9 = true;
  bool close_as_esc = true;
  std::int32_t priority = 0;
  bool freeze_inactive = false;
  bool show_progress_bar = true;
  RBitmapBytes bar_back_image;   // stored only when show_progress_bar
  RBitmapBytes bar_front_image;  // stored only when show_progress_bar
  RBitmapBytes loading_image;    // none: the built-in picture
  bool loading_transparent = false;
  std::int32_t loading_alpha = 255;
  bool scale_progress_bar = true;
  bool show_errors = true;
  bool log_errors = false;
  bool abort_on_errors = false;
  bool uninitialised_zero = false;
  // The game's constants: name text and value text, in order.
  std::vector<std::pair<std::string, std::string>> constants;
};

inline RGameSettings g_settings;

// The game's identity, from the game file.
inline bool g_debug_mode = false;                   // saved for debugging
inline std::int32_t g_game_id = 0;                  // names saved games and registry keys
inline std::array<std::uint8_t, 16> g_game_guid{};  // multiplayer session identifier

// Resets every setting to its default, then reads the settings block. False
// only when the block's version is not 702 (nothing further is read).
bool ReadSettings(CStream& stream);
