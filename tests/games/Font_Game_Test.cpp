// Games with fonts: a project's font packs, unpacks and plays, drawing and
// measuring text through game code; damaged font records stop the start
// with the section's message.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>

#include "data/Font_Class.h"
#include "pack/Pack_Font.h"
#include "pack/Pack_Game.h"
#include "pack/Pack_Object.h"
#include "pack/Pack_Room.h"
#include "pack/Project_Pack.h"
#include "pack/Project_Unpack.h"
#include "support/Encore_Process.h"

namespace fs = std::filesystem;

namespace {

// Runs a packed game from a scratch file, for two steps by default, then deletes the folder; the
// game path passed to encore is absolute.
REncoreRun RunGame(const std::vector<std::uint8_t>& bytes, int steps = 2) {
  const std::string dir = encore_test::MakeScratchFolder();
  const std::string file = dir + "/game";
  std::ofstream(file, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  const REncoreRun run = encore_test::RunEncore(
      {"--headless", "--unthrottled", "--max-steps", std::to_string(steps), file});
  fs::remove_all(dir);
  return run;
}

// A fixed seed makes packing repeatable, which the byte-for-byte comparison after unpacking relies
// on. A failed pack is reported here, and its Build() result is still returned.
std::vector<std::uint8_t> Pack(const std::string& dir) {
  GameWriter game;
  std::vector<std::string> errors;
  RPackOptions options;
  options.seed = 5;
  EXPECT_TRUE(PackProject(dir, options, game, errors)) << (errors.empty() ? "" : errors[0]);
  return game.Build();
}

TEST(FontGame, AProjectFontPacksUnpacksAndPlays) {
  const std::string dir = encore_test::MakeScratchFolder();
  // The draw code checks the font's fields at run time; first 48 with last 300 in the project must
  // read back as 255.
  const std::string code =
      "draw_set_font(fnt_score); draw_text(10, 10, 'Score: ' + string(42));"
      "if (font_get_fontname(fnt_score) != 'Courier New' || font_get_size(fnt_score) != 14"
      "    || !font_get_bold(fnt_score) || font_get_first(fnt_score) != 48"
      "    || font_get_last(fnt_score) != 255) show_debug_message('wrong font fields');"
      "if (string_width('000') != 3 * string_width('9')) show_debug_message('not monospaced');"
      "show_debug_message('height ' + string(string_height_ext('1#2#3', 20, -1) - "
      "string_height('1')));"
      "game_end();";
  std::ofstream(dir + "/project.json")
      << R"({"fonts": [{"name": "fnt_score", "font": "Courier New", "size": 14, "bold": true,
                        "first": 48, "last": 300}],
             "objects": [{"name": "obj_a", "events": [{"type": "draw", "code": ")"
      << code << R"("}]}],
             "rooms": [{"name": "room_a", "instances": [{"object": "obj_a"}]}]})";
  const std::vector<std::uint8_t> packed = Pack(dir);
  ASSERT_FALSE(packed.empty());

  const REncoreRun run = RunGame(packed);
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out.find("wrong font fields"), std::string::npos) << run.out;
  EXPECT_EQ(run.out.find("not monospaced"), std::string::npos) << run.out;
  // Three lines 20 apart below a first line of the font's own height.
  EXPECT_NE(run.out.find("height 40"), std::string::npos) << run.out;

  // Unpacked, the font is its typeface, size, style and range again, and
  // packing that renders the same sheet.
  const std::string game = dir + "/game", out = dir + "/unpacked";
  // The unpacker reads a file, so the packed bytes are first written into the project folder.
  std::ofstream(game, std::ios::binary)
      .write(reinterpret_cast<const char*>(packed.data()), std::streamsize(packed.size()));
  std::vector<std::string> errors;
  ASSERT_TRUE(UnpackGame(game, out, errors)) << (errors.empty() ? "" : errors[0]);
  const std::string manifest = encore_test::ReadWhole(out + "/project.json");
  EXPECT_NE(manifest.find("\"Courier New\""), std::string::npos) << manifest;
  // The range written as 48..300 comes back clamped to 255, and repacking the unpacked project
  // must give the same bytes.
  EXPECT_NE(manifest.find("\"last\": 255"), std::string::npos) << manifest;
  EXPECT_TRUE(Pack(out) == packed);
  fs::remove_all(dir);
}

TEST(FontGame, DamagedFontRecordsStopTheStart) {
  // Serializes a digits-only font, 48 to 57, lets damage edit the bytes, and stores them as the
  // only record in the Fonts section.
  auto with_font = [](auto damage) {
    CFont font;
    font.CreateFromFont("Arial", 10, false, false, 48, 57);
    CStream record;
    font.WriteTo(record);
    std::vector<std::uint8_t> bytes = record.Bytes();
    damage(font, bytes);
    GameWriter game;
    game.records[static_cast<int>(GameSection::Fonts)].push_back({true, "fnt", bytes});
    return game.Build();
  };
  // A range beyond the 256 characters is kept within them, and drawing with
  // the font reads only its tables.
  {
    CFont font;
    font.CreateFromFont("Arial", 10, false, false, 32, 127);
    // The out-of-range ends are assigned after CreateFromFont; the game reports them as 0..255,
    // and drawing chr(0) and chr(255) must not fail.
    font.first = -5, font.last = 9999;
    GameWriter game;
    AddFont(game, "fnt_wide", font);
    PackObject painter;
    painter.events.push_back({8, 0, {PackCodeAction(
        "draw_set_font(fnt_wide); draw_text(0, 0, 'abc' + chr(0) + chr(255));"
        "show_debug_message(string(font_get_first(fnt_wide)) + '..' + "
        "string(font_get_last(fnt_wide)));")}});
    PackRoom room;
    room.instances = {{0, 0, AddObject(game, "painter", painter), 100001, ""}};
    AddRoom(game, "room", room);
    const REncoreRun wide = RunGame(game.Build());
    EXPECT_EQ(wide.status, 0) << wide.err;
    EXPECT_NE(wide.out.find("0..255"), std::string::npos) << wide.out;
  }
  // The sheet block one byte shorter than the sheet's size.
  const auto short_sheet = with_font([](const CFont& f, std::vector<std::uint8_t>& bytes) {
    CStream tail;
    tail.WriteInt(f.sheet_width);
    tail.WriteInt(f.sheet_height);
    tail.WriteCompressedBlock(f.sheet.data(), f.sheet.size() - 1);
    // The arithmetic assumes the record ends with the two sheet sizes (8 bytes), then a 4-byte
    // field before the deflated sheet. Cutting there and appending a block one byte short leaves a
    // record whose sizes no longer match its data.
    const std::size_t glyphs_end =
        bytes.size() - (8 + 4 + DeflateBytes(f.sheet.data(), f.sheet.size()).size());
    bytes.resize(glyphs_end);
    bytes.insert(bytes.end(), tail.Bytes().begin(), tail.Bytes().end());
  });
  REncoreRun run = RunGame(short_sheet);
  EXPECT_EQ(run.status, 1);
  // A record that reads through but fails its checks gives the section's resource error and exit
  // status 1.
  EXPECT_EQ(run.err, "Error: Error in resource data.\n");

  // A sheet size far beyond the data: its block does not hold it.
  const auto huge_sheet = with_font([](const CFont& f, std::vector<std::uint8_t>& bytes) {
    const std::size_t size_at =
        bytes.size() - (8 + 4 + DeflateBytes(f.sheet.data(), f.sheet.size()).size());
    const std::int32_t big = 0x7FFFFFFF;
    // Both sheet sizes become 0x7FFFFFFF, while the deflated sheet is left as it was.
    std::memcpy(&bytes[size_at], &big, 4);
    std::memcpy(&bytes[size_at + 4], &big, 4);
  });
  run = RunGame(huge_sheet);
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "Error: Error in resource data.\n");

  // A record cut in its glyph table reads past the end of what follows.
  GameWriter cut;
  // A hand-built record: version, face, size 12, two style flags, the range -5..9999 and a
  // 0x7FFFFFFF, with nothing after it.
  CStream part;
  part.WriteInt(kFontVersion);
  part.WriteString("Arial");
  part.WriteInt(12);
  part.WriteBool(false);
  part.WriteBool(false);
  part.WriteInt(-5);
  part.WriteInt(9999);
  part.WriteInt(0x7FFFFFFF);
  // The Fonts section is replaced as a whole: its version, a record count of 0x7FFFFFFF, and one
  // record flagged true and named fnt.
  cut.section_bytes[static_cast<int>(GameSection::Fonts)] = [&] {
    CStream s;
    s.WriteInt(SectionVersion(GameSection::Fonts));
    s.WriteInt(0x7FFFFFFF);  // a count far past the end
    s.WriteBool(true);
    s.WriteString("fnt");
    s.WriteBytes(part.Data(), part.Size());
    return s.Bytes();
  }();
  run = RunGame(cut.Build());
  EXPECT_EQ(run.status, 1);
  // Running out of bytes in the middle of a record gives the general load message instead of the
  // section's resource error.
  EXPECT_EQ(run.err, "Failed to load the game data. File seems corrupted.\n");
}

}  // namespace
