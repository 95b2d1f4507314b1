/*
 * Writes sound records, reads them back and appends them to the sounds section. ReadPackSound
 * mirrors WriteSound field for field, so the two must change together. MakeWav builds a 16-bit PCM
 * WAV file with a 44-byte header from raw samples.
 */
#include "pack/Pack_Sound.h"

#include "data/Support_Stream.h"
#include "pack/Pack_Game.h"

void WriteSound(CStream& out, const PackSound& s) {
  out.WriteInt(s.version);
  out.WriteInt(s.kind);
  out.WriteString(s.file_type);
  out.WriteString(s.file_name);
  out.WriteBool(s.has_data);
  // The compressed block is present only when has_data is set, and the reader tests the same flag
  // before reading it.
  if (s.has_data) out.WriteCompressedBlock(s.data.data(), s.data.size());
  out.WriteInt(s.effects);
  out.WriteDouble(s.volume);
  out.WriteDouble(s.pan);
  out.WriteBool(s.preload);
}

bool ReadPackSound(CStream& in, PackSound& s) {
  s.version = in.ReadInt();
  if (s.version != 600) return false;
  s.kind = in.ReadInt();
  s.file_type = in.ReadString();
  s.file_name = in.ReadString();
  s.has_data = in.ReadBool();
  // Cleared first, so a reused PackSound keeps no old bytes when has_data is false.
  s.data.clear();
  if (s.has_data) s.data = std::move(in.ReadCompressedBlock().Bytes());
  s.effects = in.ReadInt();
  s.volume = in.ReadDouble();
  s.pan = in.ReadDouble();
  s.preload = in.ReadBool();
  return true;
}

int AddSound(GameWriter& game, std::string name, const PackSound& sound) {
  CStream record;
  WriteSound(record, sound);
  return game.AddRecord(GameSection::Sounds, std::move(name), record);
}

std::vector<std::uint8_t> MakeWav(const std::vector<std::int16_t>& samples, int channels,
                                  int rate) {
  CStream w;
  const auto data_bytes = static_cast<std::int32_t>(samples.size() * 2);
  w.WriteBytes("RIFF", 4);
  // The RIFF size is the file size minus eight: 36 header bytes plus the samples. For example, 100
  // mono samples give 236.
  w.WriteInt(36 + data_bytes);
  w.WriteBytes("WAVEfmt ", 8);
  w.WriteInt(16);
  // Format tag 1 (PCM), then the channel count, both as 16-bit little-endian fields.
  const std::uint8_t format[4] = {1, 0, std::uint8_t(channels), 0};
  w.WriteBytes(format, 4);
  w.WriteInt(rate);
  // The byte rate and block align assume two bytes per sample: 44100 Hz stereo gives 176400 bytes
  // per second and a block align of 4. The 16 that follows is bits per sample.
  w.WriteInt(rate * channels * 2);
  const std::uint8_t align[4] = {std::uint8_t(channels * 2), 0, 16, 0};
  w.WriteBytes(align, 4);
  w.WriteBytes("data", 4);
  w.WriteInt(data_bytes);
  for (std::int16_t v : samples) {
    const auto u = static_cast<std::uint16_t>(v);
    const std::uint8_t b[2] = {std::uint8_t(u & 0xFF), std::uint8_t(u >> 8)};
    w.WriteBytes(b, 2);
  }
  return w.Bytes();
}
