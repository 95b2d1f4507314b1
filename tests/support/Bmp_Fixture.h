// Small BMP files for fixtures: 24-bit, bottom-up rows, no compression.
#pragma once

#include <cstdint>
#include <vector>

// A width x height picture whose pixel (x, y) has colour color(x, y)
// (0xRRGGBB).
template <class ColorOf>
std::vector<std::uint8_t> MakeBmp(int width, int height, ColorOf color) {
  const int row = (width * 3 + 3) / 4 * 4;
  const std::uint32_t data_size = static_cast<std::uint32_t>(row * height);
  std::vector<std::uint8_t> b(54 + data_size, 0);
  auto put32 = [&](std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
  };
  b[0] = 'B';
  b[1] = 'M';
  put32(2, static_cast<std::uint32_t>(b.size()));
  put32(10, 54);
  put32(14, 40);
  put32(18, static_cast<std::uint32_t>(width));
  put32(22, static_cast<std::uint32_t>(height));
  b[26] = 1;
  b[28] = 24;
  put32(34, data_size);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const std::uint32_t c = color(x, y);
      const std::size_t at = 54 + static_cast<std::size_t>(height - 1 - y) * row + x * 3;
      b[at] = static_cast<std::uint8_t>(c);
      b[at + 1] = static_cast<std::uint8_t>(c >> 8);
      b[at + 2] = static_cast<std::uint8_t>(c >> 16);
    }
  return b;
}
