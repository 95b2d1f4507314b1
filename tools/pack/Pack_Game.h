// GameWriter: builds game files for tests, the demo and encore-pack. It holds
// the container's fields, the settings, the main block's preamble and every
// section; each resource kind adds its records through its own writer in
// tools/pack/Pack_<Kind>.h, which builds the record bytes and calls AddRecord.
// Every field is public so that tests can also write damaged files.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "data/Game_Sections.h"
#include "data/Option_Main.h"
#include "data/Support_Stream.h"

// One slot of a resource list (or one record of a counted section, where
// `present` and `name` are not written).
struct PackRecord {
  bool present = true;
  std::string name;
  std::vector<std::uint8_t> bytes;  // the record, its version included
};

class GameWriter {
 public:
  GameWriter();

  // Container.
  std::string stub;  // bytes at offset 0 (a launcher), padded with zeros
  std::int32_t magic = kGameMagic;
  std::int32_t container_version = kContainerVersion;
  bool debug = false;
  std::int32_t settings_version = kSettingsVersion;
  RGameSettings settings;  // constants travel in settings.constants
  std::string d3dx_name = "D3DX8.dll";
  std::vector<std::uint8_t> d3dx_bytes;

  // Main block preamble and header.
  std::vector<std::int32_t> filler_a = {7, -3};
  std::vector<std::int32_t> filler_b = {1};
  std::uint32_t seed = 12345;
  std::int32_t reserved = 0;
  std::int32_t game_id = 1;
  std::array<std::uint8_t, 16> game_guid{};

  // Sections. versions[] start as the format's; records[] hold the slots of
  // the resource lists and the records of the counted sections.
  std::array<std::int32_t, kGameSectionCount> versions{};
  std::array<std::vector<PackRecord>, kGameSectionCount> records;
  // A whole section's bytes (version included) that replace what the writer
  // would produce, for kinds that write their section themselves.
  std::array<std::optional<std::vector<std::uint8_t>>, kGameSectionCount> section_bytes;
  std::int32_t last_instance_id = 100000;
  std::int32_t last_tile_id = 10000000;
  RGameInformationRecord game_information;
  std::vector<std::string> library_init_code;
  std::vector<std::int32_t> room_order = {0};
  // Main block bytes (before compression) to store instead of the built ones.
  std::optional<std::vector<std::uint8_t>> main_block;

  // Appends a present record to a section; returns its index.
  int AddRecord(GameSection section, std::string name, const CStream& record);
  // Appends an empty slot to a resource list; returns its index.
  int AddEmptySlot(GameSection section);
  void SetSectionVersion(GameSection section, std::int32_t version) {
    versions[static_cast<int>(section)] = version;
  }

  // The main block before compression: preamble, scrambled from one byte
  // after the preamble. preamble_end (when given) receives that offset.
  std::vector<std::uint8_t> BuildMainBlock(std::size_t* preamble_end = nullptr) const;
  // The sections alone, in order, as the main block holds them.
  void WriteSections(CStream& out) const;
  void WriteSettings(CStream& out) const;
  std::vector<std::uint8_t> BuildContainer() const;
  // The whole game file: stub and padding up to the fixed offset, container.
  std::vector<std::uint8_t> Build() const;
  bool WriteFile(const std::string& path) const;
};

// The stub in front of a packed game: a shell launcher, so that the game
// file runs by itself when encore is on the PATH. Zeros pad it to the fixed
// offset.
inline constexpr const char* kLauncherStub = "#!/bin/sh\nexec encore \"$0\" \"$@\"\n";
// Writes the game file and makes it executable, as the launcher wants.
bool WriteRunnableGameFile(const GameWriter& game, const std::string& path);

// Writes a section's body the common way: version, then the resource list.
void WriteResourceList(CStream& out, std::int32_t version, const std::vector<PackRecord>& records);
// A bitmap block: the flag, then (when present) the BMP bytes compressed.
void WriteBitmapBlock(CStream& out, const RBitmapBytes& bmp);
// Bytes of a CStream as a vector (for PackRecord::bytes and section_bytes).
inline std::vector<std::uint8_t> StreamBytes(const CStream& s) { return s.Bytes(); }
