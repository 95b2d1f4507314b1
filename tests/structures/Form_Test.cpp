// The string forms: exact layout, round trips with any bytes and nested
// values, and damaged, truncated or hostile texts that must leave the target
// as it was.
#include <cctype>
#include <functional>
#include <random>
#include <type_traits>

#include "Ds_Test_Util.h"
#include "data/Support_Stream.h"

namespace {

using DsForm = DsTest;

// Every byte value from 0 to 255 appears once, NUL and high bytes included, so a round trip shows
// the text form carries any byte and does not stop at a terminator or turn on a sign.
std::string AllBytes() {
  std::string s;
  for (int i = 0; i < 256; ++i) s += static_cast<char>(i);
  return s;
}

// Each byte becomes two upper-case hex digits, and each 4-byte integer is little-endian, as tag
// 101 written as 65000000 shows. Every value has the same three fields (kind, double, string), so
// a real still carries an empty string and a string still carries 0.0.
TEST_F(DsForm, StackTextIsTheTaggedStreamInUpperCaseHex) {
  CDS_Stack s;
  s.Push(R(1));
  s.Push(S("A"));
  EXPECT_EQ(s.Write(),
            "65000000"                  // tag 101
            "02000000"                  // count
            "00000000000000000000F03F"  // real: kind 0, 1.0
            "00000000"                  // its empty string
            "010000000000000000000000"  // string: kind 1, 0.0
            "0100000041");              // "A"
  // Three enqueues and one dequeue leave head 1 and tail 3, in storage that has grown to its first
  // 16 slots.
  CDS_Queue q;
  for (int i = 0; i < 3; ++i) q.Enqueue(R(i));
  q.Dequeue();
  const std::string text = q.Write();
  EXPECT_EQ(text.substr(0, 32), "C9000000030000000100000010000000")
      << "tag 201, tail 3, head 1, storage 16";
  // The whole storage is written, dead and unused slots included. That is 16 header bytes (tag,
  // tail, head, storage length) plus 16 values of 16 bytes each (kind 4, double 8, empty string
  // length 4), at two digits a byte: (16 + 256) * 2 = 544 characters.
  EXPECT_EQ(text.size(), (16 + 16 * 16) * 2u);
}

TEST_F(DsForm, EveryKindRoundTripsWithAnyBytesAndNestedValues) {
  const std::string bytes = AllBytes();
  CDS_List inner;
  inner.Add(S(bytes));
  inner.Add(R(-0.5));
  const std::string nested = inner.Write();
  // The values mix a string of all bytes, an empty string, a whole list text held as a string, a
  // real near the bottom of the double range and a lone NUL.
  const RValue values[] = {S(bytes), R(3.25), S(""), S(nested), R(-1e300), S(std::string(1, '\0'))};

  // A fresh container must read the original's text and write it back unchanged. The same text in
  // lower case with one extra digit must also read, so Read accepts either case and drops a
  // trailing unpaired digit.
  auto check = [&](auto& original, auto fresh, const char* kind) {
    ASSERT_TRUE(fresh.Read(original.Write())) << kind;
    EXPECT_EQ(fresh.Write(), original.Write()) << kind;
    std::string lower = original.Write();
    // The cast to unsigned char keeps std::tolower defined for every char value.
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // decltype(fresh) is the container type itself, so from_lower starts empty just as fresh did.
    decltype(fresh) from_lower;
    ASSERT_TRUE(from_lower.Read(lower + "F")) << kind << ": either case, odd last digit ignored";
    EXPECT_EQ(from_lower.Write(), original.Write()) << kind;
  };
  CDS_Stack stack;
  CDS_Queue queue;
  CDS_List list;
  CDS_Map map;
  CDS_Priority pq;
  // The queue enqueues twice and dequeues once per value, so its head moves off zero and its text
  // carries a nonzero head with dead slots before it.
  for (const RValue& v : values) {
    stack.Push(v);
    queue.Enqueue(v);
    queue.Enqueue(v);
    queue.Dequeue();
    list.Add(v);
    map.Add(v, v);
    pq.Add(v, v);
  }
  CDS_Grid grid;
  // A 3 x 2 grid has one cell per value; i % 3 and i / 3 fill it row by row, so value 4 lands at
  // (1, 1).
  grid.Resize(3, 2);
  for (int i = 0; i < 6; ++i) grid.Apply(GridOp::Set, i % 3, i / 3, values[i]);
  check(stack, CDS_Stack(), "stack");
  check(queue, CDS_Queue(), "queue");
  check(list, CDS_List(), "list");
  check(map, CDS_Map(), "map");
  check(pq, CDS_Priority(), "priority");
  check(grid, CDS_Grid(), "grid");

  // The nested list comes back whole from the map.
  CDS_Map map_back;
  // The nested list text is both a key and a value of the map; finding it by that key and reading
  // the result as a list shows the bytes survive two levels of encoding.
  ASSERT_TRUE(map_back.Read(map.Write()));
  CDS_List inner_back;
  ASSERT_TRUE(inner_back.Read(map_back.FindValue(S(nested)).str.view()));
  EXPECT_VALUE(inner_back.FindValue(0), S(bytes));
  EXPECT_VALUE(inner_back.FindValue(1), R(-0.5));

  // A queue read back keeps its head, tail and storage.
  CDS_Queue queue_back;
  // Head, tail and storage length must come back as written, not rebuilt from the live values
  // alone.
  ASSERT_TRUE(queue_back.Read(queue.Write()));
  EXPECT_EQ(queue_back.Head(), queue.Head());
  EXPECT_EQ(queue_back.Tail(), queue.Tail());
  EXPECT_EQ(queue_back.StorageLength(), queue.StorageLength());
  for (std::size_t i = 0; i < queue.Size(); ++i) EXPECT_VALUE(queue_back.Dequeue(), queue.Dequeue());
}

// A read through ds_map_read replaces b's contents: the old key is gone and the size is 1, not 2.
TEST_F(DsForm, ThroughTheFunctionsAReadReplacesTheContents) {
  const double a = Num("ds_map_create", {}), b = Num("ds_map_create", {});
  Call("ds_map_add", {R(a), S("k"), R(1)});
  Call("ds_map_add", {R(b), S("old"), R(2)});
  const RValue text = Call("ds_map_write", {R(a)});
  ASSERT_TRUE(text.IsString());
  EXPECT_TRUE(ErrorsOf("ds_map_read", {R(b), text}).empty());
  EXPECT_EQ(Num("ds_map_size", {R(b)}), 1);
  EXPECT_VALUE(Call("ds_map_find_value", {R(b), S("k")}), R(1));
  // Another kind's text is ignored without a word.
  const double l = Num("ds_list_create", {}), s = Num("ds_stack_create", {});
  Call("ds_list_add", {R(l), R(5)});
  Call("ds_stack_push", {R(s), R(9)});
  // The stack's tag is not the list's, so the read fails; the list keeps its single 5 and nothing
  // reaches the error channel.
  EXPECT_TRUE(ErrorsOf("ds_list_read", {R(l), Call("ds_stack_write", {R(s)})}).empty());
  EXPECT_EQ(Num("ds_list_size", {R(l)}), 1);
  EXPECT_VALUE(Call("ds_list_find_value", {R(l), R(0)}), R(5));
}

// Runs a writer into a fresh stream and returns its hex text, so damaged texts share the exact
// encoding that Read expects.
std::string Hex(const std::function<void(CStream&)>& write) {
  CStream s;
  write(s);
  return s.ToHexText();
}

// Writes one real value record: kind 0, the double, then an empty string's length. That is 16
// bytes or 32 hex digits, so cutting it to 30 digits leaves it one byte short.
void Value(CStream& s, double v) {
  s.WriteInt(0);
  s.WriteDouble(v);
  s.WriteInt(0);
}

// Each damaged text against a container that holds something: the read must
// fail and the container must stay exactly as it was.
template <class T>
void ExpectRejected(const std::string& text, const char* what) {
  // Each kind gets one entry through its own adding method, chosen at compile time; the grid needs
  // a 1 x 1 size before its cell can be set.
  T target;
  if constexpr (std::is_same_v<T, CDS_Grid>) {
    target.Resize(1, 1);
    target.Apply(GridOp::Set, 0, 0, S("keep"));
  } else if constexpr (std::is_same_v<T, CDS_Map> || std::is_same_v<T, CDS_Priority>) {
    target.Add(S("keep"), R(1));
  } else if constexpr (std::is_same_v<T, CDS_Stack>) {
    target.Push(S("keep"));
  } else if constexpr (std::is_same_v<T, CDS_Queue>) {
    target.Enqueue(S("keep"));
  } else {
    target.Add(S("keep"));
  }
  // Comparing written texts covers the contents and, for a queue, its head, tail and storage too.
  const std::string before = target.Write();
  EXPECT_FALSE(target.Read(text)) << what;
  EXPECT_EQ(target.Write(), before) << what;
}

TEST_F(DsForm, DamagedTextsLeaveTheTargetUnchanged) {
  const std::string one_value = Hex([](CStream& s) { Value(s, 1); });
  // The list tag 301 appears as 2D010000; each text below stops or breaks at a later point of the
  // layout, from the tag through the count to the first value.
  ExpectRejected<CDS_List>("", "empty text");
  ExpectRejected<CDS_List>("2D01", "half a tag");
  ExpectRejected<CDS_List>("2D010000", "no count");
  ExpectRejected<CDS_List>("2D01000001000000" + one_value.substr(0, 30), "truncated value");
  // Adding ZZ brings the value to a full 32 digits, so only the pair that is not hex can cause the
  // failure.
  ExpectRejected<CDS_List>("2D01000001000000" + one_value.substr(0, 30) + "ZZ", "bad hex pair");
  // A count of 0x7FFFFFFF followed by a single value must fail when the values run out.
  ExpectRejected<CDS_List>("2D010000FFFFFF7F" + one_value, "huge count");
  // FFFFFFFF, read as a signed 32-bit count, is -1.
  ExpectRejected<CDS_List>("2D010000FFFFFFFF", "negative count");
  ExpectRejected<CDS_List>(Hex([](CStream& s) {
                             s.WriteInt(301);
                             s.WriteInt(1);
                             s.WriteInt(2);  // a kind that is neither real nor string
                             s.WriteDouble(0);
                             s.WriteInt(0);
                           }),
                           "unknown kind");
  ExpectRejected<CDS_List>(Hex([](CStream& s) {
                             s.WriteInt(301);
                             s.WriteInt(1);
                             s.WriteInt(1);
                             s.WriteDouble(0);
                             s.WriteInt(0x7FFFFFFF);  // a string longer than the text
                           }),
                           "huge string length");
  // Writes tag 201, then tail, head and storage length in the order the queue text uses, then as
  // many values as the storage length, or none when that length is negative.
  auto queue = [](int tail, int head, int length) {
    return Hex([=](CStream& s) {
      s.WriteInt(201);
      s.WriteInt(tail);
      s.WriteInt(head);
      s.WriteInt(length);
      for (int i = 0; i < std::max(length, 0); ++i) Value(s, i);
    });
  };
  // Each case breaks one bound of a queue's header: head after tail, tail past the storage, or a
  // negative head, tail or storage.
  ExpectRejected<CDS_Queue>(queue(1, 2, 4), "head after tail");
  ExpectRejected<CDS_Queue>(queue(5, 0, 4), "tail beyond the storage");
  ExpectRejected<CDS_Queue>(queue(2, -1, 4), "negative head");
  ExpectRejected<CDS_Queue>(queue(-1, -2, 4), "negative tail");
  ExpectRejected<CDS_Queue>(queue(0, 0, -1), "negative storage");
  // Writes tag 601, width and height, then exactly the given number of cells.
  auto grid = [](int w, int h, int cells) {
    return Hex([=](CStream& s) {
      s.WriteInt(601);
      s.WriteInt(w);
      s.WriteInt(h);
      for (int i = 0; i < cells; ++i) Value(s, i);
    });
  };
  ExpectRejected<CDS_Grid>(grid(-1, -1, 1), "negative sizes");
  ExpectRejected<CDS_Grid>(grid(-2, 3, 0), "negative width");
  ExpectRejected<CDS_Grid>(grid(0x7FFFFFFF, 0x7FFFFFFF, 1), "a product past 32 bits");
  // 65536 * 65537 is 2^32 + 65536, which wraps to 65536 in 32 bits, so the size has to be judged
  // without 32-bit wrapping.
  ExpectRejected<CDS_Grid>(grid(65536, 65537, 1), "a product wrapping to a small number");
  ExpectRejected<CDS_Grid>(grid(2, 2, 3), "too few cells");
  // Tag 401 with a count of one supplies a key but no value.
  ExpectRejected<CDS_Map>("9101000001000000" + one_value, "map missing its values");
  ExpectRejected<CDS_Priority>("F5010000FFFFFF7F", "huge priority count");

  // The same through a function: nothing reported, nothing changed.
  const double q = Num("ds_queue_create", {});
  // Through the functions, a bad queue text, bad hex and a real in place of a string are each
  // dropped without a message, and the queue still holds its 4.
  Call("ds_queue_enqueue", {R(q), R(4)});
  EXPECT_TRUE(ErrorsOf("ds_queue_read", {R(q), S(queue(1, 2, 4))}).empty());
  EXPECT_TRUE(ErrorsOf("ds_queue_read", {R(q), S("C9XX")}).empty());
  EXPECT_TRUE(ErrorsOf("ds_queue_read", {R(q), R(12)}).empty());
  EXPECT_VALUE(Call("ds_queue_head", {R(q)}), R(4));
}

// Strings of 40 bytes make many cuts land inside a string's payload, not only at field edges.
TEST_F(DsForm, EveryTruncationOfEveryKindIsRejected) {
  const std::string bytes = AllBytes().substr(0, 40);
  CDS_Stack stack;
  CDS_Queue queue;
  CDS_List list;
  CDS_Map map;
  CDS_Priority pq;
  CDS_Grid grid;
  grid.Resize(2, 2);
  for (int i = 0; i < 3; ++i) {
    stack.Push(S(bytes));
    queue.Enqueue(R(i));
    list.Add(S(bytes));
    map.Add(R(i), S(bytes));
    pq.Add(S(bytes), R(i));
    grid.Apply(GridOp::Set, i % 2, i / 2, S(bytes));
  }
  auto truncations = [](const auto& original, auto fresh_type, const char* kind) {
    using T = decltype(fresh_type);
    const std::string text = original.Write();
    // Steps of two keep each cut on a whole byte; n stops before text.size(), so the complete text
    // is never among the cuts.
    for (std::size_t n = 0; n < text.size(); n += 2) ExpectRejected<T>(text.substr(0, n), kind);
  };
  truncations(stack, CDS_Stack(), "stack");
  truncations(queue, CDS_Queue(), "queue");
  truncations(list, CDS_List(), "list");
  truncations(map, CDS_Map(), "map");
  truncations(pq, CDS_Priority(), "priority");
  truncations(grid, CDS_Grid(), "grid");
}

// Random texts and random damage to sound texts: a read either fails and
// leaves the target alone, or succeeds and leaves a container whose own
// text reads back to the same container.
template <class T>
void FuzzOne(std::mt19937& rng, const std::vector<std::string>& seeds) {
  // The first 16 characters are upper-case hex digits; drawing from all 24 adds lower case and the
  // non-hex X and g.
  static const char kHex[] = "0123456789ABCDEFabcdefXg";
  std::string text = seeds[rng() % seeds.size()];
  switch (rng() % 4) {
    // Keeps the first 8 digits, the tag, and appends up to 199 random upper-case hex digits.
    case 0:  // random hex of a random length behind a valid tag
      text = text.substr(0, 8);
      for (int i = 0, n = static_cast<int>(rng() % 200); i < n; ++i) text += kHex[rng() % 16];
      break;
    case 1:  // a few digits changed
      for (int i = 0, n = 1 + static_cast<int>(rng() % 4); i < n && !text.empty(); ++i)
        text[rng() % text.size()] = kHex[rng() % 24];
      break;
    case 2:  // cut anywhere
      // The cut keeps any length from 0 to the whole text.
      text = text.substr(0, rng() % (text.size() + 1));
      break;
    default:  // one 32-bit field overwritten with an extreme value
      if (text.size() >= 16) {
        static const char* kExtremes[] = {"FFFFFFFF", "FFFFFF7F", "00000080", "00000100",
                                          "10000000", "00000000"};
        // The start is a multiple of 8 digits, one 4-byte step. The replacements include FFFFFFFF,
        // which reads as a count of -1.
        const std::size_t at = 8 * (rng() % (text.size() / 8));
        text.replace(at, 8, kExtremes[rng() % 6]);
      }
  }
  // The target starts empty, so a failed read must leave an empty container's text.
  T target;
  const std::string before = target.Write();
  // A successful read need not reproduce the input text, but the container's own text must read
  // back to the same container.
  if (target.Read(text)) {
    T again;
    ASSERT_TRUE(again.Read(target.Write()));
    ASSERT_EQ(again.Write(), target.Write());
  } else {
    ASSERT_EQ(target.Write(), before);
  }
}

// The fixed seed makes every run draw the same texts. The seeds include an empty container's text,
// so damage also hits texts with no entries.
TEST_F(DsForm, FuzzedTextsNeverHurt) {
  std::mt19937 rng(2024);
  CDS_Stack stack;
  CDS_Queue queue;
  CDS_List list;
  CDS_Map map;
  CDS_Priority pq;
  CDS_Grid grid;
  grid.Resize(3, 2);
  for (int i = 0; i < 5; ++i) {
    // Odd steps add reals and even steps add strings of i x's: "", "xx", "xxxx".
    const RValue v = i % 2 ? R(i) : S(std::string(static_cast<std::size_t>(i), 'x'));
    stack.Push(v);
    queue.Enqueue(v);
    list.Add(v);
    map.Add(v, v);
    pq.Add(v, R(i));
    grid.Apply(GridOp::Set, i % 3, i / 3, v);
  }
  const std::vector<std::string> stacks = {stack.Write(), CDS_Stack().Write()};
  const std::vector<std::string> queues = {queue.Write(), CDS_Queue().Write()};
  const std::vector<std::string> lists = {list.Write(), CDS_List().Write()};
  const std::vector<std::string> maps = {map.Write(), CDS_Map().Write()};
  const std::vector<std::string> pqs = {pq.Write(), CDS_Priority().Write()};
  const std::vector<std::string> grids = {grid.Write(), CDS_Grid().Write()};
  for (int i = 0; i < 3000; ++i) {
    FuzzOne<CDS_Stack>(rng, stacks);
    FuzzOne<CDS_Queue>(rng, queues);
    FuzzOne<CDS_List>(rng, lists);
    FuzzOne<CDS_Map>(rng, maps);
    FuzzOne<CDS_Priority>(rng, pqs);
    FuzzOne<CDS_Grid>(rng, grids);
  }
}

}  // namespace
