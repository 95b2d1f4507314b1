// The start-up of whole game files built with the game-file writer: every
// start-up failure message with exit status 1, the walk through the
// sections, and the temporary folder around it all.
#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <functional>

#include "data/Bitmap_Class.h"
#include "data/Sprite_Class.h"
#include "pack/Pack_Background.h"
#include "pack/Pack_Game.h"
#include "pack/Pack_Room.h"
#include "pack/Pack_Sprite.h"
#include "support/Encore_Process.h"

using encore_test::RunEncore;

namespace {

// Fixture that gives each test its own scratch folder: Write puts game bytes there, Run starts the
// engine headless with progress output and TMPDIR set to the folder's tmp subfolder, and LeftInTmp
// counts what a run left behind in that tmp folder.
class StartTest : public ::testing::Test {
 protected:
  void SetUp() override { dir_ = encore_test::MakeScratchFolder(); }
  void TearDown() override {
    // The folder is kept when the test has failed, so its game files and temp folder can still be
    // looked at afterwards.
    if (!HasFailure()) std::system(("rm -rf '" + dir_ + "'").c_str());
  }

  // The name defaults to "game", so a test that writes several games in turn overwrites one file
  // each time and gets the same path back.
  std::string Write(const std::vector<std::uint8_t>& bytes, const std::string& name = "game") {
    const std::string path = dir_ + "/" + name;
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                static_cast<std::streamsize>(bytes.size()));
    return path;
  }

  // Runs the game with the temporary directory inside the test's folder.
  REncoreRun Run(const std::string& path, std::vector<std::string> extra = {}) {
    const std::string tmp = dir_ + "/tmp";
    // The return value is ignored: on a second Run in the same test the folder already exists, and
    // all runs of one test share it.
    mkdir(tmp.c_str(), 0700);
    // --print-progress makes the engine print the "progress N text" lines that ProgressLines later
    // picks out of standard output.
    std::vector<std::string> args = {"--headless", "--print-progress"};
    args.insert(args.end(), extra.begin(), extra.end());
    // The game path goes last, after the fixed and extra options.
    args.push_back(path);
    return RunEncore(args, {{"TMPDIR", tmp}});
  }

  // Entries left in the temporary directory after a run.
  int LeftInTmp() {
    int n = 0;
    // Before any Run the tmp folder does not exist, opendir fails and the count is 0; only the
    // folder's top level is counted.
    if (DIR* d = opendir((dir_ + "/tmp").c_str())) {
      // readdir also yields "." and "..", which are skipped, so an untouched folder counts 0.
      while (dirent* e = readdir(d))
        if (std::string(e->d_name) != "." && std::string(e->d_name) != "..") ++n;
      closedir(d);
    }
    return n;
  }

  std::string dir_;
};

// What an empty game shows while it starts, in order.
const std::vector<std::string> kEmptyGameProgress = {
    "progress 0 Loading",
    "progress 1 Reading data",
    "progress 0 Loading extension packages",
    "progress 5 Loading sounds",
    "progress 10 Loading sprites",
    "progress 23 Loading backgrounds",
    "progress 30 Loading paths",
    "progress 32 Loading scripts",
    "progress 34 Loading fonts",
    "progress 36 Loading time lines",
    "progress 38 Loading objects",
    "progress 40 Loading rooms",
    "progress 43 Loading included files",
    "progress 45 Loading help",
    "progress 47 Loading library init code",
    "progress 49 Loading room order",
};

// rfind at position 0 is a prefix test; only lines starting with "progress " are kept, in the
// order printed, and all other output is dropped.
std::vector<std::string> ProgressLines(const std::string& out) {
  std::vector<std::string> lines;
  std::istringstream in(out);
  for (std::string line; std::getline(in, line);)
    if (line.rfind("progress ", 0) == 0) lines.push_back(line);
  return lines;
}

}  // namespace

TEST_F(StartTest, StartFailuresGiveTheirMessageAndStatusOne) {
  const std::string kNotValid = "Error: Not a valid game file.\n";
  const std::string kCorrupted = "Failed to load the game data. File seems corrupted.\n";
  const std::string kResource = "Error: Error in resource data.\n";
  struct Case {
    const char* what;
    std::function<std::vector<std::uint8_t>()> file;
    std::string message;
  };
  // Each case builds its bytes when run: kGameDataOffset - 1 zero bytes is too short to be a game
  // file at all, while exactly kGameDataOffset zero bytes passes the length check and fails later
  // as corrupted data.
  const std::vector<Case> cases = {
      {"one byte short of the offset", [] { return std::vector<std::uint8_t>(kGameDataOffset - 1, 0); },
       kNotValid},
      {"exactly the offset", [] { return std::vector<std::uint8_t>(kGameDataOffset, 0); }, kCorrupted},
      {"wrong magic", [] { GameWriter g; g.magic = 1234320; return g.Build(); }, kNotValid},
      {"container version 701", [] { GameWriter g; g.container_version = 701; return g.Build(); },
       "Error: Wrong version number.\n"},
      {"settings version 703", [] { GameWriter g; g.settings_version = 703; return g.Build(); }, kResource},
      {"settings version 701", [] { GameWriter g; g.settings_version = 701; return g.Build(); }, kResource},
      {"truncated main block",
       [] {
         GameWriter g;
         g.library_init_code = {"a = 1;", std::string(3000, 'x')};
         auto bytes = g.Build();
         // Dropping the last 40 bytes of the built file leaves the compressed main block short.
         bytes.resize(bytes.size() - 40);
         return bytes;
       },
       kCorrupted},
      {"room order of 0 rooms", [] { GameWriter g; g.room_order.clear(); return g.Build(); }, kResource},
      {"room order of -1 rooms",
       [] {
         GameWriter g;
         CStream order;
         // The room order section is written by hand, a version of 700 and then a room count of
         // -1, in place of the bytes the writer would build.
         order.WriteInt(700);
         order.WriteInt(-1);
         g.section_bytes[static_cast<int>(GameSection::RoomOrder)] = order.Bytes();
         return g.Build();
       },
       kResource},
      {"a record the kind cannot read",
       [] {
         GameWriter g;
         CStream record;
         record.WriteInt(0);  // no kind has a record version 0
         g.AddRecord(GameSection::Paths, "p", record);
         return g.Build();
       },
       kResource},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Every case writes to the same "game" path and shares one tmp folder, which is checked once
    // after all of them.
    const REncoreRun run = Run(Write(c.file()));
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, c.message);
  }
  const REncoreRun missing = Run(dir_ + "/no such game");
  EXPECT_EQ(missing.status, 1);
  EXPECT_EQ(missing.err, "Error: Cannot read the game file.\n");
  // The test folder itself, a directory, fails with the same message as a path that does not
  // exist.
  const REncoreRun folder = Run(dir_);
  EXPECT_EQ(folder.status, 1);
  EXPECT_EQ(folder.err, "Error: Cannot read the game file.\n");
  // None of the failed starts, from the ten cases and the two unreadable paths, leaves anything in
  // the temp folder.
  EXPECT_EQ(LeftInTmp(), 0);
}

TEST_F(StartTest, WrongContainerVersionShowsNoLoadingWindow) {
  GameWriter g;
  g.container_version = 701;
  const REncoreRun run = Run(Write(g.Build()));
  EXPECT_EQ(run.status, 1);
  // The container version is refused before the first progress line is printed.
  EXPECT_TRUE(ProgressLines(run.out).empty());
}

TEST_F(StartTest, SectionVersionOffByOneStopsTheWalkThere) {
  // Every section's own check is tested in-process; here one whole run.
  GameWriter g;
  g.SetSectionVersion(GameSection::Paths, 421);
  const REncoreRun run = Run(Write(g.Build()));
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "Error: Error in resource data.\n");
  const auto lines = ProgressLines(run.out);
  // Seven lines run from "progress 0 Loading" through the paths step in kEmptyGameProgress, so the
  // walk stopped at the section with the bad version and printed nothing after it.
  ASSERT_EQ(lines.size(), 7u);
  EXPECT_EQ(lines.back(), "progress 30 Loading paths");
  EXPECT_EQ(LeftInTmp(), 0);
}

TEST_F(StartTest, ImageOfAnotherVersionFailsItsSpriteOrBackground) {
  // A sprite's and a background's record, each ending in a 1x1 image.
  CSprite sprite;
  // The image is also written alone so that its size is known; since it ends the sprite record, it
  // starts at record size minus image size.
  sprite.images.push_back(CBitmap32(1, 1, 0xFF000000u));
  CStream image;
  sprite.images.back().WriteTo(image);
  const CStream sprite_record = SpriteRecord(sprite);
  PackBackground back;
  CStream before_image;
  // The same background without an image is written first; its length is the offset at which the
  // image starts in the full record.
  WriteBackground(before_image, back);  // the fields in front of the image
  back.has_image = true;
  back.width = back.height = back.image_width = back.image_height = 1;
  back.pixels = {0, 0, 0, 255};
  CStream back_record;
  WriteBackground(back_record, back);
  struct Case {
    GameSection section;
    const CStream& record;
    std::size_t image_at;
    const char* step;
  } cases[] = {
      {GameSection::Sprites, sprite_record, sprite_record.Size() - image.Size(),
       "progress 10 Loading sprites"},
      {GameSection::Backgrounds, back_record, before_image.Size(),
       "progress 23 Loading backgrounds"},
  };
  for (const Case& c : cases) {
    for (const std::int32_t version : {kBitmapVersion, kBitmapVersion + 1}) {
      SCOPED_TRACE(std::string(c.step) + ", image version " + std::to_string(version));
      std::vector<std::uint8_t> bytes = c.record.Bytes();
      // The image's first four bytes are replaced by the version, lowest byte first: byte i takes
      // bits 8i to 8i + 7, so kBitmapVersion + 1 differs from the stored value only in the field
      // the loader checks.
      for (int i = 0; i < 4; ++i)
        bytes[c.image_at + i] = static_cast<std::uint8_t>(version >> (8 * i));
      GameWriter g;
      g.AddRecord(c.section, "r", CStream(std::move(bytes)));
      // A room order of one room lets the unchanged record's game start and run its single step.
      g.room_order = {AddRoom(g, "room_only", PackRoom{})};
      const REncoreRun run = Run(Write(g.Build()), {"--max-steps", "1"});
      // The unchanged version is the control: the same record and offset load, so the failure
      // below comes from the version alone.
      if (version == kBitmapVersion) {
        EXPECT_EQ(run.status, 0) << run.err;  // the record as written loads
        continue;
      }
      EXPECT_EQ(run.status, 1);
      EXPECT_EQ(run.err, "Error: Error in resource data.\n");
      // The walk stops in the section: the image's bytes are not misread as
      // what follows it.
      const std::vector<std::string> lines = ProgressLines(run.out);
      ASSERT_FALSE(lines.empty());
      EXPECT_EQ(lines.back(), c.step);
    }
  }
}

TEST_F(StartTest, EmptyGameWalksEverySectionThenEnds) {
  GameWriter g;
  g.game_information.text = "{\\rtf1 help}";
  g.library_init_code = {""};
  g.room_order = {AddRoom(g, "room_only", PackRoom{})};
  const REncoreRun run = Run(Write(g.Build()), {"--max-steps", "1"});
  EXPECT_EQ(run.status, 0) << run.err;
  // A start that succeeds goes on from the section walk to nine further steps, from 50 to 100.
  std::vector<std::string> expected = kEmptyGameProgress;
  for (const char* step :
       {"progress 50 Extracting included files", "progress 54 Preparing extension pacakges",
        "progress 56 Preparing constants", "progress 58 Compiling scripts",
        "progress 70 Compiling time line actions", "progress 72 Compiling object actions",
        "progress 80 Preparing sounds", "progress 90 Preparing graphics", "progress 100 Ready"})
    expected.push_back(step);
  EXPECT_EQ(ProgressLines(run.out), expected);
  EXPECT_EQ(LeftInTmp(), 0);
}

TEST_F(StartTest, RoomOrderNamingNoRoomIsRefused) {
  GameWriter g;
  AddRoom(g, "room_only", PackRoom{});
  // Room 1 is named in the order, but only room 0 was added.
  g.room_order = {0, 1};
  const REncoreRun run = Run(Write(g.Build()));
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "Error: Error in resource data.\n");
}

TEST_F(StartTest, EmbeddedLibraryNameMustBePlain) {
  // The other forms of names are tested in-process.
  GameWriter g;
  g.d3dx_name = "../D3DX8.dll";
  const REncoreRun run = Run(Write(g.Build()));
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "Error: Failed to initialize D3DX.\n");
  struct stat st {};
  // No D3DX8.dll may appear in the test folder, and LeftInTmp below checks that nothing stays in
  // the temp folder either.
  EXPECT_NE(stat((dir_ + "/D3DX8.dll").c_str(), &st), 0);
  EXPECT_EQ(LeftInTmp(), 0);
}

TEST_F(StartTest, CommandLine) {
  // Headless, nobody could answer the open-game dialog (the windowed dialog
  // has its own test under a virtual screen).
  EXPECT_EQ(RunEncore({"--headless"}).status, 2);
  EXPECT_EQ(RunEncore({"--no-such-option", "game"}).status, 2);
  EXPECT_EQ(RunEncore({"--max-steps", "x", "game"}).status, 2);
  EXPECT_EQ(RunEncore({"--capture", "3", "game"}).status, 2);
  const REncoreRun help = RunEncore({"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.out.find("Usage: encore"), std::string::npos);
  EXPECT_EQ(RunEncore({"--version"}).status, 0);
  // Each listing line must hold a tab with text on both sides of it.
  for (const char* list : {"--list-functions", "--list-variables", "--list-constants"}) {
    SCOPED_TRACE(list);
    const REncoreRun run = RunEncore({list});
    EXPECT_EQ(run.status, 0);
    std::istringstream in(run.out);
    for (std::string line; std::getline(in, line);) {
      const auto tab = line.find('\t');
      ASSERT_NE(tab, std::string::npos) << line;
      EXPECT_GT(tab, 0u) << line;
      EXPECT_LT(tab + 1, line.size()) << line;
    }
  }
  const std::string input = dir_ + "/input.txt";
  std::ofstream(input) << "# a comment\n\n1 keydown 37\n2 jump 3\n";
  const REncoreRun bad = RunEncore({"--headless", "--input", input, "game"});
  EXPECT_EQ(bad.status, 2);
  EXPECT_NE(bad.err.find("line 4"), std::string::npos) << bad.err;
}
