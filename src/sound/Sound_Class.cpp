/*
 * Reads the sounds section into one store created on first use, each record at the index its list
 * gives. LoadSounds empties the store, then builds a CSound per listed record; only records that
 * pass ReadFrom's version and kind checks are stored. A CSound releases its prepared sample when
 * it is destroyed.
 */
#include "sound/Sound_Class.h"

#include "data/Game_Sections.h"
#include "data/Support_Stream.h"
#include "sound/Sound_Main.h"

namespace {

constexpr int kSoundVersion = 600;

}  // namespace

CSound::~CSound() { FreeSample(); }

bool CSound::ReadFrom(CStream& s) {
  // Fields are read in stored order; an early false drops the half-filled sound, because
  // LoadSounds then never stores it.
  if (s.ReadInt() != kSoundVersion) return false;
  kind = s.ReadInt();
  if (kind < kSoundNormal || kind > kSoundMultimedia) return false;
  file_type = s.ReadString();
  file_name = s.ReadString();
  has_data = s.ReadBool();
  data.clear();
  if (has_data) data = std::move(s.ReadCompressedBlock().Bytes());
  effects = s.ReadInt();
  volume = s.ReadDouble();
  pan = s.ReadDouble();
  preload = s.ReadBool();
  return true;
}

CResourceStore<CSound>& SoundStore() {
  static CResourceStore<CSound> store(ResourceKind::Sound);
  return store;
}

CSound* GetSound(int index) { return SoundStore().Get(index); }

bool LoadSounds(CStream& stream) {
  CResourceStore<CSound>& store = SoundStore();
  store.Clear();
  return ReadResourceList(stream, SectionVersion(GameSection::Sounds),
                          [&](int index, const std::string& name, CStream& s) {
                            auto sound = std::make_unique<CSound>();
                            if (!sound->ReadFrom(s)) return false;
                            store.Set(index, name, std::move(sound));
                            return true;
                          });
}
