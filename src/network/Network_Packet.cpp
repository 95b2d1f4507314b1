/*
 * Converts game packets to bytes and back in the little-endian layout the header declares.
 * DecodePacket checks every field before it trusts it and leaves `text` pointing into the caller's
 * bytes, so those bytes must outlive the packet. EncodePacket writes into a caller buffer of
 * kPacketMaxSize bytes.
 */
#include "network/Network_Packet.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace {

// Least significant byte first: bytes 01 02 00 00 give 0x0201, which is 513.
std::uint32_t ReadU32(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
         static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

void WriteU32(std::uint8_t* p, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

}  // namespace

bool DecodePacket(const std::uint8_t* data, std::size_t size, RPacket& packet) {
  constexpr std::size_t kHeader = 1 + 4 + 1;
  // The header is the kind, the number and the string flag, 6 bytes in all; a shorter input, or
  // one longer than the largest packet, is dropped before anything is read.
  if (!data || size < kHeader || size > kPacketMaxSize) return false;
  if (data[0] > kPacketMessage || data[5] > 1) return false;
  packet.kind = data[0];
  packet.number = static_cast<std::int32_t>(ReadU32(data + 1));
  packet.is_string = data[5] == 1;
  // Only a shared-data number is an index; a message id may be any int32, negative ones included.
  if (packet.kind == kPacketData && (packet.number < 0 || packet.number > kSharedDataMaxIndex))
    return false;
  const std::size_t rest = size - kHeader;
  if (packet.is_string) {
    if (rest < 4) return false;
    const std::int32_t n = static_cast<std::int32_t>(ReadU32(data + kHeader));
    // The declared length must account for exactly the bytes left: a 3-byte string needs rest ==
    // 7, which makes a 13-byte packet.
    if (n < 0 || static_cast<std::size_t>(n) > kPacketMaxString ||
        rest - 4 != static_cast<std::size_t>(n))
      return false;
    packet.text = std::string_view(reinterpret_cast<const char*>(data + kHeader + 4),
                                   static_cast<std::size_t>(n));
    packet.real = 0.0;
    return true;
  }
  // A real takes exactly 8 bytes, so every real packet is 14 bytes long.
  if (rest != 8) return false;
  std::uint64_t bits = 0;
  for (int i = 0; i < 8; ++i) bits |= static_cast<std::uint64_t>(data[kHeader + i]) << (8 * i);
  packet.real = std::bit_cast<double>(bits);
  packet.text = {};
  return true;
}

std::size_t EncodePacket(std::uint8_t kind, std::int32_t number, const RValue& value,
                         std::uint8_t* out) {
  out[0] = kind;
  WriteU32(out + 1, static_cast<std::uint32_t>(number));
  out[5] = value.IsString() ? 1 : 0;
  if (value.IsString()) {
    // The length written is the cut length, so a 40000-byte string goes out as its first 32000
    // bytes and still decodes.
    const std::size_t n = std::min(value.str.size(), kPacketMaxString);
    WriteU32(out + 6, static_cast<std::uint32_t>(n));
    if (n > 0) std::memcpy(out + 10, value.str.data(), n);
    return 10 + n;
  }
  const auto bits = std::bit_cast<std::uint64_t>(value.real);
  for (int i = 0; i < 8; ++i) out[6 + i] = static_cast<std::uint8_t>(bits >> (8 * i));
  return 14;
}
