// Splash screens without a screen: where a picture stands in the panel,
// which keys end a splash, and the files refused.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "dialogs/Dialog_Splash.h"

namespace {

TEST(SplashPlace, ScalesToFitOrByTheSettingAndCentres) {
  const struct {
    double scale;
    int pw, ph, panel_w, panel_h;
    RSplashPlace place;
  } cases[] = {
      {-1, 320, 240, 640, 480, {0, 0, 640, 480}},  // largest scale that fits: 2
      {0, 320, 240, 640, 480, {0, 0, 640, 480}},
      {1, 320, 240, 640, 480, {160, 120, 320, 240}},    // as it is, centred
      {-1, 100, 50, 640, 480, {0, 80, 640, 320}},       // width decides
      {-1, 50, 100, 640, 480, {200, 0, 240, 480}},      // height decides
      {0.5, 5, 5, 10, 10, {4, 4, 2, 2}},                // 2.5 rounds to 2, halves to even
      {3, 320, 240, 640, 480, {-160, -120, 960, 720}},  // larger than the panel
      {-1, 0, 0, 640, 480, {320, 240, 0, 0}},           // an empty picture
  };
  for (const auto& c : cases) {
    const RSplashPlace p = SplashPlace(c.scale, c.pw, c.ph, c.panel_w, c.panel_h);
    EXPECT_EQ(p.x, c.place.x) << c.scale << " " << c.pw;
    EXPECT_EQ(p.y, c.place.y) << c.scale << " " << c.pw;
    EXPECT_EQ(p.w, c.place.w) << c.scale << " " << c.pw;
    EXPECT_EQ(p.h, c.place.h) << c.scale << " " << c.pw;
  }
}

TEST(SplashEnding, StopSettingsDecide) {
  RSplashSettings& s = SplashSettings();
  const RSplashSettings saved = s;
  EXPECT_TRUE(SplashKeyEnds(false, 27));
  EXPECT_TRUE(SplashKeyEnds(true, 0));
  EXPECT_FALSE(SplashKeyEnds(false, 32));
  s.stop_key = s.stop_mouse = false;
  EXPECT_FALSE(SplashKeyEnds(false, 27));
  EXPECT_FALSE(SplashKeyEnds(true, 0));
  s = saved;
}

TEST(SplashFiles, MissingFilesAndLongVideoNamesAreRefused) {
  const auto dir = std::filesystem::temp_directory_path() / "encore-splash-test";
  std::filesystem::create_directories(dir);
  const std::string name126 = (dir / std::string(126 - (dir.string().size() + 1), 'v')).string();
  const std::string name127 = name126 + "w";
  ASSERT_EQ(name126.size(), 126u);
  std::ofstream(name126) << "x";
  std::ofstream(name127) << "x";
  EXPECT_TRUE(SplashShowVideo(name126, false));  // no screen: ends at once
  EXPECT_FALSE(SplashShowVideo(name127, false));
  EXPECT_TRUE(SplashShowImage(name126, 0));
  EXPECT_TRUE(SplashShowText(name127, 0));
  EXPECT_FALSE(SplashShowImage((dir / "none.png").string(), 0));
  EXPECT_FALSE(SplashShowText((dir / "none.txt").string(), 0));
  std::filesystem::remove_all(dir);
}

}  // namespace
