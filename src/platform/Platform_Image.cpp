#include "platform/Platform_Image.h"

#include <SDL.h>
#include <SDL_image.h>
#include <gif_lib.h>

#include <cstring>

bool PlatformLoadPicture(const std::string& path, RPicture& out) {
  SDL_Surface* loaded = IMG_Load(path.c_str());
  if (!loaded) return false;
  const bool alpha = SDL_ISPIXELFORMAT_ALPHA(loaded->format->format) ||
                     (loaded->format->palette && SDL_HasColorKey(loaded));
  SDL_Surface* argb = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0);
  SDL_FreeSurface(loaded);
  if (!argb) return false;
  out.width = argb->w;
  out.height = argb->h;
  out.has_alpha = alpha;
  out.pixels.resize(std::size_t(argb->w) * std::size_t(argb->h));
  SDL_LockSurface(argb);
  for (int y = 0; y < argb->h; ++y)
    std::memcpy(&out.pixels[std::size_t(y) * argb->w],
                static_cast<const std::uint8_t*>(argb->pixels) + std::size_t(y) * argb->pitch,
                std::size_t(argb->w) * 4);
  SDL_UnlockSurface(argb);
  SDL_FreeSurface(argb);
  if (!alpha)
    for (auto& p : out.pixels) p |= 0xFF000000u;
  return true;
}

bool PlatformLoadGif(const std::string& path, RGifAnimation& out) {
  int error = 0;
  GifFileType* gif = DGifOpenFileName(path.c_str(), &error);
  if (!gif) return false;
  if (DGifSlurp(gif) != GIF_OK || gif->ImageCount <= 0 || gif->SWidth <= 0 || gif->SHeight <= 0) {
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
    const ColorMapObject* map = img.ImageDesc.ColorMap ? img.ImageDesc.ColorMap : gif->SColorMap;
    if (map)
      for (int c = 0; c < map->ColorCount; ++c)
        f.palette.push_back(0xFF000000u | (std::uint32_t(map->Colors[c].Red) << 16) |
                            (std::uint32_t(map->Colors[c].Green) << 8) | map->Colors[c].Blue);
    if (img.RasterBits && f.width > 0 && f.height > 0)
      f.indices.assign(img.RasterBits, img.RasterBits + std::size_t(f.width) * f.height);
    GraphicsControlBlock gcb;
    if (DGifSavedExtensionToGCB(gif, i, &gcb) == GIF_OK) {
      f.transparent_index = gcb.TransparentColor;
      f.disposal = gcb.DisposalMode;
    }
    out.frames.push_back(std::move(f));
  }
  DGifCloseFile(gif, &error);
  return true;
}

bool PlatformSavePng(const std::string& path, int width, int height, const std::uint32_t* pixels) {
  if (width <= 0 || height <= 0) return false;
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<std::uint32_t*>(pixels), width,
                                                      height, 32, width * 4,
                                                      SDL_PIXELFORMAT_ARGB8888);
  if (!s) return false;
  const bool ok = IMG_SavePNG(s, path.c_str()) == 0;
  SDL_FreeSurface(s);
  return ok;
}

std::vector<std::uint8_t> EncodeBmp32(int width, int height, const std::uint32_t* pixels) {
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
  for (int y = height - 1; y >= 0; --y)
    for (int x = 0; x < width; ++x) u32(pixels[std::size_t(y) * width + x]);
  return b;
}
