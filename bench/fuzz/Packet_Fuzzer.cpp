// libFuzzer target for the decoder of the packets players send each other:
// each input is one packet as it arrives from a peer. A packet the decoder
// takes must be whole and sane, so encoding what it read gives back the very
// same bytes; what it read then goes into a message queue, as a received
// message does. Built only with clang (-fsanitize=fuzzer), see
// bench/CMakeLists.txt:
//   cmake -S . -B build-fuzz -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_C_COMPILER=clang
//         -DENCORE_BENCH=ON -DENCORE_FUZZ=ON -DENCORE_TESTS=OFF -DENCORE_SANITIZE=ON
//   cmake --build build-fuzz --target packet_fuzzer && ./build-fuzz/bench/packet_fuzzer
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "network/Network_Packet.h"
#include "network/Network_Play.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  RPacket packet;
  if (!DecodePacket(data, size, packet)) return 0;
  if (packet.kind == kPacketData && (packet.number < 0 || packet.number > kSharedDataMaxIndex))
    std::abort();
  const RValue value = packet.is_string ? RValue::String(packet.text) : RValue::Real(packet.real);
  static std::uint8_t out[kPacketMaxSize];
  const std::size_t n = EncodePacket(packet.kind, packet.number, value, out);
  if (n != size || std::memcmp(out, data, size) != 0) std::abort();
  static CMessageQueue queue;
  if (!queue.Add(7, packet.number, value)) {
    RMessageRecord taken;
    queue.Take({}, taken);
    queue.Clear({false, 7});
  }
  return 0;
}
