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
#include "support/Encore_Process.h"

namespace {

// An uncompressed AVI: `frames` black frames of 8 x 8 pixels, ten a second,
// and, when `seconds` > 0, that long a mono 16-bit sound track at 22,050 Hz
// holding `level` throughout. No index: the streams are read in order.
std::string Avi(int frames, double seconds, std::int16_t level) {
  const int w = 8, h = 8, frame_size = w * h * 3, rate = 22050;
  const bool sound = seconds > 0;
  std::string out;
  auto u32 = [&out](std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out += char(v >> (8 * i) & 0xFF);
  };
  auto u16 = [&out](std::uint16_t v) { out += {char(v & 0xFF), char(v >> 8)}; };
  auto tag = [&out](const char* t) { out.append(t, 4); };
  std::vector<std::size_t> sizes;
  auto open = [&](const char* kind, const char* name) {
    tag(kind);
    sizes.push_back(out.size());
    u32(0);
    if (name) tag(name);
  };
  auto close = [&] {
    const std::size_t at = sizes.back();
    sizes.pop_back();
    const std::uint32_t size = std::uint32_t(out.size() - at - 4);
    for (int i = 0; i < 4; ++i) out[at + i] = char(size >> (8 * i) & 0xFF);
  };
  open("RIFF", "AVI ");
  open("LIST", "hdrl");
  open("avih", nullptr);
  for (std::uint32_t v : {100000u, 0u, 0u, 0u, std::uint32_t(frames), 0u, sound ? 2u : 1u, 0u,
                          std::uint32_t(w), std::uint32_t(h), 0u, 0u, 0u, 0u})
    u32(v);
  close();
  open("LIST", "strl");
  open("strh", nullptr);
  tag("vids");
  tag("DIB ");
  for (std::uint32_t v : {0u, 0u, 0u, 1u, 10u, 0u, std::uint32_t(frames), std::uint32_t(frame_size),
                          0xFFFFFFFFu, 0u, 0u, 0u})
    u32(v);
  close();
  open("strf", nullptr);
  for (std::uint32_t v : {40u, std::uint32_t(w), std::uint32_t(h)}) u32(v);
  u16(1);
  u16(24);
  for (std::uint32_t v : {0u, std::uint32_t(frame_size), 0u, 0u, 0u, 0u}) u32(v);
  close();
  close();
  const int samples = int(seconds * rate);
  if (sound) {
    open("LIST", "strl");
    open("strh", nullptr);
    tag("auds");
    u32(0);
    for (std::uint32_t v : {0u, 0u, 0u, 1u, std::uint32_t(rate), 0u, std::uint32_t(samples),
                            std::uint32_t(rate * 2), 0xFFFFFFFFu, 2u, 0u, 0u})
      u32(v);
    close();
    open("strf", nullptr);
    u16(1);  // PCM
    u16(1);
    u32(rate);
    u32(rate * 2);
    u16(2);
    u16(16);
    close();
    close();
  }
  close();  // hdrl
  open("LIST", "movi");
  const std::string black(frame_size, '\0');
  std::string pcm;
  for (int i = 0; i < samples; ++i) pcm += {char(level & 0xFF), char((level >> 8) & 0xFF)};
  for (int f = 0; f < frames; ++f) {
    open("00db", nullptr);
    out += black;
    close();
    // The sound of this tenth of a second beside its frame.
    const std::size_t from = std::size_t(f) * pcm.size() / std::size_t(frames);
    const std::size_t to = std::size_t(f + 1) * pcm.size() / std::size_t(frames) & ~std::size_t(1);
    if (sound && to > from) {
      open("01wb", nullptr);
      out += pcm.substr(from, to - from);
      close();
    }
  }
  close();  // movi
  close();  // RIFF
  return out;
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
