/*
 * Loads, copies and edits sprites, and answers pixel-exact collision questions about them. A
 * CSprite keeps its frames as CBitmap32 images that all share the sprite's size, one texture id
 * per image from g_texture_seam, a bounding box and, when precise and transparent, one bit mask
 * per image. Most edits end with the same three steps in order: recreate textures, recompute the
 * box, rebuild masks. The mask queries use RMapping to carry a room point back through a
 * placement's angle, scale and origin to an image pixel, then test mask bits over the overlap of
 * the boxes.
 */
#include "data/Sprite_Class.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "data/Texture_Seam.h"
#include "platform/Platform_Image.h"
#include "platform/Platform_System.h"

namespace {
// The colour 32832 (red 64, green 128, blue 0) that animation frames and
// strips are drawn on.
constexpr std::uint32_t kCanvasColor = 0xFF408000u;

// A remainder that is never negative, for n above zero; Wrap(-1, 4): -1 % 4 is -1, plus 4 gives 3,
// so frame indices cycle in both directions.
int Wrap(int i, int n) {
  const int r = i % n;
  return r < 0 ? r + n : r;
}
}  // namespace

CSprite::~CSprite() { FreeTextures(); }

// Textures are freed first so their seam ids are given back before the images they came from go
// away.
void CSprite::Clear() {
  FreeTextures();
  bbox_mode = 0;
  bbox_left = bbox_top = bbox_right = bbox_bottom = 0;
  width = height = 1;
  xorigin = yorigin = 0;
  precise = true;
  masks.clear();
  masks_built = false;
  images.clear();
  transparent = true;
  smooth = false;
  preload = true;
}

// The fields are read in the order WriteTo writes them. No textures are made here, and the box is
// taken as stored, not computed; on false, the fields and images read so far remain.
bool CSprite::ReadFrom(CStream& s) {
  Clear();
  if (s.ReadInt() != kSpriteVersion) return false;
  width = s.ReadInt();
  height = s.ReadInt();
  bbox_left = s.ReadInt();
  bbox_right = s.ReadInt();
  bbox_bottom = s.ReadInt();
  bbox_top = s.ReadInt();
  transparent = s.ReadBool();
  smooth = s.ReadBool();
  preload = s.ReadBool();
  bbox_mode = s.ReadInt();
  precise = s.ReadBool();
  xorigin = s.ReadInt();
  yorigin = s.ReadInt();
  const int n = s.ReadCount(4);
  images.resize(n);
  for (auto& image : images) {
    if (!image.ReadFrom(s)) return false;
    // Every image has the sprite's size: masks and drawing rely on it.
    if (image.Exists() && (image.Width() != width || image.Height() != height)) return false;
  }
  BuildMasks();
  return true;
}

void CSprite::WriteTo(CStream& s) const {
  s.WriteInt(kSpriteVersion);
  s.WriteInt(width);
  s.WriteInt(height);
  s.WriteInt(bbox_left);
  s.WriteInt(bbox_right);
  s.WriteInt(bbox_bottom);
  s.WriteInt(bbox_top);
  s.WriteBool(transparent);
  s.WriteBool(smooth);
  s.WriteBool(preload);
  s.WriteInt(bbox_mode);
  s.WriteBool(precise);
  s.WriteInt(xorigin);
  s.WriteInt(yorigin);
  s.WriteInt(ImageCount());
  for (const auto& image : images) image.WriteTo(s);
}

// The self-check matters because Clear would wipe this sprite's images before they could be
// copied. The copy gets new texture ids of its own, so freeing one sprite's textures never touches
// the other's.
void CSprite::CopyFrom(const CSprite& o) {
  if (&o == this) return;
  Clear();
  bbox_mode = o.bbox_mode;
  bbox_left = o.bbox_left, bbox_top = o.bbox_top, bbox_right = o.bbox_right,
  bbox_bottom = o.bbox_bottom;
  width = o.width, height = o.height;
  xorigin = o.xorigin, yorigin = o.yorigin;
  precise = o.precise;
  images = o.images;
  transparent = o.transparent;
  smooth = o.smooth;
  preload = o.preload;
  CreateTextures();
  BuildMasks();
}

bool CSprite::LoadFromFile(const std::string& file, int count, bool alpha, int xo, int yo,
                           bool transp, bool smth, bool pre, bool prec) {
  if (!PlatformFileExists(file)) return false;
  // The last four characters, lowercased, choose the loader: "A.GIF" gives ".gif"; names shorter
  // than four characters go to the picture loader.
  std::string ext = file.size() >= 4 ? file.substr(file.size() - 4) : std::string();
  for (auto& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (ext == ".gif") {
    RGifAnimation gif;
    if (!PlatformLoadGif(file, gif)) return false;
    Clear();
    transparent = transp;
    smooth = smth;
    width = gif.width;
    height = gif.height;
    // Frames are drawn one after another onto this canvas, and each image is a snapshot of it
    // after its frame.
    CBitmap32 canvas(gif.width, gif.height, kCanvasColor);
    for (const RGifFrame& f : gif.frames) {
      for (int y = 0; y < f.height; ++y)
        for (int x = 0; x < f.width; ++x) {
          const int cx = f.left + x, cy = f.top + y;
          if (cx < 0 || cy < 0 || cx >= canvas.Width() || cy >= canvas.Height()) continue;
          // A frame without indices paints every pixel with palette entry 0.
          const int index = f.indices.empty() ? 0 : f.indices[std::size_t(y) * f.width + x];
          // Transparent and out-of-palette indices leave the canvas pixel unchanged, so the
          // earlier frame shows through.
          if (index == f.transparent_index || index >= static_cast<int>(f.palette.size())) continue;
          canvas.At(cx, cy) = f.palette[index];
        }
      images.push_back(
          CBitmap32::From24(canvas.Width(), canvas.Height(), canvas.Pixels(), smooth, transparent));
      // Disposal 1 keeps the drawn canvas for the next frame; any other value restarts from plain
      // canvas colour.
      if (f.disposal != 1) canvas = CBitmap32(gif.width, gif.height, kCanvasColor);
    }
  } else {
    RPicture picture;
    if (!PlatformLoadPicture(file, picture)) return false;
    Clear();
    transparent = transp;
    smooth = smth;
    // The strip is cut into count equal columns: 100 pixels wide with count 3 gives width 33,
    // leaving the last column unused; count 200 becomes 100 images one pixel wide.
    if (count <= 0) count = 1;
    // No more images than the strip has columns of pixels.
    if (count > picture.width) count = picture.width > 0 ? picture.width : 1;
    width = picture.width / count;
    height = picture.height;
    const CBitmap32 canvas = CBitmap32::FromPicture(picture, alpha, smooth, transparent);
    for (int i = 0; i < count; ++i)
      images.push_back(CBitmap32::Part(canvas, height, width, 0, i * width));
  }
  // Mode 0 makes ComputeBox measure the visible pixels instead of keeping a stored box.
  bbox_mode = 0;
  preload = pre;
  precise = prec;
  xorigin = xo;
  yorigin = yo;
  CreateTextures();
  ComputeBox();
  BuildMasks();
  return true;
}

// The 24-bit path uses the sprite's own smooth and transparent flags, so callers set those before
// converting.
CBitmap32 CSprite::Converted(const CBitmap32& b, bool has_alpha) const {
  if (has_alpha) return CBitmap32::From32(b.Width(), b.Height(), b.Pixels(), false, false);
  return CBitmap32::From24(b.Width(), b.Height(), b.Pixels(), smooth, transparent);
}

void CSprite::CreateFromBitmap(const CBitmap32& bitmap, bool has_alpha, int xo, int yo,
                               bool transp, bool smth, bool pre, bool prec) {
  Clear();
  transparent = transp;
  smooth = smth;
  preload = pre;
  precise = prec;
  xorigin = xo;
  yorigin = yo;
  bbox_mode = 0;
  width = bitmap.Width();
  height = bitmap.Height();
  images.push_back(Converted(bitmap, has_alpha));
  CreateTextures();
  ComputeBox();
  BuildMasks();
}

// The first image sets the sprite's size; later ones are resized to it, keeping every image the
// same size.
void CSprite::AddImage(const CBitmap32& bitmap, bool has_alpha) {
  CBitmap32 image = Converted(bitmap, has_alpha);
  if (images.empty()) {
    width = image.Width();
    height = image.Height();
  } else {
    image.Resize(width, height);
  }
  images.push_back(std::move(image));
  CreateTextures();
  ComputeBox();
  BuildMasks();
}

// Inserting a vector's own range into itself is undefined, so a self-merge copies the list first.
void CSprite::Merge(const CSprite& other) {
  if (&other == this) {
    const std::vector<CBitmap32> copy = images;
    images.insert(images.end(), copy.begin(), copy.end());
  } else {
    if (images.empty()) {
      width = other.width;
      height = other.height;
    }
    for (const auto& src : other.images) {
      CBitmap32 image = src;
      image.Resize(width, height);
      images.push_back(std::move(image));
    }
  }
  CreateTextures();
  ComputeBox();
  BuildMasks();
}

// Source images cycle: with five images and a two-image source, image 4 takes its alpha from
// source image 0. Only textures are redone; the box and masks stay as they were.
void CSprite::SetAlphaFromSprite(const CSprite& other) {
  // A source without images has nothing to take the alpha from.
  if (other.images.empty()) return;
  const int n = other.ImageCount();
  if (&other == this) {
    const std::vector<CBitmap32> copy = images;
    for (int i = 0; i < ImageCount(); ++i) images[i].AlphaFrom(copy[i % n]);
  } else {
    for (int i = 0; i < ImageCount(); ++i) images[i].AlphaFrom(other.images[i % n]);
  }
  CreateTextures();
}

// Only modes 0 to 2 are taken. Mode 2 keeps the current box, and only in mode 2 does SetBox change
// it.
void CSprite::SetBoxMode(int mode) {
  if (mode < 0 || mode > 2 || mode == bbox_mode) return;
  bbox_mode = mode;
  ComputeBox();
}

void CSprite::SetBox(int left, int top, int right, int bottom) {
  if (bbox_mode != 2) return;
  bbox_left = left, bbox_top = top, bbox_right = right, bbox_bottom = bottom;
}

void CSprite::SetPrecise(bool flag) {
  if (flag == precise) return;
  precise = flag;
  BuildMasks();
}

// Ids stay at the same index as their image, and negative ids are kept as placeholders so that
// ImageTexture's index still matches.
void CSprite::CreateTextures() {
  FreeTextures();
  textures.reserve(images.size());
  for (const auto& image : images) {
    const int id = g_texture_seam.from_bitmap(image);
    if (preload && id >= 0) g_texture_seam.preload(id);
    textures.push_back(id);
  }
}

void CSprite::FreeTextures() {
  for (int id : textures)
    if (id >= 0) g_texture_seam.free(id);
  textures.clear();
}

// The box is the union of each image's visible box: boxes (2,3,5,6) and (4,1,8,4) give (2,1,8,6).
// Images without data or without any visible pixel add nothing.
void CSprite::ComputeBox() {
  if (bbox_mode == 2) return;
  if (bbox_mode == 1 || !transparent) {
    bbox_left = 0, bbox_top = 0, bbox_right = width - 1, bbox_bottom = height - 1;
    return;
  }
  if (images.empty()) {
    bbox_left = bbox_top = bbox_right = bbox_bottom = 0;
    return;
  }
  int l = width - 1, t = height - 1, r = 0, b = 0;
  for (const auto& image : images) {
    int il, it, ir, ib;
    image.BoundingBox(il, it, ir, ib);
    if (!image.Exists() || il > ir || it > ib) continue;  // no visible pixel
    l = std::min(l, il), t = std::min(t, it), r = std::max(r, ir), b = std::max(b, ib);
  }
  bbox_left = l, bbox_top = t, bbox_right = r, bbox_bottom = b;
}

// A mask bit is set where the pixel's alpha byte is nonzero; an image without data gives an
// all-clear mask. Without masks, the query functions below treat the whole image as solid.
void CSprite::BuildMasks() {
  masks.clear();
  masks_built = false;
  if (!precise || !transparent || images.empty()) return;
  for (const auto& image : images) {
    CMask m(std::max(width, 0), std::max(height, 0));
    if (image.Exists())
      for (int y = 0; y < std::min(height, image.Height()); ++y)
        for (int x = 0; x < std::min(width, image.Width()); ++x)
          m.Set(x, y, (image.At(x, y) >> 24) != 0);
    masks.push_back(std::move(m));
  }
  masks_built = true;
}

// The index wraps around the frame count; -1 only when there are no images.
int CSprite::ImageIndex(int i) const { return images.empty() ? -1 : Wrap(i, ImageCount()); }

// Also -1 when textures have not been made, as after ReadFrom.
int CSprite::ImageTexture(int i) const {
  const int k = ImageIndex(i);
  return k < 0 || k >= static_cast<int>(textures.size()) ? -1 : textures[k];
}

// Unlike ImageIndex, this does not wrap: an index outside the range gives an empty bitmap.
CBitmap32 CSprite::ImageBitmap(int i) const {
  if (i < 0 || i >= ImageCount()) return CBitmap32();
  return images[i].To24();
}

// ---- Mask queries ----------------------------------------------------------

namespace {

// The map from room points to image pixels of one placement.
struct RMapping {
  const CSprite* sprite;
  const CMask* mask;  // null: the sprite has no masks
  double x, y, xs, ys, c, s;
  bool rotated, scaled;

  // The mask is picked with the wrapped frame index, so any image number is accepted.
  RMapping(const CSprite& sp, int image, const RPlacement& p)
      : sprite(&sp),
        mask(sp.masks_built && !sp.masks.empty() ? &sp.masks[sp.ImageIndex(image)] : nullptr),
        x(p.x),
        y(p.y),
        xs(p.xscale),
        ys(p.yscale) {
    // theta = -angle; whole quarter turns use exact values so that a
    // rotated pixel grid lands on whole pixels.
    double a = std::fmod(p.angle, 360.0);
    if (a < 0) a += 360.0;
    // fmod keeps the sign, hence the correction above: -90 becomes 270, giving c 0 and s 1, the
    // same as cos and sin of +90 degrees.
    if (a == 0) {
      c = 1, s = 0;
    } else if (a == 90) {
      c = 0, s = -1;
    } else if (a == 180) {
      c = -1, s = 0;
    } else if (a == 270) {
      c = 0, s = 1;
    } else {
      const double t = -p.angle * M_PI / 180;
      c = std::cos(t), s = std::sin(t);
    }
    rotated = !(c == 1 && s == 0);
    scaled = !(xs == 1 && ys == 1);
  }

  // Image pixel of a room point; false when it falls outside the image.
  bool Pixel(double px, double py, int& u, int& v) const {
    // The placement is undone in reverse: translate, rotate by the inverse angle, divide by the
    // scale, add the origin, floor. With x 100, xscale 2 and xorigin 16, room x 110 gives dx 10,
    // then 5, then pixel 21.
    const double dx = px - x, dy = py - y;
    double fu, fv;
    if (!rotated) {
      fu = scaled ? dx / xs : dx;
      fv = scaled ? dy / ys : dy;
    } else {
      fu = (dx * c + dy * s) / xs;
      fv = (dy * c - dx * s) / ys;
    }
    fu = std::floor(fu + sprite->xorigin);
    fv = std::floor(fv + sprite->yorigin);
    if (!(fu >= 0 && fv >= 0 && fu < sprite->width && fv < sprite->height)) return false;
    u = static_cast<int>(fu);
    v = static_cast<int>(fv);
    return true;
  }

  // Solid needs a mask, while Counts treats a missing mask as solid everywhere inside the image.
  bool Solid(double px, double py) const {
    int u, v;
    return Pixel(px, py, u, v) && mask && mask->Get(u, v);
  }

  // Inside the image and, with masks, on a set bit.
  bool Counts(double px, double py) const {
    int u, v;
    if (!Pixel(px, py, u, v)) return false;
    return !mask || mask->Get(u, v);
  }
};

bool HasMasks(const CSprite& s) { return s.masks_built && !s.masks.empty(); }

}  // namespace

// Without masks, every point counts as a hit.
bool PointInMask(const CSprite& s, int image, double px, double py, const RPlacement& p) {
  if (!HasMasks(s)) return true;
  return RMapping(s, image, p).Solid(px, py);
}

bool RectInMask(const CSprite& s, int image, const RBox& box, const RBox& rect,
                const RPlacement& p) {
  if (!HasMasks(s)) return true;
  const RMapping m(s, image, p);
  // Only the whole-number points inside both boxes are tested; if the boxes do not overlap, the
  // loops do not run and the answer is false.
  const int l = std::max(box.left, rect.left), r = std::min(box.right, rect.right);
  const int t = std::max(box.top, rect.top), b = std::min(box.bottom, rect.bottom);
  for (int y = t; y <= b; ++y)
    for (int x = l; x <= r; ++x)
      if (m.Solid(x, y)) return true;
  return false;
}

bool EllipseInMask(const CSprite& s, int image, const RBox& box, const RBox& rect,
                   const RPlacement& p) {
  if (!HasMasks(s)) return true;
  const RMapping m(s, image, p);
  // The ellipse is the one inscribed in rect: left 0 and right 10 give centre 5 and radius 5.
  const double cx = (rect.left + rect.right) / 2.0, rx = (rect.right - rect.left) / 2.0;
  const double cy = (rect.top + rect.bottom) / 2.0, ry = (rect.bottom - rect.top) / 2.0;
  const int l = std::max(box.left, rect.left), r = std::min(box.right, rect.right);
  const int t = std::max(box.top, rect.top), b = std::min(box.bottom, rect.bottom);
  for (int y = t; y <= b; ++y)
    for (int x = l; x <= r; ++x) {
      const double ex = (x - cx) / rx, ey = (y - cy) / ry;
      if (ex * ex + ey * ey <= 1 && m.Solid(x, y)) return true;
    }
  return false;
}

bool LineInMask(const CSprite& s, int image, const RBox& box, int x1, int y1, int x2, int y2,
                const RPlacement& p) {
  if (!HasMasks(s)) return true;
  // A horizontal or vertical line is tested as a rectangle one pixel thick.
  if (x1 == x2 || y1 == y2)
    return RectInMask(s, image, box, {x1, std::min(y1, y2), x2, std::max(y1, y2)}, p);
  const RMapping m(s, image, p);
  // The loop steps along the longer axis, so each row (or column) of a steep (or flat) line gets
  // one sample, with no gaps.
  if (std::abs(y2 - y1) > std::abs(x2 - x1)) {
    if (y1 > y2) std::swap(x1, x2), std::swap(y1, y2);
    for (int py = std::max(box.top, y1); py <= std::min(box.bottom, y2); ++py) {
      const double px = x1 + double(py - y1) * (x2 - x1) / (y2 - y1);
      if (m.Solid(px, py)) return true;
    }
  } else {
    for (int px = std::max(box.left, x1); px <= std::min(box.right, x2); ++px) {
      const double py = y1 + double(px - x1) * (y2 - y1) / (x2 - x1);
      if (m.Solid(px, py)) return true;
    }
  }
  return false;
}

bool SpritesOverlap(const CSprite& s1, int image1, const RBox& box1, const RPlacement& p1,
                    const CSprite& s2, int image2, const RBox& box2, const RPlacement& p2) {
  // Counts lets a sprite without masks hit anywhere inside its image, so both sprites need masks
  // for a pixel-exact test.
  if (s1.images.empty() || s2.images.empty()) return false;
  const RMapping m1(s1, image1, p1), m2(s2, image2, p2);
  const int l = std::max(box1.left, box2.left), r = std::min(box1.right, box2.right);
  const int t = std::max(box1.top, box2.top), b = std::min(box1.bottom, box2.bottom);
  for (int y = t; y <= b; ++y)
    for (int x = l; x <= r; ++x)
      if (m1.Counts(x, y) && m2.Counts(x, y)) return true;
  return false;
}
