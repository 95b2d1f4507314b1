/*
 * Turns the bitmaps of background and sprite resources into pixel arrays for the runner's window
 * picture slots. DialogPicturePixels makes every pixel opaque or, with transparency, zero where it
 * matches the colour key. ToSlot then hands the pixels to the platform.
 */
#include "dialogs/Dialog_Picture.h"

#include "data/Background_Class.h"
#include "data/Bitmap_Class.h"
#include "data/Sprite_Main.h"
#include "platform/Platform_Dialog.h"

std::vector<std::uint32_t> DialogPicturePixels(const CBitmap32& bitmap, bool transparent) {
  const int w = bitmap.Width(), h = bitmap.Height();
  std::vector<std::uint32_t> out;
  if (!bitmap.Exists() || w <= 0 || h <= 0) return out;
  out.assign(bitmap.Pixels(), bitmap.Pixels() + std::size_t(w) * std::size_t(h));
  // The first pixel of the last row, with alpha masked off, is the colour key; only colour is
  // compared.
  const std::uint32_t key = out[std::size_t(h - 1) * std::size_t(w)] & 0xFFFFFFu;
  for (std::uint32_t& p : out) p = transparent && (p & 0xFFFFFFu) == key ? 0 : p | 0xFF000000u;
  return out;
}

namespace {

bool ToSlot(int slot, const CBitmap32& bitmap, bool transparent) {
  const std::vector<std::uint32_t> pixels = DialogPicturePixels(bitmap, transparent);
  return !pixels.empty() &&
         PlatformDialogImageSet(slot, bitmap.Width(), bitmap.Height(), pixels.data());
}

}  // namespace

bool DialogBackgroundToSlot(int slot, int background, bool transparent) {
  const CBackground* b = GetBackground(background);
  return b && b->image && ToSlot(slot, *b->image, transparent && b->transparent);
}

bool DialogSpriteToSlots(int first, int sprite) {
  const CSprite* s = GetSprite(sprite);
  if (!s || s->ImageCount() == 0) return false;
  int last = 0;
  for (int i = 0; i < 3; ++i) {
    // Once i passes the sprite's image count, last stays on its final sub-image, so a one-image
    // sprite fills all three slots with image 0.
    if (i < s->ImageCount()) last = i;
    // A failing slot returns false at once, and slots filled before it stay filled.
    if (!ToSlot(first + i, s->ImageBitmap(last), s->transparent)) return false;
  }
  return true;
}
