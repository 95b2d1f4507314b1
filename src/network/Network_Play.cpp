/*
 * Runs multiplayer sessions over the platform network layer. The creator opens a listening host
 * that answers session queries. A joiner connects to it, gets a welcome listing the other players,
 * and connects to each of them directly. All state sits in one RPlayState reached through State().
 * Drain() pumps incoming events into the message queue and the shared data, and the public reads
 * drain first so they see what has arrived. Session control messages are length-checked through
 * RReader and RWriter, while game values use the packet codec on the game channel. MplayInitTcpip
 * must succeed before a session can be created or found.
 */
#include "network/Network_Play.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "code/Code_Arguments.h"
#include "data/Option_Main.h"
#include "network/Network_Packet.h"
#include "platform/Platform_Net.h"

// --- The message queue --------------------------------------------------------

bool CMessageQueue::Add(std::uint32_t sender, std::int32_t id, RValue value) {
  // When the queue is full, the records already taken are dropped first; a message is lost only
  // when all kCapacity records are still unread.
  if (records_.size() >= kCapacity) Compact();
  if (records_.size() >= kCapacity) return false;
  records_.push_back({sender, id, std::move(value), false});
  return true;
}

// The scan starts at read_, because every record before it is taken. It takes the oldest untaken
// record whose sender passes the filter.
bool CMessageQueue::Take(const RPlayerFilter& filter, RMessageRecord& taken) {
  for (std::size_t i = read_; i < records_.size(); ++i) {
    RMessageRecord& r = records_[i];
    if (r.taken || !filter.Matches(r.sender)) continue;
    // read_ only moves past a run of taken records at the front. With records A B C and only B
    // taken, read_ stays on A.
    r.taken = true;
    taken = r;
    while (read_ < records_.size() && records_[read_].taken) ++read_;
    return true;
  }
  return false;
}

// Counts only the untaken records whose sender passes the filter, starting at read_ for the same
// reason as Take.
std::size_t CMessageQueue::Count(const RPlayerFilter& filter) const {
  std::size_t n = 0;
  for (std::size_t i = read_; i < records_.size(); ++i)
    if (!records_[i].taken && filter.Matches(records_[i].sender)) ++n;
  return n;
}

// Marks every matching record as taken, whether or not it was read, and then removes all taken
// records at once.
void CMessageQueue::Clear(const RPlayerFilter& filter) {
  for (RMessageRecord& r : records_)
    if (filter.Matches(r.sender)) r.taken = true;
  Compact();
}

// After the taken records are removed, the first remaining record is untaken, which is why read_
// can restart at 0.
void CMessageQueue::Compact() {
  std::erase_if(records_, [](const RMessageRecord& r) { return r.taken; });
  read_ = 0;
}

// --- The shared data ------------------------------------------------------------

bool CSharedData::Fits(std::int64_t index, const RValue& value) const {
  // The budget counts the string bytes of every stored value. With 100 bytes stored and a 30-byte
  // string at this index, writing a 50-byte string there makes the total 120.
  if (index < 0 || index > kSharedDataMaxIndex) return false;
  const RValue old = Get(index);
  return string_bytes_ - old.str.size() + value.str.size() <= kStringBudget;
}

bool CSharedData::Set(std::int64_t index, const RValue& value) {
  if (!Fits(index, value)) return false;
  const auto at = static_cast<std::size_t>(index);
  // The vector grows to the highest index written; slots that were never written hold a default
  // RValue.
  if (at >= values_.size()) values_.resize(at + 1);
  // The running total swaps the old slot's string bytes for the new ones, so it stays equal to
  // what Fits measured.
  string_bytes_ = string_bytes_ - values_[at].str.size() + value.str.size();
  values_[at] = value;
  return true;
}

RValue CSharedData::Get(std::int64_t index) const {
  // A negative index, or one past the written slots, reads as a default RValue.
  if (index < 0 || static_cast<std::uint64_t>(index) >= values_.size()) return RValue();
  return values_[static_cast<std::size_t>(index)];
}

namespace {

// The session's own messages, on channel 1. Names travel with a one-byte
// length, so player and session names are cut to 255 bytes.
constexpr std::uint8_t kChannelGame = 0;
constexpr std::uint8_t kChannelSession = 1;
constexpr std::uint8_t kJoin = 'J';     // guid[16], name
constexpr std::uint8_t kWelcome = 'W';  // your id, host id, migrates, count, players
constexpr std::uint8_t kRefuse = 'R';
constexpr std::uint8_t kHello = 'H';  // id, name
constexpr std::size_t kMaxName = 255;

// The query that finds sessions, and its answer.
constexpr char kQueryMagic[8] = {'E', 'N', 'C', 'O', 'R', 'E', 'Q', '1'};
constexpr char kAnswerMagic[8] = {'E', 'N', 'C', 'O', 'R', 'E', 'A', '1'};
// A find collects answers for 1 second. A join gives the host 5 seconds to connect and send its
// welcome.
constexpr std::uint32_t kFindTimeoutMs = 1000;
constexpr std::uint32_t kJoinTimeoutMs = 5000;
// Events handled by one service call, so that a flood cannot hold the step.
constexpr int kMaxEventsPerService = 4096;

// Another player of the session: the id the host gave it, its name, and the peer this process
// reaches it through.
struct RRemotePlayer {
  std::uint32_t id = 0;
  std::string name;
  NetPeer* peer = nullptr;
};

// A session that answered a find: where its host listens, and the name MplaySessionName returns.
struct RFoundSession {
  std::uint32_t address = 0;
  std::uint16_t port = 0;
  std::string name;
};

// max_players of 0 puts no limit of its own on joins; only the platform's peer limit applies then.
struct RPlayState {
  std::int32_t connection = kConnectNone;
  std::int32_t session = kSessionNone;
  bool migrate = false;         // sessions created from now on migrate their host
  bool data_guaranteed = true;  // shared-data updates are sent reliably
  std::string address;          // of the connection; empty: the local network
  std::uint16_t port = kPlayPort;

  // The local network endpoint, open only between creating or joining a session and its end; every
  // peer in players belongs to it.
  NetHost* host = nullptr;
  // own_id is 1 for the creator and comes from the welcome for a joiner; MplaySessionEnd resets it
  // to 0.
  std::uint32_t own_id = 0;
  std::string own_name;
  std::uint32_t host_id = 0;  // 0: the session has no host any more
  bool session_migrates = false;
  // The host hands out this id to the next joiner. Other players raise it from hellos and when
  // they take over as host, so a new host does not reuse an id.
  std::uint32_t next_id = 1;
  std::int64_t max_players = 0;
  std::string session_name;
  std::vector<RRemotePlayer> players;  // every other player of the session

  std::vector<RFoundSession> found;
  std::vector<std::pair<std::uint32_t, std::string>> list;  // mplay_player_find's
  CMessageQueue queue;
  // The message last taken by MplayMessageReceive; MplayCurrentMessage and MplayMessageName read
  // it.
  RMessageRecord current;
  CSharedData data;
  // Every outgoing game packet is encoded here before it is sent; the buffer is sized for the
  // largest packet.
  std::array<std::uint8_t, kPacketMaxSize> out{};
};

// A function-local static, so the state is built on first use.
RPlayState& State() {
  static RPlayState state;
  return state;
}

std::string CutName(std::string_view name) { return std::string(name.substr(0, kMaxName)); }

// Reads the session's messages with every length checked.
class RReader {
 public:
  // A read that would run past the end sets fail_. Done() then stays false, so a chain of reads
  // joined by && stops at the first short field.
  RReader(const std::uint8_t* data, std::size_t size) : p_(data), end_(data + size) {}
  bool U8(std::uint8_t& v) {
    if (end_ - p_ < 1) return fail_ = true, false;
    v = *p_++;
    return true;
  }
  bool U16(std::uint16_t& v) {
    if (end_ - p_ < 2) return fail_ = true, false;
    v = static_cast<std::uint16_t>(p_[0] | p_[1] << 8);
    p_ += 2;
    return true;
  }
  bool U32(std::uint32_t& v) {
    if (end_ - p_ < 4) return fail_ = true, false;
    v = static_cast<std::uint32_t>(p_[0]) | static_cast<std::uint32_t>(p_[1]) << 8 |
        static_cast<std::uint32_t>(p_[2]) << 16 | static_cast<std::uint32_t>(p_[3]) << 24;
    p_ += 4;
    return true;
  }
  bool Bytes(std::size_t n, const std::uint8_t*& at) {
    if (static_cast<std::size_t>(end_ - p_) < n) return fail_ = true, false;
    at = p_;
    p_ += n;
    return true;
  }
  // A name is a one-byte length followed by that many bytes, so it is never longer than 255.
  bool Name(std::string& name) {
    std::uint8_t n = 0;
    const std::uint8_t* at = nullptr;
    if (!U8(n) || !Bytes(n, at)) return false;
    name.assign(reinterpret_cast<const char*>(at), n);
    return true;
  }
  // A message is accepted only when it was read to its last byte; trailing bytes reject it.
  bool Done() const { return !fail_ && p_ == end_; }

 private:
  const std::uint8_t* p_;
  const std::uint8_t* end_;
  bool fail_ = false;
};

class RWriter {
 public:
  // The vector is cleared on construction, so each writer starts a fresh message.
  explicit RWriter(std::vector<std::uint8_t>& out) : out_(out) { out_.clear(); }
  void U8(std::uint8_t v) { out_.push_back(v); }
  void U16(std::uint16_t v) {
    U8(static_cast<std::uint8_t>(v));
    U8(static_cast<std::uint8_t>(v >> 8));
  }
  void U32(std::uint32_t v) {
    for (int i = 0; i < 4; ++i) U8(static_cast<std::uint8_t>(v >> (8 * i)));
  }
  void Bytes(const void* data, std::size_t n) {
    const auto* p = static_cast<const std::uint8_t*>(data);
    out_.insert(out_.end(), p, p + n);
  }
  void Name(std::string_view name) {
    const std::size_t n = std::min(name.size(), kMaxName);
    U8(static_cast<std::uint8_t>(n));
    Bytes(name.data(), n);
  }

 private:
  std::vector<std::uint8_t>& out_;
};

// Control messages always go reliably on the session channel.
bool SendControl(NetPeer* peer, const std::vector<std::uint8_t>& bytes) {
  return PlatformNetSend(peer, kChannelSession, bytes.data(), bytes.size(), true);
}

RRemotePlayer* PlayerOfPeer(const NetPeer* peer) {
  for (RRemotePlayer& p : State().players)
    if (p.peer == peer) return &p;
  return nullptr;
}

RRemotePlayer* PlayerOfId(std::uint32_t id) {
  for (RRemotePlayer& p : State().players)
    if (p.id == id) return &p;
  return nullptr;
}

// A player is host only inside a session, with an id, and when that id is the one recorded as
// host.
bool IsHost() {
  const RPlayState& s = State();
  return s.session != kSessionNone && s.own_id != 0 && s.host_id == s.own_id;
}

// Answers a query for sessions of this game while this player hosts one.
std::size_t AnswerQuery(const std::uint8_t* query, std::size_t size, std::uint8_t* out,
                        std::size_t capacity) {
  // The host answers only a query that is exactly the magic followed by this game's guid. The
  // answer is the magic, the guid, the player count and the session name. Otherwise, or when the
  // answer would not fit, it returns 0.
  const RPlayState& s = State();
  if (!IsHost() || size != sizeof kQueryMagic + g_game_guid.size() ||
      std::memcmp(query + sizeof kQueryMagic, g_game_guid.data(), g_game_guid.size()) != 0)
    return 0;
  std::vector<std::uint8_t> answer;
  RWriter w(answer);
  w.Bytes(kAnswerMagic, sizeof kAnswerMagic);
  w.Bytes(g_game_guid.data(), g_game_guid.size());
  // The count includes the host itself, hence + 1.
  w.U16(static_cast<std::uint16_t>(s.players.size() + 1));
  w.Name(s.session_name);
  if (answer.size() > capacity) return 0;
  std::memcpy(out, answer.data(), answer.size());
  return answer.size();
}

// A new host chosen by every remaining player alike: the lowest id.
void HostLeft() {
  // Without migration, host_id drops to 0. IsHost is then false for everyone, so every later join
  // is refused.
  RPlayState& s = State();
  if (!s.session_migrates) {
    s.host_id = 0;
    return;
  }
  // Both bounds start at this player's own id, so a player left alone becomes host.
  std::uint32_t lowest = s.own_id, highest = s.own_id;
  for (const RRemotePlayer& p : s.players) {
    lowest = std::min(lowest, p.id);
    highest = std::max(highest, p.id);
  }
  s.host_id = lowest;
  // A new host moves next_id past every id it knows: with own id 2 and others 3 and 5, next_id
  // becomes at least 6.
  if (lowest == s.own_id) s.next_id = std::max(s.next_id, highest + 1);
}

void HandleJoin(NetPeer* peer, RReader& in) {
  RPlayState& s = State();
  const std::uint8_t* guid = nullptr;
  std::string name;
  // A join is the guid followed by the name; a malformed join is ignored without any answer.
  if (!in.Bytes(g_game_guid.size(), guid) || !in.Name(name) || !in.Done()) return;
  std::vector<std::uint8_t> bytes;
  RWriter w(bytes);
  // The host counts itself. With max_players 4 and 3 others present, 3 + 1 >= 4, so the join is
  // refused.
  const bool full =
      (s.max_players > 0 && static_cast<std::int64_t>(s.players.size()) + 1 >= s.max_players) ||
      s.players.size() + 1 >= kNetMaxPeers;
  if (!IsHost() || full || s.next_id == 0 ||
      std::memcmp(guid, g_game_guid.data(), g_game_guid.size()) != 0) {
    w.U8(kRefuse);
    SendControl(peer, bytes);
    PlatformNetDisconnect(peer);
    return;
  }
  // The welcome lists the host first, with address 0 and port 0, because the joiner already
  // reaches it through this connection. Then it lists each other player with the address and port
  // the host sees it at.
  const std::uint32_t id = s.next_id++;
  w.U8(kWelcome);
  w.U32(id);
  w.U32(s.own_id);
  w.U8(s.session_migrates ? 1 : 0);
  w.U8(static_cast<std::uint8_t>(s.players.size() + 1));
  w.U32(s.own_id);
  w.U32(0);
  w.U16(0);
  w.Name(s.own_name);
  for (const RRemotePlayer& p : s.players) {
    w.U32(p.id);
    w.U32(PlatformNetPeerAddress(p.peer));
    w.U16(PlatformNetPeerPort(p.peer));
    w.Name(p.name);
  }
  // The joiner is recorded only once its welcome was handed to the send; if that send fails, the
  // joiner stays unknown.
  if (!SendControl(peer, bytes)) return;
  s.players.push_back({id, name, peer});
}

// The host's answer to a join: this player's id and every player to connect to.
bool HandleWelcome(NetPeer* host_peer, RReader& in) {
  RPlayState& s = State();
  std::uint32_t own = 0, host = 0;
  std::uint8_t migrates = 0, count = 0;
  // Both ids must be nonzero and must differ from each other.
  if (!in.U32(own) || !in.U32(host) || !in.U8(migrates) || !in.U8(count) || own == 0 || host == 0 ||
      own == host)
    return false;
  std::vector<RRemotePlayer> players;
  std::vector<std::pair<std::uint32_t, std::uint16_t>> addresses;
  // Every listed player is read before any state changes, so a malformed welcome leaves the state
  // as it was.
  for (int i = 0; i < count; ++i) {
    RRemotePlayer p;
    std::uint32_t address = 0;
    std::uint16_t port = 0;
    if (!in.U32(p.id) || !in.U32(address) || !in.U16(port) || !in.Name(p.name)) return false;
    if (p.id == 0 || p.id == own) return false;
    players.push_back(std::move(p));
    addresses.emplace_back(address, port);
  }
  if (!in.Done()) return false;
  s.own_id = own;
  s.host_id = host;
  s.session_migrates = migrates != 0;
  s.players.clear();
  for (std::size_t i = 0; i < players.size(); ++i) {
    // A duplicated id in the list is kept only once.
    if (PlayerOfId(players[i].id)) continue;
    // The host entry reuses the existing peer. Every other player gets a new connection, whose
    // kConnect event later sends it a hello. A player whose connection cannot be started is left
    // out.
    if (players[i].id == host) {
      players[i].peer = host_peer;
    } else {
      players[i].peer = PlatformNetConnect(s.host, addresses[i].first, addresses[i].second);
      if (!players[i].peer) continue;
    }
    s.players.push_back(std::move(players[i]));
  }
  return true;
}

// A player that connected after reading its own welcome announces itself here. Zero ids, this
// player's own id, known ids and peers already bound are ignored.
void HandleHello(NetPeer* peer, RReader& in) {
  RPlayState& s = State();
  std::uint32_t id = 0;
  std::string name;
  if (!in.U32(id) || !in.Name(name) || !in.Done()) return;
  if (id == 0 || id == s.own_id || PlayerOfId(id) || PlayerOfPeer(peer)) return;
  s.players.push_back({id, std::move(name), peer});
  // This keeps next_id past every id seen, so the id is not handed out again if this player
  // becomes host.
  s.next_id = std::max(s.next_id, id + 1);
}

void SendHello(NetPeer* peer) {
  std::vector<std::uint8_t> bytes;
  RWriter w(bytes);
  w.U8(kHello);
  w.U32(State().own_id);
  w.Name(State().own_name);
  SendControl(peer, bytes);
}

// Packets from a peer bound to no player, and packets that fail to decode, are dropped. A message
// is queued under the sender's id; a shared-data update is stored locally without being passed on.
void HandleGamePacket(NetPeer* peer, const std::uint8_t* data, std::size_t size) {
  RPlayState& s = State();
  const RRemotePlayer* sender = PlayerOfPeer(peer);
  RPacket packet;
  if (!sender || !DecodePacket(data, size, packet)) return;
  RValue value = packet.is_string ? RValue::String(packet.text) : RValue::Real(packet.real);
  if (packet.kind == kPacketMessage)
    s.queue.Add(sender->id, packet.number, std::move(value));
  else
    s.data.Set(packet.number, value);
}

void HandleEvent(const NetEvent& event) {
  RPlayState& s = State();
  switch (event.kind) {
    case NetEvent::kConnect:
      // A connection this player opened to a player the host named.
      if (PlayerOfPeer(event.peer)) SendHello(event.peer);
      return;
    case NetEvent::kDisconnect: {
      // The id is copied before erase_if, because gone points into the vector that erase_if
      // shifts.
      const RRemotePlayer* gone = PlayerOfPeer(event.peer);
      if (!gone) return;
      const std::uint32_t id = gone->id;
      std::erase_if(s.players, [&](const RRemotePlayer& p) { return p.peer == event.peer; });
      if (id == s.host_id) HostLeft();
      return;
    }
    case NetEvent::kReceive:
      break;
  }
  if (event.channel == kChannelGame) {
    HandleGamePacket(event.peer, event.data, event.size);
    return;
  }
  // On the session channel, the first byte is the message type and the reader gets the rest.
  if (event.channel != kChannelSession || event.size < 1) return;
  RReader in(event.data + 1, event.size - 1);
  // A join from a peer already bound to a player is ignored. Welcomes and refusals are read only
  // inside MplaySessionJoin's loop.
  if (event.data[0] == kJoin && !PlayerOfPeer(event.peer)) HandleJoin(event.peer, in);
  if (event.data[0] == kHello) HandleHello(event.peer, in);
}

void Drain() {
  RPlayState& s = State();
  if (!s.host) return;
  NetEvent event;
  // Events are polled without waiting (timeout 0), and s.host is checked again before each one.
  for (int i = 0; i < kMaxEventsPerService && s.host && PlatformNetService(s.host, event, 0); ++i)
    HandleEvent(event);
  if (s.host) PlatformNetFlush(s.host);
}

// The port of "host:port", or of the environment, or Encore's own.
bool SplitAddress(std::string_view text, std::string& address, std::uint16_t& port) {
  // The environment variable sets the port only when it is all digits in 1..65535, and a port in
  // the text overrides it. "name:7000" gives "name" and 7000, while "name:" and "name:0" are
  // rejected. The port follows the last colon.
  port = kPlayPort;
  if (const char* env = std::getenv("ENCORE_MPLAY_PORT")) {
    unsigned value = 0;
    const std::string_view digits(env);
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (ec == std::errc() && end == digits.data() + digits.size() && value > 0 && value <= 65535)
      port = static_cast<std::uint16_t>(value);
  }
  address = std::string(text);
  const std::size_t colon = text.rfind(':');
  // Without a colon, the whole text is the address, and the port is the default or the
  // environment's.
  if (colon == std::string_view::npos) return true;
  const std::string_view digits = text.substr(colon + 1);
  unsigned value = 0;
  const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  if (ec != std::errc() || end != digits.data() + digits.size() || value == 0 || value > 65535)
    return false;
  port = static_cast<std::uint16_t>(value);
  address = std::string(text.substr(0, colon));
  return true;
}

// The list has this player first, then the others by ascending id; it is empty outside a session.
void RebuildList() {
  RPlayState& s = State();
  s.list.clear();
  if (s.session == kSessionNone) return;
  s.list.emplace_back(s.own_id, s.own_name);
  std::vector<const RRemotePlayer*> others;
  for (const RRemotePlayer& p : s.players) others.push_back(&p);
  std::sort(others.begin(), others.end(),
            [](const RRemotePlayer* a, const RRemotePlayer* b) { return a->id < b->id; });
  for (const RRemotePlayer* p : others) s.list.emplace_back(p->id, p->name);
}

// The player a name names in a fresh player list; 0 when none does.
std::uint32_t IdOfName(std::string_view name) {
  // Because this player comes first in the list, a name shared with this player resolves to this
  // player's own id.
  RebuildList();
  for (const auto& [id, n] : State().list)
    if (n == name) return id;
  return 0;
}

// The filter of an argument: an id, or a player's name; false for an unknown
// name.
bool FilterOf(const RValue& arg, RPlayerFilter& filter) {
  if (arg.IsString()) {
    filter.id = IdOfName(ArgString(arg));
    return filter.id != 0;
  }
  // A number outside the uint32 range does not fail; it sets nobody, with id 0.
  const std::int64_t id = ArgInt64(arg);
  filter.nobody = id < 0 || id > std::numeric_limits<std::uint32_t>::max();
  filter.id = filter.nobody ? 0 : static_cast<std::uint32_t>(id);
  return true;
}

// Sends a game packet to one player (id) or to all (0).
bool SendGame(std::uint32_t to, std::size_t size, bool reliable) {
  // To 0, the packet goes to every player, and ok turns false if any send fails while the others
  // still go out. A send to an unknown id fails.
  RPlayState& s = State();
  bool ok = true;
  if (to == 0) {
    for (const RRemotePlayer& p : s.players)
      if (!PlatformNetSend(p.peer, kChannelGame, s.out.data(), size, reliable)) ok = false;
  } else {
    const RRemotePlayer* p = PlayerOfId(to);
    ok = p && PlatformNetSend(p->peer, kChannelGame, s.out.data(), size, reliable);
  }
  PlatformNetFlush(s.host);
  return ok;
}

}  // namespace

// --- Connections ------------------------------------------------------------------

bool MplayInitTcpip(std::string_view address) {
  RPlayState& s = State();
  // Only one connection at a time. If the address does not split, the connection stays none even
  // though the network was started.
  if (s.connection != kConnectNone || !PlatformNetStart()) return false;
  if (!SplitAddress(address, s.address, s.port)) return false;
  s.connection = kConnectTcpip;
  return true;
}

std::int32_t MplayConnectStatus() { return State().connection; }

void MplayEnd() {
  MplaySessionEnd();
  RPlayState& s = State();
  s.connection = kConnectNone;
  s.found.clear();
}

std::string MplayIpAddress() {
  if (!PlatformNetStart()) return {};
  return PlatformNetLocalAddress();
}

// --- Sessions ---------------------------------------------------------------------

void MplaySessionMode(bool migrate) { State().migrate = migrate; }

// The host listens on the configured port with AnswerQuery hooked up for queries. The creator
// takes id 1 as host, so the first joiner gets 2. A negative max_players is stored as 0.
bool MplaySessionCreate(std::string_view name, std::int64_t max_players,
                        std::string_view player_name) {
  RPlayState& s = State();
  if (s.connection != kConnectTcpip || s.session != kSessionNone) return false;
  s.host = PlatformNetOpen(s.port, kQueryMagic, &AnswerQuery);
  if (!s.host) return false;
  s.session = kSessionCreated;
  s.session_name = CutName(name);
  s.max_players = std::max<std::int64_t>(0, max_players);
  // Migration is fixed when the session is created, from the mode set before it.
  s.session_migrates = s.migrate;
  s.own_id = 1;
  s.host_id = 1;
  s.next_id = 2;
  s.own_name = CutName(player_name);
  s.players.clear();
  return true;
}

std::int32_t MplaySessionFind() {
  RPlayState& s = State();
  s.found.clear();
  if (s.connection != kConnectTcpip) return 0;
  std::array<std::uint8_t, sizeof kQueryMagic + 16> query{};
  std::memcpy(query.data(), kQueryMagic, sizeof kQueryMagic);
  std::memcpy(query.data() + sizeof kQueryMagic, g_game_guid.data(), g_game_guid.size());
  const bool one_host = !s.address.empty();
  // Each answer that checks out and is from a new address and port is added. With a given address,
  // the callback returns false once a valid answer arrives; on the local network it returns true.
  // A malformed answer always returns true.
  PlatformNetQuery(
      s.address, s.port, query.data(), query.size(), kFindTimeoutMs,
      [&](const std::uint8_t* answer, std::size_t size, std::uint32_t address, std::uint16_t port) {
        RReader in(answer, size);
        const std::uint8_t* magic = nullptr;
        const std::uint8_t* guid = nullptr;
        std::uint16_t players = 0;
        RFoundSession found{address, port, {}};
        if (in.Bytes(sizeof kAnswerMagic, magic) &&
            std::memcmp(magic, kAnswerMagic, sizeof kAnswerMagic) == 0 &&
            in.Bytes(g_game_guid.size(), guid) &&
            std::memcmp(guid, g_game_guid.data(), g_game_guid.size()) == 0 && in.U16(players) &&
            in.Name(found.name) && in.Done()) {
          for (const RFoundSession& f : s.found)
            if (f.address == address && f.port == port) return !one_host;
          s.found.push_back(std::move(found));
          return !one_host;
        }
        return true;
      });
  return static_cast<std::int32_t>(s.found.size());
}

std::string MplaySessionName(std::int64_t position) {
  const RPlayState& s = State();
  if (position < 0 || static_cast<std::uint64_t>(position) >= s.found.size()) return {};
  return s.found[static_cast<std::size_t>(position)].name;
}

bool MplaySessionJoin(std::int64_t position, std::string_view player_name) {
  RPlayState& s = State();
  if (s.connection != kConnectTcpip || s.session != kSessionNone || position < 0 ||
      static_cast<std::uint64_t>(position) >= s.found.size())
    return false;
  const RFoundSession target = s.found[static_cast<std::size_t>(position)];
  // The joiner's endpoint opens on port 0 and answers no queries.
  s.host = PlatformNetOpen(0, nullptr, nullptr);
  if (!s.host) return false;
  NetPeer* host_peer = PlatformNetConnect(s.host, target.address, target.port);
  s.own_name = CutName(player_name);
  s.session = kSessionJoined;  // so that the welcome is taken
  bool joined = false;
  NetEvent event;
  const auto deadline =
      std::chrono::steady_clock::now() + std::chrono::milliseconds(kJoinTimeoutMs);
  // Events from other peers during the wait are skipped. The host's connect triggers the join, a
  // refusal or disconnect gives up, and a welcome is read.
  while (host_peer && !joined && std::chrono::steady_clock::now() < deadline) {
    if (!PlatformNetService(s.host, event, 20)) continue;
    if (event.peer != host_peer) continue;
    if (event.kind == NetEvent::kDisconnect) break;
    if (event.kind == NetEvent::kConnect) {
      std::vector<std::uint8_t> bytes;
      RWriter w(bytes);
      w.U8(kJoin);
      w.Bytes(g_game_guid.data(), g_game_guid.size());
      w.Name(s.own_name);
      SendControl(host_peer, bytes);
      PlatformNetFlush(s.host);
      continue;
    }
    if (event.channel != kChannelSession || event.size < 1) continue;
    if (event.data[0] == kRefuse) break;
    if (event.data[0] != kWelcome) continue;
    RReader in(event.data + 1, event.size - 1);
    // The join counts only if the welcome's host ended up among the players, bound to host_peer.
    joined = HandleWelcome(host_peer, in) && PlayerOfId(s.host_id);
    if (!joined) break;
  }
  if (!joined) {
    // A failed join ends the session, which closes the endpoint and resets the ids.
    MplaySessionEnd();
    return false;
  }
  s.session_name = target.name;
  PlatformNetFlush(s.host);
  return true;
}

std::int32_t MplaySessionStatus() { return State().session; }

// Closing the endpoint drops every peer. The found sessions, the shared data and the message queue
// are kept.
void MplaySessionEnd() {
  RPlayState& s = State();
  if (s.host) PlatformNetClose(s.host);
  s.host = nullptr;
  s.session = kSessionNone;
  s.players.clear();
  s.list.clear();
  s.own_id = 0;
  s.host_id = 0;
}

// --- Players ------------------------------------------------------------------------

std::int32_t MplayPlayerFind() {
  RPlayState& s = State();
  if (s.session == kSessionNone) return 0;
  // Draining first lets newly arrived hellos show up in the count.
  Drain();
  RebuildList();
  return static_cast<std::int32_t>(s.list.size());
}

std::string MplayPlayerName(std::int64_t position) {
  const RPlayState& s = State();
  // An out-of-range position gives an empty name; the list is the one the last RebuildList made.
  if (position < 0 || static_cast<std::uint64_t>(position) >= s.list.size()) return {};
  return s.list[static_cast<std::size_t>(position)].second;
}

std::uint32_t MplayPlayerId(std::int64_t position) {
  const RPlayState& s = State();
  if (position < 0 || static_cast<std::uint64_t>(position) >= s.list.size()) return 0;
  return s.list[static_cast<std::size_t>(position)].first;
}

// --- Shared data ----------------------------------------------------------------------

bool MplayDataWrite(std::int64_t index, const RValue& value) {
  RPlayState& s = State();
  // Fits runs before sending, so a value refused locally is never broadcast; it also keeps index
  // in 0..1000000, so the int32 cast holds. The local copy is stored only when every send
  // succeeded.
  if (s.session == kSessionNone || !s.data.Fits(index, value)) return false;
  const std::size_t size =
      EncodePacket(kPacketData, static_cast<std::int32_t>(index), value, s.out.data());
  if (!SendGame(0, size, s.data_guaranteed)) return false;
  return s.data.Set(index, value);
}

RValue MplayDataRead(std::int64_t index) {
  RPlayState& s = State();
  // Draining first applies the updates that have arrived before the value is read.
  if (s.session == kSessionNone) return RValue();
  Drain();
  return s.data.Get(index);
}

void MplayDataMode(bool guaranteed) { State().data_guaranteed = guaranteed; }

// --- Messages ---------------------------------------------------------------------------

bool MplayMessageSend(const RValue& player, std::int32_t id, const RValue& value, bool guaranteed) {
  RPlayState& s = State();
  if (s.session == kSessionNone) return false;
  std::uint32_t to = 0;
  // Player 0 sends to everyone. An unknown name, or a number outside the uint32 range, fails
  // without sending.
  if (player.IsString()) {
    to = IdOfName(ArgString(player));
    if (to == 0) return false;
  } else {
    const std::int64_t n = ArgInt64(player);
    if (n < 0 || n > std::numeric_limits<std::uint32_t>::max()) return false;
    to = static_cast<std::uint32_t>(n);
  }
  const std::size_t size = EncodePacket(kPacketMessage, id, value, s.out.data());
  return SendGame(to, size, guaranteed);
}

// An unknown player name returns false. On success, the taken message replaces current.
bool MplayMessageReceive(const RValue& filter) {
  RPlayState& s = State();
  Drain();
  RPlayerFilter f;
  if (!FilterOf(filter, f)) return false;
  return s.queue.Take(f, s.current);
}

const RMessageRecord& MplayCurrentMessage() { return State().current; }

// The sender is looked up in a fresh list, so a sender who has left gives "(unknown)".
std::string MplayMessageName() {
  RPlayState& s = State();
  RebuildList();
  for (const auto& [id, name] : s.list)
    if (id == s.current.sender) return name;
  return "(unknown)";
}

std::int32_t MplayMessageCount(const RValue& filter) {
  RPlayState& s = State();
  Drain();
  RPlayerFilter f;
  if (!FilterOf(filter, f)) return 0;
  return static_cast<std::int32_t>(s.queue.Count(f));
}

// An unknown name clears nothing.
void MplayMessageClear(const RValue& filter) {
  RPlayState& s = State();
  Drain();
  RPlayerFilter f;
  if (FilterOf(filter, f)) s.queue.Clear(f);
}

void MplayService() { Drain(); }

void MplayShutdown() { MplayEnd(); }

// The bytes go unchanged on the given channel to every player; false when there is no endpoint or
// any send fails.
bool MplaySendRaw(std::uint8_t channel, const std::uint8_t* data, std::size_t size, bool reliable) {
  RPlayState& s = State();
  if (!s.host) return false;
  bool ok = true;
  for (const RRemotePlayer& p : s.players)
    if (!PlatformNetSend(p.peer, channel, data, size, reliable)) ok = false;
  PlatformNetFlush(s.host);
  return ok;
}
