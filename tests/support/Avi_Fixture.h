// Small uncompressed AVI files for the splash screens' tests: frames of one
// colour, ten a second, and optionally a mono 16-bit sound track at
// 22,050 Hz holding one level throughout, interleaved with the frames.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace encore_test {

// Builds a whole uncompressed AVI in memory: a header list for one video stream, plus one PCM
// stream when sound_seconds is positive, then a movi list of frame and sound chunks, then an idx1
// index pointing into it. The open and close lambdas share a stack of size-field positions, so
// each open needs a matching close in reverse order. Each chunk also records its offset for the
// index.
inline std::string TestAvi(int w, int h, int frames, std::uint32_t rgb, double sound_seconds = 0,
                           std::int16_t level = 0) {
  const int frame_size = w * h * 3, rate = 22050;
  const bool sound = sound_seconds > 0;
  const int samples = sound ? int(sound_seconds * rate) : 0;
  std::string out;
  auto u32 = [&out](std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out += char(v >> (8 * i) & 0xFF);
  };
  auto u16 = [&out](std::uint16_t v) { out += {char(v & 0xFF), char(v >> 8)}; };
  auto tag = [&out](const char* t) { out.append(t, 4); };
  std::vector<std::size_t> sizes;  // where each size field is, filled in at the end
  // Writes the kind, a zero size placeholder whose position goes on the stack, and then any list
  // name, which the size later counts.
  auto open = [&](const char* kind, const char* name) {
    tag(kind);
    sizes.push_back(out.size());
    u32(0);
    if (name) tag(name);
  };
  auto close = [&] {
    const std::size_t at = sizes.back();
    sizes.pop_back();
    // Counts every byte after the size field; for example, a strf holding 40 bytes gets 40.
    const std::uint32_t size = std::uint32_t(out.size() - at - 4);
    for (int i = 0; i < 4; ++i) out[at + i] = char(size >> (8 * i) & 0xFF);
  };
  open("RIFF", "AVI ");
  open("LIST", "hdrl");
  open("avih", nullptr);
  // 100000 microseconds a frame gives ten frames a second, 0x10 says an idx1 index follows, and
  // the stream count is 2 with sound.
  for (std::uint32_t v : {100000u, std::uint32_t(frame_size * 10), 0u, 0x10u, std::uint32_t(frames),
                          0u, sound ? 2u : 1u, std::uint32_t(frame_size), std::uint32_t(w),
                          std::uint32_t(h), 0u, 0u, 0u, 0u})
    u32(v);
  close();
  open("LIST", "strl");
  open("strh", nullptr);
  tag("vids");
  tag("DIB ");
  for (std::uint32_t v :
       {0u, 0u, 0u, 1u, 10u, 0u, std::uint32_t(frames), std::uint32_t(frame_size), 0xFFFFFFFFu, 0u})
    u32(v);
  for (int v : {0, 0, w, h}) u16(std::uint16_t(v));
  close();
  open("strf", nullptr);
  for (std::uint32_t v : {40u, std::uint32_t(w), std::uint32_t(h)}) u32(v);
  u16(1);
  u16(24);
  for (std::uint32_t v : {0u, std::uint32_t(frame_size), 0u, 0u, 0u, 0u}) u32(v);
  close();
  close();  // strl
  if (sound) {
    open("LIST", "strl");
    open("strh", nullptr);
    tag("auds");
    u32(0);
    for (std::uint32_t v : {0u, 0u, 0u, 1u, std::uint32_t(rate), 0u, std::uint32_t(samples),
                            std::uint32_t(rate * 2), 0xFFFFFFFFu, 2u, 0u, 0u})
      u32(v);
    close();
    open("strf", nullptr);
    u16(1);  // PCM, one channel
    u16(1);
    u32(rate);
    u32(rate * 2);
    u16(2);
    u16(16);
    close();
    close();  // strl
  }
  close();  // hdrl
  open("LIST", "movi");
  // Position of the movi name, from which idx1 offsets are measured, so the first chunk sits at
  // offset 4.
  const std::size_t movi = out.size() - 4;
  struct RChunk {
    const char* tag;
    std::uint32_t offset, size;
  };
  std::vector<RChunk> index;
  std::string pixels, pcm;
  for (int i = 0; i < w * h; ++i)
    pixels += {char(rgb & 0xFF), char(rgb >> 8 & 0xFF), char(rgb >> 16)};
  for (int i = 0; i < samples; ++i) pcm += {char(level & 0xFF), char(level >> 8 & 0xFF)};
  auto chunk = [&](const char* t, const std::string& bytes) {
    index.push_back({t, std::uint32_t(out.size() - movi), std::uint32_t(bytes.size())});
    open(t, nullptr);
    out += bytes;
    close();
  };
  for (int f = 0; f < frames; ++f) {
    chunk("00db", pixels);
    // The sound of this tenth of a second beside its frame.
    const std::size_t from = std::size_t(f) * (pcm.size() / 2) / std::size_t(frames) * 2;
    const std::size_t to = std::size_t(f + 1) * (pcm.size() / 2) / std::size_t(frames) * 2;
    if (to > from) chunk("01wb", pcm.substr(from, to - from));
  }
  close();  // movi
  open("idx1", nullptr);
  for (const RChunk& c : index) {
    tag(c.tag);
    // Flags every entry, sound included, as a key frame.
    u32(0x10);
    u32(c.offset);
    u32(c.size);
  }
  close();
  close();  // RIFF
  return out;
}

}  // namespace encore_test
