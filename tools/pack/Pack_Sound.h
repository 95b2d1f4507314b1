// The writer of sound records (tools/pack), the counterpart of the sound
// reader: the sound file's bytes travel whole inside the record.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class CStream;
class GameWriter;

struct PackSound {
  std::int32_t version = 600;
  std::int32_t kind = 0;  // 0 normal, 1 background music, 2 3D, 3 multimedia
  std::string file_type = ".wav";
  std::string file_name;
  bool has_data = true;
  std::vector<std::uint8_t> data;
  std::int32_t effects = 0;
  double volume = 1, pan = 0;
  bool preload = true;
};

void WriteSound(CStream& out, const PackSound& sound);
// Reads a record written by WriteSound; false on a version other than 600.
bool ReadPackSound(CStream& in, PackSound& sound);
// Appends a sound record to the game's sounds section; returns its index.
int AddSound(GameWriter& game, std::string name, const PackSound& sound);

// A 16-bit PCM WAV file of interleaved samples (tests and examples).
std::vector<std::uint8_t> MakeWav(const std::vector<std::int16_t>& samples, int channels, int rate);
