// CStream: the in-memory byte stream that carries game data and every record
// the runner writes (saved games, variable lists, data structures).
// Little-endian 32-bit integers, booleans as integers (true when > 0),
// 8-byte doubles, strings as a 32-bit length and bytes, raw and zlib blocks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

// Raised by every read past the end of a stream, by a length or count that
// cannot fit in what is left, and by a damaged compressed block.
class StreamReadError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Raised by FromHexText for a pair of characters that is not hexadecimal.
class StreamConvertError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class CStream {
 public:
  CStream() = default;
  explicit CStream(std::vector<std::uint8_t> bytes) : bytes_(std::move(bytes)) {}

  std::size_t Size() const { return bytes_.size(); }
  std::size_t Position() const { return pos_; }
  std::size_t Remaining() const { return pos_ < bytes_.size() ? bytes_.size() - pos_ : 0; }
  // Moves the position; a position past the end raises StreamReadError.
  void Seek(std::size_t position);
  const std::uint8_t* Data() const { return bytes_.data(); }
  std::vector<std::uint8_t>& Bytes() { return bytes_; }
  const std::vector<std::uint8_t>& Bytes() const { return bytes_; }
  void Clear() {
    bytes_.clear();
    pos_ = 0;
  }

  std::int32_t ReadInt();
  bool ReadBool();
  double ReadDouble();
  // n <= 0 gives the empty string and consumes only the length.
  std::string ReadString();
  void ReadBytes(void* out, std::size_t n);
  // A count of items that follow, each at least min_item_bytes long: negative
  // counts and counts that cannot fit in what is left raise StreamReadError,
  // so nothing is ever sized from a damaged count.
  std::int32_t ReadCount(std::size_t min_item_bytes = 1);
  CStream ReadRawBlock();
  // Inflates one zlib stream (32 KiB chunks); damaged or truncated data
  // raises StreamReadError.
  CStream ReadCompressedBlock();
  // A boolean, then (when true) a compressed block holding a BMP file. The
  // BMP bytes are returned undecoded; none when the flag is false.
  std::optional<std::vector<std::uint8_t>> ReadBitmapBytes();

  // Writing appends at the position (normally the end) and moves it on.
  void WriteInt(std::int32_t v);
  void WriteBool(bool v);
  void WriteDouble(double v);
  void WriteString(std::string_view s);
  void WriteBytes(const void* data, std::size_t n);
  // Writers of game data (the packer): length-prefixed raw and zlib blocks.
  void WriteRawBlock(const CStream& block);
  void WriteCompressedBlock(const std::uint8_t* data, std::size_t n);
  void WriteCompressedBlock(const CStream& block) { WriteCompressedBlock(block.Data(), block.Size()); }

  // Every byte from offset 0 as two upper-case hexadecimal digits.
  std::string ToHexText() const;
  // Empties the stream, appends one byte per complete pair of hex digits
  // (either case; an odd last character is ignored), sets the position to 0.
  // A non-hex pair raises StreamConvertError (the stream is then empty).
  void FromHexText(std::string_view text);

 private:
  void Need(std::size_t n) const;
  std::vector<std::uint8_t> bytes_;
  std::size_t pos_ = 0;
};

// Inflates a complete zlib stream; damaged or truncated input raises
// StreamReadError.
std::vector<std::uint8_t> InflateBytes(const std::uint8_t* data, std::size_t n);
std::vector<std::uint8_t> DeflateBytes(const std::uint8_t* data, std::size_t n);

// The byte substitution of the game data, built from a 32-bit seed.
struct ScrambleTables {
  std::uint8_t forward[256];
  std::uint8_t inverse[256];
};
ScrambleTables MakeScrambleTables(std::uint32_t seed);

// The fixed seed used for script texts.
inline constexpr std::uint32_t kScriptScrambleSeed = 2718281;

// Undo (or apply) the scrambling in place over [start, start + count) of the
// stream's bytes, offsets absolute from the stream's first byte. A count of 0
// or less means up to the end. Ranges are clipped to the stream.
void Unscramble(CStream& stream, std::uint32_t seed, std::int64_t start, std::int64_t count);
void UnscrambleFlat(CStream& stream, std::uint32_t seed, std::int64_t start, std::int64_t count);
void Scramble(CStream& stream, std::uint32_t seed, std::int64_t start, std::int64_t count);
void ScrambleFlat(CStream& stream, std::uint32_t seed, std::int64_t start, std::int64_t count);
