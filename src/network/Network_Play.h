// Network play between Encore players: the connection, the session with its
// players, the message queue and the shared data of the mplay_ functions.
//
// The host of a session listens on a port fixed for Encore (kPlayPort, or
// $ENCORE_MPLAY_PORT, or the port given with the address), answers the
// queries that find sessions of the same game, gives each joining player an
// id (the host is 1, then 2, 3, ... never reused in a session) and tells it
// who else is in the session; the newcomer then connects to each of them, so
// every player talks to every other directly. Game packets travel in the
// format of Network_Packet.h. Nothing here reports an error: a failure shows
// as false, 0 or an empty string, and a peer's bad bytes are dropped.
//
// The network is serviced once per step without waiting (MplayService), and
// again before anything reads messages or shared data.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "code/Variable_Value.h"

// The port sessions are hosted on unless $ENCORE_MPLAY_PORT or the address
// given to mplay_init_tcpip names another.
constexpr std::uint16_t kPlayPort = 6510;

enum : std::int32_t {
  kConnectNone = 0,
  kConnectIpx = 1,
  kConnectTcpip = 2,
  kConnectModem = 3,
  kConnectSerial = 4
};
enum : std::int32_t { kSessionNone = 0, kSessionCreated = 1, kSessionJoined = 2 };

// Which senders a receive, count or clear is about: every player, the player
// of one id, or nobody.
struct RPlayerFilter {
  bool nobody = false;
  std::uint32_t id = 0;  // 0: every player
  bool Matches(std::uint32_t sender) const { return !nobody && (id == 0 || id == sender); }
};

struct RMessageRecord {
  std::uint32_t sender = 0;
  std::int32_t id = 0;
  RValue value;
  bool taken = false;
};

// The received messages in arrival order, at most kCapacity of them. Taken
// messages stay until the queue is compacted: when a message arrives at a
// full queue, and by Clear.
class CMessageQueue {
 public:
  static constexpr std::size_t kCapacity = 4000;
  CMessageQueue() { records_.reserve(kCapacity); }
  // Appends a message; false when the queue is full even after compacting
  // (the message is lost).
  bool Add(std::uint32_t sender, std::int32_t id, RValue value);
  // Takes the first untaken matching message from the read position on.
  bool Take(const RPlayerFilter& filter, RMessageRecord& taken);
  std::size_t Count(const RPlayerFilter& filter) const;
  // Marks every matching message taken, then compacts.
  void Clear(const RPlayerFilter& filter);
  std::size_t Size() const { return records_.size(); }

 private:
  void Compact();
  std::vector<RMessageRecord> records_;
  std::size_t read_ = 0;  // every record before it is taken
};

// The shared values, indexed 0..kSharedDataMaxIndex, grown on demand; a
// value never written reads as real 0. The strings it holds together stay
// within kStringBudget bytes, so that peers writing long strings at many
// indices cannot take all memory: a value that would go past it is refused.
class CSharedData {
 public:
  static constexpr std::size_t kStringBudget = 64u << 20;
  // Whether Set would store the value.
  bool Fits(std::int64_t index, const RValue& value) const;
  bool Set(std::int64_t index, const RValue& value);
  RValue Get(std::int64_t index) const;
  std::size_t Size() const { return values_.size(); }

 private:
  std::vector<RValue> values_;
  std::size_t string_bytes_ = 0;
};

// Connections.
bool MplayInitTcpip(std::string_view address);
std::int32_t MplayConnectStatus();
void MplayEnd();
std::string MplayIpAddress();

// Sessions.
void MplaySessionMode(bool migrate);
bool MplaySessionCreate(std::string_view name, std::int64_t max_players,
                        std::string_view player_name);
std::int32_t MplaySessionFind();
std::string MplaySessionName(std::int64_t position);
bool MplaySessionJoin(std::int64_t position, std::string_view player_name);
std::int32_t MplaySessionStatus();
void MplaySessionEnd();

// Players.
std::int32_t MplayPlayerFind();
std::string MplayPlayerName(std::int64_t position);
std::uint32_t MplayPlayerId(std::int64_t position);

// Shared data.
bool MplayDataWrite(std::int64_t index, const RValue& value);
RValue MplayDataRead(std::int64_t index);
void MplayDataMode(bool guaranteed);

// Messages. `player` and `filter` are an id (a real) or a player's name.
bool MplayMessageSend(const RValue& player, std::int32_t id, const RValue& value, bool guaranteed);
bool MplayMessageReceive(const RValue& filter);
const RMessageRecord& MplayCurrentMessage();
std::string MplayMessageName();
std::int32_t MplayMessageCount(const RValue& filter);
void MplayMessageClear(const RValue& filter);

// Receives what has arrived, without waiting.
void MplayService();
// Leaves the session and closes the connection as the program ends.
void MplayShutdown();

// Sends bytes as they stand on a channel (0 the game's packets, 1 the
// session's own) to every other player of the session: the way tests play a
// peer that sends packets no Encore player would.
bool MplaySendRaw(std::uint8_t channel, const std::uint8_t* data, std::size_t size, bool reliable);
