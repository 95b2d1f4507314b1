/*
 * Exercises a resource store that holds values by slot and by name, and the per-kind lookups
 * FindResourceByName and ResourceExists, which answer from the store of that kind created most
 * recently. It also checks the resource-list stream form: WriteResourceList writes it and
 * ReadResourceList reads it back, calling a callback for each present slot.
 */
#include <gtest/gtest.h>

#include "data/Game_Sections.h"
#include "data/Resource_Store.h"
#include "pack/Pack_Game.h"

namespace {

struct RThing {
  int value = 0;
};

}  // namespace

TEST(ResourceStore, SlotsNamesAndLookups) {
  CResourceStore<RThing> store(ResourceKind::Path);
  store.Set(0, "a", std::make_unique<RThing>());
  store.Set(2, "b", std::make_unique<RThing>());
  // Slot 3 reuses the name "a". IndexOf returns the lowest slot holding it, 0, and returns 3 once
  // slot 0 is removed.
  store.Set(3, "a", std::make_unique<RThing>());
  // Count is one past the highest slot in use: slots 0, 2 and 3 give 4, and slot 1 stays a gap.
  EXPECT_EQ(store.Count(), 4);
  EXPECT_FALSE(store.Exists(1));
  EXPECT_EQ(store.Get(1), nullptr);
  EXPECT_EQ(store.Get(-1), nullptr);
  EXPECT_EQ(store.Get(99), nullptr);
  // A gap and a slot past the end both name as "<undefined>".
  EXPECT_EQ(store.Name(1), "<undefined>");
  EXPECT_EQ(store.Name(17), "<undefined>");
  EXPECT_EQ(store.IndexOf("a"), 0);
  // Name lookup is case-sensitive.
  EXPECT_EQ(store.IndexOf("A"), -1);
  EXPECT_EQ(FindResourceByName(ResourceKind::Path, "b"), 2);
  // Append takes the next slot, 4, and names it "__newpath" followed by that number.
  EXPECT_EQ(store.Append(std::make_unique<RThing>()), 4);
  EXPECT_EQ(store.Name(4), "__newpath4");
  store.Remove(0);
  EXPECT_EQ(store.IndexOf("a"), 3);
}

TEST(ResourceStore, LaterStoreOfAKindAnswersUntilDestroyed) {
  CResourceStore<RThing> outer(ResourceKind::Font);
  outer.Set(0, "f", std::make_unique<RThing>());
  {
    // While inner lives, Font lookups go to it, so "f" held by outer is not found; after inner's
    // scope ends they answer from outer again.
    CResourceStore<RThing> inner(ResourceKind::Font);
    EXPECT_EQ(FindResourceByName(ResourceKind::Font, "f"), -1);
  }
  EXPECT_EQ(FindResourceByName(ResourceKind::Font, "f"), 0);
  EXPECT_TRUE(ResourceExists(ResourceKind::Font, 0));
}

TEST(ResourceList, PresentFlagsNamesAndIndices) {
  // The middle record is absent, so only slots 0 and 2 reach the callback. Each payload starts
  // with the int slot + 1, which the callback reads before recording the slot.
  std::vector<PackRecord> records = {{true, "first", {1, 0, 0, 0}}, {false, "", {}},
                                     {true, "third", {3, 0, 0, 0}}};
  CStream s;
  WriteResourceList(s, 400, records);
  s.Seek(0);
  std::vector<std::pair<int, std::string>> seen;
  EXPECT_TRUE(ReadResourceList(s, 400, [&](int i, const std::string& name, CStream& in) {
    EXPECT_EQ(in.ReadInt(), i + 1);
    seen.emplace_back(i, name);
    return true;
  }));
  EXPECT_EQ(seen, (std::vector<std::pair<int, std::string>>{{0, "first"}, {2, "third"}}));
  // The reader consumes exactly the bytes the writer produced, absent slots included.
  EXPECT_EQ(s.Remaining(), 0u);
}

TEST(ResourceList, FailuresOfVersionRecordAndCount) {
  CStream s;
  WriteResourceList(s, 400, {{true, "x", {}}});
  s.Seek(0);
  // Reading under version 401 what was written under 400 fails, and so does a callback that
  // returns false.
  EXPECT_FALSE(ReadResourceList(s, 401, [](int, const std::string&, CStream&) { return true; }));
  s.Seek(0);
  EXPECT_FALSE(ReadResourceList(s, 400, [](int, const std::string&, CStream&) { return false; }));
  // A count larger than the bytes left is a read error before any slot.
  CStream big;
  big.WriteInt(400);
  big.WriteInt(1 << 30);
  big.Seek(0);
  int calls = 0;
  EXPECT_THROW(ReadResourceList(big, 400, [&](int, const std::string&, CStream&) { return ++calls, true; }),
               StreamReadError);
  // The callback never ran, so the count was refused before the first slot.
  EXPECT_EQ(calls, 0);
}
