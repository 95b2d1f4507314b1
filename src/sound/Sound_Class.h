// Sound resources: the stored sound files of the game (or files added while
// it runs) with their kind, effects, volume, pan and preload setting, and
// the sounds section that holds them. Playing goes through the sample table
// of Sound_Main.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "data/Resource_Store.h"

class CStream;

// Kinds of sound.
inline constexpr int kSoundNormal = 0;
inline constexpr int kSoundMusic = 1;
inline constexpr int kSound3D = 2;
inline constexpr int kSoundMultimedia = 3;

class CSound {
 public:
  CSound() = default;
  ~CSound();
  CSound(const CSound&) = delete;
  CSound& operator=(const CSound&) = delete;

  std::int32_t kind = -1;
  std::string file_type;  // the source file's extension with its dot
  std::string file_name;  // informative
  std::vector<std::uint8_t> data;
  bool has_data = false;
  std::int32_t effects = 0;
  double volume = 1;
  double pan = 0;
  bool preload = true;
  int sample = -1;  // the sample it plays through, -1 while not prepared

  // The stored record (false on a version other than 600 or a kind outside
  // 0 to 3).
  bool ReadFrom(CStream& stream);
  // Frees the sample; the sound is prepared again at its next use.
  void FreeSample();
};

CResourceStore<CSound>& SoundStore();
// The sound at an index, or null.
CSound* GetSound(int index);
// The sounds section: the resource list of sound records.
bool LoadSounds(CStream& stream);
