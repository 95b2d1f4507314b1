// A splash video's sound track, decoded whole and resampled to the sound
// engine's 16-bit stereo at 44,100 Hz: its length, its level, the cut at the
// longest length played, and a video without sound or a damaged file.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/Platform_Video.h"
#include "support/Avi_Fixture.h"
#include "support/Encore_Process.h"

namespace {

// Ten black frames of 8 x 8 pixels with `seconds` of sound at `level`.
std::string Avi(int frames, double seconds, std::int16_t level) {
  return encore_test::TestAvi(8, 8, frames, 0, seconds, level);
}

class VideoSound : public ::testing::Test {
 protected:
  void SetUp() override { folder_ = encore_test::MakeScratchFolder(); }
  void TearDown() override { std::filesystem::remove_all(folder_); }
  std::string Write(const std::string& name, const std::string& bytes) {
    std::ofstream(folder_ + "/" + name, std::ios::binary) << bytes;
    return folder_ + "/" + name;
  }
  std::string folder_;
};

TEST_F(VideoSound, TrackIsResampledToStereoAtTheEngineRate) {
  std::vector<std::int16_t> stereo;
  ASSERT_TRUE(PlatformVideoSound(Write("a.avi", Avi(10, 1.0, 1000)), stereo, 600));
  // One second at 44,100 Hz, give or take the resampler's edges.
  EXPECT_NEAR(double(stereo.size()) / 2, 44100, 100);
  ASSERT_GT(stereo.size(), 2000u);
  const std::size_t middle = stereo.size() / 2 & ~std::size_t(1);
  // Mono spread over both sides at -3 dB each.
  EXPECT_NEAR(stereo[middle], 707, 2);
  EXPECT_EQ(stereo[middle + 1], stereo[middle]);
  // The cut at the longest length played.
  ASSERT_TRUE(PlatformVideoSound(Write("b.avi", Avi(10, 1.0, 1000)), stereo, 0.5));
  EXPECT_EQ(stereo.size(), 44100u);
}

TEST_F(VideoSound, NoTrackNoSound) {
  std::vector<std::int16_t> stereo{1, 2};
  EXPECT_FALSE(PlatformVideoSound(Write("silent.avi", Avi(5, 0, 0)), stereo, 600));
  EXPECT_TRUE(stereo.empty());
  std::string cut = Avi(10, 1.0, 1000);
  cut.resize(cut.size() / 3);  // damaged: the file stops part way
  PlatformVideoSound(Write("cut.avi", cut), stereo, 600);
  EXPECT_LE(stereo.size(), 2u * 44100u);
  EXPECT_FALSE(PlatformVideoSound(Write("none.avi", "not a video"), stereo, 600));
  EXPECT_FALSE(PlatformVideoSound(folder_ + "/missing.avi", stereo, 600));
}

}  // namespace
