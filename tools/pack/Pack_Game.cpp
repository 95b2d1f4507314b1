/*
 * GameWriter collects records per section and assembles a game file. Build pads or cuts the stub
 * to kGameDataOffset and appends the container. BuildContainer writes the header, the settings,
 * the library name and bytes, and then the compressed main block. BuildMainBlock writes the
 * preamble, the header and WriteSections' output, and scrambles everything after the preamble.
 * main_block and section_bytes, when set, replace the built bytes, which lets tests store damaged
 * files. WriteRunnableGameFile also marks the file executable.
 */
#include "pack/Pack_Game.h"

#include <filesystem>
#include <fstream>

GameWriter::GameWriter() {
  // Each section starts at the version SectionVersion gives it; SetSectionVersion overrides one
  // afterwards.
  for (int i = 0; i < kGameSectionCount; ++i) versions[i] = SectionVersion(static_cast<GameSection>(i));
  // A small stand-in for the embedded library; it is written to the
  // temporary folder and never loaded.
  const char kLibrary[] = "encore matrix helpers";
  // sizeof counts the terminating NUL, so the minus one keeps only the text's bytes.
  d3dx_bytes.assign(kLibrary, kLibrary + sizeof kLibrary - 1);
}

int GameWriter::AddRecord(GameSection section, std::string name, const CStream& record) {
  auto& list = records[static_cast<int>(section)];
  // The record's bytes are copied in. The index counts every slot in the section, empty ones
  // included. For example, after one AddEmptySlot the first AddRecord returns 1.
  list.push_back(PackRecord{true, std::move(name), record.Bytes()});
  return static_cast<int>(list.size()) - 1;
}

int GameWriter::AddEmptySlot(GameSection section) {
  auto& list = records[static_cast<int>(section)];
  // In a resource list an empty slot writes only a false flag. In a counted section it adds no
  // bytes but is still counted.
  list.push_back(PackRecord{false, {}, {}});
  return static_cast<int>(list.size()) - 1;
}

void WriteResourceList(CStream& out, std::int32_t version, const std::vector<PackRecord>& records) {
  out.WriteInt(version);
  out.WriteInt(static_cast<std::int32_t>(records.size()));
  for (const PackRecord& r : records) {
    out.WriteBool(r.present);
    // An absent slot writes nothing after its flag, not even a name.
    if (!r.present) continue;
    out.WriteString(r.name);
    out.WriteBytes(r.bytes.data(), r.bytes.size());
  }
}

void WriteBitmapBlock(CStream& out, const RBitmapBytes& bmp) {
  out.WriteBool(bmp.has_value());
  // Written only when the optional holds a value.
  if (bmp) out.WriteCompressedBlock(bmp->data(), bmp->size());
}

void GameWriter::WriteSettings(CStream& out) const {
  const RGameSettings& s = settings;
  out.WriteInt(settings_version);
  out.WriteBool(s.start_fullscreen);
  out.WriteBool(s.interpolate);
  out.WriteBool(s.no_border);
  out.WriteBool(s.show_cursor);
  out.WriteInt(s.scaling);
  out.WriteBool(s.sizeable);
  out.WriteBool(s.stay_on_top);
  out.WriteInt(s.window_color);
  out.WriteBool(s.set_resolution);
  out.WriteInt(s.color_depth);
  out.WriteInt(s.resolution);
  out.WriteInt(s.frequency);
  out.WriteBool(s.no_buttons);
  out.WriteBool(s.vsync);
  out.WriteBool(s.key_f4);
  out.WriteBool(s.key_f1);
  out.WriteBool(s.key_esc);
  out.WriteBool(s.key_f5_f6);
  out.WriteBool(s.key_f9);
  out.WriteBool(s.close_as_esc);
  out.WriteInt(s.priority);
  out.WriteBool(s.freeze_inactive);
  out.WriteBool(s.show_progress_bar);
  // The two bar images are written only when the bar is shown, so this flag changes where every
  // later field sits.
  if (s.show_progress_bar) {
    WriteBitmapBlock(out, s.bar_back_image);
    WriteBitmapBlock(out, s.bar_front_image);
  }
  WriteBitmapBlock(out, s.loading_image);
  out.WriteBool(s.loading_transparent);
  out.WriteInt(s.loading_alpha);
  out.WriteBool(s.scale_progress_bar);
  out.WriteBool(s.show_errors);
  out.WriteBool(s.log_errors);
  out.WriteBool(s.abort_on_errors);
  out.WriteBool(s.uninitialised_zero);
  out.WriteInt(static_cast<std::int32_t>(s.constants.size()));
  for (const auto& [name, value] : s.constants) {
    out.WriteString(name);
    out.WriteString(value);
  }
}

void GameWriter::WriteSections(CStream& out) const {
  for (int i = 0; i < kGameSectionCount; ++i) {
    const auto section = static_cast<GameSection>(i);
    // A replacement takes the section whole, so versions[i] and records[i] are ignored for that
    // section.
    if (section_bytes[i]) {
      out.WriteBytes(section_bytes[i]->data(), section_bytes[i]->size());
      continue;
    }
    const std::int32_t version = versions[i];
    switch (section) {
      // Counted sections write version, count and the bare record bytes, with no present flags or
      // names.
      case GameSection::ExtensionPackages:
      case GameSection::IncludedFiles:
        out.WriteInt(version);
        out.WriteInt(static_cast<std::int32_t>(records[i].size()));
        for (const PackRecord& r : records[i]) out.WriteBytes(r.bytes.data(), r.bytes.size());
        break;
      case GameSection::GameInformation: {
        const RGameInformationRecord& g = game_information;
        out.WriteInt(version);
        out.WriteInt(g.background_color);
        out.WriteBool(g.show_inside);
        out.WriteString(g.caption);
        out.WriteInt(g.left);
        out.WriteInt(g.top);
        out.WriteInt(g.width);
        out.WriteInt(g.height);
        out.WriteBool(g.show_border);
        out.WriteBool(g.sizeable);
        out.WriteBool(g.stay_on_top);
        out.WriteBool(g.pause_game);
        // The information text is compressed as raw bytes, with no terminator.
        out.WriteCompressedBlock(reinterpret_cast<const std::uint8_t*>(g.text.data()), g.text.size());
        break;
      }
      case GameSection::LibraryInitCode:
        out.WriteInt(version);
        out.WriteInt(static_cast<std::int32_t>(library_init_code.size()));
        for (const std::string& code : library_init_code) out.WriteString(code);
        break;
      case GameSection::RoomOrder:
        out.WriteInt(version);
        out.WriteInt(static_cast<std::int32_t>(room_order.size()));
        for (std::int32_t room : room_order) out.WriteInt(room);
        break;
      default:
        WriteResourceList(out, version, records[i]);
        // Only Rooms carries the last instance and tile ids after its list.
        if (section == GameSection::Rooms) {
          out.WriteInt(last_instance_id);
          out.WriteInt(last_tile_id);
        }
        break;
    }
  }
}

std::vector<std::uint8_t> GameWriter::BuildMainBlock(std::size_t* preamble_end) const {
  CStream out;
  out.WriteInt(static_cast<std::int32_t>(filler_a.size()));
  out.WriteInt(static_cast<std::int32_t>(filler_b.size()));
  for (std::int32_t v : filler_a) out.WriteInt(v);
  out.WriteInt(static_cast<std::int32_t>(seed));
  for (std::int32_t v : filler_b) out.WriteInt(v);
  // p marks the end of the preamble: both counts, filler_a, the seed and filler_b. With the
  // defaults this is six ints. Reserved, game id, guid and the sections all follow it.
  const std::size_t p = out.Size();
  out.WriteInt(reserved);
  out.WriteInt(game_id);
  out.WriteBytes(game_guid.data(), game_guid.size());
  WriteSections(out);
  // The first byte after the preamble stays plain.
  Scramble(out, seed, static_cast<std::int64_t>(p) + 1, 0);
  // The caller receives p itself, not the offset p + 1 where scrambling starts.
  if (preamble_end) *preamble_end = p;
  return std::move(out.Bytes());
}

std::vector<std::uint8_t> GameWriter::BuildContainer() const {
  CStream out;
  out.WriteInt(magic);
  out.WriteInt(container_version);
  out.WriteBool(debug);
  WriteSettings(out);
  out.WriteString(d3dx_name);
  out.WriteCompressedBlock(d3dx_bytes.data(), d3dx_bytes.size());
  // A main_block override is compressed exactly as given; it is neither scrambled again nor built.
  const std::vector<std::uint8_t> block = main_block ? *main_block : BuildMainBlock();
  out.WriteCompressedBlock(block.data(), block.size());
  return std::move(out.Bytes());
}

std::vector<std::uint8_t> GameWriter::Build() const {
  std::vector<std::uint8_t> file(stub.begin(), stub.end());
  // A longer stub is cut and a shorter one is zero-padded, so the container always starts at
  // kGameDataOffset.
  if (file.size() > kGameDataOffset) file.resize(kGameDataOffset);
  file.resize(kGameDataOffset, 0);
  const std::vector<std::uint8_t> container = BuildContainer();
  file.insert(file.end(), container.begin(), container.end());
  return file;
}

bool GameWriter::WriteFile(const std::string& path) const {
  // The whole file is built before opening, so a build never leaves a half-written file. The open
  // with trunc still empties an existing file.
  const std::vector<std::uint8_t> file = Build();
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out) return false;
  out.write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
  return static_cast<bool>(out);
}

bool WriteRunnableGameFile(const GameWriter& game, const std::string& path) {
  if (!game.WriteFile(path)) return false;
  namespace fs = std::filesystem;
  std::error_code ignored;
  // The execute bits are added to the existing permissions. A failure here is ignored, so the
  // result rests only on the write.
  fs::permissions(path, fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec,
                  fs::perm_options::add, ignored);
  return true;
}
