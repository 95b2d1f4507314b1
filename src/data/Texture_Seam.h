// How resources reach the texture table without knowing the device: the
// graphics layer installs the real functions at program start. The defaults
// make no textures, so resources load and work without a device.
#pragma once

#include <cstdint>

class CBitmap32;

struct TextureSeam {
  // A texture id for the bitmap, or -1.
  int (*from_bitmap)(const CBitmap32& bitmap) = [](const CBitmap32&) { return -1; };
  // A texture of white pixels with the bytes as alpha (font glyph sheets), or -1.
  int (*from_alpha_map)(int width, int height, const std::uint8_t* alpha) =
      [](int, int, const std::uint8_t*) { return -1; };
  void (*free)(int id) = [](int) {};
  void (*preload)(int id) = [](int) {};
};

inline TextureSeam g_texture_seam;
