/*
 * Chooses the reader for each game section: an installed reader from a static table, or else a
 * default reader that walks the section's structure. ReadResourceList is the shared walker of
 * version, count, present flags and names, used by the defaults and by the owning loaders.
 * Sections without a resource kind of their own are kept by their defaults in the globals the
 * header declares. SectionVersion looks up the expected version by the section's enum value.
 */
#include "data/Game_Sections.h"

#include "data/Resource_Store.h"

namespace {

std::array<SectionLoader, kGameSectionCount>& Loaders() {
  // The table is a function-local static, so it exists even if SetSectionLoader is called during
  // static initialisation. Every entry starts null.
  static std::array<SectionLoader, kGameSectionCount> loaders{};
  return loaders;
}

// There is one version for each section, in enum order, indexed by the enum value.
constexpr int kSectionVersions[kGameSectionCount] = {700, 400, 400, 400, 420, 400, 540,
                                                     500, 400, 420, 620, 600, 500, 700};

// A record reader for a kind that cannot read its records yet.
bool RejectRecord(int, const std::string&, CStream&) { return false; }

template <GameSection S>
bool DefaultResourceList(CStream& stream) {
  // Absent slots pass, but any present record fails the section through RejectRecord.
  return ReadResourceList(stream, SectionVersion(S), &RejectRecord);
}

bool DefaultRooms(CStream& stream) {
  if (!ReadResourceList(stream, SectionVersion(GameSection::Rooms), &RejectRecord)) return false;
  // After the room list come two ints, which are stored as the last ids.
  g_last_instance_id = stream.ReadInt();
  g_last_tile_id = stream.ReadInt();
  return true;
}

// Sections of a count and unnamed records (extension packages, included
// files): without a reader of their own, any record fails the section.
template <GameSection S>
bool DefaultCountedRecords(CStream& stream) {
  if (stream.ReadInt() != SectionVersion(S)) return false;
  // The section succeeds only when it holds zero records.
  return stream.ReadCount(4) == 0;
}

bool DefaultGameInformation(CStream& stream) {
  RGameInformationRecord record;
  if (!LoadGameInformationRecord(stream, record)) return false;
  // The global is replaced only after a complete read, so a failed read leaves it unchanged.
  g_game_information = std::move(record);
  return true;
}

}  // namespace

// There is no range check, so section must be one of the enum's values.
int SectionVersion(GameSection section) { return kSectionVersions[static_cast<int>(section)]; }

void SetSectionLoader(GameSection section, SectionLoader loader) {
  Loaders()[static_cast<int>(section)] = loader;
}

SectionLoader DefaultSectionLoader(GameSection section) {
  switch (section) {
    case GameSection::ExtensionPackages: return &DefaultCountedRecords<GameSection::ExtensionPackages>;
    case GameSection::Sounds: return &DefaultResourceList<GameSection::Sounds>;
    case GameSection::Sprites: return &DefaultResourceList<GameSection::Sprites>;
    case GameSection::Backgrounds: return &DefaultResourceList<GameSection::Backgrounds>;
    case GameSection::Paths: return &DefaultResourceList<GameSection::Paths>;
    case GameSection::Scripts: return &DefaultResourceList<GameSection::Scripts>;
    case GameSection::Fonts: return &DefaultResourceList<GameSection::Fonts>;
    case GameSection::TimeLines: return &DefaultResourceList<GameSection::TimeLines>;
    case GameSection::Objects: return &DefaultResourceList<GameSection::Objects>;
    case GameSection::Rooms: return &DefaultRooms;
    case GameSection::IncludedFiles: return &DefaultCountedRecords<GameSection::IncludedFiles>;
    case GameSection::GameInformation: return &DefaultGameInformation;
    case GameSection::LibraryInitCode: return &LoadLibraryInitCode;
    case GameSection::RoomOrder: return &LoadRoomOrder;
  }
  // This is reached only for a value outside the enum.
  return nullptr;
}

SectionLoader GetSectionLoader(GameSection section) {
  SectionLoader loader = Loaders()[static_cast<int>(section)];
  // A null entry means no reader was installed.
  return loader ? loader : DefaultSectionLoader(section);
}

bool ReadResourceList(CStream& stream, int section_version, const ResourceRecordReader& read_record) {
  if (stream.ReadInt() != section_version) return false;
  // Each slot takes at least its present flag.
  const std::int32_t count = stream.ReadCount(4);
  for (std::int32_t i = 0; i < count; ++i) {
    // An absent slot still uses up its index. For example, slots present, absent, present call
    // read_record with 0 and 2.
    if (!stream.ReadBool()) continue;
    const std::string name = stream.ReadString();
    if (!read_record(i, name, stream)) return false;
  }
  return true;
}

bool LoadLibraryInitCode(CStream& stream) {
  if (stream.ReadInt() != SectionVersion(GameSection::LibraryInitCode)) return false;
  const std::int32_t count = stream.ReadCount(4);
  std::vector<std::string> texts;
  for (std::int32_t i = 0; i < count; ++i) texts.push_back(stream.ReadString());
  // The global is assigned only after every string has been read.
  g_library_init_code = std::move(texts);
  return true;
}

// A room order needs at least one room, and every entry must name a room of
// the room store (when that store exists).
bool LoadRoomOrder(CStream& stream) {
  if (stream.ReadInt() != SectionVersion(GameSection::RoomOrder)) return false;
  const std::int32_t count = stream.ReadInt();
  if (count <= 0) return false;
  // Each entry takes 4 bytes, so a count of 1000 needs 4000 bytes. The product is formed in 64
  // bits so a large count cannot overflow.
  if (static_cast<std::uint64_t>(count) * 4 > stream.Remaining())
    throw StreamReadError("room order longer than the data left");
  // When there is no room store, the entries are kept without being checked.
  const bool have_rooms = ResourceStoreOf(ResourceKind::Room) != nullptr;
  std::vector<std::int32_t> order;
  for (std::int32_t i = 0; i < count; ++i) {
    const std::int32_t room = stream.ReadInt();
    if (have_rooms && !ResourceExists(ResourceKind::Room, room)) return false;
    order.push_back(room);
  }
  g_room_order = std::move(order);
  return true;
}

bool LoadGameInformationRecord(CStream& stream, RGameInformationRecord& out) {
  if (stream.ReadInt() != SectionVersion(GameSection::GameInformation)) return false;
  out.background_color = stream.ReadInt();
  out.show_inside = stream.ReadBool();
  out.caption = stream.ReadString();
  out.left = stream.ReadInt();
  out.top = stream.ReadInt();
  out.width = stream.ReadInt();
  out.height = stream.ReadInt();
  out.show_border = stream.ReadBool();
  out.sizeable = stream.ReadBool();
  out.stay_on_top = stream.ReadBool();
  out.pause_game = stream.ReadBool();
  CStream text = stream.ReadCompressedBlock();
  // The inflated text bytes are copied unchanged into the string.
  out.text.assign(reinterpret_cast<const char*>(text.Data()), text.Size());
  return true;
}
