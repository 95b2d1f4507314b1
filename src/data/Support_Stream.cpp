/*
 * Implements CStream's little-endian reads and writes, length-prefixed strings and blocks, the
 * zlib inflate and deflate helpers, hex text conversion and the byte scrambling of game data.
 * Every read goes through Need, which throws StreamReadError before any byte past the end is
 * touched. Every write goes through WriteBytes, which grows the buffer when the position runs past
 * the end and otherwise overwrites in place. Block reads return a new stream, at position 0, over
 * a copy of the bytes (raw) or the inflated bytes (compressed). The scramble functions build
 * substitution tables from a seed and apply them over a clipped range, with each byte's absolute
 * offset feeding the positional variants.
 */
#include "data/Support_Stream.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>

namespace {

// Size of each input piece fed to inflate and of the output buffer it fills.
constexpr std::size_t kChunk = 32 * 1024;

}  // namespace

void CStream::Need(std::size_t n) const {
  // Remaining is 0 when the position is at or beyond the end, so any n above 0 then throws.
  if (n > Remaining()) throw StreamReadError("read past the end of the stream");
}

void CStream::Seek(std::size_t position) {
  // Seeking to exactly Size is allowed: it is the end, where reads throw and writes append.
  if (position > bytes_.size()) throw StreamReadError("seek past the end of the stream");
  pos_ = position;
}

void CStream::ReadBytes(void* out, std::size_t n) {
  Need(n);
  // With n of 0 nothing is copied, but Need has still run.
  if (n) std::memcpy(out, bytes_.data() + pos_, n);
  pos_ += n;
}

std::int32_t CStream::ReadInt() {
  std::uint8_t b[4];
  ReadBytes(b, 4);
  // Bytes are assembled low first: 01 00 00 00 gives 1, and FF FF FF FF becomes -1 through the
  // signed cast.
  return static_cast<std::int32_t>(std::uint32_t(b[0]) | std::uint32_t(b[1]) << 8 |
                                   std::uint32_t(b[2]) << 16 | std::uint32_t(b[3]) << 24);
}

// Only positive integers count as true, so a stored -1 reads as false.
bool CStream::ReadBool() { return ReadInt() > 0; }

double CStream::ReadDouble() {
  std::uint8_t b[8];
  ReadBytes(b, 8);
  std::uint64_t bits = 0;
  // b[7] is shifted in first and ends as the top byte, so b[0] is the lowest byte, matching
  // WriteDouble.
  for (int i = 7; i >= 0; --i) bits = bits << 8 | b[i];
  double v;
  std::memcpy(&v, &bits, sizeof v);
  return v;
}

std::string CStream::ReadString() {
  std::int32_t n = ReadInt();
  // A zero or negative length yields the empty string after consuming only the 4 length bytes.
  if (n <= 0) return {};
  Need(static_cast<std::size_t>(n));
  std::string s(reinterpret_cast<const char*>(bytes_.data() + pos_), static_cast<std::size_t>(n));
  pos_ += static_cast<std::size_t>(n);
  return s;
}

std::int32_t CStream::ReadCount(std::size_t min_item_bytes) {
  std::int32_t n = ReadInt();
  if (n < 0) throw StreamReadError("negative count");
  // The product is taken in 64 bits so a huge count cannot wrap; for example a count of 1000 with
  // 12-byte items needs at least 12000 bytes left. A min_item_bytes of 0 skips this check.
  if (min_item_bytes && static_cast<std::uint64_t>(n) * min_item_bytes > Remaining())
    throw StreamReadError("count larger than the data left");
  return n;
}

CStream CStream::ReadRawBlock() {
  std::int32_t n = ReadInt();
  if (n < 0) throw StreamReadError("negative block length");
  // Need checks the stored block length against what is left before any copy is made.
  Need(static_cast<std::size_t>(n));
  std::vector<std::uint8_t> out(bytes_.begin() + static_cast<std::ptrdiff_t>(pos_),
                                bytes_.begin() + static_cast<std::ptrdiff_t>(pos_ + n));
  pos_ += static_cast<std::size_t>(n);
  return CStream(std::move(out));
}

CStream CStream::ReadCompressedBlock() {
  std::int32_t n = ReadInt();
  if (n < 0) throw StreamReadError("negative block length");
  Need(static_cast<std::size_t>(n));
  // Only the compressed length is checked against the stream; the inflated size is whatever the
  // zlib data produces.
  auto out = InflateBytes(bytes_.data() + pos_, static_cast<std::size_t>(n));
  pos_ += static_cast<std::size_t>(n);
  return CStream(std::move(out));
}

std::optional<std::vector<std::uint8_t>> CStream::ReadBitmapBytes() {
  // When the flag is false nothing more is consumed: no block length follows it.
  if (!ReadBool()) return std::nullopt;
  return std::move(ReadCompressedBlock().Bytes());
}

void CStream::WriteBytes(const void* data, std::size_t n) {
  // At the end this appends; with the position inside the data it overwrites the bytes there.
  if (pos_ + n > bytes_.size()) bytes_.resize(pos_ + n);
  if (n) std::memcpy(bytes_.data() + pos_, data, n);
  pos_ += n;
}

void CStream::WriteInt(std::int32_t v) {
  std::uint32_t u = static_cast<std::uint32_t>(v);
  // Lowest byte first, the inverse of ReadInt.
  std::uint8_t b[4] = {std::uint8_t(u), std::uint8_t(u >> 8), std::uint8_t(u >> 16),
                       std::uint8_t(u >> 24)};
  WriteBytes(b, 4);
}

void CStream::WriteBool(bool v) { WriteInt(v ? 1 : 0); }

void CStream::WriteDouble(double v) {
  std::uint64_t bits;
  std::memcpy(&bits, &v, sizeof bits);
  std::uint8_t b[8];
  for (int i = 0; i < 8; ++i) b[i] = std::uint8_t(bits >> (8 * i));
  WriteBytes(b, 8);
}

void CStream::WriteString(std::string_view s) {
  // The length goes out as a 32-bit integer ahead of the raw bytes, which ReadString reads back.
  WriteInt(static_cast<std::int32_t>(s.size()));
  WriteBytes(s.data(), s.size());
}

void CStream::WriteRawBlock(const CStream& block) {
  WriteInt(static_cast<std::int32_t>(block.Size()));
  WriteBytes(block.Data(), block.Size());
}

void CStream::WriteCompressedBlock(const std::uint8_t* data, std::size_t n) {
  auto packed = DeflateBytes(data, n);
  // The prefix is the packed size, which ReadCompressedBlock uses to find the block's end.
  WriteInt(static_cast<std::int32_t>(packed.size()));
  WriteBytes(packed.data(), packed.size());
}

std::string CStream::ToHexText() const {
  static const char kDigits[] = "0123456789ABCDEF";
  std::string out;
  out.resize(bytes_.size() * 2);
  for (std::size_t i = 0; i < bytes_.size(); ++i) {
    // High nibble first: byte 0x3A becomes "3A".
    out[2 * i] = kDigits[bytes_[i] >> 4];
    out[2 * i + 1] = kDigits[bytes_[i] & 15];
  }
  return out;
}

void CStream::FromHexText(std::string_view text) {
  auto digit = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  };
  Clear();
  bytes_.reserve(text.size() / 2);
  // The i + 1 < size test stops before an unpaired last character: "4a5" yields the single byte
  // 0x4A.
  for (std::size_t i = 0; i + 1 < text.size(); i += 2) {
    int hi = digit(text[i]), lo = digit(text[i + 1]);
    if (hi < 0 || lo < 0) {
      // The stream is emptied before the throw, so a failed conversion never leaves partial bytes.
      Clear();
      throw StreamConvertError("'" + std::string(text.substr(i, 2)) + "' is not a valid hexadecimal value");
    }
    bytes_.push_back(static_cast<std::uint8_t>(hi << 4 | lo));
  }
  pos_ = 0;
}

std::vector<std::uint8_t> InflateBytes(const std::uint8_t* data, std::size_t n) {
  z_stream zs{};
  if (inflateInit(&zs) != Z_OK) throw StreamReadError("cannot start inflating");
  std::vector<std::uint8_t> out;
  std::uint8_t chunk[kChunk];
  std::size_t offset = 0;
  int status = Z_OK;
  while (status != Z_STREAM_END) {
    std::size_t take = std::min(kChunk, n - offset);
    zs.next_in = const_cast<Bytef*>(data + offset);
    zs.avail_in = static_cast<uInt>(take);
    offset += take;
    // Z_FINISH is requested only with the final input piece; earlier pieces use Z_NO_FLUSH.
    bool last_input = offset >= n;
    do {
      zs.next_out = chunk;
      zs.avail_out = kChunk;
      status = inflate(&zs, last_input ? Z_FINISH : Z_NO_FLUSH);
      if (status == Z_NEED_DICT || status == Z_DATA_ERROR || status == Z_MEM_ERROR ||
          status == Z_STREAM_ERROR) {
        inflateEnd(&zs);
        throw StreamReadError("damaged compressed block");
      }
      out.insert(out.end(), chunk, chunk + (kChunk - zs.avail_out));
    } while (zs.avail_out == 0 && status != Z_STREAM_END);
    if (status != Z_STREAM_END && last_input) {
      // All input consumed and no end of stream: the block is truncated.
      inflateEnd(&zs);
      throw StreamReadError("truncated compressed block");
    }
  }
  inflateEnd(&zs);
  return out;
}

std::vector<std::uint8_t> DeflateBytes(const std::uint8_t* data, std::size_t n) {
  // compressBound gives the worst-case packed size, so one compress2 call is enough; the buffer is
  // then shrunk to the size actually written.
  uLongf size = compressBound(static_cast<uLong>(n));
  std::vector<std::uint8_t> out(size);
  if (compress2(out.data(), &size, data, static_cast<uLong>(n), Z_BEST_COMPRESSION) != Z_OK)
    throw std::runtime_error("compression failed");
  out.resize(size);
  return out;
}

ScrambleTables MakeScrambleTables(std::uint32_t seed) {
  ScrambleTables t;
  // Starts from the identity and makes 10000 swaps of adjacent entries at p and p + 1 with p in
  // 1..254, so entry 0 never moves and forward stays a permutation. For seed 0, a is 6 and b is 0,
  // and the first swap (r = 1) is at p = 7.
  const std::uint64_t a = 6 + (seed % 250);
  const std::uint64_t b = seed / 250;
  for (int v = 0; v < 256; ++v) t.forward[v] = static_cast<std::uint8_t>(v);
  for (std::uint64_t r = 1; r <= 10000; ++r) {
    std::uint64_t p = 1 + ((r * a + b) % 254);
    std::swap(t.forward[p], t.forward[p + 1]);
  }
  // Because forward is a permutation, inverse undoes it exactly: inverse[forward[v]] == v for
  // every v.
  for (int v = 0; v < 256; ++v) t.inverse[t.forward[v]] = static_cast<std::uint8_t>(v);
  return t;
}

namespace {

// Clips [start, start + count) to the stream; count <= 0 means to the end.
bool ClipRange(const CStream& s, std::int64_t start, std::int64_t count, std::size_t& from,
               std::size_t& to) {
  const auto size = static_cast<std::int64_t>(s.Size());
  if (start < 0) start = 0;
  // Negative starts clip to 0 and a start at or past the end leaves nothing; with size 100, start
  // 90 and count 20 the range is [90, 100).
  if (start >= size) return false;
  std::int64_t end = count <= 0 ? size : std::min(size, start + count);
  from = static_cast<std::size_t>(start);
  to = static_cast<std::size_t>(end);
  return from < to;
}

template <typename Op>
void Apply(CStream& s, std::int64_t start, std::int64_t count, Op op) {
  std::size_t from, to;
  if (!ClipRange(s, start, count, from, to)) return;
  auto& bytes = s.Bytes();
  // The op receives the absolute offset i, not the offset within the range, so the same byte
  // unscrambles alike whatever range covers it.
  for (std::size_t i = from; i < to; ++i) bytes[i] = op(bytes[i], i);
}

}  // namespace

void Unscramble(CStream& s, std::uint32_t seed, std::int64_t start, std::int64_t count) {
  const ScrambleTables t = MakeScrambleTables(seed);
  Apply(s, start, count, [&](std::uint8_t c, std::size_t i) {
    // Undoes Scramble: the table lookup is reversed first, then the offset's low byte is
    // subtracted; at offset 300 that is 44, taken modulo 256.
    return static_cast<std::uint8_t>((t.inverse[c] - (i & 255)) & 255);
  });
}

void UnscrambleFlat(CStream& s, std::uint32_t seed, std::int64_t start, std::int64_t count) {
  const ScrambleTables t = MakeScrambleTables(seed);
  // The flat variants use no offset term, so each byte value maps the same way everywhere.
  Apply(s, start, count, [&](std::uint8_t c, std::size_t) { return t.inverse[c]; });
}

void Scramble(CStream& s, std::uint32_t seed, std::int64_t start, std::int64_t count) {
  const ScrambleTables t = MakeScrambleTables(seed);
  Apply(s, start, count, [&](std::uint8_t c, std::size_t i) {
    // Adds the offset's low byte modulo 256, then substitutes through forward: the exact reverse
    // order of Unscramble.
    return t.forward[(c + (i & 255)) & 255];
  });
}

void ScrambleFlat(CStream& s, std::uint32_t seed, std::int64_t start, std::int64_t count) {
  const ScrambleTables t = MakeScrambleTables(seed);
  Apply(s, start, count, [&](std::uint8_t c, std::size_t) { return t.forward[c]; });
}
