/*
 * Exercises variable storage and access: CVariableList's plain values and row-and-column arrays,
 * its copying, lookup hints and stored form with damage checks; the global store's declarations
 * and save and load; the name and built-in variable registries; and reads and writes through
 * designators over a room of fake instances installed in the instance seam. Reads go through a
 * helper that turns failure into NaN. The registries are process-wide and keep growing across
 * tests, so tests capture the count before registering and compare against it.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "code/Instance_Seam.h"
#include "code/Variable_BuiltIn.h"
#include "code/Variable_Class.h"
#include "data/Support_Stream.h"

namespace {

// Short builder for the real values used throughout the tables.
RValue R(double v) { return RValue::Real(v); }

// Reads a slot; NaN stands for "failed" in the tables below.
double Read(const CVariableList& list, int id, int index) {
  RValue v;
  // NaN never compares equal, so callers check failures with std::isnan rather than EXPECT_EQ.
  return list.GetValue(id, index, v) ? v.real : std::nan("");
}

// Sets the uninitialised-as-zero switch for one scope and restores the previous setting on exit,
// also when an assertion leaves the scope early.
class UninitialisedAsZeroScope {
 public:
  explicit UninitialisedAsZeroScope(bool on) : saved_(UninitialisedAsZero()) {
    SetUninitialisedAsZero(on);
  }
  ~UninitialisedAsZeroScope() { SetUninitialisedAsZero(saved_); }

 private:
  bool saved_;
};

// Two ids used as ordinary list entries by most tests.
constexpr int A = 100000, B = 100001;

TEST(VariableList, ArraysFlattenAndGrowOnDemand) {
  CVariableList list;
  list.SetValue(A, 3, R(7));
  EXPECT_EQ(Read(list, A, 1), 0);  // cells before the written one exist
  // Index 4 lies past the four cells 0..3 that writing index 3 created.
  EXPECT_TRUE(std::isnan(Read(list, A, 4)));
  EXPECT_EQ(Read(list, A, 0), 0);  // the plain value made with the record

  list.SetValue(A, 0, R(5));
  EXPECT_EQ(Read(list, A, FlattenIndex(0, 0)), 5);
  // FlattenIndex(0, c) lands in row 0, the same cells as the one-dimensional index c.
  list.SetValue(A, FlattenIndex(0, 4), R(9));
  EXPECT_EQ(Read(list, A, 4), 9);  // a[0,4] is a[4]

  // Writing row 2 creates rows 0 and 1 as empty rows and gives row 2 cells 0..3, four in all.
  list.SetValue(B, FlattenIndex(2, 3), R(1));
  ASSERT_NE(list.FindVariable(B), nullptr);
  const auto& rows = list.FindVariable(B)->array;
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_TRUE(rows[0].empty());
  EXPECT_TRUE(rows[1].empty());
  EXPECT_EQ(rows[2].size(), 4u);
  // Row 1 exists but has no cells, so reading it fails like a missing row.
  EXPECT_TRUE(std::isnan(Read(list, B, FlattenIndex(1, 0))));
  EXPECT_EQ(Read(list, B, FlattenIndex(2, 0)), 0);
  EXPECT_EQ(Read(list, B, FlattenIndex(2, 3)), 1);
  EXPECT_TRUE(std::isnan(Read(list, B, FlattenIndex(3, 0))));
  // An id never written fails.
  EXPECT_TRUE(std::isnan(Read(list, 100002, 0)));
}

TEST(VariableList, UninitialisedAsZero) {
  CVariableList list;
  list.SetValue(A, 2, R(1));
  {
    UninitialisedAsZeroScope zero(true);
    RValue v = RValue::String("old");
    // With the switch on, a missing variable reads as real 0, replacing the string already in v.
    EXPECT_TRUE(list.GetValue(B, 0, v));
    EXPECT_TRUE(v.IsReal());
    EXPECT_EQ(v.real, 0);
    // Index 9 lies past A's three cells yet also reads 0.
    EXPECT_EQ(Read(list, A, 9), 0);
    EXPECT_EQ(list.Find(B, 0), nullptr);  // the raw lookup still tells
  }
  // Once the scope restores the switch, the same read fails again.
  EXPECT_TRUE(std::isnan(Read(list, B, 0)));
}

TEST(VariableList, DeclareAssignAndClear) {
  CVariableList list;
  list.SetValue(A, 0, R(3));
  list.Declare(A);  // existing: nothing
  // A newly declared variable exists with plain value real 0.
  list.Declare(B);
  EXPECT_EQ(list.Count(), 2);
  EXPECT_EQ(Read(list, A, 0), 3);
  EXPECT_EQ(Read(list, B, 0), 0);

  list.SetValue(A, 7, RValue::String("cell"));
  CVariableList copy;
  copy.SetValue(100009, 0, R(1));
  // Assign replaces all of copy's contents, so 100009 disappears, and copy does not follow later
  // writes to list.
  copy.Assign(list);
  list.SetValue(A, 7, R(0));
  list.SetValue(A, 0, R(99));
  RValue v;
  ASSERT_TRUE(copy.GetValue(A, 7, v));
  EXPECT_EQ(v.str.view(), "cell");
  EXPECT_EQ(Read(copy, A, 0), 3);
  EXPECT_TRUE(std::isnan(Read(copy, 100009, 0)));

  // Clear drops every variable, so even A's plain value can no longer be read.
  list.Clear();
  EXPECT_EQ(list.Count(), 0);
  EXPECT_TRUE(std::isnan(Read(list, A, 0)));
}

// Every id, plain value, row and cell must match.
void ExpectSameLists(const CVariableList& a, const CVariableList& b) {
  // Lists are compared record by record in position order, so equal contents in another order
  // count as different.
  ASSERT_EQ(a.Count(), b.Count());
  auto same = [](const RValue& x, const RValue& y) {
    // NaN is matched with NaN so the NaN stored in SampleList survives the comparison.
    return x.kind == y.kind && x.str.view() == y.str.view() &&
           (x.real == y.real || (std::isnan(x.real) && std::isnan(y.real)));
  };
  for (int i = 0; i < a.Count(); ++i) {
    const RVariable& x = a.At(i);
    const RVariable& y = b.At(i);
    EXPECT_EQ(x.id, y.id);
    EXPECT_TRUE(same(x.value, y.value)) << "variable " << x.id;
    ASSERT_EQ(x.array.size(), y.array.size());
    for (std::size_t r = 0; r < x.array.size(); ++r) {
      ASSERT_EQ(x.array[r].size(), y.array[r].size());
      for (std::size_t c = 0; c < x.array[r].size(); ++c)
        EXPECT_TRUE(same(x.array[r][c], y.array[r][c])) << x.id << "[" << r << "," << c << "]";
    }
  }
}

// Covers a string with all 256 byte values, a real in a two-dimensional cell, a string holding
// NUL, CR and LF, a NaN plain value, and a declared small id.
CVariableList SampleList() {
  std::string every_byte;
  for (int b = 0; b < 256; ++b) every_byte.push_back(static_cast<char>(b));
  CVariableList list;
  list.SetValue(A, 0, RValue::String(every_byte));
  list.SetValue(A, FlattenIndex(2, 1), R(-1.5));
  list.SetValue(A, 5, RValue::String(std::string_view("\0\r\n", 3)));
  list.SetValue(B, 0, R(std::nan("")));
  list.Declare(3);  // any id is kept
  return list;
}

TEST(VariableList, RememberedPositionIsCheckedAgainstTheList) {
  // One hint serves lists whose records lie in other orders, and lists
  // cleared since: a stale position is never trusted.
  CVariableList first, second;
  first.SetValue(A, 0, R(1));
  first.SetValue(B, 0, R(2));
  second.SetValue(B, 0, R(20));
  std::int32_t hint = -1;
  // The hint starts at -1; finding B at position 1 in first stores 1.
  ASSERT_NE(first.FindPlain(B, hint), nullptr);
  EXPECT_EQ(hint, 1);
  // In second, position 1 is past its single record; B is found by search and the hint becomes 0.
  EXPECT_EQ(second.FindPlain(B, hint)->real, 20);
  EXPECT_EQ(hint, 0);
  // Back in first, position 0 holds A, not B; the position is checked and rejected, and B is still
  // found.
  EXPECT_EQ(first.FindPlain(B, hint)->real, 2);
  second.Clear();
  // After Clear the hint 0 points past the end; the lookup answers null instead of reading there.
  EXPECT_EQ(second.FindPlain(B, hint), nullptr);
  second.SetValue(A, 0, R(5));
  // Position 0 now holds A: the hint points at a record, but its id is not B, so the answer is
  // null.
  EXPECT_EQ(second.FindPlain(B, hint), nullptr);
  EXPECT_EQ(second.FindPlain(A, hint)->real, 5);
}

TEST(VariableList, StoredFormRoundTrip) {
  const CVariableList list = SampleList();
  CStream stream;
  list.WriteTo(stream);
  stream.Seek(0);
  // The stored form begins with the marker 440.
  EXPECT_EQ(stream.ReadInt(), 440);
  stream.Seek(0);
  CVariableList back;
  back.SetValue(100005, 0, R(1));  // reading replaces what was there
  ASSERT_TRUE(back.ReadFrom(stream));
  // Reading consumes exactly what WriteTo wrote.
  EXPECT_EQ(stream.Remaining(), 0u);
  ExpectSameLists(list, back);
  EXPECT_EQ(Read(back, A, FlattenIndex(2, 1)), -1.5);
}

TEST(VariableList, StoredFormWithOtherMarkerFailsAndReadsNothing) {
  CStream stream;
  stream.WriteInt(441);
  stream.WriteInt(5);
  stream.Seek(0);
  CVariableList list = SampleList();
  // A different marker makes ReadFrom return false; the list is left empty and only the marker's
  // four bytes are consumed.
  EXPECT_FALSE(list.ReadFrom(stream));
  EXPECT_EQ(list.Count(), 0);
  EXPECT_EQ(stream.Position(), 4u);
}

TEST(VariableList, DamagedStoredFormsFailCleanly) {
  CStream good;
  SampleList().WriteTo(good);
  const std::vector<std::uint8_t>& bytes = good.Bytes();

  std::vector<std::vector<std::uint8_t>> damaged;
  // Cuts at several points, from inside the header to one byte short of the end.
  for (std::size_t cut : {5ul, 8ul, 20ul, bytes.size() / 2, bytes.size() - 1})
    damaged.emplace_back(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(cut));
  // Overwrites four bytes at an offset with a 32-bit value, lowest byte first.
  auto patched = [&](std::size_t at, std::int32_t v) {
    std::vector<std::uint8_t> b = bytes;
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
    return b;
  };
  damaged.push_back(patched(4, 0x7fffffff));  // variable count
  // A negative count is rejected as well.
  damaged.push_back(patched(4, -1));
  damaged.push_back(patched(12, 7));           // first value's kind
  damaged.push_back(patched(24, 0x7ffffff0));  // first string's length
  // Each damaged form throws StreamReadError and leaves the list empty although it started as a
  // full SampleList.
  for (const auto& b : damaged) {
    CStream stream(b);
    CVariableList list = SampleList();
    EXPECT_THROW((void)list.ReadFrom(stream), StreamReadError) << b.size();
    EXPECT_EQ(list.Count(), 0);
  }

  // Random damage never crashes or trips a sanitizer.
  std::uint32_t seed = 12345;
  for (int round = 0; round < 2000; ++round) {
    std::vector<std::uint8_t> b = bytes;
    for (int k = 0; k < 3; ++k) {
      seed = seed * 134775813u + 1;
      // Positions start at 4 so the 440 marker stays intact and the reader gets past its first
      // check into the damaged data; three bytes change per round.
      b[4 + (seed >> 8) % (b.size() - 4)] = static_cast<std::uint8_t>(seed >> 24);
    }
    CStream stream(std::move(b));
    CVariableList list;
    // Either result is accepted; only StreamReadError is caught, so any other exception fails the
    // test.
    try {
      (void)list.ReadFrom(stream);
    } catch (const StreamReadError&) {
    }
  }
}

TEST(GlobalStore, DeclareSaveAndLoad) {
  // The global store is process-wide, so it is emptied before and after this test.
  ResetGlobals();
  EXPECT_FALSE(IsDeclaredGlobal(A));
  EXPECT_FALSE(IsDeclaredGlobal(5));
  DeclareGlobal(A);
  DeclareGlobal(5);                          // a built-in id is never marked
  DeclareGlobal(kUserVariableBase + 25000);  // past the first 10000 marks
  EXPECT_TRUE(IsDeclaredGlobal(A));
  EXPECT_FALSE(IsDeclaredGlobal(5));
  EXPECT_TRUE(IsDeclaredGlobal(kUserVariableBase + 25000));
  // Only the exact id is marked, not its neighbours or ids far beyond.
  EXPECT_FALSE(IsDeclaredGlobal(kUserVariableBase + 25001));
  EXPECT_FALSE(IsDeclaredGlobal(kUserVariableBase + 1000000));
  RValue v;
  EXPECT_TRUE(GetGlobal(A, 0, v));  // declared: plain value real 0
  // Setting B at index 3 needs no declaration.
  SetGlobal(B, 3, RValue::String("g"));

  CStream saved;
  SaveGlobals(saved);
  // After a reset neither the declaration nor the value remains.
  ResetGlobals();
  EXPECT_FALSE(IsDeclaredGlobal(A));
  EXPECT_FALSE(GetGlobal(B, 3, v));

  saved.Seek(0);
  // Loading restores both the declaration marks and the variables.
  ASSERT_TRUE(LoadGlobals(saved));
  EXPECT_EQ(saved.Remaining(), 0u);
  EXPECT_TRUE(IsDeclaredGlobal(A));
  EXPECT_TRUE(IsDeclaredGlobal(kUserVariableBase + 25000));
  ASSERT_TRUE(GetGlobal(B, 3, v));
  EXPECT_EQ(v.str.view(), "g");

  // Another marker, a list inside of another version, or damaged data fails
  // and changes nothing.
  CStream other;
  // 699 instead of the store's marker is rejected.
  other.WriteInt(699);
  other.Seek(0);
  EXPECT_FALSE(LoadGlobals(other));
  std::vector<std::uint8_t> inner = saved.Bytes();
  inner[4] = 441 & 0xFF;  // the list's leading 440, after the store's 700
  CStream inner_other(inner);
  EXPECT_FALSE(LoadGlobals(inner_other));
  // The load stops after reading both markers, four bytes each.
  EXPECT_EQ(inner_other.Position(), 8u);
  CStream truncated(std::vector<std::uint8_t>(saved.Bytes().begin(), saved.Bytes().end() - 2));
  // A store two bytes short throws StreamReadError.
  EXPECT_THROW((void)LoadGlobals(truncated), StreamReadError);
  // The failed loads left the loaded state in place, unlike CVariableList::ReadFrom, which empties
  // its list on failure.
  EXPECT_TRUE(IsDeclaredGlobal(A));
  EXPECT_TRUE(GetGlobal(B, 3, v));
  ResetGlobals();
}

// --- Names and built-in variables ------------------------------------------------

bool GetSpeed(CInstance*, int index, RValue& out) {
  // Answers 100 + index so a read shows which index was passed.
  out = R(100 + index);
  return true;
}
bool SetSpeed(CInstance*, int, const RValue&) { return true; }

TEST(VariableNames, BuiltinsFirstThenTable) {
  const int before = BuiltinVariableCount();
  // Registered with a setter and, through the last argument, writable.
  RegisterBuiltinVariable("test_speed_var", &GetSpeed, &SetSpeed, true);
  const std::string long_name(70, 'q');
  RegisterBuiltinVariable(long_name, &GetSpeed, nullptr, false);
  ASSERT_EQ(BuiltinVariableCount(), before + 2);
  // Names are cut to 64 characters when registered.
  EXPECT_EQ(BuiltinVariableAt(before + 1).name, std::string(64, 'q'));
  EXPECT_EQ(BuiltinVariableIndex(std::string(64, 'q')), before + 1);
  // The full 70-character name no longer matches the stored one.
  EXPECT_EQ(BuiltinVariableIndex(long_name), -1);
  EXPECT_EQ(BuiltinVariableIndex("no_such_variable"), -1);

  // A built-in's variable id is its registry index.
  EXPECT_EQ(VariableIdOf("test_speed_var"), before);
  const int id = VariableIdOf("my_test_name");
  EXPECT_GE(id, kUserVariableBase);
  EXPECT_EQ(VariableIdOf("my_test_name"), id);
  // A new name gets the next id, so ids follow the order in which names are first seen.
  EXPECT_EQ(VariableIdOf("My_test_name"), id + 1);  // case-sensitive
  EXPECT_EQ(VariableNameOf(id), "my_test_name");
  EXPECT_EQ(VariableNameOf(before), "test_speed_var");
  // Ids below the user range that no built-in holds, negative ones included, name an unknown
  // built-in.
  EXPECT_EQ(VariableNameOf(499), "<unknown built-in variable>");
  EXPECT_EQ(VariableNameOf(-3), "<unknown built-in variable>");
  // The first id past the name table names an unknown user variable.
  EXPECT_EQ(VariableNameOf(kUserVariableBase + VariableNameCount()), "<unknown variable>");
}

// --- Access through instances and designators ---------------------------------------

// A small room of fake instances installed in the seam for one test.
struct FakeInstance {
  // destroyed defaults to false, so only instances built with true count as destroyed.
  explicit FakeInstance(int i, bool d = false) : id(i), destroyed(d) {}
  int id;
  bool destroyed;
  CVariableList vars;
};

class FakeRoom : public ::testing::Test {
 protected:
  // Static because the seam callbacks are lambdas without captures; they reach the room only
  // through these members, which SetUp empties for each test.
  static inline std::vector<FakeInstance*> active;
  static inline std::map<int, std::vector<FakeInstance*>> families;

  static FakeInstance* F(CInstance* i) { return reinterpret_cast<FakeInstance*>(i); }
  static CInstance* C(FakeInstance* f) { return reinterpret_cast<CInstance*>(f); }

  void SetUp() override {
    saved_ = g_instances;
    active.clear();
    families.clear();
    g_instances.variables = [](CInstance* i) { return &F(i)->vars; };
    g_instances.destroyed = [](CInstance* i) { return F(i)->destroyed; };
    g_instances.active_count = [] { return static_cast<int>(active.size()); };
    g_instances.active_at = [](int i) { return C(active[static_cast<std::size_t>(i)]); };
    // operator[] adds an empty family for an unknown object, so its count is 0.
    g_instances.family_count = [](int o) { return static_cast<int>(families[o].size()); };
    g_instances.family_at = [](int o, int i) {
      return C(families[o][static_cast<std::size_t>(i)]);
    };
    // Searches active instances only, destroyed ones included; skipping destroyed instances is
    // left to the caller.
    g_instances.find_by_id = [](int id) -> CInstance* {
      for (FakeInstance* f : active)
        if (f->id == id) return C(f);
      return nullptr;
    };
  }
  void TearDown() override { g_instances = saved_; }

  InstanceSeam saved_;
};

TEST_F(FakeRoom, DesignatorsReachTheRightInstances) {
  FakeInstance a{100001}, b{100002}, dead{100003, true};
  // The destroyed instance comes first, so lookups that want the first living instance must skip
  // it.
  active = {&dead, &a, &b};
  families[4] = {&dead, &b};
  RValue v;

  // Writing through all reaches every living instance; the destroyed one gets no variables at all.
  EXPECT_TRUE(SetByTarget(TARGET_ALL, A, 0, R(1)));
  EXPECT_EQ(Read(a.vars, A, 0), 1);
  EXPECT_EQ(Read(b.vars, A, 0), 1);
  EXPECT_EQ(dead.vars.Count(), 0);

  EXPECT_TRUE(SetByTarget(4, A, 2, R(5)));  // object 4: b only (dead skipped)
  EXPECT_EQ(Read(b.vars, A, 2), 5);
  ASSERT_TRUE(GetByTarget(4, A, 2, v));
  EXPECT_EQ(v.real, 5);
  EXPECT_FALSE(GetByTarget(7, A, 0, v));    // an object without instances
  EXPECT_TRUE(SetByTarget(7, A, 0, R(1)));  // writes nothing, succeeds

  EXPECT_TRUE(SetByTarget(100001, B, 0, R(8)));
  ASSERT_TRUE(GetByTarget(100001, B, 0, v));
  EXPECT_EQ(v.real, 8);
  ASSERT_TRUE(GetByTarget(TARGET_ALL, B, 0, v));  // the first living instance: a
  EXPECT_EQ(v.real, 8);

  EXPECT_TRUE(SetByTarget(100003, B, 0, R(1)));  // destroyed: skipped silently
  EXPECT_TRUE(SetByTarget(123456, B, 0, R(1)));  // missing: skipped silently
  EXPECT_EQ(dead.vars.Count(), 0);
  EXPECT_FALSE(GetByTarget(100003, A, 0, v));
  EXPECT_FALSE(GetByTarget(123456, A, 0, v));
  // Noone, unspecified and other negative targets fail both ways.
  for (int target : {int{TARGET_NOONE}, int{TARGET_UNSPECIFIED}, -8}) {
    EXPECT_FALSE(GetByTarget(target, A, 0, v)) << target;
    EXPECT_FALSE(SetByTarget(target, A, 0, R(1))) << target;
  }

  active.clear();
  EXPECT_TRUE(SetByTarget(TARGET_ALL, A, 0, R(2)));  // an empty room
  // With no instances, writing through all succeeds and reading fails.
  EXPECT_FALSE(GetByTarget(TARGET_ALL, A, 0, v));
}

bool GetFixed(CInstance*, int index, RValue& out) {
  out = R(index);
  return true;
}
bool SetRefuse(CInstance*, int, const RValue&) { return false; }

TEST_F(FakeRoom, BuiltinVariablesGoThroughTheRegistry) {
  // The two registrations get the ids rw and rw + 1, counting from before them.
  const int rw = BuiltinVariableCount();
  RegisterBuiltinVariable("test_rw", &GetFixed, &SetRefuse, true);
  RegisterBuiltinVariable("test_ro", &GetFixed, &SetSpeed, false);
  FakeInstance a{100001};
  active = {&a};
  RValue v;
  // The getter answers with the index it is given.
  ASSERT_TRUE(GetInstanceVariable(C(&a), rw, 7, v));
  EXPECT_EQ(v.real, 7);
  EXPECT_FALSE(SetInstanceVariable(C(&a), rw, 0, R(1)));      // the setter's answer
  EXPECT_FALSE(SetInstanceVariable(C(&a), rw + 1, 0, R(1)));  // read-only
  EXPECT_FALSE(GetInstanceVariable(C(&a), 9999, 0, v));       // outside the registry
  // Writing a read-only built-in through all fails too, and nothing falls through to the user
  // list.
  EXPECT_FALSE(SetByTarget(TARGET_ALL, rw + 1, 0, R(1)));
  EXPECT_EQ(a.vars.Count(), 0);
  EXPECT_TRUE(SetInstanceVariable(C(&a), 10000, 0, R(3)));  // above 9999: user list
  EXPECT_EQ(Read(a.vars, 10000, 0), 3);
}

TEST_F(FakeRoom, WritingThroughAllSurvivesAShrinkingList) {
  // A setter that destroys the rest of the room while `all` is written.
  static bool (*shrink)(CInstance*, int, const RValue&) = [](CInstance*, int, const RValue&) {
    active.resize(1);
    return true;
  };
  const int id = BuiltinVariableCount();
  RegisterBuiltinVariable("test_shrink", &GetFixed, shrink, true);
  FakeInstance a{100001}, b{100002}, c{100003};
  active = {&a, &b, &c};
  // The write through all still succeeds and the room ends with one instance.
  EXPECT_TRUE(SetByTarget(TARGET_ALL, id, 0, R(1)));
  EXPECT_EQ(active.size(), 1u);
}

}  // namespace

namespace {

// EXPECT_EXIT runs the block in a child process: it fills the registry to kMaxBuiltinVariables,
// registers one more, and exits 0 only if the count stayed at the maximum and the extra name was
// dropped, while the expected text must appear on standard error.
TEST(VariableRegistryDeathTest, FullTableDropsFurtherEntries) {
  // In a child process, so the real registry stays as it is.
  EXPECT_EXIT(
      {
        while (BuiltinVariableCount() < kMaxBuiltinVariables)
          RegisterBuiltinVariable("filler", &GetSpeed, nullptr, false);
        RegisterBuiltinVariable("one_too_many", &GetSpeed, nullptr, false);
        std::exit(BuiltinVariableCount() == kMaxBuiltinVariables &&
                          BuiltinVariableIndex("one_too_many") == -1
                      ? 0
                      : 1);
      },
      ::testing::ExitedWithCode(0), "INTERNAL ERROR: Adding too many variables");
}

}  // namespace
