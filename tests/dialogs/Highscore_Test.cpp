// The high-score table: the stored form, damaged values, the order of
// entries and the dialog taking a name, over a registry store of the test's
// own.
#include <gtest/gtest.h>

#include <filesystem>

#include "data/Option_Main.h"
#include "dialogs/Dialog_Highscore.h"
#include "platform/Platform_Registry.h"

namespace {

// Each test gets its own registry file in a temporary folder, named by the run's seed and the test
// name, so runs cannot share scores. g_game_id is set to 1000, which matches the key Store writes
// under. TearDown undoes these steps.
class HighscoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ =
        std::filesystem::temp_directory_path() /
        ("encore-highscore-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
         ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(folder_);
    std::filesystem::create_directories(folder_);
    PlatformRegistryUse((folder_ / "registry.sqlite3").string());
    saved_id_ = g_game_id;
    g_game_id = 1000;
    saved_view_ = g_highscore_view;
    HighscoreSettings() = RHighscoreSettings();
  }
  void TearDown() override {
    g_highscore_view = saved_view_;
    g_game_id = saved_id_;
    PlatformRegistryUse("");
    std::filesystem::remove_all(folder_);
  }
  // Writes raw text where HighscoreRead looks for that rank, bypassing the encoder so damaged
  // values can be planted.
  void Store(int rank, const std::string& text) {
    RRegistryValue v;
    v.kind = RRegistryValue::Kind::String;
    v.text = text;
    ASSERT_TRUE(PlatformRegistryWrite(RegistryRoot::CurrentUser, "Software\\Zelmor\\Scores\\1000",
                                      "Rank" + std::to_string(rank), v));
  }
  std::filesystem::path folder_;
  std::int32_t saved_id_ = 0;
  THighscoreView saved_view_;
};

TEST(HighscoreScramble, CheckValueAndRoundTrips) {
  // The fixed string pins the stored form, so any change to the encoding fails here. The round
  // trips below cover extreme ids and scores, an empty name and non-ASCII name bytes, each decoded
  // with the id it was encoded with.
  EXPECT_EQ(HighscoreEncode(1000, 250, "Al"), "OWRRTWWLYQKVNKPPRUTZWOYTKYNNPSRXYNNN");
  const struct {
    std::uint32_t id;
    std::int32_t score;
    std::string name;
  } cases[] = {{1000, 250, "Al"},
               {0, -1, ""},
               {0xFFFFFFFF, INT32_MIN, "\xff\x01 x"},
               {250, INT32_MAX, "long name with spaces"}};
  for (const auto& c : cases) {
    std::int32_t score = 0;
    std::string name;
    ASSERT_TRUE(HighscoreDecode(c.id, HighscoreEncode(c.id, c.score, c.name), score, name));
    EXPECT_EQ(score, c.score);
    EXPECT_EQ(name, c.name);
  }
}

// Decode must fail on each value without touching its outputs (score stays 7, name "kept"). Read
// must then treat the rank as empty.
TEST_F(HighscoreTest, DamagedValuesReadAsEmptyRanks) {
  const std::string good = HighscoreEncode(1000, 250, "Al");
  const std::string damaged[] = {
      good.substr(0, good.size() - 1),  // odd length
      good.substr(0, 30),               // fewer than 16 bytes
      "",
      "A" + good.substr(1),       // a letter outside the alphabet
      good.substr(0, 32) + "kk",  // lower case is outside it too
      std::string(32, '\0'),
  };
  for (const std::string& text : damaged) {
    std::int32_t score = 7;
    std::string name = "kept";
    EXPECT_FALSE(HighscoreDecode(1000, text, score, name)) << text;
    EXPECT_EQ(score, 7);
    Store(4, text);
    const RHighscoreEntry e = HighscoreRead(4);
    EXPECT_EQ(e.name, "<nobody>");
    EXPECT_EQ(e.score, 0);
  }
  // A real stored under the name is no score either; a good value reads.
  RRegistryValue real;
  real.kind = RRegistryValue::Kind::Real;
  real.real = 5;
  PlatformRegistryWrite(RegistryRoot::CurrentUser, "Software\\Zelmor\\Scores\\1000", "Rank5", real);
  EXPECT_EQ(HighscoreRead(5).name, "<nobody>");
  Store(6, good);
  EXPECT_EQ(HighscoreRead(6).name, "Al");
  EXPECT_EQ(HighscoreRead(6).score, 250);
}

// Ranks 0 to 11 all read as empty on a fresh store, including 0 and 11, which Insert never returns
// below.
TEST_F(HighscoreTest, OrderOfEntries) {
  for (int rank = 0; rank <= 11; ++rank) {
    EXPECT_EQ(HighscoreRead(rank).name, "<nobody>");
    EXPECT_EQ(HighscoreRead(rank).score, 0);
  }
  EXPECT_EQ(HighscoreInsert(0, "zero"), -1);  // not above an empty rank's 0
  // Insert returns the 1-based rank taken, or -1 when the score does not beat the lowest one kept.
  // Here 100 takes rank 1, 300 pushes it down, and 200 lands between them, leaving 300, 200, 100.
  EXPECT_EQ(HighscoreInsert(100, "a"), 1);
  EXPECT_EQ(HighscoreInsert(300, "b"), 1);
  EXPECT_EQ(HighscoreInsert(200, "c"), 2);
  EXPECT_EQ(HighscoreInsert(100, "d"), 4);  // equal to rank 3: below it
  EXPECT_EQ(HighscoreRead(3).name, "a");
  EXPECT_EQ(HighscoreRead(4).name, "d");
  // Scores 50 down to 45 fill ranks 5 to 10. Inserting 1000 then shifts every rank down one, so 46
  // reaches rank 10 and 45 drops out.
  for (int i = 0; i < 6; ++i) HighscoreInsert(50 - i, "x");
  EXPECT_EQ(HighscoreRead(10).score, 45);
  EXPECT_EQ(HighscoreInsert(45, "late"), -1);  // equal to rank 10: stays out
  EXPECT_EQ(HighscoreInsert(1000, "top"), 1);
  EXPECT_EQ(HighscoreRead(10).score, 46);  // the tenth dropped out
  EXPECT_EQ(HighscoreRead(11).score, 0);

  // Even with the setting changed, Read still names an empty rank "<nobody>".
  HighscoreSettings().nobody = "---";
  HighscoreClear();
  EXPECT_EQ(HighscoreRead(1).name, "<nobody>");
  EXPECT_EQ(HighscoreRead(1).score, 0);
}

TEST_F(HighscoreTest, ShowStoresTheTypedName) {
  HighscoreShow(10);  // no screen: the empty name is stored
  EXPECT_EQ(HighscoreRead(1).name, "");
  EXPECT_EQ(HighscoreRead(1).score, 10);

  // The hook feeds one key per frame and returns HighscoreKey's answer, true meaning the dialog
  // ends. Key 8 removes the 'x', char 31 types nothing, 'i' gives "Ali", and key 13 ends it on the
  // seventh frame.
  static int frames = 0;
  frames = 0;
  g_highscore_view.available = [] { return true; };
  g_highscore_view.frame = [](RHighscoreDialog& d) {
    EXPECT_EQ(d.rank, 1);
    EXPECT_EQ(d.rows[1].score, 10);
    const struct {
      int key, ch;
    } keys[] = {{0, 'A'}, {0, 'l'}, {0, 'x'}, {8, 0}, {0, 31}, {0, 'i'}, {13, 0}};
    const int i = frames++;
    return HighscoreKey(d, keys[i].key, keys[i].ch);
  };
  HighscoreShow(20);
  EXPECT_EQ(frames, 7);
  EXPECT_EQ(HighscoreRead(1).name, "Ali");
  EXPECT_EQ(HighscoreRead(1).score, 20);

  // A default dialog has no rank, so a character types nothing, yet key 27 still ends it.
  RHighscoreDialog none;  // no rank being entered: keys type nothing
  EXPECT_FALSE(HighscoreKey(none, 0, 'a'));
  EXPECT_EQ(none.typed, "");
  EXPECT_TRUE(HighscoreKey(none, 27, 0));
}

}  // namespace
