/*
 * Loads still pictures through SDL_image and GIF animations through giflib, after checking the
 * size a file declares against kMaxPicturePixels, and writes pictures as PNG or as a 32-bit bitmap
 * in memory. HeaderSizeFits reads just enough of a PNG, BMP, GIF or JPEG header to reject an
 * oversized picture before any decoding, and JpegSizeFits walks the segments to the frame header.
 * PNG saving encodes into a string through a custom SDL stream, then hands the bytes to
 * PlatformWriteFileAtomic.
 */
#include "platform/Platform_Image.h"

#include <SDL.h>
#include <SDL_image.h>
#include <gif_lib.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "platform/Platform_Files.h"

namespace {

// Readers of big- and little-endian fields; the buffer must hold 2 or 4 bytes at p.
std::uint32_t Big16(const unsigned char* p) { return (std::uint32_t(p[0]) << 8) | p[1]; }
std::uint32_t Big32(const unsigned char* p) { return (Big16(p) << 16) | Big16(p + 2); }
std::uint32_t Little16(const unsigned char* p) { return (std::uint32_t(p[1]) << 8) | p[0]; }
std::uint32_t Little32(const unsigned char* p) { return (Little16(p + 2) << 16) | Little16(p); }

bool SizeFits(long long width, long long height) {
  // Signs are dropped because a BMP stores a top-down picture with a negative height; long long
  // keeps 65535 x 65535 from overflowing.
  if (width < 0) width = -width;
  if (height < 0) height = -height;
  return width * height <= kMaxPicturePixels;
}

// The size of a JPEG from its first frame header, walking the segments.
bool JpegSizeFits(std::FILE* f) {
  unsigned char b[8];
  for (;;) {
    // Each segment starts with 0xFF, a marker byte and a 16-bit big-endian length that counts
    // itself; anything unreadable or unexpected returns true and leaves the decision to the
    // decoder.
    if (std::fread(b, 1, 4, f) != 4 || b[0] != 0xFF) return true;  // the decoder decides
    const int marker = b[1];
    const long length = static_cast<long>(Big16(b + 2));
    // Start-of-frame markers fill 0xC0..0xCF except 0xC4, 0xC8 and 0xCC, which JPEG gives to other
    // segments.
    const bool frame =
        marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
    if (frame) {
      if (std::fread(b, 1, 5, f) != 5) return true;
      // After the length come a precision byte, then the height and the width, so b + 1 holds the
      // height and b + 3 the width.
      return SizeFits(Big16(b + 3), Big16(b + 1));
    }
    // Skips the segment body; its length includes the two length bytes already read.
    if (length < 2 || std::fseek(f, length - 2, SEEK_CUR) != 0) return true;
  }
}

// False when the header of a PNG, BMP, GIF or JPEG file gives a picture
// larger than kMaxPicturePixels; other files are left to the loader.
bool HeaderSizeFits(const std::string& path) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  // A file that cannot be opened passes here and fails in the loader.
  if (!f) return true;
  unsigned char h[26] = {};
  // 26 bytes reach the farthest field read, the BMP height at offset 22; a short read leaves n
  // below a format's need, and the file passes.
  const std::size_t n = std::fread(h, 1, sizeof h, f);
  bool fits = true;
  // PNG's IHDR puts width and height at offsets 16 and 20, a BMP info header at 18 and 22 as
  // signed values, and a GIF its logical screen at 6 and 8; a JPEG is walked from just after its
  // two-byte start marker.
  if (n >= 24 && std::memcmp(h, "\x89PNG", 4) == 0)
    fits = SizeFits(Big32(h + 16), Big32(h + 20));
  else if (n >= 26 && h[0] == 'B' && h[1] == 'M')
    fits = SizeFits(static_cast<std::int32_t>(Little32(h + 18)),
                    static_cast<std::int32_t>(Little32(h + 22)));
  else if (n >= 10 && std::memcmp(h, "GIF8", 4) == 0)
    fits = SizeFits(Little16(h + 6), Little16(h + 8));
  else if (n >= 2 && h[0] == 0xFF && h[1] == 0xD8 && std::fseek(f, 2, SEEK_SET) == 0)
    fits = JpegSizeFits(f);
  std::fclose(f);
  return fits;
}

}  // namespace

bool PlatformLoadPicture(const std::string& path, RPicture& out) {
  if (!HeaderSizeFits(path)) return false;
  SDL_Surface* loaded = IMG_Load(path.c_str());
  if (!loaded) return false;
  // Alpha is judged on the loaded format because the converted surface is always ARGB8888; a
  // paletted picture with a colour key counts as having alpha.
  const bool alpha = SDL_ISPIXELFORMAT_ALPHA(loaded->format->format) ||
                     (loaded->format->palette && SDL_HasColorKey(loaded));
  SDL_Surface* argb = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0);
  SDL_FreeSurface(loaded);
  if (!argb) return false;
  out.width = argb->w;
  out.height = argb->h;
  out.has_alpha = alpha;
  // Rows are copied one at a time because the surface pitch may be wider than width x 4.
  out.pixels.resize(std::size_t(argb->w) * std::size_t(argb->h));
  SDL_LockSurface(argb);
  for (int y = 0; y < argb->h; ++y)
    std::memcpy(&out.pixels[std::size_t(y) * argb->w],
                static_cast<const std::uint8_t*>(argb->pixels) + std::size_t(y) * argb->pitch,
                std::size_t(argb->w) * 4);
  SDL_UnlockSurface(argb);
  SDL_FreeSurface(argb);
  // Without alpha, the top byte of every pixel is set to 0xFF, whatever the conversion left there.
  if (!alpha)
    for (auto& p : out.pixels) p |= 0xFF000000u;
  return true;
}

bool PlatformLoadGif(const std::string& path, RGifAnimation& out) {
  int error = 0;
  GifFileType* gif = DGifOpenFileName(path.c_str(), &error);
  if (!gif) return false;
  // The logical screen is checked before DGifSlurp decodes any frame.
  if (!SizeFits(gif->SWidth, gif->SHeight)) {
    DGifCloseFile(gif, &error);
    return false;
  }
  // A file with no frames or an empty screen is rejected.
  if (DGifSlurp(gif) != GIF_OK || gif->ImageCount <= 0 || gif->SWidth <= 0 || gif->SHeight <= 0) {
    DGifCloseFile(gif, &error);
    return false;
  }
  // Every frame becomes a picture of the logical screen's size.
  if (static_cast<long long>(gif->SWidth) * gif->SHeight * gif->ImageCount > kMaxPicturePixels) {
    // With the limit at 2^26, a 1000 x 1000 screen allows 67 frames; 68 frames make 68,000,000
    // pixels and the file fails.
    DGifCloseFile(gif, &error);
    return false;
  }
  out.width = gif->SWidth;
  out.height = gif->SHeight;
  out.frames.clear();
  for (int i = 0; i < gif->ImageCount; ++i) {
    const SavedImage& img = gif->SavedImages[i];
    RGifFrame f;
    f.left = img.ImageDesc.Left;
    f.top = img.ImageDesc.Top;
    f.width = img.ImageDesc.Width;
    f.height = img.ImageDesc.Height;
    // A frame's local colour map wins over the global one; with neither, the palette stays empty.
    const ColorMapObject* map = img.ImageDesc.ColorMap ? img.ImageDesc.ColorMap : gif->SColorMap;
    if (map)
      for (int c = 0; c < map->ColorCount; ++c)
        f.palette.push_back(0xFF000000u | (std::uint32_t(map->Colors[c].Red) << 16) |
                            (std::uint32_t(map->Colors[c].Green) << 8) | map->Colors[c].Blue);
    // Indices are copied only when the frame has raster data and a positive size, width x height
    // bytes of them.
    if (img.RasterBits && f.width > 0 && f.height > 0)
      f.indices.assign(img.RasterBits, img.RasterBits + std::size_t(f.width) * f.height);
    GraphicsControlBlock gcb;
    // A frame without a graphics control block keeps transparent_index -1 and disposal 0.
    if (DGifSavedExtensionToGCB(gif, i, &gcb) == GIF_OK) {
      f.transparent_index = gcb.TransparentColor;
      f.disposal = gcb.DisposalMode;
    }
    out.frames.push_back(std::move(f));
  }
  DGifCloseFile(gif, &error);
  return true;
}

namespace {

// An SDL stream that appends what is written to a string, so that a picture
// is encoded in memory and then written in one piece.
SDL_RWops* AppendingStream(std::string* out) {
  SDL_RWops* rw = SDL_AllocRW();
  if (!rw) return nullptr;
  // The string pointer travels in data1, and each callback casts it back.
  rw->type = SDL_RWOPS_UNKNOWN;
  rw->hidden.unknown.data1 = out;
  rw->size = [](SDL_RWops* r) -> Sint64 {
    return static_cast<Sint64>(static_cast<std::string*>(r->hidden.unknown.data1)->size());
  };
  // Seeking ignores its arguments and reports the end, so every write appends.
  rw->seek = [](SDL_RWops* r, Sint64, int) -> Sint64 {
    return static_cast<Sint64>(static_cast<std::string*>(r->hidden.unknown.data1)->size());
  };
  // Reading always yields nothing.
  rw->read = [](SDL_RWops*, void*, size_t, size_t) -> size_t { return 0; };
  rw->write = [](SDL_RWops* r, const void* data, size_t size, size_t count) -> size_t {
    static_cast<std::string*>(r->hidden.unknown.data1)
        ->append(static_cast<const char*>(data), size * count);
    // Every item counts as written.
    return count;
  };
  // Closing frees the stream, never the string; IMG_SavePNG_RW with its last argument 1 closes the
  // stream itself.
  rw->close = [](SDL_RWops* r) -> int {
    SDL_FreeRW(r);
    return 0;
  };
  return rw;
}

}  // namespace

bool PlatformSavePng(const std::string& path, int width, int height, const std::uint32_t* pixels) {
  if (width <= 0 || height <= 0) return false;
  // The surface wraps the caller's pixels without copying them and is only read from.
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(
      const_cast<std::uint32_t*>(pixels), width, height, 32, width * 4, SDL_PIXELFORMAT_ARGB8888);
  if (!s) return false;
  // Encoded in memory and written through the atomic writer: a failed write
  // keeps the old picture whole.
  std::string bytes;
  SDL_RWops* rw = AppendingStream(&bytes);
  // A null stream counts as a failed encoding.
  const bool encoded = rw && IMG_SavePNG_RW(s, rw, 1) == 0;
  SDL_FreeSurface(s);
  return encoded && PlatformWriteFileAtomic(path, bytes);
}

std::vector<std::uint8_t> EncodeBmp32(int width, int height, const std::uint32_t* pixels) {
  // The pixel data is width x height x 4 bytes, and 54 is the 14-byte file header plus the 40-byte
  // info header: a 2 x 1 picture gives a 62-byte file.
  const std::uint32_t image = std::uint32_t(width) * std::uint32_t(height) * 4;
  std::vector<std::uint8_t> b;
  b.reserve(54 + image);
  auto u16 = [&](std::uint32_t v) {
    b.push_back(std::uint8_t(v));
    b.push_back(std::uint8_t(v >> 8));
  };
  auto u32 = [&](std::uint32_t v) {
    u16(v & 0xFFFF);
    u16(v >> 16);
  };
  b.push_back('B');
  b.push_back('M');
  u32(54 + image);  // file size
  u32(0);           // reserved
  u32(54);          // offset of the pixels
  u32(40);          // info header size
  u32(std::uint32_t(width));
  u32(std::uint32_t(height));  // positive: rows bottom up
  u16(1);                      // planes
  u16(32);                     // bits per pixel
  u32(0);                      // no compression
  u32(image);
  u32(2835);  // 72 dots per inch
  u32(2835);
  u32(0);
  u32(0);
  // u32 writes little-endian, so 0xAARRGGBB lands as B, G, R, A, the byte order of a 32-bit
  // bitmap; rows go from last to first to match the positive height.
  for (int y = height - 1; y >= 0; --y)
    for (int x = 0; x < width; ++x) u32(pixels[std::size_t(y) * width + x]);
  return b;
}
