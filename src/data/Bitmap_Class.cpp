/*
 * Implements CBitmap32's storage, its stored form, the builders from pictures and raw pixels, and
 * the transparency rules. Pixels are 0xAARRGGBB in a row-major vector of width x height entries.
 * From24, From32 and the non-keep_alpha path of FromPicture end in ApplyTransparency, which runs
 * ColorKey, then Bleed, then optionally SmoothEdges; the order matters because Bleed and
 * SmoothEdges both act on the pixels whose alpha ColorKey set to 0. Gradient blends two opaque
 * colours with Merge, and FromPicture composites a loaded picture over a fill with Over.
 */
#include "data/Bitmap_Class.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/Platform_Image.h"

namespace {
constexpr std::uint32_t kAlpha = 0xFF000000u;
constexpr std::uint32_t kRgb = 0x00FFFFFFu;
// The colour 0x008040 (red 0x40, green 0x80, blue 0) that see-through parts
// of a picture land on before the colour key picks them out.
constexpr std::uint32_t kTransparentFill = 0xFF408000u;

std::uint32_t Alpha(std::uint32_t p) { return p >> 24; }

// Source over destination with the source's alpha; the result is opaque.
std::uint32_t Over(std::uint32_t src, std::uint32_t dst) {
  const std::uint32_t a = Alpha(src);
  if (a == 255) return src;
  // A fully transparent source leaves the destination colour, forced opaque.
  if (a == 0) return dst | kAlpha;
  std::uint32_t out = kAlpha;
  for (int s = 0; s < 24; s += 8) {
    const std::uint32_t cs = (src >> s) & 0xFF, cd = (dst >> s) & 0xFF;
    // The +127 rounds the weighted sum to nearest: channel 200 at alpha 128 over 0 gives (25600 +
    // 127) / 255 = 100.
    out |= ((cs * a + cd * (255 - a) + 127) / 255) << s;
  }
  return out;
}

// Per channel round((1 - t) * a + t * b), halves to even.
std::uint32_t Merge(std::uint32_t a, std::uint32_t b, double t) {
  std::uint32_t out = kAlpha;
  for (int s = 0; s < 24; s += 8) {
    const double v = (1 - t) * ((a >> s) & 0xFF) + t * ((b >> s) & 0xFF);
    // Clamping keeps a rounded value inside one byte so it cannot spill into the next channel.
    out |= std::uint32_t(std::clamp(std::nearbyint(v), 0.0, 255.0)) << s;
  }
  return out;
}
}  // namespace

// Negative sizes become 0, and the pixel count is multiplied in size_t; even a 0 x 0 bitmap made
// here counts as existing.
CBitmap32::CBitmap32(int width, int height, std::uint32_t fill)
    : exists_(true),
      width_(std::max(width, 0)),
      height_(std::max(height, 0)),
      pixels_(std::size_t(width_) * std::size_t(height_), fill) {}

bool CBitmap32::ReadFrom(CStream& stream) {
  *this = CBitmap32();
  // Another version is a damaged record: what follows it cannot be read.
  if (stream.ReadInt() != kBitmapVersion) return false;
  // A false exists flag leaves the default empty bitmap and still counts as success.
  if (!stream.ReadBool()) return true;
  const std::int32_t w = stream.ReadInt();
  const std::int32_t h = stream.ReadInt();
  // The block is consumed before the size checks, so a rejected record still leaves the stream
  // past its pixel data.
  CStream block = stream.ReadCompressedBlock();
  if (w < 0 || h < 0) return false;
  // The size is computed in 64 bits: two large sizes must not wrap round to
  // the length of a short block.
  if (static_cast<std::uint64_t>(block.Size()) != std::uint64_t(w) * std::uint64_t(h) * 4u)
    return false;
  CBitmap32 b(w, h);
  const std::uint8_t* src = block.Data();
  // Each pixel is four little-endian bytes: bytes 01 02 03 04 give 0x04030201.
  for (std::size_t i = 0; i < b.pixels_.size(); ++i, src += 4)
    b.pixels_[i] = std::uint32_t(src[0]) | (std::uint32_t(src[1]) << 8) |
                   (std::uint32_t(src[2]) << 16) | (std::uint32_t(src[3]) << 24);
  *this = std::move(b);
  return true;
}

void CBitmap32::WriteTo(CStream& stream) const {
  stream.WriteInt(kBitmapVersion);
  stream.WriteBool(exists_);
  if (!exists_) return;
  stream.WriteInt(width_);
  stream.WriteInt(height_);
  // Bytes go out low byte first, the layout ReadFrom reassembles.
  std::vector<std::uint8_t> bytes(pixels_.size() * 4);
  for (std::size_t i = 0; i < pixels_.size(); ++i)
    for (int k = 0; k < 4; ++k) bytes[i * 4 + k] = std::uint8_t(pixels_[i] >> (8 * k));
  stream.WriteCompressedBlock(bytes.data(), bytes.size());
}

CBitmap32 CBitmap32::Part(const CBitmap32& source, int height, int width, int top, int left) {
  // The right and bottom edges are summed in 64 bits so a huge left or top cannot wrap round and
  // pass the bounds check.
  if (!source.exists_ || width < 0 || height < 0 || left < 0 || top < 0 ||
      std::int64_t(left) + width > source.width_ || std::int64_t(top) + height > source.height_)
    return CBitmap32();
  CBitmap32 b(width, height);
  // With zero width the bitmap has no pixels, so the row copies are skipped.
  if (width > 0)
    for (int y = 0; y < height; ++y)
      std::memcpy(&b.pixels_[std::size_t(y) * width],
                source.Pixels() + std::size_t(top + y) * source.width_ + left,
                std::size_t(width) * 4);
  return b;
}

CBitmap32 CBitmap32::Solid(int width, std::int32_t color, int height) {
  return CBitmap32(std::max(width, 1), std::max(height, 1), GameColorToArgb(color));
}

CBitmap32 CBitmap32::Gradient(int width, int height, std::int32_t color1, std::int32_t color2,
                              int kind) {
  const int w = std::max(width, 1), h = std::max(height, 1);
  const std::uint32_t c1 = GameColorToArgb(color1), c2 = GameColorToArgb(color2);
  // Every pixel starts as color1, so anything a kind does not paint, and every pixel of an unknown
  // kind, keeps that colour.
  CBitmap32 b(w, h, c1);
  auto fill_rect = [&](int x0, int y0, int x1, int y1, std::uint32_t c) {
    x0 = std::max(x0, 0), y0 = std::max(y0, 0), x1 = std::min(x1, w), y1 = std::min(y1, h);
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) b.At(x, y) = c;
  };
  // A fraction l / m that stays 0 when m is 0 (a bitmap one pixel wide or high).
  auto frac = [](int l, int m) { return m > 0 ? double(l) / m : 0.0; };
  switch (kind) {
    case 0:
      // t = x / w never reaches 1: for w = 4 the columns use t = 0, 0.25, 0.5 and 0.75.
      for (int x = 0; x < w; ++x) fill_rect(x, 0, x + 1, h, Merge(c1, c2, double(x) / w));
      break;
    case 1:
      for (int y = 0; y < h; ++y) fill_rect(0, y, w, y + 1, Merge(c1, c2, double(y) / h));
      break;
    case 2: {
      const int m = std::min(w, h) / 2;
      // Each ring fills the rectangle inset by l over the previous one; for 10 x 7, m = 3 and the
      // rings use t = 0, 1/3, 2/3 and 1, the last a single row from x = 3 to 6 at y = 3.
      for (int l = 0; l <= m; ++l) fill_rect(l, l, w - l, h - l, Merge(c1, c2, frac(l, m)));
      break;
    }
    case 3: {
      const int m = std::min(w, h) / 2;
      for (int l = 0; l <= m; ++l) {
        const std::uint32_t c = Merge(c1, c2, frac(l, m));
        // The ellipse inscribed in [l, w - l) x [l, h - l), by pixel centres.
        const double cx = w / 2.0, cy = h / 2.0, rx = (w - 2.0 * l) / 2, ry = (h - 2.0 * l) / 2;
        // A ring whose radius has reached 0 is skipped, which also keeps the divisions below away
        // from zero.
        if (rx <= 0 || ry <= 0) continue;
        for (int y = l; y < h - l; ++y)
          for (int x = l; x < w - l; ++x) {
            // A pixel is painted when its centre lies inside the ellipse scaled to a unit circle.
            const double dx = (x + 0.5 - cx) / rx, dy = (y + 0.5 - cy) / ry;
            if (dx * dx + dy * dy <= 1) b.At(x, y) = c;
          }
      }
      break;
    }
    case 4: {
      const int m = w / 2;
      for (int i = 0; i <= m; ++i) {
        const std::uint32_t c = Merge(c1, c2, frac(i, m));
        // For w = 4, m = 2: column 0 gets t = 0, columns 1 and 3 get 0.5, column 2 gets 1; at i =
        // 0 the mirrored call starts at w and paints nothing.
        fill_rect(i, 0, i + 1, h, c);
        fill_rect(w - i, 0, w - i + 1, h, c);
      }
      break;
    }
    case 5: {
      const int m = h / 2;
      for (int i = 0; i <= m; ++i) {
        const std::uint32_t c = Merge(c1, c2, frac(i, m));
        fill_rect(0, i, w, i + 1, c);
        fill_rect(0, h - i, w, h - i + 1, c);
      }
      break;
    }
    default:
      break;
  }
  return b;
}

CBitmap32 CBitmap32::FromPicture(const RPicture& picture, bool keep_alpha, bool smooth,
                                 bool transparent) {
  // Sizes are raised to 1 while the copy loops use the picture's own size, so an empty picture
  // yields one pixel of the fill.
  const int w = std::max(picture.width, 1), h = std::max(picture.height, 1);
  if (keep_alpha) {
    // With keep_alpha the rows are copied as they are and no transparency rule runs.
    CBitmap32 b(w, h, 0);
    for (int y = 0; y < picture.height; ++y)
      std::memcpy(&b.At(0, y), &picture.pixels[std::size_t(y) * picture.width],
                  std::size_t(picture.width) * 4);
    return b;
  }
  // Compositing onto an opaque fill makes every pixel opaque, so any transparency afterwards comes
  // only from the colour key.
  CBitmap32 b(w, h, transparent ? kTransparentFill : kAlpha);
  for (int y = 0; y < picture.height; ++y)
    for (int x = 0; x < picture.width; ++x)
      b.At(x, y) = Over(picture.pixels[std::size_t(y) * picture.width + x], b.At(x, y));
  b.ApplyTransparency(smooth, transparent);
  return b;
}

CBitmap32 CBitmap32::From24(int width, int height, const std::uint32_t* pixels, bool smooth,
                            bool transparent) {
  CBitmap32 b(width, height);
  // Only the alpha byte is forced; the caller supplies width x height pixels.
  for (std::size_t i = 0; i < b.pixels_.size(); ++i) b.pixels_[i] = pixels[i] | kAlpha;
  b.ApplyTransparency(smooth, transparent);
  return b;
}

CBitmap32 CBitmap32::From32(int width, int height, const std::uint32_t* pixels, bool smooth,
                            bool transparent) {
  CBitmap32 b(width, height);
  if (!b.pixels_.empty()) std::memcpy(b.pixels_.data(), pixels, b.pixels_.size() * 4);
  b.ApplyTransparency(smooth, transparent);
  return b;
}

void CBitmap32::ApplyTransparency(bool smooth, bool transparent) {
  if (!transparent) return;
  ColorKey();
  if (smooth) SmoothEdges();
}

void CBitmap32::ColorKey() {
  if (width_ <= 0 || height_ <= 0) return;
  // The key is the bottom-left pixel's colour without alpha; every pixel of that colour, that one
  // included, gets alpha 0 and keeps its colour.
  const std::uint32_t key = At(0, height_ - 1) & kRgb;
  for (auto& p : pixels_)
    if ((p & kRgb) == key) p &= kRgb;
  Bleed();
}

void CBitmap32::Bleed() {
  // Alpha never changes here, so a neighbour with alpha not 0 is one that
  // was visible before bleeding began, never a recoloured one.
  for (int y = 0; y < height_; ++y)
    for (int x = 0; x < width_; ++x) {
      std::uint32_t& p = At(x, y);
      if (Alpha(p) != 0) continue;
      const std::uint32_t* from = nullptr;
      // Neighbours are tried left, right, above, below; the first visible one lends its colour
      // with alpha left 0, and a pixel with none keeps its own.
      if (x > 0 && Alpha(At(x - 1, y)) != 0)
        from = &At(x - 1, y);
      else if (x + 1 < width_ && Alpha(At(x + 1, y)) != 0)
        from = &At(x + 1, y);
      else if (y > 0 && Alpha(At(x, y - 1)) != 0)
        from = &At(x, y - 1);
      else if (y + 1 < height_ && Alpha(At(x, y + 1)) != 0)
        from = &At(x, y + 1);
      if (from) p = *from & kRgb;
    }
}

void CBitmap32::SmoothEdges() {
  for (int y = 0; y < height_; ++y)
    for (int x = 0; x < width_; ++x) {
      if (Alpha(At(x, y)) != 0) continue;
      for (int yy = std::max(y - 1, 0); yy <= std::min(y + 1, height_ - 1); ++yy)
        for (int xx = std::max(x - 1, 0); xx <= std::min(x + 1, width_ - 1); ++xx) {
          std::uint32_t& q = At(xx, yy);
          // Each transparent pixel takes 32 off the alpha of every pixel in its 3 x 3 block that
          // has at least 32, which keeps the subtraction inside the alpha byte: an opaque pixel
          // beside three transparent ones goes from 255 to 159.
          if (Alpha(q) >= 32) q -= 32u << 24;
        }
    }
}

void CBitmap32::AlphaFrom(const CBitmap32& other) {
  if (!exists_ || !other.exists_) return;
  const int w = std::min(width_, other.width_), h = std::min(height_, other.height_);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const std::uint32_t o = other.At(x, y);
      // For another pixel of (90, 120, 150) the mean is 120, so alpha 255 becomes 120 while alpha
      // 60 stays 60.
      const std::uint32_t mean = (((o >> 16) & 0xFF) + ((o >> 8) & 0xFF) + (o & 0xFF)) / 3;
      std::uint32_t& p = At(x, y);
      p = (p & kRgb) | (std::min(Alpha(p), mean) << 24);
    }
}

void CBitmap32::Resize(int width, int height) {
  if (!exists_ || width <= 0 || height <= 0 || (width == width_ && height == height_)) return;
  CBitmap32 b(width, height);
  for (int i = 0; i < height; ++i)
    for (int j = 0; j < width; ++j)
      b.At(j, i) = At(int(std::int64_t(j) * width_ / width), int(std::int64_t(i) * height_ / height));
  *this = std::move(b);
}

void CBitmap32::BoundingBox(int& left, int& top, int& right, int& bottom) const {
  if (!exists_) {
    left = top = right = bottom = 0;
    return;
  }
  // From these starting values a bitmap wider and taller than one pixel with nothing visible ends
  // with left above right and top above bottom.
  left = width_ - 1, top = height_ - 1, right = 0, bottom = 0;
  for (int y = 0; y < height_; ++y)
    for (int x = 0; x < width_; ++x)
      if (Alpha(At(x, y)) != 0) {
        left = std::min(left, x), right = std::max(right, x);
        top = std::min(top, y), bottom = std::max(bottom, y);
      }
}

CBitmap32 CBitmap32::To24() const {
  CBitmap32 b = *this;
  for (auto& p : b.pixels_) p |= kAlpha;
  return b;
}
