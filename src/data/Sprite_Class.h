// Sprites: equally sized images with an origin, a bounding box and, when
// wanted, one pixel-exact collision mask per image; and the mask queries the
// collision tests call (point, rectangle, ellipse, line, sprite against
// sprite), each under an instance's scale and rotation.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "data/Bitmap_Class.h"

inline constexpr std::int32_t kSpriteVersion = 542;

// mask[x][y], stored column by column: solid pixels of one image.
class CMask {
 public:
  CMask() = default;
  CMask(int width, int height) : width_(width), height_(height), bits_(std::size_t(width) * height) {}
  int Width() const { return width_; }
  int Height() const { return height_; }
  // Only pixels inside the image are ever read.
  bool Get(int x, int y) const {
    return x >= 0 && y >= 0 && x < width_ && y < height_ && bits_[std::size_t(x) * height_ + y];
  }
  void Set(int x, int y, bool v) { bits_[std::size_t(x) * height_ + y] = v; }

 private:
  int width_ = 0, height_ = 0;
  std::vector<std::uint8_t> bits_;
};

// An inclusive rectangle in room pixels.
struct RBox {
  int left = 0, top = 0, right = 0, bottom = 0;
};

// Where an instance puts a sprite: its position (rounded by the caller), its
// scale and its angle in degrees.
struct RPlacement {
  int x = 0, y = 0;
  double xscale = 1, yscale = 1;
  double angle = 0;
};

class CSprite {
 public:
  ~CSprite();
  CSprite() = default;
  CSprite(const CSprite&) = delete;
  CSprite& operator=(const CSprite&) = delete;

  std::int32_t bbox_mode = 0;  // 0 automatic, 1 full image, 2 manual
  std::int32_t bbox_left = 0, bbox_top = 0, bbox_right = 0, bbox_bottom = 0;
  std::int32_t width = 1, height = 1;
  std::int32_t xorigin = 0, yorigin = 0;
  bool precise = true;
  std::vector<CMask> masks;
  bool masks_built = false;
  std::vector<CBitmap32> images;
  bool transparent = true;
  bool smooth = false;
  bool preload = true;
  std::vector<int> textures;

  int ImageCount() const { return static_cast<int>(images.size()); }

  // Frees images, textures and masks and restores every default.
  void Clear();
  // The stored record (version 542). False on another version or damaged
  // images (a size other than the sprite's, a pixel block of the wrong
  // length). Textures are made later, for all sprites at once.
  bool ReadFrom(CStream& stream);
  void WriteTo(CStream& stream) const;
  void CopyFrom(const CSprite& other);
  // A strip of count images, or a GIF animation (by the extension). False,
  // the sprite untouched, when the file cannot be read.
  bool LoadFromFile(const std::string& file, int count, bool alpha, int xorigin, int yorigin,
                    bool transparent, bool smooth, bool preload, bool precise);
  void CreateFromBitmap(const CBitmap32& bitmap, bool has_alpha, int xorigin, int yorigin,
                        bool transparent, bool smooth, bool preload, bool precise);
  void AddImage(const CBitmap32& bitmap, bool has_alpha);
  void Merge(const CSprite& other);
  void SetAlphaFromSprite(const CSprite& other);
  void SetBoxMode(int mode);
  void SetBox(int left, int top, int right, int bottom);
  void SetPrecise(bool flag);
  void CreateTextures();
  void FreeTextures();
  void ComputeBox();
  void BuildMasks();
  // Image i taken modulo the count (made non-negative); -1 without images.
  int ImageTexture(int i) const;
  int ImageIndex(int i) const;
  // A 24-bit copy of image i; empty outside 0..count-1.
  CBitmap32 ImageBitmap(int i) const;

 private:
  CBitmap32 Converted(const CBitmap32& bitmap, bool has_alpha) const;
};

// The mask queries. The image number is taken modulo the count; callers
// pass sprites with at least one image.
bool PointInMask(const CSprite& s, int image, double px, double py, const RPlacement& p);
bool RectInMask(const CSprite& s, int image, const RBox& box, const RBox& rect, const RPlacement& p);
bool EllipseInMask(const CSprite& s, int image, const RBox& box, const RBox& rect,
                   const RPlacement& p);
bool LineInMask(const CSprite& s, int image, const RBox& box, int x1, int y1, int x2, int y2,
                const RPlacement& p);
bool SpritesOverlap(const CSprite& s1, int image1, const RBox& box1, const RPlacement& p1,
                    const CSprite& s2, int image2, const RBox& box2, const RPlacement& p2);
