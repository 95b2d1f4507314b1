#include "data/Background_Class.h"

#include "data/Game_Sections.h"
#include "data/Support_Stream.h"

namespace {

constexpr int kBackgroundVersion = 543;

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

}  // namespace

ENCORE_SECTION_LOADER(Backgrounds, &LoadBackgrounds);

void CBackground::Clear() {
  width = height = 0;
  image.reset();
  transparent = smooth = preload = false;
  texture = -1;
}

bool CBackground::ReadFrom(CStream& s) {
  Clear();
  if (s.ReadInt() != kBackgroundVersion) return false;
  width = s.ReadInt();
  height = s.ReadInt();
  transparent = s.ReadBool();
  smooth = s.ReadBool();
  preload = s.ReadBool();
  if (!s.ReadBool()) return true;
  image = std::make_unique<CBitmap32>();
  if (!image->ReadFrom(s)) return false;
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
}

CResourceStore<CBackground>& BackgroundStore() {
  static CResourceStore<CBackground> store(ResourceKind::Background);
  return store;
}

CBackground* GetBackground(int index) { return BackgroundStore().Get(index); }
