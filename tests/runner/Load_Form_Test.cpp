// The loading window drawn on SDL's off-screen video driver: the game's own
// pictures of any size, transparency and translucency, every percentage.
#include <gtest/gtest.h>

#include <cstdlib>

#include "data/Option_Main.h"
#include "data/Option_Run.h"
#include "platform/Platform_Window.h"
#include "runner/Runner_Load.h"
#include "support/Bmp_Fixture.h"

TEST(LoadForm, PaintsAnyPicturesWithoutAScreen) {
  // A windowed start, on the off-screen driver so that nothing appears.
  setenv("SDL_VIDEODRIVER", "offscreen", 1);
  ASSERT_TRUE(PlatformInitVideo(false));
  const bool headless = g_options.headless;
  g_options.headless = false;
  struct Case {
    int picture_w, picture_h;  // 0: the built-in picture
    int bar_w, bar_h;          // 0: the built-in bars
    bool show_bar, scale, transparent;
    int alpha;
  };
  const Case cases[] = {
      {0, 0, 0, 0, true, true, false, 255},  {40, 50, 8, 3, true, false, true, 128},
      {1, 1, 300, 40, true, true, false, 0}, {200, 64, 500, 10, true, false, false, 254},
      {64, 64, 4, 4, false, true, true, 255},
  };
  g_load_progress_observer = nullptr;
  for (const Case& c : cases) {
    g_settings = RGameSettings{};
    auto color = [](int x, int y) { return std::uint32_t(x * 7 + y * 13) & 0xFFFFFF; };
    if (c.picture_w) g_settings.loading_image = MakeBmp(c.picture_w, c.picture_h, color);
    if (c.bar_w) {
      g_settings.bar_back_image = MakeBmp(c.bar_w, c.bar_h, color);
      g_settings.bar_front_image = MakeBmp(c.bar_w, c.bar_h, color);
    }
    g_settings.show_progress_bar = c.show_bar;
    g_settings.scale_progress_bar = c.scale;
    g_settings.loading_transparent = c.transparent;
    g_settings.loading_alpha = c.alpha;
    ShowLoadForm(false);
    // The pictures now belong to the window.
    EXPECT_FALSE(g_settings.loading_image || g_settings.bar_back_image || g_settings.bar_front_image);
    for (int percent : {0, 1, 33, 49, 100}) ShowLoadProgress(percent, "Loading");
    CloseLoadForm();
  }
  // A picture that is not a BMP falls back to the built-in one.
  g_settings = RGameSettings{};
  g_settings.loading_image = std::vector<std::uint8_t>{'B', 'M', 1, 2, 3};
  ShowLoadForm(true);
  ShowLoadProgress(100, "Ready");
  CloseLoadForm();
  g_options.headless = headless;
  g_settings = RGameSettings{};
}
