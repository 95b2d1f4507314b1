// Comparing drawn frames with the reference frames beside the golden tests,
// and capturing the frame of a step of a whole game run headless.
//
// Comparison: a pixel matches when each of its four channels is within
// kTolerance of the reference; at most kOutliers pixels may miss (edges of
// rotated and scaled shapes may be rasterised a little differently by
// another OpenGL driver).
//
// To write the reference frames anew from what is drawn now, run the test
// with ENCORE_UPDATE_GOLDEN=1 and look at the files before committing them.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "data/Bitmap_Class.h"
#include "pack/Pack_Game.h"
#include "platform/Platform_Image.h"
#include "support/Encore_Process.h"

namespace golden {

constexpr int kTolerance = 6;
constexpr int kOutliers = 8;

inline std::string GoldenPath(const std::string& name) {
  return std::string(ENCORE_SOURCE_DIR) + "/tests/golden/" + name + ".png";
}

inline void ExpectMatchesGolden(const std::string& name, const CBitmap32& frame) {
  ASSERT_TRUE(frame.Exists()) << name << ": nothing was drawn";
  if (std::getenv("ENCORE_UPDATE_GOLDEN")) {
    ASSERT_TRUE(PlatformSavePng(GoldenPath(name), frame.Width(), frame.Height(), frame.Pixels()));
    return;
  }
  const std::string actual = "/tmp/" + name + ".actual.png";
  RPicture want;
  if (!PlatformLoadPicture(GoldenPath(name), want) || frame.Width() != want.width ||
      frame.Height() != want.height) {
    PlatformSavePng(actual, frame.Width(), frame.Height(), frame.Pixels());
    FAIL() << name << ": no reference frame of " << frame.Width() << " x " << frame.Height()
           << " in " << GoldenPath(name) << "; the frame drawn is in " << actual;
  }
  int missed = 0, first_x = -1, first_y = -1;
  for (int y = 0; y < want.height; ++y)
    for (int x = 0; x < want.width; ++x) {
      const std::uint32_t a = frame.At(x, y), b = want.pixels[std::size_t(y) * want.width + x];
      for (int s = 0; s < 32; s += 8) {
        if (std::abs(int((a >> s) & 0xFF) - int((b >> s) & 0xFF)) > kTolerance) {
          if (missed++ == 0) first_x = x, first_y = y;
          break;
        }
      }
    }
  if (missed > kOutliers) {
    PlatformSavePng(actual, frame.Width(), frame.Height(), frame.Pixels());
    ADD_FAILURE() << name << ": " << missed << " pixels differ, the first at (" << first_x << ", "
                  << first_y << "); the frame drawn is in " << actual;
  }
}

// Runs the game and returns the frame drawn in step `step` (the game ends one
// step later: the last step's frame is never presented); options go before
// the game file.
inline CBitmap32 CaptureGame(const GameWriter& game, int step,
                             const std::vector<std::string>& options = {}) {
  const std::string dir = encore_test::MakeScratchFolder();
  const std::string file = dir + "/game.exe", png = dir + "/frame.png";
  EXPECT_TRUE(game.WriteFile(file));
  std::vector<std::string> args = {"--headless",  "--unthrottled",
                                   "--max-steps", std::to_string(step + 1),
                                   "--capture",   std::to_string(step) + ":" + png};
  args.insert(args.end(), options.begin(), options.end());
  args.push_back(file);
  const REncoreRun run = encore_test::RunEncore(args);
  EXPECT_EQ(run.status, 0) << run.err;
  RPicture picture;
  CBitmap32 frame;
  if (PlatformLoadPicture(png, picture)) {
    frame = CBitmap32(picture.width, picture.height);
    std::copy(picture.pixels.begin(), picture.pixels.end(), frame.Pixels());
  }
  std::remove(file.c_str());
  std::remove(png.c_str());
  rmdir(dir.c_str());
  return frame;
}

}  // namespace golden
