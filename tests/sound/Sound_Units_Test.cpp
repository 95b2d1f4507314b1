// The stored units of sound: volumes and the master volume in hundredths of
// a decibel, the tempo's range, and the sound records as the section holds
// them.
#include <gtest/gtest.h>

#include <cmath>

#include "data/Support_Stream.h"
#include "pack/Pack_Game.h"
#include "pack/Pack_Sound.h"
#include "sound/Sound_Class.h"
#include "sound/Sound_Main.h"

namespace {

TEST(SoundUnits, VolumeMasterVolumeAndTempo) {
  struct Case {
    double volume;
    int units;
  };
  for (const Case c : {Case{1, 0}, Case{0.5, -4800}, Case{0, -9600}, Case{0.25, -7200}})
    EXPECT_EQ(SoundVolumeUnits(c.volume), c.units) << c.volume;
  for (const Case c :
       {Case{1, 1000}, Case{0, -10000}, Case{2, 1000}, Case{-1, -10000}, Case{0.5, -4500}})
    EXPECT_EQ(SoundMasterVolumeUnits(c.volume), c.units) << c.volume;
  EXPECT_EQ(SoundTempoClamp(0), 0.01);
  EXPECT_EQ(SoundTempoClamp(1e9), 100);
  EXPECT_EQ(SoundTempoClamp(1.5), 1.5);
  EXPECT_NEAR(SoundUnitsToGain(-4800), std::pow(10.0, -2.4), 1e-12);
  EXPECT_EQ(SoundUnitsToGain(0), 1);
}

TEST(SoundSection, ReadsSlotsAndRejectsDamage) {
  PackSound sound;
  sound.kind = 1;
  sound.file_type = ".ogg";
  sound.file_name = "music.ogg";
  sound.data = {1, 2, 3};
  sound.effects = 18;
  sound.volume = 0.75;
  sound.pan = -0.5;
  sound.preload = false;
  GameWriter game;
  AddSound(game, "a", sound);
  game.AddEmptySlot(GameSection::Sounds);
  PackSound bare;
  bare.has_data = false;
  AddSound(game, "b", bare);
  CStream section;
  WriteResourceList(section, 400, game.records[static_cast<int>(GameSection::Sounds)]);
  section.Seek(0);
  ASSERT_TRUE(LoadSounds(section));
  ASSERT_EQ(SoundStore().Count(), 3);
  const CSound* a = GetSound(0);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->kind, 1);
  EXPECT_EQ(a->file_type, ".ogg");
  EXPECT_EQ(a->file_name, "music.ogg");
  EXPECT_EQ(a->data, (std::vector<std::uint8_t>{1, 2, 3}));
  EXPECT_EQ(a->effects, 18);
  EXPECT_EQ(a->volume, 0.75);
  EXPECT_EQ(a->pan, -0.5);
  EXPECT_FALSE(a->preload);
  EXPECT_EQ(GetSound(1), nullptr);
  EXPECT_EQ(SoundStore().Name(1), "<undefined>");
  ASSERT_NE(GetSound(2), nullptr);
  EXPECT_FALSE(GetSound(2)->has_data);

  // A hostile count fails as a read past the end, never by sizing from it.
  CStream hostile;
  hostile.WriteInt(400);
  hostile.WriteInt(0x7FFFFFFF);
  hostile.Seek(0);
  EXPECT_THROW(LoadSounds(hostile), StreamReadError);
  SoundStore().Clear();
}

}  // namespace
