// The resource functions of sprites and backgrounds: getters and setters,
// pictures loaded from files (through the path rule) or grabbed from the
// screen, colours and gradients, copies, merges, alpha taken from another
// resource, and pictures saved to files. A getter of a missing resource
// answers -1, or the empty string for names; a setter of a missing resource
// does nothing.
#include <memory>
#include <string>

#include "code/Code_Arguments.h"
#include "code/Code_Error.h"
#include "code/Code_Function.h"
#include "data/Background_Class.h"
#include "data/Sprite_Main.h"
#include "functions/Function_Display.h"
#include "functions/Function_Families.h"
#include "functions/Function_Resources.h"
#include "graphics/Graphics_D3D.h"
#include "graphics/Graphics_Surface.h"
#include "platform/Platform_Image.h"
#include "platform/Platform_Path.h"

namespace {

using Args = RValue*;

// Every file name that is loaded goes through PlatformResolvePath before it reaches a loader. The
// save functions below take their names without it.
std::string FileArg(const RValue& v) { return PlatformResolvePath(ArgString(v)); }

// The rectangle (x, y, w, h) of a surface; empty, with the error reported,
// when the surface does not exist.
CBitmap32 SurfaceGrab(const RValue& id, const RValue& x, const RValue& y, const RValue& w,
                      const RValue& h) {
  // The surface is checked first, so SurfaceReadBack is only reached for an existing surface. The
  // returned empty bitmap lets callers test Exists() and stop.
  const int surface = ArgInt32(id);
  if (!SurfaceExists(surface)) {
    ReportActionError("Trying to use non-existing surface.", false);
    return CBitmap32();
  }
  return SurfaceReadBack(surface, ArgInt32(x), ArgInt32(y), ArgInt32(w), ArgInt32(h));
}

// --- sprites -------------------------------------------------------------------

template <auto Read>
void SpriteGet(CInstance*, CInstance*, int, RValue& r, Args a) {
  // Read is a non-type template parameter, so each registered lambda gets its own instantiation of
  // this function. Its value is cast to double; a missing sprite gives -1. For example,
  // sprite_get_width of a missing index answers -1.0.
  const CSprite* sprite = GetSprite(ArgInt32(a[0]));
  r.real = sprite ? static_cast<double>(Read(*sprite)) : -1.0;
}

// Write receives the whole argument array, so each setter lambda reads its own values from a[1]
// onward. Nothing is reported for a missing sprite.
template <auto Write>
void SpriteSet(CInstance*, CInstance*, int, RValue&, Args a) {
  if (CSprite* sprite = GetSprite(ArgInt32(a[0]))) Write(*sprite, a);
}

void F_SpriteExists(CInstance*, CInstance*, int, RValue& r, Args a) {
  // The bool from Exists is stored as 1 or 0.
  r.real = SpriteStore().Exists(ArgInt32(a[0]));
}

void F_SpriteName(CInstance*, CInstance*, int, RValue& r, Args a) {
  // The shared helper gives the empty string for a missing sprite.
  ResourceNameResult(SpriteStore(), ArgInt32(a[0]), r);
}

void F_SpriteSetAlphaFromSprite(CInstance*, CInstance*, int, RValue&, Args a) {
  // Both sprites must exist; otherwise nothing happens and nothing is reported.
  CSprite* sprite = GetSprite(ArgInt32(a[0]));
  const CSprite* from = GetSprite(ArgInt32(a[1]));
  if (sprite && from) sprite->SetAlphaFromSprite(*from);
}

// fname, imgnumb, precise, transparent, smooth, preload, xorig, yorig
void F_SpriteAdd(CInstance*, CInstance*, int, RValue& r, Args a) {
  // The script order is passed through unchanged, with the file name resolved first.
  r.real = SpriteAdd(FileArg(a[0]), ArgInt32(a[1]), ArgBool(a[2]), ArgBool(a[3]), ArgBool(a[4]),
                     ArgBool(a[5]), ArgInt32(a[6]), ArgInt32(a[7]));
}

// fname, imgnumb, precise, preload, xorig, yorig
void F_SpriteAddAlpha(CInstance*, CInstance*, int, RValue& r, Args a) {
  r.real = SpriteAddWithAlpha(FileArg(a[0]), ArgInt32(a[1]), ArgBool(a[2]), ArgBool(a[3]),
                              ArgInt32(a[4]), ArgInt32(a[5]));
}

// The check runs before SpriteReplace, so a missing sprite is reported and result is left unset.
bool SpriteToReplace(const RValue& index) {
  if (SpriteStore().Exists(ArgInt32(index))) return true;
  ReportActionError("Trying to replace non-existing sprite.", false);
  return false;
}

void F_SpriteReplace(CInstance*, CInstance*, int, RValue& r, Args a) {
  if (!SpriteToReplace(a[0])) return;
  r.real =
      SpriteReplace(ArgInt32(a[0]), FileArg(a[1]), ArgInt32(a[2]), ArgBool(a[3]), ArgBool(a[4]),
                    ArgBool(a[5]), ArgBool(a[6]), ArgInt32(a[7]), ArgInt32(a[8]));
}

void F_SpriteReplaceAlpha(CInstance*, CInstance*, int, RValue& r, Args a) {
  if (!SpriteToReplace(a[0])) return;
  r.real = SpriteReplaceWithAlpha(ArgInt32(a[0]), FileArg(a[1]), ArgInt32(a[2]), ArgBool(a[3]),
                                  ArgBool(a[4]), ArgInt32(a[5]), ArgInt32(a[6]));
}

// x, y, w, h, precise, transparent, smooth, preload, xorig, yorig
void F_SpriteCreateFromScreen(CInstance*, CInstance*, int, RValue& r, Args a) {
  // The screen is captured before result is set to -1. An empty capture then returns -1 without
  // creating a sprite.
  const CBitmap32 grab =
      DisplayCapture(ArgInt32(a[0]), ArgInt32(a[1]), ArgInt32(a[2]), ArgInt32(a[3]));
  r.real = -1;
  if (!grab.Exists()) return;
  auto sprite = std::make_unique<CSprite>();
  // CreateFromBitmap takes the arguments in another order than the script. The origin a[8], a[9]
  // comes first, then transparent a[5], smooth a[6] and preload a[7], with precise a[4] last. The
  // second argument is false here and true in the surface version.
  sprite->CreateFromBitmap(grab, false, ArgInt32(a[8]), ArgInt32(a[9]), ArgBool(a[5]),
                           ArgBool(a[6]), ArgBool(a[7]), ArgBool(a[4]));
  // Append hands ownership to the store and returns the new index, which becomes the result.
  r.real = SpriteStore().Append(std::move(sprite));
}

void F_SpriteAddFromScreen(CInstance*, CInstance*, int, RValue&, Args a) {
  // The sprite is checked before the screen is captured, so nothing is grabbed for a missing
  // sprite.
  CSprite* sprite = GetSprite(ArgInt32(a[0]));
  if (!sprite) {
    ReportActionError("Trying to add to non-existing sprite.", false);
    return;
  }
  const CBitmap32 grab =
      DisplayCapture(ArgInt32(a[1]), ArgInt32(a[2]), ArgInt32(a[3]), ArgInt32(a[4]));
  // An empty capture is skipped without an error.
  if (grab.Exists()) sprite->AddImage(grab, false);
}

// id, x, y, w, h, precise, transparent, smooth, preload, xorig, yorig
void F_SpriteCreateFromSurface(CInstance*, CInstance*, int, RValue& r, Args a) {
  // This mirrors the screen version, with every index shifted by one for the surface id in a[0].
  // The origin is a[9], a[10], transparent a[6], smooth a[7], preload a[8] and precise a[5].
  r.real = -1;
  const CBitmap32 grab = SurfaceGrab(a[0], a[1], a[2], a[3], a[4]);
  if (!grab.Exists()) return;
  auto sprite = std::make_unique<CSprite>();
  sprite->CreateFromBitmap(grab, true, ArgInt32(a[9]), ArgInt32(a[10]), ArgBool(a[6]),
                           ArgBool(a[7]), ArgBool(a[8]), ArgBool(a[5]));
  r.real = SpriteStore().Append(std::move(sprite));
}

// ind, id, x, y, w, h
void F_SpriteAddFromSurface(CInstance*, CInstance*, int, RValue&, Args a) {
  CSprite* sprite = GetSprite(ArgInt32(a[0]));
  if (!sprite) {
    ReportActionError("Trying to add to non-existing sprite.", false);
    return;
  }
  // SurfaceGrab has already reported a missing surface; an empty grab adds no image.
  const CBitmap32 grab = SurfaceGrab(a[1], a[2], a[3], a[4], a[5]);
  if (grab.Exists()) sprite->AddImage(grab, true);
}

void F_SpriteDelete(CInstance*, CInstance*, int, RValue&, Args a) {
  // SpriteDelete returns false when there was nothing to delete, and that is the only case
  // reported.
  if (!SpriteDelete(ArgInt32(a[0])))
    ReportActionError("Trying to delete non-existing sprite.", false);
}

void F_SpriteDuplicate(CInstance*, CInstance*, int, RValue& r, Args a) {
  // A negative index from SpriteDuplicate means failure. It is reported and still given as the
  // result.
  const int index = SpriteDuplicate(ArgInt32(a[0]));
  if (index < 0) ReportActionError("Trying to duplicate non-existing sprite.", false);
  r.real = index;
}

void F_SpriteAssign(CInstance*, CInstance*, int, RValue&, Args a) {
  if (!SpriteAssign(ArgInt32(a[0]), ArgInt32(a[1])))
    ReportActionError("Error assigning a sprite.", false);
}

void F_SpriteMerge(CInstance*, CInstance*, int, RValue&, Args a) {
  // The target is checked first, so when both sprites are missing only the "to" error is reported.
  CSprite* to = GetSprite(ArgInt32(a[0]));
  const CSprite* from = GetSprite(ArgInt32(a[1]));
  if (!to)
    ReportActionError("Trying to merge to non-existing sprite.", false);
  else if (!from)
    ReportActionError("Trying to merge from non-existing sprite.", false);
  else
    to->Merge(*from);
}

void F_SpriteSave(CInstance*, CInstance*, int, RValue&, Args a) {
  // The checks run in this order: the sprite, then the file name, then the image count. A sprite
  // with no images returns silently, before ImageIndex is ever reached.
  const CSprite* sprite = GetSprite(ArgInt32(a[0]));
  if (!sprite) {
    ReportActionError("Trying to save non-existing sprite bitmap.", false);
    return;
  }
  const std::string name(ArgString(a[2]));
  if (name.empty()) {
    ReportActionError("Trying to save sprite bitmap to empty image file name.", false);
    return;
  }
  if (sprite->ImageCount() == 0) return;
  // The requested subimage a[1] is passed through ImageIndex, and its result indexes images.
  const int image = sprite->ImageIndex(ArgInt32(a[1]));
  SavePicture(name, sprite->images[static_cast<std::size_t>(image)]);
}

// --- backgrounds ---------------------------------------------------------------

template <auto Read>
void BackgroundGet(CInstance*, CInstance*, int, RValue& r, Args a) {
  // This works like SpriteGet: each lambda is its own instantiation, and a missing background
  // gives -1.
  const CBackground* back = GetBackground(ArgInt32(a[0]));
  r.real = back ? static_cast<double>(Read(*back)) : -1.0;
}

void F_BackgroundExists(CInstance*, CInstance*, int, RValue& r, Args a) {
  // Exists' bool is stored as 1 or 0.
  r.real = BackgroundStore().Exists(ArgInt32(a[0]));
}

void F_BackgroundName(CInstance*, CInstance*, int, RValue& r, Args a) {
  // The shared helper gives the empty string for a missing background.
  ResourceNameResult(BackgroundStore(), ArgInt32(a[0]), r);
}

// Gives a background a picture, its size and flags, and a texture.
void SetPicture(CBackground& back, CBitmap32 picture, bool transparent, bool smooth, bool preload) {
  // Clear runs first, so nothing of the old picture survives. CreateTextures runs last, once
  // image, size and flags are all in place.
  back.Clear();
  back.width = picture.Width();
  back.height = picture.Height();
  back.transparent = transparent;
  back.smooth = smooth;
  back.preload = preload;
  // The picture was taken by value, so it is moved onto the heap with no further copy.
  back.image = std::make_unique<CBitmap32>(std::move(picture));
  back.CreateTextures();
}

int AppendPicture(CBitmap32 picture, bool transparent, bool smooth, bool preload) {
  // An empty picture gives -1 and nothing is appended.
  if (!picture.Exists()) return -1;
  auto back = std::make_unique<CBackground>();
  SetPicture(*back, std::move(picture), transparent, smooth, preload);
  return BackgroundStore().Append(std::move(back));
}

// A picture file as a background image: with alpha its own alpha, else the
// transparency rules of the flags. Empty when the file cannot be read.
CBitmap32 LoadPicture(const std::string& file, bool alpha, bool transparent, bool smooth) {
  RPicture picture;
  // A failed load, or a width or height of zero or less, gives an empty bitmap. FromPicture takes
  // smooth before transparent, unlike this function's own parameters.
  if (!PlatformLoadPicture(file, picture) || picture.width <= 0 || picture.height <= 0)
    return CBitmap32();
  return CBitmap32::FromPicture(picture, alpha, smooth, transparent);
}

void F_BackgroundSetAlphaFromBackground(CInstance*, CInstance*, int, RValue&, Args a) {
  CBackground* back = GetBackground(ArgInt32(a[0]));
  const CBackground* from = GetBackground(ArgInt32(a[1]));
  // A source without a picture has nothing to take the alpha from.
  if (!back || !back->image || !from || !from->image) return;
  // When both indices name the same background, the picture is copied first. AlphaFrom then reads
  // an unchanged source while it writes back->image.
  if (back == from) {
    const CBitmap32 copy = *from->image;
    back->image->AlphaFrom(copy);
  } else {
    back->image->AlphaFrom(*from->image);
  }
  // The textures are rebuilt so the new alpha is what gets drawn.
  back->CreateTextures();
}

// x, y, w, h, transparent, smooth, preload
void F_BackgroundCreateFromScreen(CInstance*, CInstance*, int, RValue& r, Args a) {
  // The flags are read before the capture, because From24 needs them to rebuild the grabbed
  // pixels.
  const bool transparent = ArgBool(a[4]), smooth = ArgBool(a[5]);
  CBitmap32 grab = DisplayCapture(ArgInt32(a[0]), ArgInt32(a[1]), ArgInt32(a[2]), ArgInt32(a[3]));
  if (grab.Exists())
    grab = CBitmap32::From24(grab.Width(), grab.Height(), grab.Pixels(), smooth, transparent);
  // An empty capture reaches AppendPicture unchanged and gives -1.
  r.real = AppendPicture(std::move(grab), transparent, smooth, ArgBool(a[6]));
}

// id, x, y, w, h, transparent, smooth, preload: the surface's own alpha kept
void F_BackgroundCreateFromSurface(CInstance*, CInstance*, int, RValue& r, Args a) {
  const bool transparent = ArgBool(a[5]), smooth = ArgBool(a[6]);
  CBitmap32 grab = SurfaceGrab(a[0], a[1], a[2], a[3], a[4]);
  if (grab.Exists())
    grab = CBitmap32::From32(grab.Width(), grab.Height(), grab.Pixels(), smooth, transparent);
  r.real = AppendPicture(std::move(grab), transparent, smooth, ArgBool(a[7]));
}

// The largest picture made from a size given by game code.
constexpr long long kMaxMadePixels = 1LL << 26;

// A side below 1 counts as 1, and the product is taken in long long so it cannot overflow int. The
// limit is 1 << 26 = 67,108,864 pixels. For example, 8192 × 8192 fits exactly, 8193 × 8192 does
// not, and 0 × 5 counts as 5.
bool MadeSizeFits(int w, int h) {
  return static_cast<long long>(w < 1 ? 1 : w) * (h < 1 ? 1 : h) <= kMaxMadePixels;
}

// w, h, col, preload
void F_BackgroundCreateColor(CInstance*, CInstance*, int, RValue& r, Args a) {
  const int w = ArgInt32(a[0]), h = ArgInt32(a[1]);
  // result is set to -1 first, so a size that is too large gives -1. Solid takes the colour
  // between width and height, and the sizes reach it unclamped.
  r.real = -1;
  if (!MadeSizeFits(w, h)) return;
  r.real = AppendPicture(CBitmap32::Solid(w, ArgInt32(a[2]), h), false, false, ArgBool(a[3]));
}

// w, h, col1, col2, kind, preload
void F_BackgroundCreateGradient(CInstance*, CInstance*, int, RValue& r, Args a) {
  const int w = ArgInt32(a[0]), h = ArgInt32(a[1]);
  r.real = -1;
  if (!MadeSizeFits(w, h)) return;
  // Unlike the colour version, each side is raised to at least 1 before Gradient is called. The
  // kind comes from a[4].
  r.real = AppendPicture(CBitmap32::Gradient(w < 1 ? 1 : w, h < 1 ? 1 : h, ArgInt32(a[2]),
                                             ArgInt32(a[3]), ArgInt32(a[4])),
                         false, false, ArgBool(a[5]));
}

// fname, transparent, smooth, preload
void F_BackgroundAdd(CInstance*, CInstance*, int, RValue& r, Args a) {
  const bool transparent = ArgBool(a[1]), smooth = ArgBool(a[2]);
  // The same transparent and smooth flags are used both to load the picture and to store it on the
  // background.
  r.real = AppendPicture(LoadPicture(FileArg(a[0]), false, transparent, smooth), transparent,
                         smooth, ArgBool(a[3]));
}

// fname, preload
void F_BackgroundAddAlpha(CInstance*, CInstance*, int, RValue& r, Args a) {
  // The alpha version always loads with the file's own alpha. It stores transparent as true and
  // smooth as false; only preload comes from the caller.
  r.real = AppendPicture(LoadPicture(FileArg(a[0]), true, true, false), true, false, ArgBool(a[1]));
}

CBackground* BackgroundToReplace(const RValue& index) {
  // A missing background is reported here; callers stop on the null that is returned.
  CBackground* back = GetBackground(ArgInt32(index));
  if (!back) ReportActionError("Trying to replace non-existing background.", false);
  return back;
}

// ind, fname, transparent, smooth, preload
void F_BackgroundReplace(CInstance*, CInstance*, int, RValue& r, Args a) {
  CBackground* back = BackgroundToReplace(a[0]);
  if (!back) return;
  const bool transparent = ArgBool(a[2]), smooth = ArgBool(a[3]);
  CBitmap32 picture = LoadPicture(FileArg(a[1]), false, transparent, smooth);
  // The file is loaded before SetPicture clears anything. An unreadable file therefore leaves the
  // background as it was, and result stays unset.
  if (!picture.Exists()) return;
  SetPicture(*back, std::move(picture), transparent, smooth, ArgBool(a[4]));
  // 1 is given only after the picture is in place.
  r.real = 1;
}

// ind, fname, preload
void F_BackgroundReplaceAlpha(CInstance*, CInstance*, int, RValue& r, Args a) {
  CBackground* back = BackgroundToReplace(a[0]);
  if (!back) return;
  // The flags are fixed to true and false, as in background_add_alpha.
  CBitmap32 picture = LoadPicture(FileArg(a[1]), true, true, false);
  if (!picture.Exists()) return;
  SetPicture(*back, std::move(picture), true, false, ArgBool(a[2]));
  r.real = 1;
}

void F_BackgroundDelete(CInstance*, CInstance*, int, RValue&, Args a) {
  const int index = ArgInt32(a[0]);
  // The store is checked first so the error is reported, and Remove is only reached for an
  // existing background.
  if (!BackgroundStore().Exists(index)) {
    ReportActionError("Trying to delete non-existing background.", false);
    return;
  }
  BackgroundStore().Remove(index);
}

void F_BackgroundDuplicate(CInstance*, CInstance*, int, RValue& r, Args a) {
  const CBackground* source = GetBackground(ArgInt32(a[0]));
  // result is -1 until Append gives the new index.
  r.real = -1;
  if (!source) {
    ReportActionError("Trying to duplicate non-existing background.", false);
    return;
  }
  auto back = std::make_unique<CBackground>();
  // The copy goes into a fresh background, and the store owns it after Append.
  back->CopyFrom(*source);
  r.real = BackgroundStore().Append(std::move(back));
}

void F_BackgroundAssign(CInstance*, CInstance*, int, RValue&, Args a) {
  CResourceStore<CBackground>& store = BackgroundStore();
  const int index = ArgInt32(a[0]);
  const CBackground* from = store.Get(ArgInt32(a[1]));
  // The source must exist, and the target index must lie within the store's count, even when that
  // slot is empty.
  if (!from || index < 0 || index >= store.Count()) {
    ReportActionError("Error assigning a background.", false);
    return;
  }
  // An existing target is overwritten in place.
  if (CBackground* to = store.Get(index)) {
    to->CopyFrom(*from);
    return;
  }
  auto back = std::make_unique<CBackground>();
  back->CopyFrom(*from);
  // An empty slot inside the range gets a new background, named "__newbackground" plus the index.
  // For example, index 3 becomes "__newbackground3".
  store.Set(index, "__newbackground" + std::to_string(index), std::move(back));
}

void F_BackgroundSave(CInstance*, CInstance*, int, RValue&, Args a) {
  // The background and the file name are checked in that order. A background without an image
  // saves nothing, and nothing is reported.
  const CBackground* back = GetBackground(ArgInt32(a[0]));
  if (!back) {
    ReportActionError("Trying to save non-existing background bitmap.", false);
    return;
  }
  const std::string name(ArgString(a[1]));
  if (name.empty()) {
    ReportActionError("Trying to save background bitmap to empty image file name.", false);
    return;
  }
  if (back->image) SavePicture(name, *back->image);
}

}  // namespace

// Each count must cover the highest argument its handler reads. For example,
// sprite_create_from_surface reads a[0]..a[10] and is registered with 11.
void RegisterSpriteFunctions() {
  RegisterFunction("sprite_exists", &F_SpriteExists, 1);
  RegisterFunction("sprite_name", &F_SpriteName, 1);
  RegisterFunction("sprite_get_name", &F_SpriteName, 1);
  // Each getter is a lambda given as a template argument. The field or count it returns becomes
  // the real result.
  RegisterFunction("sprite_get_number", &SpriteGet<[](const CSprite& s) { return s.ImageCount(); }>,
                   1);
  RegisterFunction("sprite_get_width", &SpriteGet<[](const CSprite& s) { return s.width; }>, 1);
  RegisterFunction("sprite_get_height", &SpriteGet<[](const CSprite& s) { return s.height; }>, 1);
  RegisterFunction("sprite_get_xoffset", &SpriteGet<[](const CSprite& s) { return s.xorigin; }>, 1);
  RegisterFunction("sprite_get_yoffset", &SpriteGet<[](const CSprite& s) { return s.yorigin; }>, 1);
  RegisterFunction("sprite_get_transparent",
                   &SpriteGet<[](const CSprite& s) { return s.transparent; }>, 1);
  RegisterFunction("sprite_get_smooth", &SpriteGet<[](const CSprite& s) { return s.smooth; }>, 1);
  RegisterFunction("sprite_get_preload", &SpriteGet<[](const CSprite& s) { return s.preload; }>, 1);
  RegisterFunction("sprite_get_precise", &SpriteGet<[](const CSprite& s) { return s.precise; }>, 1);
  RegisterFunction("sprite_get_bbox_mode", &SpriteGet<[](const CSprite& s) { return s.bbox_mode; }>,
                   1);
  RegisterFunction("sprite_get_bbox_left", &SpriteGet<[](const CSprite& s) { return s.bbox_left; }>,
                   1);
  RegisterFunction("sprite_get_bbox_right",
                   &SpriteGet<[](const CSprite& s) { return s.bbox_right; }>, 1);
  RegisterFunction("sprite_get_bbox_top", &SpriteGet<[](const CSprite& s) { return s.bbox_top; }>,
                   1);
  RegisterFunction("sprite_get_bbox_bottom",
                   &SpriteGet<[](const CSprite& s) { return s.bbox_bottom; }>, 1);
  // Both origin values are written only when the sprite exists.
  RegisterFunction("sprite_set_offset", &SpriteSet<[](CSprite& s, Args a) {
                     s.xorigin = ArgInt32(a[1]);
                     s.yorigin = ArgInt32(a[2]);
                   }>,
                   3);
  RegisterFunction("sprite_set_bbox_mode",
                   &SpriteSet<[](CSprite& s, Args a) { s.SetBoxMode(ArgInt32(a[1])); }>, 2);
  RegisterFunction("sprite_set_bbox", &SpriteSet<[](CSprite& s, Args a) {
                     s.SetBox(ArgInt32(a[1]), ArgInt32(a[2]), ArgInt32(a[3]), ArgInt32(a[4]));
                   }>,
                   5);
  RegisterFunction("sprite_set_precise",
                   &SpriteSet<[](CSprite& s, Args a) { s.SetPrecise(ArgBool(a[1])); }>, 2);
  RegisterFunction("sprite_set_alpha_from_sprite", &F_SpriteSetAlphaFromSprite, 2);
  RegisterFunction("sprite_create_from_screen", &F_SpriteCreateFromScreen, 10);
  RegisterFunction("sprite_add_from_screen", &F_SpriteAddFromScreen, 5);
  RegisterFunction("sprite_create_from_surface", &F_SpriteCreateFromSurface, 11);
  RegisterFunction("sprite_add_from_surface", &F_SpriteAddFromSurface, 6);
  RegisterFunction("sprite_add", &F_SpriteAdd, 8);
  RegisterFunction("sprite_replace", &F_SpriteReplace, 9);
  RegisterFunction("sprite_add_alpha", &F_SpriteAddAlpha, 6);
  RegisterFunction("sprite_replace_alpha", &F_SpriteReplaceAlpha, 7);
  RegisterFunction("sprite_delete", &F_SpriteDelete, 1);
  RegisterFunction("sprite_duplicate", &F_SpriteDuplicate, 1);
  RegisterFunction("sprite_assign", &F_SpriteAssign, 2);
  RegisterFunction("sprite_merge", &F_SpriteMerge, 2);
  RegisterFunction("sprite_save", &F_SpriteSave, 3);

  // Each background getter is wired up the same way as the sprite getters above.
  RegisterFunction("background_exists", &F_BackgroundExists, 1);
  RegisterFunction("background_name", &F_BackgroundName, 1);
  RegisterFunction("background_get_name", &F_BackgroundName, 1);
  RegisterFunction("background_get_width",
                   &BackgroundGet<[](const CBackground& b) { return b.width; }>, 1);
  RegisterFunction("background_get_height",
                   &BackgroundGet<[](const CBackground& b) { return b.height; }>, 1);
  RegisterFunction("background_get_transparent",
                   &BackgroundGet<[](const CBackground& b) { return b.transparent; }>, 1);
  RegisterFunction("background_get_smooth",
                   &BackgroundGet<[](const CBackground& b) { return b.smooth; }>, 1);
  RegisterFunction("background_get_preload",
                   &BackgroundGet<[](const CBackground& b) { return b.preload; }>, 1);
  RegisterFunction("background_set_alpha_from_background", &F_BackgroundSetAlphaFromBackground, 2);
  RegisterFunction("background_create_from_screen", &F_BackgroundCreateFromScreen, 7);
  RegisterFunction("background_create_from_surface", &F_BackgroundCreateFromSurface, 8);
  RegisterFunction("background_create_color", &F_BackgroundCreateColor, 4);
  RegisterFunction("background_create_gradient", &F_BackgroundCreateGradient, 6);
  RegisterFunction("background_add", &F_BackgroundAdd, 4);
  RegisterFunction("background_replace", &F_BackgroundReplace, 5);
  RegisterFunction("background_add_alpha", &F_BackgroundAddAlpha, 2);
  RegisterFunction("background_replace_alpha", &F_BackgroundReplaceAlpha, 3);
  RegisterFunction("background_delete", &F_BackgroundDelete, 1);
  RegisterFunction("background_duplicate", &F_BackgroundDuplicate, 1);
  RegisterFunction("background_assign", &F_BackgroundAssign, 2);
  RegisterFunction("background_save", &F_BackgroundSave, 2);
}
