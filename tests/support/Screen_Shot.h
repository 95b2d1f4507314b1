// Looking at a windowed run as a player would: X window dumps of the screen
// (taken with xwd) read into pixels, and whether the programs that take them
// and type keys are there.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/Encore_Process.h"

namespace encore_test {

inline bool HasProgram(const char* name) {
  return std::system(("command -v " + std::string(name) + " >/dev/null 2>&1").c_str()) == 0;
}

// An X window dump of the screen (ZPixmap, 24 or 32 bits a pixel) as 0xRRGGBB.
struct RScreenShot {
  int w = 0, h = 0;
  std::vector<std::uint32_t> pixels;
  std::uint32_t At(int x, int y) const { return pixels[std::size_t(y) * w + x]; }
  // The bounding box of the pixels of one colour; w = 0 when there are none.
  struct Box {
    int x = 0, y = 0, w = 0, h = 0;
    long count = 0;
  };
  Box Find(std::uint32_t rgb, int x0 = 0, int y0 = 0, int x1 = -1, int y1 = -1) const {
    if (x1 < 0) x1 = w;
    if (y1 < 0) y1 = h;
    int left = x1, top = y1, right = -1, bottom = -1;
    Box b;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x)
        if (At(x, y) == rgb) {
          left = std::min(left, x), right = std::max(right, x);
          top = std::min(top, y), bottom = std::max(bottom, y);
          ++b.count;
        }
    if (right >= 0) b = {left, top, right - left + 1, bottom - top + 1, b.count};
    return b;
  }
};

inline bool ReadXwd(const std::string& path, RScreenShot& shot) {
  const std::string bytes = encore_test::ReadWhole(path);
  if (bytes.size() < 100) return false;
  auto u32 = [&](std::size_t field) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data()) + field * 4;
    return std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 | p[3];
  };
  const std::uint32_t header = u32(0), format = u32(2), width = u32(4), height = u32(5),
                      byte_order = u32(7), bpp = u32(11), line = u32(12), red = u32(14),
                      green = u32(15), blue = u32(16), ncolors = u32(19);
  if (format != 2 || (bpp != 32 && bpp != 24) || width == 0 || height == 0) return false;
  const std::size_t start = header + std::size_t(ncolors) * 12;
  if (bytes.size() < start + std::size_t(line) * height) return false;
  auto channel = [](std::uint32_t v, std::uint32_t mask) {
    if (!mask) return 0u;
    while (!(mask & 1)) mask >>= 1, v >>= 1;
    return (v & mask) * 255 / mask;
  };
  shot.w = int(width), shot.h = int(height);
  shot.pixels.resize(std::size_t(width) * height);
  const unsigned bytes_per_pixel = bpp / 8;
  for (std::uint32_t y = 0; y < height; ++y)
    for (std::uint32_t x = 0; x < width; ++x) {
      const auto* p = reinterpret_cast<const unsigned char*>(bytes.data()) + start + y * line +
                      x * bytes_per_pixel;
      std::uint32_t v = 0;
      for (unsigned i = 0; i < bytes_per_pixel; ++i)
        v |= std::uint32_t(p[i]) << (byte_order == 0 ? 8 * i : 8 * (bytes_per_pixel - 1 - i));
      shot.pixels[std::size_t(y) * width + x] =
          channel(v, red) << 16 | channel(v, green) << 8 | channel(v, blue);
    }
  return true;
}

// Whether the programs that make a virtual screen, photograph it and type
// keys are all there.
inline bool HasVirtualScreen() {
  return HasProgram("xvfb-run") && HasProgram("xwd") && HasProgram("xdotool");
}

// Runs a shell script in the folder on a virtual 800 x 600 X screen, with
// ENCORE naming the program, SOURCE the source tree, the leak checker's
// suppressions, and the shell function `wait_for FILE TEXT COUNT`, which
// waits up to 30 seconds for COUNT lines matching TEXT in FILE and notes in
// log.txt when it gives up. The whole run stops after 150 seconds.
inline void RunOnVirtualScreen(const std::string& folder, const std::string& script) {
  const char* prelude = R"sh(
wait_for() {  # file, text, count
  for i in $(seq 1 600); do
    [ "$(grep -c "$2" "$1" 2>/dev/null)" -ge "$3" ] && return 0
    sleep 0.05
  done
  echo "gave up waiting for $2 x $3 in $1" >> log.txt
  return 1
}
export LSAN_OPTIONS="${LSAN_OPTIONS:-suppressions=$SOURCE/tests/lsan.supp:print_suppressions=0}"
)sh";
  std::ofstream(folder + "/run.sh") << prelude << script;
  const std::string command = "cd '" + folder + "' && SOURCE='" + ENCORE_SOURCE_DIR + "' ENCORE='" +
                              ENCORE_BINARY +
                              "' timeout 150 xvfb-run -a -s '-screen 0 800x600x24 -br' "
                              "bash run.sh > /dev/null 2>&1";
  [[maybe_unused]] const int status = std::system(command.c_str());
}

// Removes a windowed run's folder at the end of its test suite, unless a
// test of the suite failed: then the folder stays, with its screenshots and
// logs, for inspection.
inline void RemoveRunFolderUnlessFailed(bool ran, const std::string& folder) {
  const auto* suite = ::testing::UnitTest::GetInstance()->current_test_suite();
  if (ran && suite && !suite->Failed()) std::filesystem::remove_all(folder);
}

}  // namespace encore_test
