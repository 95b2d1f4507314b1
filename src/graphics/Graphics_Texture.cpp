/*
 * Keeps every device texture in a table indexed by small integer ids, where creation takes the
 * lowest unused slot and appends only when none is free. The bitmap and alpha-map paths first
 * create a slot, then fill it, and free the slot again if filling fails, so a failure leaves no
 * slot taken. Filling pads one repeated column and row when the device texture is larger than the
 * image. TexturesForResources passes these functions on to the resources.
 */
#include "graphics/Graphics_Texture.h"

#include <algorithm>
#include <cstring>

#include "data/Bitmap_Class.h"
#include "data/Texture_Seam.h"

namespace {
std::vector<RTexture> g_textures;

// A freed slot stays in the table with used false, so its id counts as nonexistent until it is
// reused.
bool Valid(int id) {
  return id >= 0 && id < static_cast<int>(g_textures.size()) && g_textures[id].used;
}

}  // namespace

void TextureTableClear() {
  for (auto& t : g_textures)
    if (t.used) RenderDevice().FreeTexture(t.texture);
  g_textures.clear();
}

int TextureCount() { return static_cast<int>(g_textures.size()); }

int TextureCreate(int width, int height, bool render_target) {
  int id = 0;
  while (id < static_cast<int>(g_textures.size()) && g_textures[id].used) ++id;
  int tw = 0, th = 0;
  const RTextureHandle h = RenderDevice().CreateTexture(width, height, render_target, &tw, &th);
  if (!h) return -1;
  if (id == static_cast<int>(g_textures.size())) g_textures.emplace_back();
  g_textures[id] = RTexture{h, width, height, tw, th, true};
  return id;
}

bool TextureFill(int id, const std::uint32_t* pixels) {
  if (!Valid(id) || !pixels) return false;
  const RTexture& t = g_textures[id];
  const int w = t.width, h = t.height;
  // For a 100x50 image in a 128x64 texture, cw = 101 and ch = 51; column 100 repeats column 99 and
  // row 50 repeats row 49.
  const int cw = std::min(w + 1, t.texture_width), ch = std::min(h + 1, t.texture_height);
  if (w == t.texture_width && h == t.texture_height)
    return RenderDevice().FillTexture(t.texture, 0, 0, w, h, pixels, w);
  std::vector<std::uint32_t> buf(std::size_t(cw) * ch);
  for (int y = 0; y < h; ++y) {
    std::uint32_t* row = &buf[std::size_t(y) * cw];
    std::memcpy(row, pixels + std::size_t(y) * w, std::size_t(w) * 4);
    if (w < cw) row[w] = row[w - 1];
  }
  // Runs after the row loop, so the copied row already includes its padded column.
  if (h < ch) std::memcpy(&buf[std::size_t(h) * cw], &buf[std::size_t(h - 1) * cw], std::size_t(cw) * 4);
  return RenderDevice().FillTexture(t.texture, 0, 0, cw, ch, buf.data(), cw);
}

int TextureFromBitmap(const CBitmap32* bitmap) {
  if (!bitmap || !bitmap->Exists()) return -1;
  const int id = TextureCreate(bitmap->Width(), bitmap->Height(), false);
  if (id < 0) return -1;
  if (!TextureFill(id, bitmap->Pixels())) {
    TextureFree(id);
    return -1;
  }
  return id;
}

int TextureFromAlphaMap(int width, int height, const std::uint8_t* alpha) {
  if (width <= 0 || height <= 0 || !alpha) return -1;
  std::vector<std::uint32_t> px(std::size_t(width) * height);
  // The RGB bits are all ones and the alpha byte goes in the top eight bits.
  for (std::size_t i = 0; i < px.size(); ++i) px[i] = 0xFFFFFFu | (std::uint32_t(alpha[i]) << 24);
  const int id = TextureCreate(width, height, false);
  if (id < 0) return -1;
  if (!TextureFill(id, px.data())) {
    TextureFree(id);
    return -1;
  }
  return id;
}

void TextureFree(int id) {
  if (!Valid(id)) return;
  RenderDevice().FreeTexture(g_textures[id].texture);
  // The default slot has used false, which frees the id for the next TextureCreate.
  g_textures[id] = RTexture{};
}

bool TextureExists(int id) { return Valid(id); }

double TextureWidthFraction(int id) {
  if (!Valid(id)) return 1.0;
  // For a 100-pixel image in a 128-pixel texture this gives 0.78125.
  return double(g_textures[id].width) / g_textures[id].texture_width;
}

double TextureHeightFraction(int id) {
  if (!Valid(id)) return 1.0;
  return double(g_textures[id].height) / g_textures[id].texture_height;
}

// The device keeps every texture in memory it can draw from at once, so
// there is nothing to load early and no priority to weigh.
void TexturePreload(int) {}
void TextureSetPriority(int, int) {}

void TextureBind(int id) { RenderDevice().BindTexture(Valid(id) ? g_textures[id].texture : 0); }

const RTexture* TextureGet(int id) { return Valid(id) ? &g_textures[id] : nullptr; }

TextureSeam TexturesForResources() {
  return TextureSeam{
      .from_bitmap = [](const CBitmap32& b) { return TextureFromBitmap(&b); },
      .from_alpha_map = &TextureFromAlphaMap,
      .free = &TextureFree,
      .preload = &TexturePreload,
  };
}
