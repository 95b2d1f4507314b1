/*
 * Wraps ENet for multiplayer. A NetHost pairs an ENet host with an 8-byte query prefix, a
 * query-answering callback and the packet of the last receive. OpenHosts lists every open NetHost,
 * so the ENet intercept hook can map an incoming datagram back to its NetHost and answer session
 * queries before ENet parses them. PlatformNetService frees the previous packet on each call, so
 * received bytes last until the next service or close. Peers are ENet peers passed around as
 * opaque NetPeer pointers. Session discovery (PlatformNetQueryRaw) uses its own throwaway datagram
 * socket rather than a host.
 */
#include "platform/Platform_Net.h"

#include <arpa/inet.h>
#include <enet/enet.h>
#include <netdb.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <vector>

struct NetHost {
  ENetHost* enet = nullptr;
  // These bytes are compared with the start of each incoming datagram; they stay zero when no
  // prefix is given.
  char magic[8] = {};
  NetQueryAnswer answer = nullptr;
  // Owned here; destroyed by the next PlatformNetService or by PlatformNetClose.
  ENetPacket* last = nullptr;  // the packet of the last receive event
};

namespace {

// How long a peer may stay silent before it counts as gone, in milliseconds.
constexpr enet_uint32 kPeerTimeoutMin = 3000;
// Passed to enet_peer_timeout as the minimum and maximum, with the limit argument left at 0
// (ENet's default), both on connecting out and on accepting a connection.
constexpr enet_uint32 kPeerTimeoutMax = 8000;
// What a peer may have buffered on its way in, fragments included.
constexpr std::size_t kMaxWaitingData = 4 * 1024 * 1024;
// How long closing a host waits for its peers to take the disconnection.
constexpr enet_uint32 kCloseWaitMs = 100;

// A function-local static, so the list exists before the first host opens, whatever the order of
// static initialisation.
std::vector<NetHost*>& OpenHosts() {
  static std::vector<NetHost*> hosts;
  return hosts;
}

// A NetPeer pointer is the ENetPeer's own address retyped; there is no separate object to allocate
// or free.
ENetPeer* Enet(NetPeer* peer) { return reinterpret_cast<ENetPeer*>(peer); }
const ENetPeer* Enet(const NetPeer* peer) { return reinterpret_cast<const ENetPeer*>(peer); }
NetPeer* Handle(ENetPeer* peer) { return reinterpret_cast<NetPeer*>(peer); }

// Datagrams that are session queries are answered here and kept from the
// transport; everything else goes on to it.
int ENET_CALLBACK Intercept(ENetHost* enet, ENetEvent*) {
  NetHost* host = nullptr;
  // The hook receives only the ENetHost, so the owning NetHost is found by searching the open
  // list.
  for (NetHost* h : OpenHosts())
    if (h->enet == enet) host = h;
  // Returning 0 lets ENet handle the datagram as transport traffic. A datagram shorter than the
  // prefix, or a host with no answer callback, always takes that path.
  if (!host || !host->answer || enet->receivedDataLength < sizeof host->magic ||
      std::memcmp(enet->receivedData, host->magic, sizeof host->magic) != 0)
    return 0;
  std::uint8_t out[512];
  const std::size_t n = host->answer(enet->receivedData, enet->receivedDataLength, out, sizeof out);
  // An answer of 0 bytes, or one claiming more than the buffer, sends nothing. The datagram is
  // still consumed by returning 1.
  if (n > 0 && n <= sizeof out) {
    ENetBuffer buffer{out, n};
    enet_socket_send(enet->socket, &enet->receivedAddress, &buffer, 1);
  }
  return 1;
}

}  // namespace

bool PlatformNetStart() {
  // The static initialiser runs once, and a failed start is remembered, so later calls return
  // false without retrying.
  static const bool started = [] {
    if (enet_initialize() != 0) return false;
    // ENet is shut down at process exit, after every host should already be closed.
    std::atexit(enet_deinitialize);
    return true;
  }();
  return started;
}

NetHost* PlatformNetOpen(std::uint16_t port, const char* query_magic, NetQueryAnswer answer) {
  if (!PlatformNetStart()) return nullptr;
  ENetAddress address{};
  address.host = ENET_HOST_ANY;
  address.port = port;
  ENetHost* enet = enet_host_create(&address, kNetMaxPeers, kNetChannels, 0, 0);
  if (!enet) return nullptr;
  // These limits are set on the ENet host after creation and apply to every peer it accepts.
  enet->maximumPacketSize = kNetMaxPacket;
  enet->maximumWaitingData = kMaxWaitingData;
  enet->intercept = &Intercept;
  auto* host = new NetHost;
  host->enet = enet;
  // Intercept compares all 8 bytes, so query_magic must point to at least 8 bytes.
  if (query_magic) std::memcpy(host->magic, query_magic, sizeof host->magic);
  host->answer = answer;
  // Registration must happen before the first service call, or Intercept would not find this host.
  OpenHosts().push_back(host);
  return host;
}

void PlatformNetClose(NetHost* host) {
  if (!host) return;
  // Releasing the last packet first leaves no pointer into memory freed with the host.
  if (host->last) enet_packet_destroy(host->last);
  host->last = nullptr;
  ENetHost* enet = host->enet;
  std::size_t connected = 0;
  // ENet keeps its peers in one array of peerCount slots; only the slots in use get a disconnect.
  for (ENetPeer* p = enet->peers; p < enet->peers + enet->peerCount; ++p) {
    if (p->state == ENET_PEER_STATE_DISCONNECTED) continue;
    enet_peer_disconnect(p, 0);
    ++connected;
  }
  enet_host_flush(enet);
  const enet_uint32 begin = enet_time_get();
  ENetEvent event;
  // Servicing lets the disconnects go out and be acknowledged. Each wait is at most 10 ms, and the
  // whole loop stops after 100 ms even if some peers never answer.
  while (connected > 0 && enet_time_get() - begin < kCloseWaitMs) {
    const int got = enet_host_service(enet, &event, 10);
    if (got < 0) break;
    if (got == 0) continue;
    // Packets arriving during close are not handed out, so they are destroyed here.
    if (event.type == ENET_EVENT_TYPE_RECEIVE) enet_packet_destroy(event.packet);
    if (event.type == ENET_EVENT_TYPE_DISCONNECT) --connected;
  }
  enet_host_destroy(enet);
  std::vector<NetHost*>& hosts = OpenHosts();
  for (std::size_t i = 0; i < hosts.size(); ++i)
    if (hosts[i] == host) hosts.erase(hosts.begin() + static_cast<std::ptrdiff_t>(i));
  delete host;
}

std::uint16_t PlatformNetPort(const NetHost* host) { return host->enet->address.port; }

NetPeer* PlatformNetConnect(NetHost* host, std::uint32_t address, std::uint16_t port) {
  ENetAddress to{};
  to.host = address;
  to.port = port;
  ENetPeer* peer = enet_host_connect(host->enet, &to, kNetChannels, 0);
  // A null peer, when no slot is free, is returned as a null handle.
  if (peer) enet_peer_timeout(peer, 0, kPeerTimeoutMin, kPeerTimeoutMax);
  return Handle(peer);
}

bool PlatformNetSend(NetPeer* peer, std::uint8_t channel, const std::uint8_t* data,
                     std::size_t size, bool reliable) {
  // A peer that is still connecting or already disconnecting refuses the packet rather than
  // queueing it.
  if (size > kNetMaxPacket || Enet(peer)->state != ENET_PEER_STATE_CONNECTED) return false;
  ENetPacket* packet = enet_packet_create(data, size, reliable ? ENET_PACKET_FLAG_RELIABLE : 0);
  if (!packet) return false;
  // A refused packet is destroyed here.
  if (enet_peer_send(Enet(peer), channel, packet) != 0) {
    enet_packet_destroy(packet);
    return false;
  }
  return true;
}

void PlatformNetFlush(NetHost* host) { enet_host_flush(host->enet); }

// The disconnect is queued behind the packets already waiting, so they are still delivered.
void PlatformNetDisconnect(NetPeer* peer) { enet_peer_disconnect_later(Enet(peer), 0); }

std::uint32_t PlatformNetPeerAddress(const NetPeer* peer) { return Enet(peer)->address.host; }
std::uint16_t PlatformNetPeerPort(const NetPeer* peer) { return Enet(peer)->address.port; }

bool PlatformNetService(NetHost* host, NetEvent& event, std::uint32_t wait_ms) {
  // The packet from the previous receive event is freed first, so its data pointer is invalid once
  // this is called again.
  if (host->last) enet_packet_destroy(host->last);
  host->last = nullptr;
  ENetEvent got;
  for (;;) {
    // An error and an empty wait are both reported as no event.
    if (enet_host_service(host->enet, &got, wait_ms) <= 0) return false;
    event.peer = Handle(got.peer);
    event.channel = got.channelID;
    event.data = nullptr;
    event.size = 0;
    switch (got.type) {
      case ENET_EVENT_TYPE_CONNECT:
        // Peers that connect in get the same silence limits as peers this side connects to.
        enet_peer_timeout(got.peer, 0, kPeerTimeoutMin, kPeerTimeoutMax);
        event.kind = NetEvent::kConnect;
        return true;
      case ENET_EVENT_TYPE_DISCONNECT:
        event.kind = NetEvent::kDisconnect;
        return true;
      case ENET_EVENT_TYPE_RECEIVE:
        host->last = got.packet;
        event.kind = NetEvent::kReceive;
        event.data = got.packet->data;
        event.size = got.packet->dataLength;
        return true;
      // Any other event type is skipped and the loop services again.
      default:
        break;
    }
  }
}

bool PlatformNetResolve(std::string_view name, std::uint32_t& address) {
  // A string with an embedded zero byte would be cut short by c_str, so it is rejected rather than
  // resolving a different name.
  if (!PlatformNetStart() || name.empty() || name.size() > 255) return false;
  const std::string text(name);
  if (text.find('\0') != std::string::npos) return false;
  ENetAddress resolved{};
  // A dotted address is parsed first; only when that fails is the text looked up as a host name.
  if (enet_address_set_host_ip(&resolved, text.c_str()) != 0 &&
      enet_address_set_host(&resolved, text.c_str()) != 0)
    return false;
  address = resolved.host;
  return true;
}

void PlatformNetQueryRaw(std::string_view address, std::uint16_t port, const std::uint8_t* query,
                         std::size_t size, std::uint32_t timeout_ms, NetQueryTake take,
                         void* context) {
  if (!PlatformNetStart()) return;
  ENetAddress to{};
  to.port = port;
  if (address.empty()) {
    // An empty address means the whole local network.
    to.host = ENET_HOST_BROADCAST;
  } else if (!PlatformNetResolve(address, to.host)) {
    return;
  }
  const ENetSocket socket = enet_socket_create(ENET_SOCKET_TYPE_DATAGRAM);
  if (socket == ENET_SOCKET_NULL) return;
  ENetAddress any{};
  any.host = ENET_HOST_ANY;
  any.port = 0;
  // Bound to any local port, so answers come back to this socket.
  enet_socket_bind(socket, &any);
  // Non-blocking, so a receive after the wait never stalls past the deadline.
  enet_socket_set_option(socket, ENET_SOCKOPT_NONBLOCK, 1);
  if (address.empty()) enet_socket_set_option(socket, ENET_SOCKOPT_BROADCAST, 1);
  ENetBuffer out{const_cast<std::uint8_t*>(query), size};
  if (enet_socket_send(socket, &to, &out, 1) >= 0) {
    const enet_uint32 begin = enet_time_get();
    std::uint8_t answer[512];
    for (;;) {
      const enet_uint32 spent = enet_time_get() - begin;
      // The unsigned subtraction stays correct even if the millisecond clock wraps between the two
      // reads.
      if (spent >= timeout_ms) break;
      enet_uint32 condition = ENET_SOCKET_WAIT_RECEIVE;
      // Waits only for the time that is left. For example, a 500 ms timeout with 120 ms spent
      // waits at most 380 ms.
      if (enet_socket_wait(socket, &condition, timeout_ms - spent) != 0) break;
      if (!(condition & ENET_SOCKET_WAIT_RECEIVE)) continue;
      ENetAddress from{};
      ENetBuffer in{answer, sizeof answer};
      const int n = enet_socket_receive(socket, &from, &in, 1);
      if (n < 0) break;
      if (n == 0) continue;
      // A false return from the callback ends the wait early, for example once a direct query has
      // its one answer.
      if (!take(context, answer, static_cast<std::size_t>(n), from.host, from.port)) break;
    }
  }
  enet_socket_destroy(socket);
}

std::string PlatformNetLocalAddress() {
  char name[256] = {};
  // One byte less than the buffer is passed, so the zeroed last byte always ends the name.
  if (gethostname(name, sizeof name - 1) != 0) return {};
  addrinfo hints{};
  hints.ai_family = AF_INET;
  addrinfo* found = nullptr;
  if (getaddrinfo(name, nullptr, &hints, &found) != 0 || !found) return {};
  const auto* in = reinterpret_cast<const sockaddr_in*>(found->ai_addr);
  const auto* bytes = reinterpret_cast<const unsigned char*>(&in->sin_addr.s_addr);
  std::string text;
  for (int i = 0; i < 4; ++i) text += (i ? "." : "") + std::to_string(bytes[i]);
  freeaddrinfo(found);
  return text;
}
