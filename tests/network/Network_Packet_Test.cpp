// The packets between players, the message queue and the shared data.
#include "network/Network_Packet.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "network/Network_Play.h"
#include "support/Free_Port.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Appends v little-endian, lowest byte first, so 0x01020304 becomes the bytes 04 03 02 01.
void Put32(Bytes& b, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

// Builds the six bytes that start every packet: the kind at offset 0, the number at offsets 1 to 4
// and the is-string flag at offset 5, which the "is-string 2" case overwrites by index.
Bytes Header(std::uint8_t kind, std::int32_t number, std::uint8_t is_string) {
  Bytes b{kind};
  Put32(b, static_cast<std::uint32_t>(number));
  b.push_back(is_string);
  return b;
}

// The declared length and the real count of 'x' bytes are set apart, so a packet can claim more or
// fewer bytes than it carries and the length checks of DecodePacket can be tried.
Bytes StringPacket(std::uint8_t kind, std::int32_t number, std::int32_t length, std::size_t body) {
  Bytes b = Header(kind, number, 1);
  Put32(b, static_cast<std::uint32_t>(length));
  b.insert(b.end(), body, 'x');
  return b;
}

// The body defaults to 8 zero bytes, the size of a double; 7 gives a short real and one byte
// appended gives a long one.
Bytes RealPacket(std::uint8_t kind, std::int32_t number, std::size_t body = 8) {
  Bytes b = Header(kind, number, 0);
  b.insert(b.end(), body, 0);
  return b;
}

TEST(Packet, AMessageOfTheStringHiIsTwelveBytesAndReadsBack) {
  std::uint8_t out[kPacketMaxSize];
  const std::size_t n = EncodePacket(kPacketMessage, 7, RValue::String("hi"), out);
  // One byte of kind, four of number, one flag, four of length and the two characters of "hi" make
  // 12.
  ASSERT_EQ(n, 1u + 4 + 1 + 4 + 2);
  RPacket p;
  ASSERT_TRUE(DecodePacket(out, n, p));
  EXPECT_EQ(p.kind, kPacketMessage);
  EXPECT_EQ(p.number, 7);
  EXPECT_TRUE(p.is_string);
  EXPECT_EQ(p.text, "hi");

  const std::size_t m = EncodePacket(kPacketData, 1000000, RValue::Real(-2.25), out);
  // A real needs no length: 6 header bytes and 8 for the double make 14.
  ASSERT_EQ(m, 14u);
  ASSERT_TRUE(DecodePacket(out, m, p));
  EXPECT_EQ(p.kind, kPacketData);
  EXPECT_EQ(p.number, 1000000);
  EXPECT_FALSE(p.is_string);
  EXPECT_EQ(p.real, -2.25);
}

TEST(Packet, TheLongestStringFillsTheLargestPacketAndLongerStringsAreCut) {
  std::vector<std::uint8_t> out(kPacketMaxSize);
  const std::string long_text(40000, 'a');
  const std::size_t n = EncodePacket(kPacketMessage, 1, RValue::String(long_text), out.data());
  // 32010 is the 10 bytes of header and length plus 32000 characters, so the 40000-character
  // string is cut to 32000.
  EXPECT_EQ(n, 32010u);
  RPacket p;
  ASSERT_TRUE(DecodePacket(out.data(), n, p));
  EXPECT_EQ(p.text.size(), 32000u);
}

TEST(Packet, OnlyWholeAndSanePacketsAreDecoded) {
  struct Case {
    const char* what;
    Bytes bytes;
    bool sane;
  };
  Bytes trailing = RealPacket(kPacketMessage, 1);
  trailing.push_back(0);
  // A string's length must match the bytes left exactly and be at most 32000; data packets take an
  // index from 0 to 1000000, while a message's number may be negative.
  const Case cases[] = {
      {"empty", {}, false},
      {"header cut short", Bytes{1, 0, 0, 0}, false},
      {"header only", Header(kPacketMessage, 1, 0), false},
      {"kind 2", RealPacket(2, 1), false},
      {"kind 255", RealPacket(255, 1), false},
      {"is-string 2",
       [] {
         Bytes b = RealPacket(kPacketMessage, 1);
         // Offset 5 is the is-string flag, and 2 is neither 0 nor 1.
         b[5] = 2;
         return b;
       }(),
       false},
      {"real of 7 bytes", RealPacket(kPacketMessage, 1, 7), false},
      {"real of 9 bytes", trailing, false},
      {"string without its length", Header(kPacketMessage, 1, 1), false},
      {"string length cut short",
       [] {
         Bytes b = Header(kPacketMessage, 1, 1);
         // A single byte where the four-byte length should be.
         b.push_back(3);
         return b;
       }(),
       false},
      {"negative length", StringPacket(kPacketMessage, 1, -1, 0), false},
      {"most negative length", StringPacket(kPacketMessage, 1, INT32_MIN, 0), false},
      {"length past the end", StringPacket(kPacketMessage, 1, 5, 4), false},
      {"bytes past the length", StringPacket(kPacketMessage, 1, 3, 4), false},
      {"length 32001", StringPacket(kPacketMessage, 1, 32001, 32001), false},
      {"length 32000", StringPacket(kPacketMessage, 1, 32000, 32000), true},
      {"empty string", StringPacket(kPacketMessage, 1, 0, 0), true},
      {"index -1", RealPacket(kPacketData, -1), false},
      {"index 1000001", RealPacket(kPacketData, 1000001), false},
      {"index of a string update out of range", StringPacket(kPacketData, INT32_MAX, 1, 1), false},
      {"index 0", RealPacket(kPacketData, 0), true},
      {"index 1000000", StringPacket(kPacketData, 1000000, 2, 2), true},
      {"negative message id", RealPacket(kPacketMessage, -5), true},
  };
  for (const Case& c : cases) {
    // A fresh packet for each case, so one case's decoding cannot carry into the next.
    RPacket p;
    EXPECT_EQ(DecodePacket(c.bytes.data(), c.bytes.size(), p), c.sane) << c.what;
  }
}

TEST(MessageQueue, AFullQueueIsCompactedFirstAndDropsWhatStillDoesNotFit) {
  CMessageQueue q;
  // Fills the queue with ids 0 to kCapacity - 1.
  for (std::size_t i = 0; i < CMessageQueue::kCapacity; ++i)
    ASSERT_TRUE(q.Add(2, static_cast<std::int32_t>(i), RValue::Real(0)));
  // Nothing has been taken yet, so no room can be made and the add fails.
  EXPECT_FALSE(q.Add(2, -1, RValue::Real(0)));  // full, nothing taken: lost
  RMessageRecord taken;
  ASSERT_TRUE(q.Take({}, taken));
  // The two takes return ids 0 and 1, oldest first.
  ASSERT_TRUE(q.Take({}, taken));
  EXPECT_EQ(taken.id, 1);
  // The add compacts away the two taken records before storing, leaving kCapacity - 2 old ones
  // plus this one.
  EXPECT_TRUE(q.Add(3, 5000, RValue::String("late")));  // the two taken are dropped
  EXPECT_EQ(q.Size(), CMessageQueue::kCapacity - 1);
  EXPECT_EQ(q.Count({}), CMessageQueue::kCapacity - 1);
  ASSERT_TRUE(q.Take({}, taken));
  // The first untaken record, id 2, comes next.
  EXPECT_EQ(taken.id, 2);  // the order stays
}

TEST(MessageQueue, FiltersTakeCountAndClearByPlayer) {
  CMessageQueue q;
  q.Add(2, 1, RValue::Real(10));
  q.Add(3, 2, RValue::Real(20));
  q.Add(2, 3, RValue::String("x"));
  RMessageRecord taken;
  // With the first field true and player 0 no record matches; with it false only records from that
  // sender match, and an empty filter matches all.
  const RPlayerFilter nobody{true, 0};
  EXPECT_FALSE(q.Take(nobody, taken));
  EXPECT_EQ(q.Count(nobody), 0u);
  const RPlayerFilter from3{false, 3};
  ASSERT_TRUE(q.Take(from3, taken));
  EXPECT_EQ(taken.id, 2);
  EXPECT_EQ(taken.sender, 3u);
  EXPECT_EQ(q.Count({}), 2u);
  EXPECT_EQ(q.Count(from3), 0u);
  // Both records left come from player 2, so clearing by that player empties the queue.
  q.Clear({false, 2});
  EXPECT_EQ(q.Size(), 0u);
  EXPECT_FALSE(q.Take({}, taken));
}

TEST(SharedData, GrowsOnDemandWithinItsIndices) {
  CSharedData d;
  // Indices outside 0 to 1000000 are refused without growing the store.
  EXPECT_FALSE(d.Set(1000001, RValue::Real(1)));
  EXPECT_FALSE(d.Set(-1, RValue::Real(1)));
  EXPECT_EQ(d.Size(), 0u);
  EXPECT_TRUE(d.Set(10, RValue::String("s")));
  // Setting index 10 grows the store to 11 slots; the slots before it read as the real 0.
  EXPECT_EQ(d.Size(), 11u);
  EXPECT_EQ(d.Get(10).str.view(), "s");
  EXPECT_TRUE(d.Get(3).IsReal());
  EXPECT_EQ(d.Get(3).real, 0.0);
  // In range but never set, and out of range, both read as the real 0.
  EXPECT_EQ(d.Get(999999).real, 0.0);
  EXPECT_EQ(d.Get(-4).real, 0.0);
}

TEST(SharedData, LongStringsAtManyIndicesStopAtTheBudget) {
  CSharedData d;
  const RValue longest = RValue::String(std::string(kPacketMaxString, 'x'));
  std::int64_t stored = 0;
  while (d.Set(stored, longest)) ++stored;
  // Only as many longest strings fit as the integer quotient of the budget by kPacketMaxString.
  EXPECT_EQ(stored, static_cast<std::int64_t>(CSharedData::kStringBudget / kPacketMaxString));
  EXPECT_TRUE(d.Get(stored).IsReal());     // the refused one left nothing behind
  // Replacing the string at index 0 by a real frees its bytes, room for exactly one more longest
  // string.
  EXPECT_TRUE(d.Set(0, RValue::Real(1)));  // overwriting gives its bytes back
  EXPECT_TRUE(d.Set(stored, longest));
  EXPECT_FALSE(d.Set(stored + 1, longest));
}

}  // namespace

namespace {

TEST(Connection, OneConnectionAtATimeAndASessionOfOne) {
  const std::string address = "127.0.0.1:" + std::to_string(encore_test::FreeUdpPort());
  // A port that is not a number, or above 65535, is refused and leaves no connection.
  EXPECT_FALSE(MplayInitTcpip("127.0.0.1:port"));
  EXPECT_FALSE(MplayInitTcpip("127.0.0.1:70000"));
  EXPECT_EQ(MplayConnectStatus(), kConnectNone);
  ASSERT_TRUE(MplayInitTcpip(address));
  EXPECT_FALSE(MplayInitTcpip(address));
  EXPECT_EQ(MplayConnectStatus(), kConnectTcpip);
  EXPECT_EQ(MplayPlayerFind(), 0);  // no session yet
  // Sending fails before a session exists.
  EXPECT_FALSE(MplayMessageSend(RValue::Real(0), 1, RValue::Real(1), true));

  ASSERT_TRUE(MplaySessionCreate("solo", 0, "alone"));
  EXPECT_FALSE(MplaySessionCreate("again", 0, "alone"));
  EXPECT_EQ(MplaySessionStatus(), kSessionCreated);
  // The creator is the session's one player, at index 0 with id 1.
  ASSERT_EQ(MplayPlayerFind(), 1);
  EXPECT_EQ(MplayPlayerName(0), "alone");
  EXPECT_EQ(MplayPlayerId(0), 1u);
  // An index past the players gives an empty name, and a negative one gives id 0.
  EXPECT_EQ(MplayPlayerName(1), "");
  EXPECT_EQ(MplayPlayerId(-1), 0u);
  EXPECT_FALSE(MplayDataWrite(1000001, RValue::Real(5)));
  EXPECT_EQ(MplayDataRead(1000001).real, 0.0);
  EXPECT_TRUE(MplayDataWrite(4, RValue::String("kept")));  // to every other player: none
  EXPECT_EQ(MplayDataRead(4).str.view(), "kept");
  EXPECT_TRUE(MplayMessageSend(RValue::Real(0), 1, RValue::Real(1), false));
  // Only the target 0 is accepted; 9 and a name no player has are refused.
  EXPECT_FALSE(MplayMessageSend(RValue::Real(9), 1, RValue::Real(1), false));
  EXPECT_FALSE(MplayMessageSend(RValue::String("nobody"), 1, RValue::Real(1), false));
  EXPECT_FALSE(MplayMessageReceive(RValue::String("nobody")));
  EXPECT_FALSE(MplayMessageReceive(RValue::Real(-1)));

  // Ending drops the connection, the session and its shared data, and the same address can be
  // opened again.
  MplayEnd();
  EXPECT_EQ(MplayConnectStatus(), kConnectNone);
  EXPECT_EQ(MplaySessionStatus(), kSessionNone);
  EXPECT_EQ(MplayDataRead(4).real, 0.0);  // read without a session
  ASSERT_TRUE(MplayInitTcpip(address));   // again after the end
  MplayEnd();
}

}  // namespace
