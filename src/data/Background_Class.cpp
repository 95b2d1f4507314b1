#include "data/Background_Class.h"

#include "data/Game_Sections.h"
#include "data/Support_Stream.h"

namespace {

constexpr int kBackgroundVersion = 543;
constexpr int kStoredImageVersion = 540;

// One picture in its stored form: version (any other gives no picture and
// nothing more is read), present flag, size and compressed pixels.
std::unique_ptr<RBackgroundImage> ReadImage(CStream& s) {
  if (s.ReadInt() != kStoredImageVersion) return nullptr;
  if (!s.ReadBool()) return nullptr;
  auto image = std::make_unique<RBackgroundImage>();
  image->width = s.ReadInt();
  image->height = s.ReadInt();
  CStream pixels = s.ReadCompressedBlock();
  const std::int64_t want = static_cast<std::int64_t>(image->width) * image->height * 4;
  if (image->width < 0 || image->height < 0 || static_cast<std::int64_t>(pixels.Size()) != want)
    throw StreamReadError("picture size does not match its pixels");
  image->pixels = std::move(pixels.Bytes());
  return image;
}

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
  if (s.ReadBool()) image = ReadImage(s);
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
  if (other.image) image = std::make_unique<RBackgroundImage>(*other.image);
}

CResourceStore<CBackground>& BackgroundStore() {
  static CResourceStore<CBackground> store(ResourceKind::Background);
  return store;
}

CBackground* GetBackground(int index) { return BackgroundStore().Get(index); }
