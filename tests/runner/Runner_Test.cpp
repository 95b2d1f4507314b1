// The start sequence in-process: loading from memory, the temporary folder
// during the load, the order of the preparation steps and the shutdown on
// every path after a successful preparation, and damaged game files.
#include "runner/Runner.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <set>

#include "code/Code_Error.h"
#include "data/Option_Main.h"
#include "data/Option_Run.h"
#include "data/Resource_Store.h"
#include "pack/Pack_Game.h"
#include "pack/Pack_Object.h"
#include "pack/Pack_Room.h"
#include "pack/Pack_Script.h"
#include "pack/Pack_TimeLine.h"
#include "platform/Platform_System.h"
#include "platform/Platform_Temp.h"
#include "platform/Platform_Window.h"
#include "runner/Runner_Load.h"
#include "support/Bmp_Fixture.h"

namespace {

// Loads a game file (or only its container) from memory as the start does:
// errors raised while reading become the corrupted-file message. Returns the
// messages shown.
std::string LoadFromMemory(std::vector<std::uint8_t> bytes, bool* ok = nullptr,
                           bool container_only = false) {
  // The start is run headless here, and stderr is captured so that the returned string holds every
  // start message, including the one raised from the catch below.
  g_options.headless = true;
  testing::internal::CaptureStderr();
  bool loaded = false;
  try {
    CStream file(std::move(bytes));
    loaded = container_only ? ReadGameFile(file) : ReadGameData(file);
  } catch (...) {
    ShowStartMessage(runner_text::kCorrupted);
  }
  // The load form is closed on both the success and the failure path, before the captured messages
  // are taken.
  CloseLoadForm();
  if (ok) *ok = loaded;
  return testing::internal::GetCapturedStderr();
}

// Rooms stand-in: a room record is its version alone. Installs its own room
// store and rooms reader for the test's lifetime, so that the room order
// finds the rooms it names whatever the rooms reader of the build is.
struct RFakeRoom {};
class FakeRoomsScope {
 public:
  // The build's Rooms loader is saved here so that the destructor can put it back. The loader is a
  // lambda without captures, so it reaches this scope's store through the static `store_`.
  FakeRoomsScope() : saved_(GetSectionLoader(GameSection::Rooms)) {
    store_ = &rooms_;
    SetSectionLoader(GameSection::Rooms, [](CStream& stream) {
      store_->Clear();
      // A record that does not start with 541, the value AddRoom writes, fails the whole list and
      // so the Rooms section.
      if (!ReadResourceList(stream, 420, [](int i, const std::string& name, CStream& s) {
            if (s.ReadInt() != 541) return false;
            store_->Set(i, name, std::make_unique<RFakeRoom>());
            return true;
          }))
        return false;
      // After the room list come two more integers, which the loader reads into the last instance
      // and tile ids.
      g_last_instance_id = stream.ReadInt();
      g_last_tile_id = stream.ReadInt();
      return true;
    });
  }
  ~FakeRoomsScope() { SetSectionLoader(GameSection::Rooms, saved_); }
  static void AddRoom(GameWriter& g, const std::string& name) {
    CStream record;
    record.WriteInt(541);
    g.AddRecord(GameSection::Rooms, name, record);
  }

 private:
  // This points at the store of the most recently constructed scope, and the captureless loader
  // reads through it.
  static inline CResourceStore<RFakeRoom>* store_ = nullptr;
  CResourceStore<RFakeRoom> rooms_{ResourceKind::Room};
  SectionLoader saved_;
};

// Makes the temporary folder for one test and removes it when the scope ends, even when an ASSERT
// returns early.
class TempFolderScope {
 public:
  TempFolderScope() { EXPECT_TRUE(MakeTempFolder()); }
  ~TempFolderScope() { RemoveTempFolder(); }
};

// A game with something in every section the default readers understand.
GameWriter RichGame() {
  GameWriter g;
  g.settings.loading_image = MakeBmp(8, 4, [](int x, int y) { return std::uint32_t(x * 30 + y); });
  g.settings.bar_back_image = MakeBmp(4, 2, [](int, int) { return 0x101010u; });
  g.settings.bar_front_image = MakeBmp(4, 2, [](int, int) { return 0x00FF00u; });
  g.settings.constants = {{"speed", "4"}, {"title", "\"demo\""}};
  g.filler_a = {5, 6, 7};
  g.filler_b = {-1, 0};
  g.seed = 987654321;
  g.game_id = 4242;
  // The GUID bytes are 0, 17, 34 … 255, all distinct, so a swapped or shifted byte shows in the
  // comparison after the load.
  for (int i = 0; i < 16; ++i) g.game_guid[i] = static_cast<std::uint8_t>(i * 17);
  for (GameSection s : {GameSection::Sounds, GameSection::Sprites, GameSection::Objects})
    for (int i = 0; i < 3; ++i) g.AddEmptySlot(s);
  g.game_information.caption = "Help";
  g.game_information.text = std::string(500, 'h');
  g.library_init_code = {"global.a = 1;", "", "b = 2;"};
  // The rooms go through the fake's record format, and the order names 0, 1 and 2, so every room
  // it names exists.
  for (const char* room : {"first", "second", "third"}) FakeRoomsScope::AddRoom(g, room);
  g.room_order = {0, 1, 2};
  return g;
}

}  // namespace

TEST(RunnerLoad, ReadsHeaderAndSectionsWithAnySeedAndFillers) {
  TempFolderScope temp;
  FakeRoomsScope rooms;
  // The seeds include zero and both ends of the 32-bit range, so that the header read is checked
  // for sign and width handling.
  for (std::uint32_t seed : {0u, 1u, 255u, 12345u, 2718281u, 0x80000000u, 0xFFFFFFFFu}) {
    SCOPED_TRACE(seed);
    GameWriter g = RichGame();
    g.seed = seed;
    // The filler lengths come from the seed. For example, 0x80000000 gives three copies of the
    // most negative int32 and two copies of -7, while 12345 gives no fillers at all.
    g.filler_a.assign(seed % 5, static_cast<std::int32_t>(seed));
    g.filler_b.assign(seed % 3, -7);
    // A nonzero reserved value must not change what is loaded.
    g.reserved = 0x5A;
    bool ok = false;
    EXPECT_EQ(LoadFromMemory(g.Build(), &ok), "");
    EXPECT_TRUE(ok);
    EXPECT_EQ(g_game_id, 4242);
    EXPECT_EQ(g_game_guid, g.game_guid);
    EXPECT_EQ(g_library_init_code, g.library_init_code);
    EXPECT_EQ(g_room_order, g.room_order);
    EXPECT_EQ(g_game_information.text, g.game_information.text);
    EXPECT_EQ(g_settings.constants, g.settings.constants);
  }
}

TEST(RunnerLoad, TheEmbeddedLibraryLandsInTheTemporaryFolderDuringTheLoad) {
  TempFolderScope temp;
  const std::string folder = TempFolder();
  ASSERT_FALSE(folder.empty());
  struct stat st {};
  ASSERT_EQ(stat(folder.c_str(), &st), 0);
  // Only the owner may read, write or enter the temporary folder.
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  EXPECT_NE(PlatformBaseName(folder).rfind("zl_ttt_", 0), std::string::npos);

  // This is static so that the observer, a lambda without captures, can append to it.
  static std::vector<std::string> seen;
  seen.clear();
  // Called for each progress text, the observer records the text only while lib.dll is in the
  // temporary folder, together with the file's bytes.
  g_load_progress_observer = [](int, std::string_view text) {
    std::vector<std::uint8_t> bytes;
    if (PlatformReadFile(TempFolder() + "/lib.dll", bytes))
      seen.push_back(std::string(text) + ":" + std::string(bytes.begin(), bytes.end()));
  };
  FakeRoomsScope rooms;
  GameWriter g;
  FakeRoomsScope::AddRoom(g, "room");
  g.d3dx_name = "lib.dll";
  g.d3dx_bytes = {'m', 'a', 't'};
  EXPECT_EQ(LoadFromMemory(g.Build()), "");
  g_load_progress_observer = nullptr;
  ASSERT_FALSE(seen.empty());
  // The library is already written, with its bytes, by the extension-package step, and it is still
  // there at the room-order step, the last text of the load.
  EXPECT_EQ(seen.front(), "Loading extension packages:mat");
  EXPECT_EQ(seen.back(), "Loading room order:mat");

  // TempFileName only makes a name, "a…" inside the folder with the given suffix. It does not
  // create the file.
  const std::string name = TempFileName(".wav");
  EXPECT_EQ(name.rfind(folder + "/a", 0), 0u);
  EXPECT_EQ(name.substr(name.size() - 4), ".wav");
  EXPECT_FALSE(PlatformFileExists(name));
}

// Parent references, path separators of either kind, absolute paths, drive prefixes and the dot
// names are each refused with the D3DX message.
TEST(RunnerLoad, EmbeddedLibraryNameMustBePlain) {
  TempFolderScope temp;
  for (const char* name : {"../D3DX8.dll", "sub/D3DX8.dll", "sub\\D3DX8.dll", "/tmp/encore_D3DX8.dll",
                           "C:D3DX8.dll", "..", "."}) {
    SCOPED_TRACE(name);
    GameWriter g;
    g.d3dx_name = name;
    EXPECT_EQ(LoadFromMemory(g.BuildContainer(), nullptr, true), "Error: Failed to initialize D3DX.\n");
  }
  // Nothing may be written at the absolute path that one of the refused names pointed to.
  EXPECT_FALSE(PlatformFileExists("/tmp/encore_D3DX8.dll"));
}

TEST(RunnerLoad, WithoutATemporaryFolderNothingIsWritten) {
  RemoveTempFolder();
  ASSERT_TRUE(TempFolder().empty());
  EXPECT_EQ(TempFileName(".x"), "");
  const std::string cwd_file = "D3DX8.dll";
  // Any leftover file is removed first, so the check below shows that this load wrote nothing into
  // the working folder.
  std::remove(cwd_file.c_str());
  // With no temporary folder, the embedded library cannot be placed, so the load stops with the
  // D3DX message.
  EXPECT_EQ(LoadFromMemory(GameWriter().Build()), "Error: Failed to initialize D3DX.\n");
  EXPECT_FALSE(PlatformFileExists(cwd_file));
  EXPECT_FALSE(PlatformFileExists("/D3DX8.dll"));
}

TEST(RunnerLoad, EverySectionChecksItsVersion) {
  TempFolderScope temp;
  FakeRoomsScope rooms;
  for (int i = 0; i < kGameSectionCount; ++i) {
    for (int delta : {-1, 1}) {
      SCOPED_TRACE(std::to_string(i) + " " + std::to_string(delta));
      GameWriter g;
      FakeRoomsScope::AddRoom(g, "room");
      // Each section's version is moved one below and one above what its reader expects. Section 0
      // also prints the extension-package line.
      g.versions[i] += delta;
      std::string expected = "Error: Error in resource data.\n";
      if (i == 0) expected = "Error in loading extension packages.\n" + expected;
      EXPECT_EQ(LoadFromMemory(g.BuildContainer(), nullptr, true), expected);
    }
  }
}

TEST(RunnerLoad, RoomOrderRefusesRoomsThatDoNotExist) {
  struct RRoom {};
  CResourceStore<RRoom> rooms(ResourceKind::Room);
  rooms.Set(0, "first", std::make_unique<RRoom>());
  rooms.Set(2, "third", std::make_unique<RRoom>());
  struct Case {
    std::vector<std::int32_t> order;
    bool ok;
  };
  // Rooms 0 and 2 exist and slot 1 is empty. A repeated room passes, while the empty slot 1, index
  // 3 past the end and -1 each fail.
  for (const Case& c : {Case{{0, 2, 0}, true}, Case{{1}, false}, Case{{0, 3}, false}, Case{{-1}, false}}) {
    CStream order;
    order.WriteInt(700);
    order.WriteInt(static_cast<std::int32_t>(c.order.size()));
    for (auto r : c.order) order.WriteInt(r);
    order.Seek(0);
    EXPECT_EQ(LoadRoomOrder(order), c.ok) << ::testing::PrintToString(c.order);
  }
}

TEST(RunnerLoad, DamagedFilesEndWithAStartMessageOrACleanLoad) {
  TempFolderScope temp;
  FakeRoomsScope rooms;
  const std::set<std::string> allowed = {
      "",
      "Error: Not a valid game file.\n",
      "Error: Wrong version number.\n",
      "Error: Error in resource data.\n",
      "Error in loading extension packages.\nError: Error in resource data.\n",
      "Error: Failed to initialize D3DX.\n",
      "Failed to load the game data. File seems corrupted.\n",
  };
  const GameWriter game = RichGame();
  const std::vector<std::uint8_t> container = game.BuildContainer();
  const std::vector<std::uint8_t> main_block = game.BuildMainBlock();
  // The container up to the compressed main block, which ends it.
  CStream packed_main;
  packed_main.WriteCompressedBlock(main_block.data(), main_block.size());
  // The compressed main block ends the container, so cutting off its compressed size leaves the
  // head. The damaged block can then be recompressed behind that head.
  const std::vector<std::uint8_t> head(container.begin(),
                                       container.end() - static_cast<std::ptrdiff_t>(packed_main.Size()));

  // A fixed-seed linear congruential generator makes the damage repeatable. next(n) takes the high
  // bits modulo n.
  std::uint64_t state = 0x9E3779B97F4A7C15ull;
  auto next = [&](std::uint64_t n) {
    state = state * 6364136223846793005ull + 1442695040888963407ull;
    return (state >> 33) % n;
  };
  int runs = 0, clean = 0;
  // Every load must end with one of the allowed messages, and it must count as loaded exactly when
  // nothing was printed.
  auto check = [&](std::vector<std::uint8_t> bytes, const std::string& what) {
    bool ok = false;
    const std::string messages = LoadFromMemory(std::move(bytes), &ok, true);
    ++runs;
    clean += ok;
    EXPECT_TRUE(allowed.count(messages)) << what << ": " << messages;
    EXPECT_EQ(ok, messages.empty()) << what;
  };
  // The container: changed bytes and cuts.
  for (int i = 0; i < 150; ++i) {
    std::vector<std::uint8_t> bytes = container;
    const std::size_t at = next(container.size());
    // XOR with a value from 1 to 255 always changes the byte.
    bytes[at] ^= static_cast<std::uint8_t>(1 + next(255));
    check(std::move(bytes), "container byte " + std::to_string(at));
  }
  for (int i = 0; i < 50; ++i) {
    // `at` is below the size, so each cut is strictly shorter than the container, down to empty.
    const std::size_t at = next(container.size());
    check(std::vector<std::uint8_t>(container.begin(), container.begin() + static_cast<std::ptrdiff_t>(at)),
          "container cut at " + std::to_string(at));
  }
  // The main block behind the compression, where the sections are.
  for (int i = 0; i < 200; ++i) {
    std::vector<std::uint8_t> block = main_block;
    const std::size_t at = next(block.size());
    // One in four iterations cuts the block. The other three overwrite one byte with an extreme or
    // random value.
    if (i % 4 == 3) {
      block.resize(at);
    } else {
      // Integers near the extremes too: counts and lengths gone wild.
      const std::uint8_t values[] = {0x00, 0xFF, 0x7F, 0x80, static_cast<std::uint8_t>(next(256))};
      block[at] = values[next(5)];
    }
    CStream bytes(head);
    bytes.Seek(bytes.Size());
    // The block is recompressed, so the damage reaches the section readers instead of ending in
    // the decompressor.
    bytes.WriteCompressedBlock(block.data(), block.size());
    check(std::move(bytes.Bytes()), "main block at " + std::to_string(at));
  }
  // The whole file still loads.
  bool ok = false;
  EXPECT_EQ(LoadFromMemory(game.Build(), &ok), "");
  EXPECT_TRUE(ok);
  // 150 byte changes, 50 cuts and 200 main-block changes make 400 loads.
  EXPECT_EQ(runs, 400);
  EXPECT_GT(clean, 0);
}

namespace {

// The whole start, run and shutdown of a game in this process, headless, for
// one step: the exit status, the messages and the progress texts.
class RunGameTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(PlatformInitVideo(true));
    // The process id in the path keeps test processes that run at the same time from sharing a
    // game file.
    path_ = "/tmp/encore_rungame_" + std::to_string(getpid()) + ".game";
    saved_options_ = g_options;
    g_options = RRunnerOptions{};
    g_options.headless = true;
    // One step is enough to pass from the run to the shutdown.
    g_options.max_steps = 1;
    g_options.game_file = path_;
    progress().clear();
    g_load_progress_observer = [](int, std::string_view text) { progress().emplace_back(text); };
  }
  void TearDown() override {
    g_load_progress_observer = nullptr;
    g_options = saved_options_;
    ResetErrorState();
    std::remove(path_.c_str());
  }
  // A function-local static lets the captureless observer in SetUp append to the list.
  static std::vector<std::string>& progress() {
    static std::vector<std::string> texts;
    return texts;
  }
  // A game with one room and whatever `change` adds.
  int Run(const std::function<void(GameWriter&)>& change, std::string& messages) {
    GameWriter g;
    AddRoom(g, "room", PackRoom{});
    change(g);
    g.WriteFile(path_);
    testing::internal::CaptureStderr();
    // RunProgram runs the whole program on the written file: load, preparation, run and shutdown.
    const int status = RunProgram();
    messages = testing::internal::GetCapturedStderr();
    return status;
  }
  RRunnerOptions saved_options_;
  std::string path_;
};

// These texts must match the program's texts character for character, in this order.
const std::vector<std::string> kPrepared = {
    "Extracting included files", "Preparing extension pacakges", "Preparing constants",
    "Compiling scripts",         "Compiling time line actions",  "Compiling object actions",
    "Preparing sounds",          "Preparing graphics",           "Ready"};

// The progress texts from the first preparation step on.
std::vector<std::string> PreparationSteps(const std::vector<std::string>& all) {
  // If the first step is missing, find returns end and the result is empty, so the comparison
  // fails instead of reading out of range.
  auto first = std::find(all.begin(), all.end(), kPrepared.front());
  return std::vector<std::string>(first, all.end());
}

}  // namespace

TEST_F(RunGameTest, NormalRunPreparesRunsAndShutsDownInOrder) {
  std::string messages;
  EXPECT_EQ(Run([](GameWriter&) {}, messages), 0);
  EXPECT_EQ(messages, "");
  EXPECT_EQ(PreparationSteps(progress()), kPrepared);
  // The temporary folder is gone after the shutdown.
  EXPECT_TRUE(TempFolder().empty());
}

TEST_F(RunGameTest, FailingPreparationStepsShowTheirTextAndStopTheStart) {
  PackObject broken_object;
  broken_object.events = {{0, 0, {PackCodeAction("x = ;")}}};
  PackTimeLine broken_timeline;
  broken_timeline.moments = {{5, {PackCodeAction("y = ;")}}};
  const struct {
    std::function<void(GameWriter&)> change;
    const char* message;
    const char* last_step;
  } cases[] = {
      {[](GameWriter& g) {
         // A constant name that begins with a digit makes the constants step fail.
         g.settings.constants = {{"2x", "1"}};
       },
       "Failed to define the constants.", "Preparing constants"},
      {[](GameWriter& g) { AddScript(g, "broken", "a = ;"); }, "Failed to compile the scripts.",
       "Compiling scripts"},
      {[&](GameWriter& g) { AddTimeLine(g, "broken", broken_timeline); },
       "Failed to compile the actions in the time lines.", "Compiling time line actions"},
      {[&](GameWriter& g) { AddObject(g, "broken", broken_object); },
       "Failed to compile the actions in the objects.", "Compiling object actions"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    progress().clear();
    std::string messages;
    EXPECT_EQ(Run(c.change, messages), 1);
    EXPECT_NE(messages.find(c.message), std::string::npos) << messages;
    ASSERT_FALSE(progress().empty());
    // The last progress text is the failing step, which shows that no later step ran.
    EXPECT_EQ(progress().back(), c.last_step);
    EXPECT_TRUE(TempFolder().empty());
    ResetErrorState();
  }
}

TEST_F(RunGameTest, AFatalErrorWhileTheGameRunsEndsWithStatus3AndShutsDown) {
  std::string messages;
  // A compile error in the library initialization code comes after all preparation, so it ends
  // with status 3 instead of 1.
  EXPECT_EQ(Run([](GameWriter& g) { g.library_init_code = {"x = ;"}; }, messages), 3);
  EXPECT_NE(messages.find("COMPILATION ERROR in library initialization code"), std::string::npos)
      << messages;
  EXPECT_EQ(PreparationSteps(progress()), kPrepared);
  EXPECT_TRUE(TempFolder().empty());
}

TEST(LoadBar, FillRoundsHalvesToEven) {
  struct Case {
    int percent, width, fill;
  };
  // The fill is rounded half to even. 1 of 50 is 0.5 and gives 0, 3 of 50 is 1.5 and gives 2, 5 of
  // 50 is 2.5 and gives 2, 7 of 50 is 3.5 and gives 4, and 50 of 3 is 1.5 and gives 2.
  for (const Case& c : {Case{0, 300, 0}, Case{49, 300, 147}, Case{100, 300, 300}, Case{1, 50, 0},
                        Case{3, 50, 2}, Case{5, 50, 2}, Case{7, 50, 4}, Case{50, 3, 2}, Case{50, 1, 0}}) {
    EXPECT_EQ(LoadBarFill(c.percent, c.width), c.fill) << c.percent << " of " << c.width;
  }
}
