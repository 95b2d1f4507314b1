/*
 * Resets g_settings to its defaults and, when the block's version matches, reads every field in
 * stored order. The two progress bar pictures are read only when the bar is shown, and the list of
 * constants comes last.
 */
#include "data/Option_Main.h"

#include "data/Support_Stream.h"

bool ReadSettings(CStream& stream) {
  g_settings = RGameSettings{};
  RGameSettings& s = g_settings;
  // On a version mismatch g_settings keeps the defaults just set and nothing further is consumed
  // from the stream.
  if (stream.ReadInt() != kSettingsVersion) return false;
  s.start_fullscreen = stream.ReadBool();
  s.interpolate = stream.ReadBool();
  s.no_border = stream.ReadBool();
  s.show_cursor = stream.ReadBool();
  s.scaling = stream.ReadInt();
  s.sizeable = stream.ReadBool();
  s.stay_on_top = stream.ReadBool();
  s.window_color = stream.ReadInt();
  s.set_resolution = stream.ReadBool();
  s.color_depth = stream.ReadInt();
  s.resolution = stream.ReadInt();
  s.frequency = stream.ReadInt();
  s.no_buttons = stream.ReadBool();
  s.vsync = stream.ReadBool();
  s.key_f4 = stream.ReadBool();
  s.key_f1 = stream.ReadBool();
  s.key_esc = stream.ReadBool();
  s.key_f5_f6 = stream.ReadBool();
  s.key_f9 = stream.ReadBool();
  s.close_as_esc = stream.ReadBool();
  s.priority = stream.ReadInt();
  s.freeze_inactive = stream.ReadBool();
  s.show_progress_bar = stream.ReadBool();
  // The bar pictures are present in the stream only under this flag, so reading them
  // unconditionally would shift every later field.
  if (s.show_progress_bar) {
    s.bar_back_image = stream.ReadBitmapBytes();
    s.bar_front_image = stream.ReadBitmapBytes();
  }
  s.loading_image = stream.ReadBitmapBytes();
  s.loading_transparent = stream.ReadBool();
  s.loading_alpha = stream.ReadInt();
  s.scale_progress_bar = stream.ReadBool();
  s.show_errors = stream.ReadBool();
  s.log_errors = stream.ReadBool();
  s.abort_on_errors = stream.ReadBool();
  s.uninitialised_zero = stream.ReadBool();
  // Each constant takes at least its two string lengths.
  const std::int32_t count = stream.ReadCount(8);
  for (std::int32_t i = 0; i < count; ++i) {
    std::string name = stream.ReadString();
    std::string value = stream.ReadString();
    // Constants keep their stored order, and a name stored twice yields two separate entries.
    s.constants.emplace_back(std::move(name), std::move(value));
  }
  return true;
}
