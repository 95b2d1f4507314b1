// Backgrounds: single pictures used by the room layers and as the source of
// tiles. The picture is a CBitmap32; textures and the picture operations
// (loading files, solid colours, gradients) are the display's.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "data/Bitmap_Class.h"
#include "data/Resource_Store.h"

class CStream;

class CBackground {
 public:
  CBackground() = default;
  virtual ~CBackground();
  CBackground(const CBackground&) = delete;
  CBackground& operator=(const CBackground&) = delete;

  int width = 0, height = 0;
  std::unique_ptr<CBitmap32> image;
  bool transparent = false;
  bool smooth = false;
  bool preload = false;
  int texture = -1;

  // Frees the image and the texture, zeroes the size and flags.
  void Clear();
  // The stored background record (false on a version other than 543). The
  // size comes from the record, not from the picture.
  bool ReadFrom(CStream& stream);
  // A copy of another background's size, flags and picture, with a texture
  // of its own.
  void CopyFrom(const CBackground& other);
  // Frees the old texture and makes one from the picture (-1 without one),
  // loaded into the device at once when preload is set.
  void CreateTextures();
  void FreeTexture();
};

CResourceStore<CBackground>& BackgroundStore();
// The background at an index, or null.
CBackground* GetBackground(int index);
// Textures for every background (after the device is made).
void BackgroundCreateAllTextures();
// The backgrounds section: the resource list of background records.
bool LoadBackgrounds(CStream& stream);
