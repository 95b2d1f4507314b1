/*
 * Checks ReadSettings against settings blocks that GameWriter writes. Every field must come back
 * in order into g_settings, and the bar pictures are dropped when the progress bar is off. A wrong
 * version resets the defaults after reading only the version, and a damaged constant count throws
 * StreamReadError. Each block is followed by a marker integer, so a test can check that the read
 * stopped exactly at the block's end.
 */
#include <gtest/gtest.h>

#include "data/Option_Main.h"
#include "pack/Pack_Game.h"
#include "support/Bmp_Fixture.h"

namespace {

CStream SettingsStream(const GameWriter& g) {
  CStream s;
  g.WriteSettings(s);
  // Reading this marker next proves that ReadSettings consumed the whole block and nothing after
  // it.
  s.WriteInt(0x7E57);  // what follows the block
  s.Seek(0);
  return s;
}

}  // namespace

TEST(Settings, EveryFieldReadInOrder) {
  GameWriter g;
  RGameSettings& s = g.settings;
  // Most values are set against the defaults that the wrong-version test expects, such as
  // show_cursor, key_esc and show_errors being true, so each field shows that it was read.
  s.start_fullscreen = s.interpolate = s.no_border = true;
  s.show_cursor = false;
  s.scaling = -1;
  s.sizeable = s.stay_on_top = true;
  s.window_color = 0x123456;
  s.set_resolution = true;
  s.color_depth = 2;
  s.resolution = 4;
  s.frequency = 5;
  s.no_buttons = s.vsync = true;
  s.key_f4 = s.key_f1 = s.key_esc = s.key_f5_f6 = s.key_f9 = s.close_as_esc = false;
  s.priority = 2;
  s.freeze_inactive = true;
  s.bar_back_image = MakeBmp(4, 2, [](int, int) { return 0x112233u; });
  s.bar_front_image = MakeBmp(4, 2, [](int, int) { return 0x445566u; });
  s.loading_image = MakeBmp(3, 3, [](int x, int) { return x ? 0xFFFFFFu : 0u; });
  s.loading_transparent = true;
  s.loading_alpha = 254;
  s.scale_progress_bar = false;
  s.show_errors = false;
  s.log_errors = s.abort_on_errors = s.uninitialised_zero = true;
  s.constants = {{"speed", "4"}, {"name", "\"x\""}};
  CStream in = SettingsStream(g);
  ASSERT_TRUE(ReadSettings(in));
  EXPECT_EQ(in.ReadInt(), 0x7E57);
  const RGameSettings& r = g_settings;
  EXPECT_TRUE(r.start_fullscreen && r.interpolate && r.no_border && !r.show_cursor);
  EXPECT_EQ(r.scaling, -1);
  EXPECT_TRUE(r.sizeable && r.stay_on_top);
  EXPECT_EQ(r.window_color, 0x123456);
  EXPECT_TRUE(r.set_resolution);
  EXPECT_EQ(r.color_depth, 2);
  EXPECT_EQ(r.resolution, 4);
  EXPECT_EQ(r.frequency, 5);
  EXPECT_TRUE(r.no_buttons && r.vsync);
  EXPECT_FALSE(r.key_f4 || r.key_f1 || r.key_esc || r.key_f5_f6 || r.key_f9 || r.close_as_esc);
  EXPECT_EQ(r.priority, 2);
  // show_progress_bar is never set here, so the default true must survive the round trip.
  EXPECT_TRUE(r.freeze_inactive && r.show_progress_bar);
  EXPECT_EQ(r.bar_back_image, s.bar_back_image);
  EXPECT_EQ(r.bar_front_image, s.bar_front_image);
  EXPECT_EQ(r.loading_image, s.loading_image);
  EXPECT_TRUE(r.loading_transparent);
  EXPECT_EQ(r.loading_alpha, 254);
  EXPECT_FALSE(r.scale_progress_bar || r.show_errors);
  EXPECT_TRUE(r.log_errors && r.abort_on_errors && r.uninitialised_zero);
  EXPECT_EQ(r.constants, s.constants);
}

TEST(Settings, WithoutProgressBarTheBarPicturesAreAbsent) {
  GameWriter g;
  g.settings.show_progress_bar = false;
  g.settings.loading_image = MakeBmp(2, 2, [](int, int) { return 0u; });
  CStream in = SettingsStream(g);
  ASSERT_TRUE(ReadSettings(in));
  EXPECT_EQ(in.ReadInt(), 0x7E57);
  EXPECT_FALSE(g_settings.bar_back_image || g_settings.bar_front_image);
  EXPECT_EQ(g_settings.loading_image, g.settings.loading_image);
}

TEST(Settings, WrongVersionReadsNothingMoreAndResetsDefaults) {
  g_settings.scaling = 7;
  g_settings.loading_image = std::vector<std::uint8_t>{1, 2};
  g_settings.constants = {{"a", "b"}};
  GameWriter g;
  g.settings_version = 703;
  g.settings.scaling = 50;
  CStream in = SettingsStream(g);
  EXPECT_FALSE(ReadSettings(in));
  // Only the four-byte version integer is consumed before the read gives up.
  EXPECT_EQ(in.Position(), 4u);
  EXPECT_EQ(g_settings.scaling, 100);
  EXPECT_FALSE(g_settings.loading_image);
  EXPECT_TRUE(g_settings.constants.empty());
  EXPECT_TRUE(g_settings.show_cursor && g_settings.key_esc && g_settings.show_errors);
  EXPECT_EQ(g_settings.window_color, 16777215);
  EXPECT_EQ(g_settings.loading_alpha, 255);
}

TEST(Settings, DamagedConstantCountIsAReadError) {
  for (std::int32_t count : {-1, 1 << 28}) {
    GameWriter g;
    CStream s;
    g.WriteSettings(s);
    // The count is the block's last integer when there are no constants.
    s.Seek(s.Size() - 4);
    s.WriteInt(count);
    s.Seek(0);
    EXPECT_THROW(ReadSettings(s), StreamReadError) << count;
  }
}
