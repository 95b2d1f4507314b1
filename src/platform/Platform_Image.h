// Pictures from and to files: stills through the system's picture loader,
// GIF animations frame by frame, PNG and Windows bitmap files written from
// 0xAARRGGBB pixels.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// A decoded picture: width x height pixels, rows from the top, 0xAARRGGBB.
// has_alpha tells whether the file carried an alpha channel (otherwise every
// pixel is opaque).
struct RPicture {
  int width = 0, height = 0;
  std::vector<std::uint32_t> pixels;
  bool has_alpha = false;
};

// The most pixels a loaded picture may have (256 MB as 32-bit pixels); a
// GIF animation may hold at most this many pixels in all its frames. A
// larger picture fails to load before its pixels are decoded.
inline constexpr long long kMaxPicturePixels = 1LL << 26;

// Any format the loader knows (BMP, PNG, JPEG, GIF's first frame, ...).
bool PlatformLoadPicture(const std::string& path, RPicture& out);

// One frame of an animation: a rectangle of palette indices placed on the
// logical screen.
struct RGifFrame {
  int left = 0, top = 0, width = 0, height = 0;
  std::vector<std::uint8_t> indices;     // width x height
  std::vector<std::uint32_t> palette;    // 0xFFRRGGBB per index
  int transparent_index = -1;            // -1: every index is drawn
  int disposal = 0;                      // 0 unspecified, 1 keep, 2 background, 3 previous
};

struct RGifAnimation {
  int width = 0, height = 0;  // the logical screen
  std::vector<RGifFrame> frames;
};

bool PlatformLoadGif(const std::string& path, RGifAnimation& out);

// The pixels (alpha kept) as a PNG file.
bool PlatformSavePng(const std::string& path, int width, int height, const std::uint32_t* pixels);
// The pixels as an uncompressed 32-bit Windows bitmap (rows stored bottom up).
std::vector<std::uint8_t> EncodeBmp32(int width, int height, const std::uint32_t* pixels);
