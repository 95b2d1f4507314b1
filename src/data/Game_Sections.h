// The fourteen resource sections of the main block, in file order, with the
// reader of each. The program's start installs each resource kind's reader;
// a section without one has a default reader that walks the section's
// structure and fails on any record it cannot read.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "data/Support_Stream.h"

// The container: where it starts in the game file, its magic number and its
// version.
inline constexpr std::size_t kGameDataOffset = 1994336;
inline constexpr std::int32_t kGameMagic = 1234321;
inline constexpr std::int32_t kContainerVersion = 700;

enum class GameSection {
  ExtensionPackages,
  Sounds,
  Sprites,
  Backgrounds,
  Paths,
  Scripts,
  Fonts,
  TimeLines,
  Objects,
  Rooms,
  IncludedFiles,
  GameInformation,
  LibraryInitCode,
  RoomOrder
};
inline constexpr int kGameSectionCount = 14;

// Reads a whole section, its version included, from the main block. False
// fails the load with "Error: Error in resource data."; a read past the end
// (StreamReadError) fails it as a corrupted file.
using SectionLoader = bool (*)(CStream& stream);

void SetSectionLoader(GameSection section, SectionLoader loader);
// The installed reader, or the section's default reader.
SectionLoader GetSectionLoader(GameSection section);
SectionLoader DefaultSectionLoader(GameSection section);

// The version each section starts with.
int SectionVersion(GameSection section);

// The common resource list: section version (false when it differs), a count,
// then per slot a present flag and, when present, the name and the record.
// read_record(index, name, stream) reads one record; false stops the list and
// fails it. Indices grow one by one, so stores grow as records are read.
using ResourceRecordReader = std::function<bool(int index, const std::string& name, CStream& stream)>;
bool ReadResourceList(CStream& stream, int section_version, const ResourceRecordReader& read_record);

// What the default readers keep of the sections that have no resource kind
// of their own yet; the owning readers may keep using these.
inline std::int32_t g_last_instance_id = 100000;
inline std::int32_t g_last_tile_id = 10000000;
inline std::vector<std::string> g_library_init_code;
inline std::vector<std::int32_t> g_room_order;

// The game information record (colours, window, text).
struct RGameInformationRecord {
  std::int32_t background_color = 16777215;
  bool show_inside = false;
  std::string caption = "Game Information";
  std::int32_t left = -1, top = -1, width = 600, height = 400;
  bool show_border = true, sizeable = true, stay_on_top = false, pause_game = true;
  std::string text;  // rich text
};
inline RGameInformationRecord g_game_information;

// The default readers, also usable by the owning readers.
bool LoadLibraryInitCode(CStream& stream);
bool LoadRoomOrder(CStream& stream);
bool LoadGameInformationRecord(CStream& stream, RGameInformationRecord& out);
