// Network play between encore processes on 127.0.0.1: a host and a player
// that finds and joins its session exchange messages and shared data; a
// peer that sends damaged packets leaves the session going. Ports come from
// the system and reach the games through ENCORE_MPLAY_PORT or the address;
// nothing is sent anywhere but 127.0.0.1.
#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <filesystem>
#include <future>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "data/Option_Main.h"
#include "network/Network_Play.h"
#include "pack/Pack_Game.h"
#include "pack/Pack_Object.h"
#include "pack/Pack_Room.h"
#include "platform/Platform_Net.h"
#include "support/Encore_Process.h"
#include "support/Free_Port.h"

namespace {

constexpr std::array<std::uint8_t, 16> kGuid = {0x45, 0x4e, 0x43, 0x21, 1, 2,  3,  4,
                                                5,    6,    7,    8,    9, 10, 11, 12};

// A game of one room whose only instance runs `create` once and `step` every
// step.
GameWriter NetGame(const std::string& create, const std::string& step) {
  GameWriter game;
  game.game_guid = kGuid;
  PackObject object;
  PackObjectEvent on_create;
  on_create.actions.push_back(PackCodeAction(create));
  object.events.push_back(on_create);
  PackObjectEvent on_step;
  on_step.type = 3;
  on_step.actions.push_back(PackCodeAction(step));
  object.events.push_back(on_step);
  AddObject(game, "obj_net", object);
  PackRoom room;
  // The lone instance sits at (0, 0) with id 100001.
  room.instances.push_back({0, 0, 0, 100001, ""});
  AddRoom(game, "room0", room);
  return game;
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// This walks to the longer list and fills gaps with "(missing)" or "(none)", so each extra or
// absent line fails on its own, tagged with `who` and a 1-based line number.
void ExpectLines(const std::string& who, const std::string& out,
                 const std::vector<std::string>& expected) {
  const std::vector<std::string> got = Lines(out);
  for (std::size_t i = 0; i < std::max(got.size(), expected.size()); ++i)
    EXPECT_EQ(i < got.size() ? got[i] : "(missing)", i < expected.size() ? expected[i] : "(none)")
        << who << " line " << i + 1;
}

// The game code that prints every waiting message as "got ID VALUE from ID NAME".
const char kPrintMessages[] =
    "while (mplay_message_receive(0)) {"
    "  show_debug_message('got ' + string(mplay_message_id()) + ' ' +"
    "    string(mplay_message_value()) + ' from ' + string(mplay_message_player()) + ' ' +"
    "    mplay_message_name());"
    "  last = mplay_message_id();"
    "}";

// Prints the count and then name=id in index order. The host lists "alice=1 bob=2", while the
// guest lists itself first as "bob=2 alice=1".
const char kPrintPlayers[] =
    "n = mplay_player_find(); s = 'players ' + string(n);"
    "for (i = 0; i < n; i += 1) s += ' ' + mplay_player_name(i) + '=' + "
    "string(mplay_player_id(i));"
    "show_debug_message(s);";

std::string Path(const std::string& folder, const char* name) { return folder + "/" + name; }

TEST(MultiplayerGame, TwoPlayersExchangeMessagesAndSharedDataAndSeeTheHostLeave) {
  // FreeUdpPort gives 0 when it finds no port, so the check compares against the string "0".
  const std::string port = std::to_string(encore_test::FreeUdpPort());
  ASSERT_NE(port, "0");
  const std::string folder = encore_test::MakeScratchFolder();

  // The host's second mplay_init_tcpip call returns 0 where the first returned 1. In phase 0 it
  // waits for two players before writing and sending. Writing index 1000001 returns 0 while
  // 1000000 is accepted, as the guest reads 2.50 there. Message 99 goes last, so each side treats
  // id 99 as the end of the other's batch.
  NetGame(
      "show_debug_message('init ' + string(mplay_init_tcpip('127.0.0.1')) + ' ' +"
      "  string(mplay_init_tcpip('127.0.0.1')) + ' ' + string(mplay_connect_status()));"
      "show_debug_message('create ' + string(mplay_session_create('lobby', 4, 'alice')) +"
      "  ' status ' + string(mplay_session_status()));"
      "phase = 0; last = 0;",
      std::string("if (phase == 0 && mplay_player_find() == 2) {") + kPrintPlayers +
          "  mplay_data_write(5, 'shared five');"
          "  mplay_data_write(1000000, 2.5);"
          "  show_debug_message('write 1000001 ' + string(mplay_data_write(1000001, 1)));"
          "  mplay_message_send(0, 1, 42);"
          "  mplay_message_send_guaranteed('bob', 2, 'hello bob');"
          "  mplay_message_send_guaranteed(mplay_player_id(1), 99, 'go');"
          "  phase = 1;"
          "} else if (phase == 1) {" +
          kPrintMessages +
          "  if (last == 99) {"
          "    show_debug_message('data 7 ' + string(mplay_data_read(7)));"
          "    mplay_end();"
          "    show_debug_message('ended ' + string(mplay_connect_status()) + ' ' +"
          "      string(mplay_session_status()));"
          "    game_end();"
          "  }"
          "}")
      .WriteFile(Path(folder, "host.game"));

  // The guest polls mplay_session_find once per step until the host's session shows up, then joins
  // as bob. It prints messages only while the -1 checks report nothing; a true
  // mplay_message_receive(-1) would take a message and skip the printing. Index 6 is never
  // written, so it reads 0. Phase 2 waits until the host has left and the count drops to 1.
  NetGame(
      "show_debug_message('init ' + string(mplay_init_tcpip('127.0.0.1')));"
      "phase = 0; last = 0;",
      std::string("if (phase == 0) {"
                  "  if (mplay_session_find() > 0) {"
                  "    show_debug_message('found ' + mplay_session_name(0) + ' [' +"
                  "      mplay_session_name(1) + ']');"
                  "    show_debug_message('join ' + string(mplay_session_join(0, 'bob')) +"
                  "      ' status ' + string(mplay_session_status()));") +
          kPrintPlayers +
          "    phase = 1;"
          "  }"
          "} else if (phase == 1) {"
          "  if (mplay_message_count(0) > 0 && mplay_message_count(-1) == 0 &&"
          "      !mplay_message_receive(-1)) {" +
          kPrintMessages +
          "  }"
          "  if (last == 99) {"
          "    show_debug_message('data ' + string(mplay_data_read(5)) + ' ' +"
          "      string(mplay_data_read(1000000)) + ' ' + string(mplay_data_read(6)));"
          "    mplay_data_write(7, 'from bob');"
          "    mplay_message_send(1, 3, -1.5);"
          "    mplay_message_send_guaranteed(0, 4, 'hi');"
          "    mplay_message_send_guaranteed('alice', 99, 'done');"
          "    phase = 2;"
          "  }"
          "} else if (phase == 2 && mplay_player_find() == 1) {" +
          kPrintPlayers +
          "  show_debug_message('status ' + string(mplay_session_status()));"
          "  mplay_end();"
          "  game_end();"
          "}")
      .WriteFile(Path(folder, "guest.game"));

  // Both games read the same system-given port from ENCORE_MPLAY_PORT.
  const std::vector<std::pair<std::string, std::string>> env = {{"ENCORE_MPLAY_PORT", port}};
  // --max-steps 900 stops either game if the exchange stalls before game_end.
  const std::vector<std::string> options = {"--headless", "--max-steps", "900"};
  // The host runs on a second thread so both processes run at once; the guest runs on this one.
  auto host = std::async(std::launch::async, [&] {
    std::vector<std::string> args = options;
    args.push_back(Path(folder, "host.game"));
    return encore_test::RunEncore(args, env, 60);
  });
  std::vector<std::string> guest_args = options;
  guest_args.push_back(Path(folder, "guest.game"));
  const REncoreRun guest = encore_test::RunEncore(guest_args, env, 60);
  // get() waits for the host's process, so the folder is removed only after both runs are over.
  const REncoreRun hosted = host.get();
  std::filesystem::remove_all(folder);

  EXPECT_EQ(hosted.status, 0) << hosted.err;
  EXPECT_EQ(guest.status, 0) << guest.err;
  ExpectLines("host", hosted.out,
              {
                  "init 1 0 2",
                  "create 1 status 1",
                  "players 2 alice=1 bob=2",
                  "write 1000001 0",
                  "got 3 -1.50 from 2 bob",
                  "got 4 hi from 2 bob",
                  "got 99 done from 2 bob",
                  "data 7 from bob",
                  "ended 0 0",
              });
  ExpectLines("guest", guest.out,
              {
                  "init 1",
                  "found lobby []",
                  "join 1 status 2",
                  "players 2 bob=2 alice=1",
                  "got 1 42 from 1 alice",
                  "got 2 hello bob from 1 alice",
                  "got 99 go from 1 alice",
                  "data shared five 2.50 0",
                  "players 1 bob=2",
                  "status 2",
              });
}

using Bytes = std::vector<std::uint8_t>;

// Header bytes come first. If either length or body is nonzero, the length follows as four bytes,
// low byte first, then `body` bytes of 'z'. For example, Packet({1, 5, 0, 0, 0, 1}, 2, 2) gives 1
// 5 0 0 0 1 2 0 0 0 'z' 'z'. A length of -1 gives four 0xff bytes, and a zero length with no body
// adds nothing.
Bytes Packet(std::initializer_list<int> header, std::int32_t length = 0, std::size_t body = 0) {
  Bytes b;
  for (int v : header) b.push_back(static_cast<std::uint8_t>(v));
  if (length != 0 || body != 0) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>(length >> (8 * i)));
    b.insert(b.end(), body, 'z');
  }
  return b;
}

// The test program itself plays a third player that joins a running session
// and sends packets no Encore player sends: the host drops them, stays up and
// still answers the one sound message that follows.
TEST(MultiplayerGame, DamagedPacketsFromAPeerAreDroppedAndTheSessionGoesOn) {
  const std::uint16_t port = encore_test::FreeUdpPort();
  ASSERT_NE(port, 0);
  const std::string folder = encore_test::MakeScratchFolder();
  NetGame(
      "show_debug_message('create ' + string(mplay_init_tcpip('127.0.0.1')) + ' ' +"
      "  string(mplay_session_create('arena', 0, 'keeper')));"
      "phase = 0; last = 0;",
      std::string(kPrintMessages) + "if (phase == 0 && last == 99) {" + kPrintPlayers +
          "  show_debug_message('data ' + string(mplay_data_read(0)) + ' ' +"
          "    string(mplay_data_read(1000000)) + ' left ' + string(mplay_message_count(0)));"
          "  mplay_message_send_guaranteed(mplay_message_player(), 100, 'still here');"
          "  phase = 1;"
          "} else if (phase == 1 && mplay_player_find() == 1) {"
          "  show_debug_message('alone');"
          "  mplay_end();"
          "  game_end();"
          "}")
      .WriteFile(Path(folder, "host.game"));
  auto host = std::async(std::launch::async, [&] {
    return encore_test::RunEncore({"--headless", "--max-steps", "900", Path(folder, "host.game")},
                                  {{"ENCORE_MPLAY_PORT", std::to_string(port)}}, 60);
  });

  struct REndPlay {
    ~REndPlay() { MplayEnd(); }
  } end_play;  // this program's session ends whatever the test's outcome
  // This must be set before MplayInitTcpip so this process presents the same id as the host game.
  g_game_guid = kGuid;
  // Here the port travels in the address rather than in ENCORE_MPLAY_PORT.
  const std::string address = "127.0.0.1:" + std::to_string(port);
  ASSERT_TRUE(MplayInitTcpip(address));
  // One 30-second deadline covers both the session search and the later wait for the host's
  // answer.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  // If the search times out, the name check below fails the test.
  while (MplaySessionFind() == 0 && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  ASSERT_EQ(MplaySessionName(0), "arena");
  // Joining as mallory makes this process the host's player 2, as the expected lines show.
  ASSERT_TRUE(MplaySessionJoin(0, "mallory"));

  const Bytes game_packets[] = {
      {},
      Packet({1}),
      Packet({1, 5, 0, 0}),
      Packet({1, 5, 0, 0, 0}),                             // no string flag
      Packet({2, 5, 0, 0, 0, 0, 1, 2, 3, 4, 5, 6, 7, 8}),  // kind 2
      Packet({9, 5, 0, 0, 0, 2, 1, 2, 3, 4, 5, 6, 7, 8}),  // string flag 2
      Packet({1, 5, 0, 0, 0, 0, 1, 2, 3}),                 // a real cut short
      Packet({1, 5, 0, 0, 0, 1}, -1, 0),                   // negative length
      Packet({1, 5, 0, 0, 0, 1}, INT32_MIN, 8),
      Packet({1, 5, 0, 0, 0, 1}, 32001, 32000),                        // oversized length
      Packet({1, 5, 0, 0, 0, 1}, 100, 10),                             // length past the end
      Packet({1, 5, 0, 0, 0, 1}, 1, 10),                               // bytes past the length
      Packet({0, 0x41, 0x42, 0x0f, 0, 0, 1, 2, 3, 4, 5, 6, 7, 8}),     // index 1000001
      Packet({0, 0xff, 0xff, 0xff, 0xff, 0, 1, 2, 3, 4, 5, 6, 7, 8}),  // index -1
      Packet({0, 0x41, 0x42, 0x0f, 0, 1}, 2, 2),                       // index 1000001
  };
  // Each damaged game packet goes out twice, first with reliable false and then true.
  for (int reliable = 0; reliable < 2; ++reliable)
    for (const Bytes& b : game_packets) MplaySendRaw(0, b.data(), b.size(), reliable != 0);
  const Bytes session_packets[] = {
      {},
      Packet({'J'}),
      Packet({'J', 1, 2, 3}),
      Packet({'W', 1, 0, 0, 0, 2, 0, 0, 0, 1, 200}),  // a welcome promising 200 players
      Packet({'H', 1, 0, 0, 0, 5, 'k'}),              // claims the host's id, name cut short
      Packet({'H', 9, 0, 0, 0, 255}),
      Packet({'Q', 0xff, 0xff}),
  };
  // These go with first argument 1 and always reliable, unlike the game packets sent with 0.
  for (const Bytes& b : session_packets) MplaySendRaw(1, b.data(), b.size(), true);
  // Datagrams outside the transport at the session's port: short, a query of
  // another game, a query cut short, noise.
  const Bytes datagrams[] = {
      Packet({0}),
      Packet(
          {'E', 'N', 'C', 'O', 'R', 'E', 'Q', '1', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}),
      Packet({'E', 'N', 'C', 'O', 'R', 'E', 'Q', '1', 0x45}),
      Packet({0x80, 0, 0xff, 0xff, 0x82, 0xff, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}),
  };
  // These skip the joined session and go straight to the host's port as separate queries.
  for (const Bytes& b : datagrams)
    PlatformNetQuery(
        "127.0.0.1", port, b.data(), b.size(), 20,
        [](const std::uint8_t*, std::size_t, std::uint32_t, std::uint16_t) { return false; });

  // The host prints message 99 and replies with id 100 to its sender. Its expected output shows
  // only this message, so none of the damaged packets above reached it as a message.
  ASSERT_TRUE(MplayMessageSend(RValue::Real(0), 99, RValue::String("after"), true));
  bool answered = false;
  // Each pass pumps the network, then drains every waiting message; `answered` stays true once the
  // reply is seen.
  while (!answered && std::chrono::steady_clock::now() < deadline) {
    MplayService();
    while (MplayMessageReceive(RValue::Real(0)))
      answered = answered || (MplayCurrentMessage().id == 100 &&
                              MplayCurrentMessage().value.str.view() == "still here");
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  EXPECT_TRUE(answered);
  // Leaving drops the host to one player, which makes it print "alone" and end. "data 0 0 left 0"
  // shows the packets aimed at indices 0 and 1000000 changed nothing and left no message queued.
  MplayEnd();
  const REncoreRun hosted = host.get();
  std::filesystem::remove_all(folder);

  EXPECT_EQ(hosted.status, 0) << hosted.err;
  ExpectLines("host", hosted.out,
              {
                  "create 1 1",
                  "got 99 after from 2 mallory",
                  "players 2 keeper=1 mallory=2",
                  "data 0 0 left 0",
                  "alone",
              });
}

}  // namespace
