// Pictures from the game's resources in the runner's windows: the message
// window's background and buttons and the high-score table's background.
#pragma once

#include <cstdint>
#include <vector>

class CBitmap32;

// The bitmap's pixels as the windows draw them, opaque; with `transparent`,
// every pixel of the colour of the bottom-left pixel is see-through instead.
std::vector<std::uint32_t> DialogPicturePixels(const CBitmap32& bitmap, bool transparent);

// Puts a background resource's picture into a window picture slot; false
// (the slot untouched) when the resource has none. `transparent` applies
// the bottom-left colour when the resource is marked transparent.
bool DialogBackgroundToSlot(int slot, int background, bool transparent);
// Puts sub-images 0, 1 and 2 of a sprite resource into three slots from
// `first` on; a missing sub-image repeats the one before it. Transparency
// follows the sprite's flag. False when the sprite has no image.
bool DialogSpriteToSlots(int first, int sprite);
