// The network transport of multiplayer games: UDP hosts with reliable and
// unreliable packets (ENet), serviced without waiting, and the query that
// finds sessions by asking one host or the local network.
//
// One host is open at a time: the host of the session this player is in.
// Peers are known by handles that stay valid until their disconnection is
// reported or the host is closed. Addresses are IPv4, in network byte order.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>

struct NetHost;
struct NetPeer;

// The largest packet a host sends or accepts, on any channel; a longer one is
// refused by the transport before it is delivered.
constexpr std::size_t kNetMaxPacket = 32010;
// The peers a host holds at once.
constexpr std::size_t kNetMaxPeers = 64;
// The channels of a host: 0 the game's packets, 1 the session's own messages.
constexpr std::uint8_t kNetChannels = 2;

struct NetEvent {
  enum Kind { kConnect, kDisconnect, kReceive };
  Kind kind = kConnect;
  NetPeer* peer = nullptr;
  std::uint8_t channel = 0;
  // The bytes of a received packet, valid until the next service call.
  const std::uint8_t* data = nullptr;
  std::size_t size = 0;
};

// Answers a session query: given the query's bytes, writes the answer into
// `out` (at most `capacity` bytes) and returns its length, 0 for no answer.
using NetQueryAnswer = std::size_t (*)(const std::uint8_t* query, std::size_t size,
                                       std::uint8_t* out, std::size_t capacity);

// Starts the transport once; false when the network services cannot start.
bool PlatformNetStart();

// Opens a host on `port` of every local address (0: a port the system
// chooses); null on failure (the port is taken). Query datagrams that begin
// with `query_magic` (8 bytes) reach `answer` instead of the transport.
NetHost* PlatformNetOpen(std::uint16_t port, const char* query_magic, NetQueryAnswer answer);
// Disconnects every peer, gives the disconnections a moment to leave and
// closes the host.
void PlatformNetClose(NetHost* host);
// The port the host is bound to.
std::uint16_t PlatformNetPort(const NetHost* host);

// Starts connecting to address:port; the connection is reported by a
// kConnect event. Null when no peer is free.
NetPeer* PlatformNetConnect(NetHost* host, std::uint32_t address, std::uint16_t port);
// Sends a packet to one peer, reliably or not; false when it was refused.
bool PlatformNetSend(NetPeer* peer, std::uint8_t channel, const std::uint8_t* data,
                     std::size_t size, bool reliable);
// Sends what is waiting to be sent now.
void PlatformNetFlush(NetHost* host);
// Disconnects a peer after what was sent to it has left.
void PlatformNetDisconnect(NetPeer* peer);
// The address and port a peer talks from.
std::uint32_t PlatformNetPeerAddress(const NetPeer* peer);
std::uint16_t PlatformNetPeerPort(const NetPeer* peer);

// The next event of the host, waiting at most `wait_ms` milliseconds (0: not
// at all); false when there is none.
bool PlatformNetService(NetHost* host, NetEvent& event, std::uint32_t wait_ms);

// The IPv4 address of a host name or dotted address; false when unknown.
bool PlatformNetResolve(std::string_view name, std::uint32_t& address);

// Sends `query` to address:port, or when `address` is empty to every machine
// of the local network on that port, and hands each answer to `take` until
// `timeout_ms` milliseconds have passed or `take` returns false.
template <class Take>
void PlatformNetQuery(std::string_view address, std::uint16_t port, const std::uint8_t* query,
                      std::size_t size, std::uint32_t timeout_ms, Take&& take);

// This computer's address as text: the bytes of the first IPv4 address of
// the local host name joined by "."; empty when there is none.
std::string PlatformNetLocalAddress();

// --- The query, written once over a plain function ---------------------------

using NetQueryTake = bool (*)(void* context, const std::uint8_t* answer, std::size_t size,
                              std::uint32_t address, std::uint16_t port);
void PlatformNetQueryRaw(std::string_view address, std::uint16_t port, const std::uint8_t* query,
                         std::size_t size, std::uint32_t timeout_ms, NetQueryTake take,
                         void* context);

template <class Take>
void PlatformNetQuery(std::string_view address, std::uint16_t port, const std::uint8_t* query,
                      std::size_t size, std::uint32_t timeout_ms, Take&& take) {
  PlatformNetQueryRaw(
      address, port, query, size, timeout_ms,
      [](void* context, const std::uint8_t* answer, std::size_t n, std::uint32_t from,
         std::uint16_t from_port) {
        return (*static_cast<std::remove_reference_t<Take>*>(context))(answer, n, from, from_port);
      },
      &take);
}
