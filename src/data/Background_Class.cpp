/*
 * Loads background records from the game data into a shared store and manages the texture each
 * background owns. LoadBackgrounds empties the store, then reads each listed record through
 * CBackground::ReadFrom and stores it under its index and name. A texture handle of -1 means none;
 * Clear, CopyFrom and CreateTextures free any old handle first, and BackgroundCreateAllTextures
 * makes textures for every stored background once the display can take them.
 */
#include "data/Background_Class.h"

#include "data/Game_Sections.h"
#include "data/Support_Stream.h"
#include "data/Texture_Seam.h"

namespace {

constexpr int kBackgroundVersion = 543;

}  // namespace

bool LoadBackgrounds(CStream& stream) {
  CResourceStore<CBackground>& store = BackgroundStore();
  store.Clear();
  return ReadResourceList(stream, SectionVersion(GameSection::Backgrounds),
                          [&](int index, const std::string& name, CStream& s) {
                            auto back = std::make_unique<CBackground>();
                            if (!back->ReadFrom(s)) return false;
                            store.Set(index, name, std::move(back));
                            return true;
                          });
}

CBackground::~CBackground() { FreeTexture(); }

void CBackground::Clear() {
  FreeTexture();
  width = height = 0;
  image.reset();
  transparent = smooth = preload = false;
}

void CBackground::CreateTextures() {
  FreeTexture();
  if (!image) return;
  texture = g_texture_seam.from_bitmap(*image);
  if (preload && texture >= 0) g_texture_seam.preload(texture);
}

void CBackground::FreeTexture() {
  if (texture >= 0) g_texture_seam.free(texture);
  texture = -1;
}

bool CBackground::ReadFrom(CStream& s) {
  Clear();
  // Clear has already run, so a failed read leaves an empty background rather than a mix of old
  // and new fields.
  if (s.ReadInt() != kBackgroundVersion) return false;
  width = s.ReadInt();
  height = s.ReadInt();
  transparent = s.ReadBool();
  smooth = s.ReadBool();
  preload = s.ReadBool();
  // A false flag means no picture is stored; the record is still complete and image stays null.
  if (!s.ReadBool()) return true;
  image = std::make_unique<CBitmap32>();
  if (!image->ReadFrom(s)) return false;
  // A stored bitmap that reads as empty is dropped, so a non-null image is one that exists.
  if (!image->Exists()) image.reset();
  return true;
}

void CBackground::CopyFrom(const CBackground& other) {
  if (&other == this) return;
  Clear();
  width = other.width;
  height = other.height;
  transparent = other.transparent;
  smooth = other.smooth;
  preload = other.preload;
  if (other.image) image = std::make_unique<CBitmap32>(*other.image);
  CreateTextures();
}

CResourceStore<CBackground>& BackgroundStore() {
  static CResourceStore<CBackground> store(ResourceKind::Background);
  return store;
}

CBackground* GetBackground(int index) { return BackgroundStore().Get(index); }

void BackgroundCreateAllTextures() {
  CResourceStore<CBackground>& store = BackgroundStore();
  for (int i = 0; i < store.Count(); ++i)
    if (CBackground* b = store.Get(i)) b->CreateTextures();
}
