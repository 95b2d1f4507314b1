// The texture table: every image the runner draws lives in a device texture
// addressed by a small integer id. A freed slot is reused by the next
// creation, lowest first; -1 means none.
#pragma once

#include <cstdint>
#include <vector>

#include "data/Texture_Seam.h"
#include "platform/Platform_Render.h"

class CBitmap32;

struct RTexture {
  RTextureHandle texture = 0;
  std::int32_t width = 0, height = 0;                  // the image
  std::int32_t texture_width = 0, texture_height = 0;  // the device texture, never smaller
  bool used = false;
};

// Empties the table (device creation); textures still held are released.
void TextureTableClear();
int TextureCount();
// A texture of width x height (render target: one that can be drawn into);
// -1 when the device refuses.
int TextureCreate(int width, int height, bool render_target);
// Copies width x height pixels of the slot's image into the texture; the
// last column and row are repeated once beyond the image when the texture
// has room, so filtering at the edge sees the image's own colour.
bool TextureFill(int id, const std::uint32_t* pixels);
int TextureFromBitmap(const CBitmap32* bitmap);
// White pixels with the bytes as alpha (font glyph sheets).
int TextureFromAlphaMap(int width, int height, const std::uint8_t* alpha);
void TextureFree(int id);
bool TextureExists(int id);
// The largest texture coordinates on the image (1.0 for an id that does not exist).
double TextureWidthFraction(int id);
double TextureHeightFraction(int id);
void TexturePreload(int id);
void TextureSetPriority(int id, int priority);
// Makes the texture current for drawing, or none when the id does not exist.
void TextureBind(int id);
// The slot, or null when the id does not exist.
const RTexture* TextureGet(int id);

// The texture table as the resources reach it (installed by the program's start).
TextureSeam TexturesForResources();
