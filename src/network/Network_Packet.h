// The packets players of the same game send each other: a message or an
// update of the shared data, little-endian:
//
//   kind       1 byte   1 a message, 0 a shared-data update
//   number     int32    the message id, or the shared-data index
//   is string  1 byte   1 when the value is a string
//   value      4 + n    a string: an int32 length n (at most 32000), n bytes
//              or 8     a real: an 8-byte double
//
// A packet is decoded only when it is whole and sane; anything else is
// dropped without a word, since a peer's bytes are not to be trusted.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "code/Variable_Value.h"

constexpr std::uint8_t kPacketData = 0;
constexpr std::uint8_t kPacketMessage = 1;
// The longest string a packet carries; longer strings are cut.
constexpr std::size_t kPacketMaxString = 32000;
// The largest packet: a message carrying the longest string.
constexpr std::size_t kPacketMaxSize = 1 + 4 + 1 + 4 + kPacketMaxString;
// The indices of the shared data.
constexpr std::int32_t kSharedDataMaxIndex = 1000000;

struct RPacket {
  std::uint8_t kind = kPacketMessage;
  std::int32_t number = 0;
  bool is_string = false;
  double real = 0.0;
  std::string_view text;  // points into the decoded bytes
};

// Decodes `size` bytes into `packet`; false (and `packet` unspecified) unless
// the header is present, the kind and the string flag are 0 or 1, exactly the
// value's bytes follow (8 for a real, 4 + n with 0 <= n <= 32000 for a
// string) and a shared-data index is in 0..1000000.
bool DecodePacket(const std::uint8_t* data, std::size_t size, RPacket& packet);

// Writes the packet of (kind, number, value) into `out`, which holds
// kPacketMaxSize bytes, and returns its length; a string is cut to 32000
// bytes.
std::size_t EncodePacket(std::uint8_t kind, std::int32_t number, const RValue& value,
                         std::uint8_t* out);
