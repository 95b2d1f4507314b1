// CBitmap32: the program's 32-bit image with an alpha channel. Every sprite
// image, background, font sheet and surface capture passes through it on its
// way to a texture. It also carries the rules that give an ordinary picture
// its transparent parts: the colour key of the bottom-left pixel, colour
// bleeding into transparent pixels and the softening of edges.
#pragma once

#include <cstdint>
#include <vector>

#include "data/Support_Stream.h"

struct RPicture;

// The version of the stored form.
inline constexpr std::int32_t kBitmapVersion = 540;

// A game colour (red in the low byte) as an opaque 0xAARRGGBB pixel, and back.
constexpr std::uint32_t GameColorToArgb(std::int32_t c) {
  const auto u = static_cast<std::uint32_t>(c);
  return 0xFF000000u | ((u & 0xFF) << 16) | (u & 0xFF00) | ((u >> 16) & 0xFF);
}
constexpr std::int32_t ArgbToGameColor(std::uint32_t p) {
  return static_cast<std::int32_t>(((p >> 16) & 0xFF) | (p & 0xFF00) | ((p & 0xFF) << 16));
}

class CBitmap32 {
 public:
  // An empty bitmap: it owns no pixels.
  CBitmap32() = default;
  // A width x height bitmap filled with one pixel value.
  CBitmap32(int width, int height, std::uint32_t fill = 0);

  bool Exists() const { return exists_; }
  int Width() const { return width_; }
  int Height() const { return height_; }
  // Rows from the top, each pixel 0xAARRGGBB.
  std::uint32_t* Pixels() { return pixels_.data(); }
  const std::uint32_t* Pixels() const { return pixels_.data(); }
  std::uint32_t& At(int x, int y) { return pixels_[std::size_t(y) * width_ + x]; }
  std::uint32_t At(int x, int y) const { return pixels_[std::size_t(y) * width_ + x]; }

  // The stored form: version, exists flag, width, height and a compressed
  // block of width x height little-endian pixels; a false exists flag ends
  // it (an empty bitmap, read successfully). False (damaged data, the bitmap
  // left empty) for another version, a negative size or a block that does
  // not inflate to exactly width x height x 4 bytes, so the record that
  // holds the bitmap fails too. A read past the end raises StreamReadError.
  bool ReadFrom(CStream& stream);
  void WriteTo(CStream& stream) const;

  // A copy of the rectangle at (left, top); empty when the source is empty
  // or the rectangle does not lie inside it.
  static CBitmap32 Part(const CBitmap32& source, int height, int width, int top, int left);
  // Width and height at least 1, every pixel the game colour, opaque.
  static CBitmap32 Solid(int width, std::int32_t color, int height);
  // Kinds 0 to 5: left to right, top to bottom, rectangles, ellipses,
  // horizontal and vertical mirrored; opaque.
  static CBitmap32 Gradient(int width, int height, std::int32_t color1, std::int32_t color2,
                            int kind);
  // A loaded picture: with keep_alpha its pixels as they are; otherwise, when
  // transparent, see-through parts first land on the colour 0x008040, and
  // the 24-bit rules follow.
  static CBitmap32 FromPicture(const RPicture& picture, bool keep_alpha, bool smooth,
                               bool transparent);
  // Every pixel made opaque, then the transparency rules.
  static CBitmap32 From24(int width, int height, const std::uint32_t* pixels, bool smooth,
                          bool transparent);
  // The pixels as they are, alpha included, then the transparency rules.
  static CBitmap32 From32(int width, int height, const std::uint32_t* pixels, bool smooth,
                          bool transparent);

  // When transparent: colour key and bleeding; when smooth as well, edge
  // smoothing.
  void ApplyTransparency(bool smooth, bool transparent);
  void ColorKey();
  void Bleed();
  void SmoothEdges();
  // Over the overlapping rectangle each alpha becomes the smaller of itself
  // and the mean of the other's red, green and blue.
  void AlphaFrom(const CBitmap32& other);
  // Nearest-pixel resampling; nothing when the size is unchanged or empty.
  void Resize(int width, int height);
  // The inclusive box of the pixels with alpha not 0; (w-1, h-1, 0, 0) when
  // there is none, (0, 0, 0, 0) for an empty bitmap.
  void BoundingBox(int& left, int& top, int& right, int& bottom) const;
  // The colours without alpha (every pixel opaque).
  CBitmap32 To24() const;

 private:
  bool exists_ = false;
  int width_ = 0, height_ = 0;
  std::vector<std::uint32_t> pixels_;
};
