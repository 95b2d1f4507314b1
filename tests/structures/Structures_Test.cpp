// Ids, the shared comparison, stacks, queues, lists, maps and priority
// queues, through the registered functions and the container classes.
#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <sstream>
#include <vector>

#include "Ds_Test_Util.h"

namespace {

// Each whitespace-separated entry is a name and its argument count. Every name must be registered
// with that count, ids must rise in the listed order, and the final count pins the list at 110
// names.
TEST(DsRegistry, EveryFunctionIsRegisteredWithItsArgumentCount) {
  // name:count, in registration order.
  const char* kFunctions =
      "ds_set_precision:1 "
      "ds_stack_create:0 ds_stack_destroy:1 ds_stack_clear:1 ds_stack_copy:2 ds_stack_size:1 "
      "ds_stack_empty:1 ds_stack_push:2 ds_stack_pop:1 ds_stack_top:1 ds_stack_write:1 "
      "ds_stack_read:2 "
      "ds_queue_create:0 ds_queue_destroy:1 ds_queue_clear:1 ds_queue_copy:2 ds_queue_size:1 "
      "ds_queue_empty:1 ds_queue_enqueue:2 ds_queue_dequeue:1 ds_queue_head:1 ds_queue_tail:1 "
      "ds_queue_write:1 ds_queue_read:2 "
      "ds_list_create:0 ds_list_destroy:1 ds_list_clear:1 ds_list_copy:2 ds_list_size:1 "
      "ds_list_empty:1 ds_list_add:2 ds_list_insert:3 ds_list_replace:3 ds_list_delete:2 "
      "ds_list_find_index:2 ds_list_find_value:2 ds_list_sort:2 ds_list_shuffle:1 "
      "ds_list_write:1 ds_list_read:2 "
      "ds_map_create:0 ds_map_destroy:1 ds_map_clear:1 ds_map_copy:2 ds_map_size:1 "
      "ds_map_empty:1 ds_map_add:3 ds_map_replace:3 ds_map_delete:2 ds_map_exists:2 "
      "ds_map_find_value:2 ds_map_find_previous:2 ds_map_find_next:2 ds_map_find_first:1 "
      "ds_map_find_last:1 ds_map_write:1 ds_map_read:2 "
      "ds_priority_create:0 ds_priority_destroy:1 ds_priority_clear:1 ds_priority_copy:2 "
      "ds_priority_size:1 ds_priority_empty:1 ds_priority_add:3 ds_priority_change_priority:3 "
      "ds_priority_find_priority:2 ds_priority_delete_value:2 ds_priority_delete_min:1 "
      "ds_priority_find_min:1 ds_priority_delete_max:1 ds_priority_find_max:1 "
      "ds_priority_write:1 ds_priority_read:2 "
      "ds_grid_create:2 ds_grid_destroy:1 ds_grid_copy:2 ds_grid_resize:3 ds_grid_width:1 "
      "ds_grid_height:1 ds_grid_clear:2 ds_grid_set:4 ds_grid_add:4 ds_grid_multiply:4 "
      "ds_grid_set_region:6 ds_grid_add_region:6 ds_grid_multiply_region:6 ds_grid_set_disk:5 "
      "ds_grid_add_disk:5 ds_grid_multiply_disk:5 ds_grid_set_grid_region:8 "
      "ds_grid_add_grid_region:8 ds_grid_multiply_grid_region:8 ds_grid_get:3 "
      "ds_grid_get_sum:5 ds_grid_get_max:5 ds_grid_get_min:5 ds_grid_get_mean:5 "
      "ds_grid_get_disk_sum:4 ds_grid_get_disk_max:4 ds_grid_get_disk_min:4 "
      "ds_grid_get_disk_mean:4 ds_grid_value_exists:6 ds_grid_value_x:6 ds_grid_value_y:6 "
      "ds_grid_value_disk_exists:5 ds_grid_value_disk_x:5 ds_grid_value_disk_y:5 "
      "ds_grid_shuffle:1 ds_grid_write:1 ds_grid_read:2";
  std::istringstream in(kFunctions);
  std::string entry;
  // previous starts at -1, so the first id, which is at least 0, passes the order check.
  int count = 0, previous = -1;
  while (in >> entry) {
    const auto colon = entry.find(':');
    const std::string name = entry.substr(0, colon);
    const int id = BuiltinFunctionIndex(name);
    ASSERT_GE(id, 0) << name;
    EXPECT_EQ(BuiltinFunction(id).argc, std::stoi(entry.substr(colon + 1))) << name;
    EXPECT_GT(id, previous) << name << " is registered in order";
    previous = id;
    ++count;
  }
  EXPECT_EQ(count, 110);
}

// --- Ids -------------------------------------------------------------------

using DsIds = DsTest;

// Ids come from each kind's own table, lowest free slot first.
TEST_F(DsIds, DestroyedIdsAreReusedLowestFirstPerKind) {
  EXPECT_EQ(Num("ds_list_create", {}), 0);
  EXPECT_EQ(Num("ds_list_create", {}), 1);
  EXPECT_EQ(Num("ds_list_create", {}), 2);
  EXPECT_EQ(Num("ds_map_create", {}), 0) << "each kind has its own table";
  Call("ds_list_destroy", {R(2)});
  Call("ds_list_destroy", {R(0)});
  // After 2 and 0 are destroyed, creates refill 0, then 2, and only then take the new 3, since 1
  // is still in use.
  EXPECT_EQ(Num("ds_list_create", {}), 0);
  EXPECT_EQ(Num("ds_list_create", {}), 2);
  EXPECT_EQ(Num("ds_list_create", {}), 3);
  for (int i = 0; i < 40; ++i) Call("ds_stack_create", {});
  EXPECT_EQ(StackTable().UsedCount(), 40u);
}

// Each case names a list that was destroyed, never existed or lies past the table's end, or a slot
// in an empty table of another kind; every call must report the missing structure and return real
// 0.
TEST_F(DsIds, IdsThatNameNothingReportAndDoNothing) {
  Call("ds_list_create", {});  // 0
  Call("ds_list_create", {});  // 1
  Call("ds_list_add", {R(1), R(7)});
  Call("ds_list_destroy", {R(0)});
  struct Case {
    const char* name;
    std::initializer_list<RValue> args;
  };
  // A copy fails whether its source (0, destroyed) or its destination (9) is missing.
  const Case cases[] = {
      {"ds_list_size", {R(-1)}},           {"ds_list_size", {R(0)}},  // destroyed
      {"ds_list_size", {R(2)}},            {"ds_list_add", {R(0.5), R(1)}},  // 0.5 -> 0
      {"ds_list_size", {R(NAN)}},          {"ds_list_destroy", {R(0)}},
      {"ds_stack_pop", {R(0)}},            {"ds_queue_dequeue", {R(0)}},
      {"ds_map_find_first", {R(0)}},       {"ds_priority_find_min", {R(0)}},
      {"ds_grid_get", {R(0), R(0), R(0)}}, {"ds_list_copy", {R(1), R(0)}},  // bad source
      {"ds_list_copy", {R(9), R(1)}},      {"ds_list_read", {R(0), S("2D010000")}},
      {"ds_grid_write", {R(0)}},
  };
  for (const Case& c : cases) {
    // Each call's stderr is captured separately, so every message is checked against its own call.
    testing::internal::CaptureStderr();
    const RValue r = Call(c.name, c.args);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(Contains(err, kNoSuchStructure)) << c.name << ": " << err;
    EXPECT_VALUE(r, R(0));
  }
}

TEST_F(DsIds, HalvesRoundToEven) {
  Call("ds_list_create", {});
  Call("ds_list_create", {});
  Call("ds_list_create", {});
  Call("ds_list_add", {R(2), S("two")});
  // Only list 2 holds an item, so the sizes show which id each half reached; a position of 0.5
  // likewise finds item 0.
  EXPECT_EQ(Num("ds_list_size", {R(2.5)}), 1);  // 2.5 -> 2
  EXPECT_EQ(Num("ds_list_size", {R(1.5)}), 1);  // 1.5 -> 2
  EXPECT_EQ(Num("ds_list_size", {R(0.5)}), 0);  // 0.5 -> 0
  EXPECT_VALUE(Call("ds_list_find_value", {R(2), R(0.5)}), S("two"));
}

TEST_F(DsIds, ContainersOutliveEverythingButTheirDestroy) {
  const double id = Num("ds_map_create", {});
  Call("ds_map_add", {R(id), S("k"), R(5)});
  // Nothing but ds_map_destroy removes it; the tables are program-wide.
  EXPECT_EQ(MapTable().Get(0)->Size(), 1u);
  // The first destroy succeeds without a message; the second reports, because the id is then free.
  EXPECT_TRUE(ErrorsOf("ds_map_destroy", {R(id)}).empty());
  EXPECT_TRUE(Contains(ErrorsOf("ds_map_destroy", {R(id)}), kNoSuchStructure));
}

// --- Comparison ------------------------------------------------------------

TEST_F(DsTest, ComparisonOfRealsStringsAndMixedValues) {
  struct Case {
    RValue a, b;
    double precision;
    int expected;
  };
  // DSCompare returns -1, 0 or 1. With precision 1e-8, 1 and 1.00000002 differ by 2e-8 and give
  // -1, while precision 1 makes 1 and 1.5 equal. Strings compare by unsigned bytes, and every real
  // sorts below every string.
  const Case cases[] = {
      {R(1), R(1.000000001), 1e-8, 0},
      {R(1), R(1.00000002), 1e-8, -1},
      {R(2), R(1), 1e-8, 1},
      {R(1), R(1.5), 1, 0},
      {R(1), R(1.5), -1, 0},  // the absolute value is kept
      {R(1e6), R(1e6 + 1e-7), 0, 0},       // relative: 1e-6 tolerance
      {R(1e6), R(1e6 + 1e-5), 0, -1},
      {R(0), R(5e-13), 0, 0},              // the 1e-12 floor
      {R(0), R(2e-12), 0, -1},
      {S("abc"), S("abd"), 1e-8, -1},
      {S("b"), S("B"), 1e-8, 1},           // case-sensitive, by bytes
      {S("\xff"), S("a"), 1e-8, 1},        // bytes compare unsigned
      {S(""), S(""), 1e-8, 0},
      {R(1e300), S(""), 1e-8, -1},         // any real below any string
      {S(""), R(-1e300), 1e-8, 1},
  };
  // Precision is shared state, so each case sets its own before comparing.
  for (const Case& c : cases) {
    DSSetPrecision(c.precision);
    EXPECT_EQ(DSCompare(c.a, c.b), c.expected) << c.a.real << " " << c.b.real << " "
                                               << c.a.str.str() << " " << c.b.str.str();
  }
  // The setter keeps the absolute value, so -0.25 is stored as 0.25.
  Call("ds_set_precision", {R(-0.25)});
  EXPECT_EQ(DSPrecision(), 0.25);
}

// --- Stack and queue -------------------------------------------------------

TEST_F(DsTest, StackPushPopTopAndEmptyStack) {
  // An empty stack pops and tops to 0 without a message; values come back last in, first out.
  const double s = Num("ds_stack_create", {});
  EXPECT_EQ(Num("ds_stack_empty", {R(s)}), 1);
  EXPECT_TRUE(ErrorsOf("ds_stack_pop", {R(s)}).empty()) << "an empty pop is no error";
  EXPECT_VALUE(Call("ds_stack_top", {R(s)}), R(0));
  Call("ds_stack_push", {R(s), R(1)});
  Call("ds_stack_push", {R(s), S("two")});
  EXPECT_EQ(Num("ds_stack_size", {R(s)}), 2);
  EXPECT_EQ(Num("ds_stack_empty", {R(s)}), 0);
  EXPECT_VALUE(Call("ds_stack_top", {R(s)}), S("two"));
  EXPECT_VALUE(Call("ds_stack_pop", {R(s)}), S("two"));
  EXPECT_VALUE(Call("ds_stack_pop", {R(s)}), R(1));
  EXPECT_VALUE(Call("ds_stack_pop", {R(s)}), R(0));
  EXPECT_EQ(Num("ds_stack_size", {R(s)}), 0);
}

TEST_F(DsTest, QueueOrderHeadTailAndCompaction) {
  CDS_Queue q;
  // All three reads of an empty queue give 0.
  EXPECT_VALUE(q.Dequeue(), R(0));
  EXPECT_VALUE(q.HeadValue(), R(0));
  EXPECT_VALUE(q.TailValue(), R(0));
  for (int i = 0; i < 20; ++i) q.Enqueue(R(i));
  // Twenty enqueues fill the first 16 slots and need one more step of 16, giving 32.
  EXPECT_EQ(q.StorageLength(), 32u) << "storage grows 16 slots at a time";
  for (int i = 0; i < 16; ++i) EXPECT_VALUE(q.Dequeue(), R(i));
  EXPECT_EQ(q.Head(), 16u) << "a head of 16 does not compact";
  EXPECT_VALUE(q.HeadValue(), R(16));
  EXPECT_VALUE(q.TailValue(), R(19));
  EXPECT_VALUE(q.Dequeue(), R(16));  // head 17 > 16 and > 20 / 2
  EXPECT_EQ(q.Head(), 0u);
  EXPECT_EQ(q.Tail(), 3u);
  // The slide drops the 17 dead slots: tail 20 - 17 = 3 and storage 32 - 17 = 15, leaving the live
  // values 17 to 19 at the front.
  EXPECT_EQ(q.StorageLength(), 15u) << "the storage slides down by the head";
  EXPECT_EQ(q.Size(), 3u);
  for (int i = 17; i < 20; ++i) EXPECT_VALUE(q.Dequeue(), R(i));
  EXPECT_EQ(q.Size(), 0u);
  // Forty strings pass through further growth and slides and still come out in order.
  for (int i = 0; i < 40; ++i) q.Enqueue(S(std::to_string(i)));
  for (int i = 0; i < 40; ++i) EXPECT_VALUE(q.Dequeue(), S(std::to_string(i)));

  // Through the functions, a queue copied keeps its exact storage.
  const double a = Num("ds_queue_create", {}), b = Num("ds_queue_create", {});
  // A copy of a queue whose head has moved must write the same text, so head, tail and the dead
  // slot are copied, not only the four live values.
  for (int i = 0; i < 5; ++i) Call("ds_queue_enqueue", {R(a), R(i)});
  Call("ds_queue_dequeue", {R(a)});
  Call("ds_queue_copy", {R(b), R(a)});
  EXPECT_EQ(Call("ds_queue_write", {R(b)}).str.view(), Call("ds_queue_write", {R(a)}).str.view());
  EXPECT_EQ(Num("ds_queue_size", {R(b)}), 4);
  EXPECT_VALUE(Call("ds_queue_head", {R(b)}), R(1));
  EXPECT_VALUE(Call("ds_queue_tail", {R(b)}), R(4));
  Call("ds_queue_clear", {R(b)});
  EXPECT_EQ(Num("ds_queue_empty", {R(b)}), 1);
  // Clearing the copy leaves the original with its 4 values.
  EXPECT_EQ(Num("ds_queue_size", {R(a)}), 4) << "the copy shares nothing";
}

// --- List ------------------------------------------------------------------

TEST_F(DsTest, ListPositionsInAndOutOfRange) {
  // Each case starts from a fresh a b c list. Insert accepts positions 0 to 3, where 3 appends;
  // replace and delete accept 0 to 2; any other position changes nothing. Positions round, so 1.5
  // inserts at 2 and -0.4 deletes at 0.
  struct Case {
    const char* op;
    double pos;
    const char* expected;  // list contents afterwards
  };
  const Case cases[] = {
      {"insert", 0, "x a b c"},  {"insert", 3, "a b c x"},  {"insert", 4, "a b c"},
      {"insert", -1, "a b c"},   {"insert", 1.5, "a b x c"}, {"replace", 2, "a b x"},
      {"replace", 3, "a b c"},   {"replace", -1, "a b c"},   {"delete", 0, "b c"},
      {"delete", 2, "a b"},      {"delete", 3, "a b c"},     {"delete", -0.4, "b c"},
      {"insert", 1e300, "a b c"}, {"delete", NAN, "a b c"},
  };
  for (const Case& c : cases) {
    CDS_List list;
    for (const char* s : {"a", "b", "c"}) list.Add(S(s));
    const std::string name = std::string("ds_list_") + c.op;
    // Releasing the table first gives the list made here id 0, which Get(0) reads below; the table
    // takes a unique_ptr to a copy of the prepared list.
    ListTable().ReleaseAll();
    const double id = ListTable().Create(std::make_unique<CDS_List>(list));
    if (std::string(c.op) == "delete")
      Call(name, {R(id), R(c.pos)});
    else
      Call(name, {R(id), R(c.pos), S("x")});
    std::string got;
    // The items, all strings here, are joined by single spaces.
    for (const RValue& v : ListTable().Get(0)->Items()) got += (got.empty() ? "" : " ") + v.str.str();
    EXPECT_EQ(got, c.expected) << c.op << " " << c.pos;
  }
}

TEST_F(DsTest, ListFindIndexAndValue) {
  const double l = Num("ds_list_create", {});
  // Searches use the shared comparison: "3" matches only the string at index 1, and real 1 matches
  // 1.000000001 at index 2 before the exact 1 at index 3.
  for (const RValue& v : {R(3), S("3"), R(1.000000001), R(1)}) Call("ds_list_add", {R(l), v});
  EXPECT_EQ(Num("ds_list_find_index", {R(l), S("3")}), 1);
  EXPECT_EQ(Num("ds_list_find_index", {R(l), R(1)}), 2) << "equal within the precision";
  EXPECT_EQ(Num("ds_list_find_index", {R(l), S("x")}), -1);
  EXPECT_VALUE(Call("ds_list_find_value", {R(l), R(1)}), S("3"));
  // Position 4, past the end, and position -1 both give 0.
  EXPECT_VALUE(Call("ds_list_find_value", {R(l), R(4)}), R(0));
  EXPECT_VALUE(Call("ds_list_find_value", {R(l), R(-1)}), R(0));
  EXPECT_EQ(Num("ds_list_empty", {R(l)}), 0);
  Call("ds_list_clear", {R(l)});
  EXPECT_EQ(Num("ds_list_empty", {R(l)}), 1);
}

// The pairwise insertion sort as the list's rule states it: the reference
// the fast path must agree with.
std::vector<RValue> InsertionSorted(std::vector<RValue> v, bool ascend) {
  // Ascending, an element moves left only past a strictly greater neighbour, so equal values keep
  // their order. Descending, it also moves past an equal one, so ties reverse.
  for (std::size_t i = 1; i < v.size(); ++i)
    for (std::size_t j = i; j > 0; --j) {
      const int c = DSCompare(v[j - 1], v[j]);
      if (ascend ? c <= 0 : c > 0) break;
      std::swap(v[j - 1], v[j]);
    }
  return v;
}

// The values with every digit, so that the order of equal values shows.
std::string Describe(const std::vector<RValue>& v) {
  std::ostringstream out;
  // Seventeen significant digits make reals that differ below the comparison precision, such as 2
  // and 2.000000001, print differently; the s: prefix keeps the string "2" apart from the real 2.
  out.precision(17);
  for (const RValue& x : v) {
    if (x.IsString())
      out << "s:" << x.str.view() << " ";
    else
      out << x.real << " ";
  }
  return out.str();
}

TEST_F(DsTest, ListSortPutsRealsBeforeStringsAndOrdersTies) {
  const double l = Num("ds_list_create", {});
  for (const RValue& v : {S("b"), R(2), S("a"), R(-1), S("B"), R(2.000000001)})
    Call("ds_list_add", {R(l), v});
  // A sort argument of 1 sorts ascending; the 0.49 below sorts descending.
  Call("ds_list_sort", {R(l), R(1)});
  // 2 and 2.000000001 are equal: ascending keeps them in their order.
  EXPECT_EQ(Describe(ListTable().Get(0)->Items()),
            Describe({R(-1), R(2), R(2.000000001), S("B"), S("a"), S("b")}));
  Call("ds_list_sort", {R(l), R(0.49)});
  // Descending: equal values trade places.
  EXPECT_EQ(Describe(ListTable().Get(0)->Items()),
            Describe({S("b"), S("a"), S("B"), R(2.000000001), R(2), R(-1)}));
}

TEST_F(DsTest, ListSortOfLongListsMatchesTheInsertionSort) {
  std::mt19937 rng(7);
  for (int round = 0; round < 20; ++round) {
    std::vector<RValue> values;
    // n runs from 33 to 232.
    const int n = 33 + static_cast<int>(rng() % 200);
    for (int i = 0; i < n; ++i) {
      // Few distinct keys, so ties are common; each tie differs below the
      // precision so its original order shows in the result.
      const int k = static_cast<int>(rng() % 12);
      // Reals k + i * 1e-12 compare equal for the same k but print apart, so a tie placed out of
      // order shows. Keys 8 to 11 give the letters i to l followed by zero to two z's.
      values.push_back(k < 8 ? R(k + i * 1e-12) : S(std::string(1, char('a' + k)) +
                                                     std::string(i % 3, 'z')));
    }
    for (bool ascend : {true, false}) {
      CDS_List list;
      for (const RValue& v : values) list.Add(v);
      list.Sort(ascend);
      // The list's sort must match the insertion sort element for element, ties included.
      std::vector<RValue> expected = InsertionSorted(values, ascend);
      ASSERT_EQ(list.Items().size(), expected.size());
      for (std::size_t i = 0; i < expected.size(); ++i)
        ASSERT_TRUE(SameValue(list.Items()[i], expected[i])) << round << " " << ascend << " " << i;
    }
  }
}

TEST_F(DsTest, ListShuffleKeepsTheValuesAndFollowsTheSeed) {
  auto shuffled = [](std::uint32_t seed) {
    CDS_List list;
    for (int i = 0; i < 50; ++i) list.Add(R(i));
    RandomSeed(seed);
    list.Shuffle(&RandomBelow);
    return list.Items();
  };
  // The same seed must give the same order and another seed a different order; sorted, the values
  // are still 0 to 49.
  const auto a = shuffled(99), b = shuffled(99), c = shuffled(100);
  EXPECT_EQ(Describe(a), Describe(b));
  EXPECT_NE(Describe(a), Describe(c));
  std::vector<double> sorted;
  for (const RValue& v : a) sorted.push_back(v.real);
  std::sort(sorted.begin(), sorted.end());
  for (int i = 0; i < 50; ++i) EXPECT_EQ(sorted[i], i);
  // 50 values, 400 swaps, each two draws.
  RandomSeed(5);
  CDS_List list;
  for (int i = 0; i < 50; ++i) list.Add(R(i));
  list.Shuffle(&RandomBelow);
  // Reseeding and drawing 800 times with RandomBelow(50) must end on the same seed, which pins the
  // number of draws the shuffle uses.
  std::uint32_t after = RandomGetSeed();
  RandomSeed(5);
  for (int i = 0; i < 800; ++i) RandomBelow(50);
  EXPECT_EQ(after, RandomGetSeed());
}

// --- Map -------------------------------------------------------------------

TEST_F(DsTest, MapSearchesAndTheirEdges) {
  const double m = Num("ds_map_create", {});
  // An empty map answers 0 for first, last and next.
  EXPECT_VALUE(Call("ds_map_find_first", {R(m)}), R(0));
  EXPECT_VALUE(Call("ds_map_find_last", {R(m)}), R(0));
  EXPECT_VALUE(Call("ds_map_find_next", {R(m), R(1)}), R(0));
  // Reals 10, 20 and 30 sort below the string key, so the key order is 10 20 30 "key".
  for (double k : {30.0, 10.0, 20.0}) Call("ds_map_add", {R(m), R(k), S("v" + std::to_string(int(k)))});
  Call("ds_map_add", {R(m), S("key"), R(99)});
  struct Case {
    const char* function;
    RValue key;
    RValue expected;
  };
  // Strings follow reals, so the previous key before "key" is 30 and the next key after 30 is
  // "key"; a search that finds nothing returns 0.
  const Case cases[] = {
      {"ds_map_find_value", R(1e1 + 1e-9), S("v10")},  // within the precision
      {"ds_map_find_value", R(15), R(0)},
      {"ds_map_find_value", S("key"), R(99)},
      {"ds_map_exists", R(20), R(1)},
      {"ds_map_exists", S("Key"), R(0)},
      {"ds_map_find_previous", R(20), R(10)},
      {"ds_map_find_previous", R(15), R(10)},
      {"ds_map_find_previous", R(10), R(0)},      // at the smallest key
      {"ds_map_find_previous", R(5), R(0)},       // below every key
      {"ds_map_find_previous", S("zzz"), R(0)},   // above every key: no lower entry
      {"ds_map_find_previous", S("key"), R(30)},
      {"ds_map_find_next", R(20), R(30)},
      {"ds_map_find_next", R(25), R(30)},
      {"ds_map_find_next", R(5), R(10)},          // below every key: the first key
      {"ds_map_find_next", R(30), S("key")},
      {"ds_map_find_next", S("key"), R(0)},
      {"ds_map_find_first", R(0), R(10)},
      {"ds_map_find_last", R(0), S("key")},
  };
  for (const Case& c : cases) {
    const std::string f = c.function;
    // First and last take only the map's id, so their key column is unused.
    const RValue r = (f == "ds_map_find_first" || f == "ds_map_find_last")
                         ? Call(f, {R(m)})
                         : Call(f, {R(m), c.key});
    EXPECT_VALUE(r, c.expected);
  }
  Call("ds_map_replace", {R(m), R(20), S("new")});
  // Replacing an absent key adds nothing, so the size stays 4.
  Call("ds_map_replace", {R(m), R(21), S("none")});
  EXPECT_VALUE(Call("ds_map_find_value", {R(m), R(20)}), S("new"));
  EXPECT_EQ(Num("ds_map_size", {R(m)}), 4);
  // Delete matches within the precision, so 20.000000001 removes key 20; deleting the absent 21
  // does nothing.
  Call("ds_map_delete", {R(m), R(20.000000001)});
  Call("ds_map_delete", {R(m), R(21)});
  EXPECT_EQ(Num("ds_map_size", {R(m)}), 3);
  EXPECT_EQ(Num("ds_map_exists", {R(m), R(20)}), 0);
}

// Equal keys, with 1.000000001 counting as equal to 1, stay together in insertion order ahead of
// 2; FindValue and Delete act on the first of them.
TEST_F(DsTest, MapDuplicateKeysKeepTheirOrderOfInsertion) {
  CDS_Map map;
  map.Add(R(1), S("first"));
  map.Add(R(2), S("two"));
  map.Add(R(1), S("second"));
  map.Add(R(1.000000001), S("third"));
  std::string order;
  map.ForEach([&](const RValue&, const RValue& v) { order += v.str.str() + " "; });
  EXPECT_EQ(order, "first second third two ");
  EXPECT_VALUE(map.FindValue(R(1)), S("first"));  // the lower search finds the first
  map.Delete(R(1));
  EXPECT_VALUE(map.FindValue(R(1)), S("second"));
  EXPECT_VALUE(map.FindNext(R(1)), R(2));  // after the last equal key
}

// A plain sorted vector with the map's rules, to check the blocked one
// against through many insertions and deletions.
struct ReferenceMap {
  // Lower gives the first index whose key is at least k and Upper the last index whose key is at
  // most k, each found by a linear DSCompare scan and -1 when none exists.
  std::vector<std::pair<RValue, RValue>> e;
  std::ptrdiff_t Lower(const RValue& k) const {
    for (std::size_t i = 0; i < e.size(); ++i)
      if (DSCompare(e[i].first, k) >= 0) return static_cast<std::ptrdiff_t>(i);
    return -1;
  }
  std::ptrdiff_t Upper(const RValue& k) const {
    for (std::size_t i = e.size(); i-- > 0;)
      if (DSCompare(e[i].first, k) <= 0) return static_cast<std::ptrdiff_t>(i);
    return -1;
  }
  // Inserting after Upper puts a new key behind every equal one: with keys 1 1 2, adding 1 goes to
  // index 2.
  void Add(const RValue& k, const RValue& v) { e.insert(e.begin() + (Upper(k) + 1), {k, v}); }
  void Delete(const RValue& k) {
    // Only the first equal entry is removed, as the map does it.
    const auto p = Lower(k);
    if (p >= 0 && DSCompare(e[static_cast<std::size_t>(p)].first, k) == 0) e.erase(e.begin() + p);
  }
};

TEST_F(DsTest, MapAgreesWithAPlainSortedArrayThroughSplitsAndMerges) {
  std::mt19937 rng(3);
  CDS_Map map;
  ReferenceMap ref;
  // Keys 0 to 599 are reals and 600 to 699 are strings, so both kinds mix and repeat often.
  auto key = [&] {
    const int k = static_cast<int>(rng() % 700);
    return k < 600 ? R(k) : S(std::to_string(k));
  };
  for (int step = 0; step < 6000; ++step) {
    const RValue k = key();
    // The first 3000 steps only add; after that, one step in three deletes, when rng() % 3 is 0.
    if (step < 3000 || rng() % 3) {
      map.Add(k, R(step));
      ref.Add(k, R(step));
    } else {
      map.Delete(k);
      ref.Delete(k);
    }
    // The map is probed every 500 steps and at each of the last 99 steps.
    if (step % 500 == 0 || step > 5900) {
      const RValue q = key();
      const auto lo = ref.Lower(q), up = ref.Upper(q);
      // The entry before the lower bound is the previous key and the entry after the upper bound
      // is the next key; a default RValue is expected when there is none.
      const RValue prev = lo - 1 >= 0 ? ref.e[lo - 1].first : RValue();
      const RValue next = up + 1 < static_cast<std::ptrdiff_t>(ref.e.size()) ? ref.e[up + 1].first
                                                                              : RValue();
      EXPECT_VALUE(map.FindPrevious(q), prev);
      EXPECT_VALUE(map.FindNext(q), next);
      // lo >= 0 short-circuits before ref.e[lo] is read.
      EXPECT_EQ(map.Exists(q), lo >= 0 && DSCompare(ref.e[lo].first, q) == 0);
    }
  }
  ASSERT_EQ(map.Size(), ref.e.size());
  std::size_t i = 0;
  // The map must list the same entries in the same order, duplicates included.
  map.ForEach([&](const RValue& k, const RValue& v) {
    EXPECT_TRUE(SameValue(k, ref.e[i].first) && SameValue(v, ref.e[i].second)) << i;
    ++i;
  });
  // Deleting everything leaves an empty, usable map.
  for (const auto& [k, v] : ref.e) map.Delete(k);
  EXPECT_EQ(map.Size(), 0u);
  EXPECT_VALUE(map.FindFirst(), R(0));
  map.Add(R(1), R(2));
  EXPECT_VALUE(map.FindLast(), R(1));
}

// --- Priority queue --------------------------------------------------------

TEST_F(DsTest, PriorityTiesGoToTheEarliestEntry) {
  const double p = Num("ds_priority_create", {});
  // An empty priority queue finds 0 and deletes without a message.
  EXPECT_VALUE(Call("ds_priority_find_min", {R(p)}), R(0));
  EXPECT_TRUE(ErrorsOf("ds_priority_delete_max", {R(p)}).empty());
  // b and d tie at the minimum 1, and c and e tie at the maximum 9; b and c were added first, so
  // they win.
  const std::pair<const char*, double> entries[] = {{"a", 5}, {"b", 1}, {"c", 9}, {"d", 1},
                                                    {"e", 9}, {"f", 3}};
  for (const auto& [v, pr] : entries) Call("ds_priority_add", {R(p), S(v), R(pr)});
  EXPECT_VALUE(Call("ds_priority_find_min", {R(p)}), S("b"));
  EXPECT_VALUE(Call("ds_priority_find_max", {R(p)}), S("c"));
  // Removing b moves the last entry (f) into its place: a c ... order is
  // a f c d e; the next minimum is d, the next maximum still c.
  EXPECT_VALUE(Call("ds_priority_delete_min", {R(p)}), S("b"));
  EXPECT_VALUE(Call("ds_priority_delete_min", {R(p)}), S("d"));
  // c leaves; e moves into its slot and is the maximum.
  EXPECT_VALUE(Call("ds_priority_delete_max", {R(p)}), S("c"));
  EXPECT_VALUE(Call("ds_priority_find_max", {R(p)}), S("e"));
  EXPECT_EQ(Num("ds_priority_size", {R(p)}), 3);
  // Changing a's priority to 0 makes it the minimum.
  Call("ds_priority_change_priority", {R(p), S("a"), R(0)});
  EXPECT_VALUE(Call("ds_priority_find_min", {R(p)}), S("a"));
  EXPECT_VALUE(Call("ds_priority_find_priority", {R(p), S("a")}), R(0));
  // A value that is not in the queue has priority 0.
  EXPECT_VALUE(Call("ds_priority_find_priority", {R(p), S("zz")}), R(0));
  Call("ds_priority_delete_value", {R(p), S("a")});
  // Only e at 9 and f at 3 remain.
  EXPECT_VALUE(Call("ds_priority_find_min", {R(p)}), S("f"));
  EXPECT_EQ(Num("ds_priority_empty", {R(p)}), 0);

  // The moved entry takes the removed one's place in the order of ties.
  CDS_Priority pq;
  pq.Add(S("q"), R(0));
  pq.Add(S("p"), R(1));
  pq.Add(S("r"), R(1));
  // Removing q moves r, the last entry, into slot 0 ahead of p. Both have priority 1, so r now
  // wins the tie for both minimum and maximum.
  EXPECT_VALUE(pq.DeleteMin(), S("q"));
  EXPECT_VALUE(pq.FindMin(), S("r"));
  EXPECT_VALUE(pq.FindMax(), S("r"));
}

// The design's scan: the first entry is the best; a later one replaces it
// only when strictly better by the shared comparison.
std::ptrdiff_t ScanBest(const std::vector<RValue>& prios, bool want_max) {
  // An empty list gives -1.
  if (prios.empty()) return -1;
  std::size_t best = 0;
  for (std::size_t i = 1; i < prios.size(); ++i) {
    const int c = DSCompare(prios[i], prios[best]);
    if (want_max ? c > 0 : c < 0) best = i;
  }
  return static_cast<std::ptrdiff_t>(best);
}

TEST_F(DsTest, PriorityIndexAgreesWithTheScan) {
  std::mt19937 rng(11);
  // Priorities drawn from a small pool with close calls (within the
  // precision), strings, NaN and infinities.
  const RValue pool[] = {R(1),        R(2),        R(1.000000005), R(0.999999995), R(3),
                         R(-7),       S("a"),      S("b"),         R(2),           R(NAN),
                         R(INFINITY), R(-INFINITY), R(1e-9),      R(0)};
  for (double precision : {1e-8, 0.0, 0.5}) {
    // Precision is shared, so each pass sets its own; 0.5 makes 1, 1.000000005 and 0.999999995
    // equal and turns many more draws into ties.
    DSSetPrecision(precision);
    CDS_Priority pq;
    for (int step = 0; step < 3000; ++step) {
      const unsigned op = rng() % 10;
      // Odd steps draw only from the first 9 pool entries, which leave out NaN, the infinities,
      // 1e-9 and 0.
      const RValue prio = pool[rng() % (step % 2 ? 9 : 14)];
      // Half the ops add, with the step number as value so each value is unique. Op 5 deletes the
      // minimum, 6 the maximum, 7 changes a random entry's priority and 8 deletes a random value;
      // when the queue is empty, 7 and 8 fall through to the final branch, which checks both finds
      // against the scan.
      if (op < 5) {
        pq.Add(R(step), prio);
      } else if (op < 7) {
        const auto pos = ScanBest(pq.Priorities(), op == 6);
        // The expected value is read before the delete changes the order of entries.
        const RValue expected = pos < 0 ? RValue() : pq.Values()[static_cast<std::size_t>(pos)];
        ASSERT_TRUE(SameValue(op == 6 ? pq.DeleteMax() : pq.DeleteMin(), expected)) << step;
      } else if (op == 7 && pq.Size()) {
        pq.ChangePriority(pq.Values()[rng() % pq.Size()], prio);
      } else if (op == 8 && pq.Size()) {
        pq.DeleteValue(pq.Values()[rng() % pq.Size()]);
      } else {
        const auto lo = ScanBest(pq.Priorities(), false), hi = ScanBest(pq.Priorities(), true);
        ASSERT_TRUE(SameValue(pq.FindMin(), lo < 0 ? RValue() : pq.Values()[lo])) << step;
        ASSERT_TRUE(SameValue(pq.FindMax(), hi < 0 ? RValue() : pq.Values()[hi])) << step;
      }
    }
  }
}

TEST_F(DsTest, CopyAndClearOfEveryKindThroughTheFunctions) {
  // For each kind except the grid, a copy must match the source's size and written text, survive a
  // clear of the source and stay intact when copied onto itself.
  for (const char* kind : {"stack", "queue", "list", "map", "priority"}) {
    const std::string p = std::string("ds_") + kind + "_";
    const double a = Num(p + "create", {}), b = Num(p + "create", {});
    for (int i = 0; i < 3; ++i) {
      // Maps and priorities take two values per entry, and all three entries use "v" as the
      // second.
      if (p == "ds_map_" || p == "ds_priority_")
        Call(p + "add", {R(a), R(i), S("v")});
      else if (p == "ds_stack_")
        Call("ds_stack_push", {R(a), R(i)});
      else if (p == "ds_queue_")
        Call("ds_queue_enqueue", {R(a), R(i)});
      else
        Call("ds_list_add", {R(a), R(i)});
    }
    Call(p + "copy", {R(b), R(a)});
    EXPECT_EQ(Num(p + "size", {R(b)}), 3) << kind;
    EXPECT_EQ(Call(p + "write", {R(b)}).str.view(), Call(p + "write", {R(a)}).str.view()) << kind;
    Call(p + "clear", {R(a)});
    EXPECT_EQ(Num(p + "empty", {R(a)}), 1) << kind;
    EXPECT_EQ(Num(p + "size", {R(b)}), 3) << kind;
    Call(p + "copy", {R(b), R(b)});
    EXPECT_EQ(Num(p + "size", {R(b)}), 3) << kind << " copied onto itself";
  }
}

}  // namespace
