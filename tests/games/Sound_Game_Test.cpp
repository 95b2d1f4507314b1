// Sound in whole games: the sounds section loads (and damaged sound data is
// refused or stays silent), and what the game plays is read back from the
// WAV that --audio-capture writes. The room runs at 30 steps per second, so
// each step is 1,470 frames of the capture.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "Game_Run.h"
#include "data/Support_Stream.h"
#include "pack/Pack_Game.h"
#include "pack/Pack_Object.h"
#include "pack/Pack_Room.h"
#include "pack/Pack_Sound.h"
#include "support/Encore_Process.h"

namespace {

constexpr int kStep = 1470;  // frames per step at 30 steps per second

// A mono sine of `frames` frames at 441 Hz (100 frames a period).
std::vector<std::uint8_t> Tone(int frames, double amplitude, int channels = 1) {
  std::vector<std::int16_t> samples;
  for (int i = 0; i < frames; ++i) {
    const auto v = static_cast<std::int16_t>(amplitude * std::sin(2 * M_PI * i / 100.0));
    for (int c = 0; c < channels; ++c) samples.push_back(v);
  }
  return MakeWav(samples, channels, 44100);
}

PackSound Sound(std::vector<std::uint8_t> data, int kind = 0) {
  PackSound s;
  s.kind = kind;
  s.data = std::move(data);
  s.file_name = "tone.wav";
  return s;
}

// A game of one room with one instance whose step event runs `steps[n]` in
// step n + 1 (global.t counts the steps).
GameWriter StepGame(const std::vector<PackSound>& sounds, const std::vector<std::string>& steps) {
  GameWriter game;
  for (std::size_t i = 0; i < sounds.size(); ++i)
    AddSound(game, "snd" + std::to_string(i), sounds[i]);
  std::string code = "global.t += 1; switch (global.t) {";
  for (std::size_t i = 0; i < steps.size(); ++i)
    code += " case " + std::to_string(i + 1) + ": " + steps[i] + " break;";
  code += " }";
  PackObject object;
  PackObjectEvent create;
  create.actions.push_back(PackCodeAction("global.t = 0;"));
  object.events.push_back(create);
  PackObjectEvent step;
  step.type = 3;
  step.actions.push_back(PackCodeAction(code));
  object.events.push_back(step);
  AddObject(game, "obj", object);
  PackRoom room;
  room.instances.push_back({0, 0, 0, 100001, ""});
  AddRoom(game, "room0", room);
  return game;
}

// The captured mix: stereo frames.
struct RCapture {
  std::vector<std::int16_t> left, right;
  int Frames() const { return static_cast<int>(left.size()); }
  // Root mean square of a channel over [from, to) frames.
  double Rms(bool right_channel, int from, int to) const {
    const auto& c = right_channel ? right : left;
    double sum = 0;
    to = std::min(to, Frames());
    for (int i = from; i < to; ++i) sum += double(c[std::size_t(i)]) * c[std::size_t(i)];
    return to > from ? std::sqrt(sum / (to - from)) : 0;
  }
  double Rms(int from, int to) const { return std::max(Rms(false, from, to), Rms(true, from, to)); }
  // The first frame at or after `from` whose sample exceeds `level`.
  int Onset(int from, int level) const {
    for (int i = from; i < Frames(); ++i)
      if (std::abs(left[std::size_t(i)]) > level || std::abs(right[std::size_t(i)]) > level)
        return i;
    return -1;
  }
};

RCapture Captured(const RGameRun& run) {
  RCapture c;
  const std::string wav = run.ReadFile("mix.wav");
  EXPECT_GE(wav.size(), 44u);
  if (wav.size() < 44) return c;
  EXPECT_EQ(wav.substr(0, 4), "RIFF");
  EXPECT_EQ(wav.substr(8, 8), "WAVEfmt ");
  for (std::size_t i = 44; i + 3 < wav.size(); i += 4) {
    auto at = [&](std::size_t k) {
      return static_cast<std::int16_t>(static_cast<std::uint8_t>(wav[k]) |
                                       (static_cast<std::uint8_t>(wav[k + 1]) << 8));
    };
    c.left.push_back(at(i));
    c.right.push_back(at(i + 2));
  }
  return c;
}

RCapture Play(const std::vector<PackSound>& sounds, const std::vector<std::string>& steps,
              int max_steps, std::string* err = nullptr) {
  RGameRun run(StepGame(sounds, steps),
               {"--max-steps", std::to_string(max_steps), "--audio-capture", "mix.wav"});
  EXPECT_EQ(run.status, 0) << run.err;
  if (err) *err = run.err;
  return Captured(run);
}

TEST(SoundGame, PlayedSoundStartsAtItsStep) {
  const RCapture c = Play({Sound(Tone(4410, 12000))}, {"", "", "sound_play(snd0);"}, 10);
  ASSERT_EQ(c.Frames(), 10 * kStep);  // exactly one step's share of sound per step
  EXPECT_LT(c.Rms(0, 2 * kStep), 1.0);
  const int onset = c.Onset(0, 500);
  EXPECT_GE(onset, 2 * kStep);
  EXPECT_LE(onset, 2 * kStep + 50);  // the first loud sample of the sine, within half a period
  EXPECT_GT(c.Rms(2 * kStep, 4 * kStep), 3000);
  // 0.1 s long: over well before step 8.
  EXPECT_LT(c.Rms(7 * kStep, 10 * kStep), 1.0);
}

TEST(SoundGame, LoopPlaysOnUntilStopped) {
  const std::vector<std::string> steps = {
      "sound_loop(snd0);",
      "",
      "",
      "",
      "",
      "",
      "",
      "",
      "show_debug_message(string(sound_isplaying(snd0))); sound_stop(snd0);"
      "show_debug_message(string(sound_isplaying(snd0)));"};
  std::string err;
  RGameRun run(StepGame({Sound(Tone(2205, 12000))}, steps),
               {"--max-steps", "12", "--audio-capture", "mix.wav"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "1\n0\n");
  const RCapture c = Captured(run);
  // 0.05 s long, still heard in step 8; silent from step 9, when it stopped,
  // after the output's fade of under 2 ms that avoids a click.
  EXPECT_GT(c.Rms(7 * kStep, 8 * kStep), 3000);
  EXPECT_LT(c.Rms(8 * kStep + 88, 12 * kStep), 1.0);
}

TEST(SoundGame, TwoPlaysOfOneSoundOverlap) {
  const RCapture one = Play({Sound(Tone(44100, 6000))}, {"sound_play(snd0);"}, 3);
  const RCapture two = Play({Sound(Tone(44100, 6000))}, {"sound_play(snd0); sound_play(snd0);"}, 3);
  EXPECT_NEAR(two.Rms(0, 3 * kStep) / one.Rms(0, 3 * kStep), 2.0, 0.02);
}

TEST(SoundGame, SecondMusicReplacesTheFirst) {
  const std::vector<PackSound> music = {Sound(Tone(44100, 8000), 1), Sound(Tone(44100, 2000), 1)};
  const RCapture c = Play(music, {"sound_play(snd0);", "", "sound_play(snd1);"}, 6);
  const RCapture alone = Play(music, {"", "", "sound_play(snd1);"}, 6);
  // From step 3 on only the second music sounds, exactly as when it plays alone.
  EXPECT_NEAR(c.Rms(3 * kStep, 6 * kStep), alone.Rms(3 * kStep, 6 * kStep), 2.0);
  EXPECT_GT(c.Rms(0, 2 * kStep), 3 * c.Rms(3 * kStep, 6 * kStep));
}

TEST(SoundGame, VolumeIsInHundredthsOfADecibel) {
  const RCapture full = Play({Sound(Tone(44100, 16000))}, {"sound_play(snd0);"}, 4);
  const RCapture half =
      Play({Sound(Tone(44100, 16000))}, {"sound_volume(snd0, 0.5); sound_play(snd0);"}, 4);
  // 0.5 is -4800 hundredths of a decibel: a factor of 10^-2.4.
  EXPECT_NEAR(half.Rms(0, 4 * kStep) / full.Rms(0, 4 * kStep), std::pow(10.0, -2.4), 0.0002);
}

TEST(SoundGame, PanPutsTheSoundInOneChannel) {
  for (const auto& [pan, right] : {std::pair{-1, false}, std::pair{1, true}}) {
    const RCapture c = Play({Sound(Tone(44100, 12000))},
                            {"sound_pan(snd0, " + std::to_string(pan) + "); sound_play(snd0);"}, 3);
    EXPECT_GT(c.Rms(right, 0, 3 * kStep), 3000) << pan;
    EXPECT_LT(c.Rms(!right, 0, 3 * kStep), 0.01 * c.Rms(right, 0, 3 * kStep)) << pan;
  }
}

TEST(SoundGame, ThreeDSoundToTheLeftIsLouderOnTheLeft) {
  const RCapture c = Play({Sound(Tone(44100, 12000), 2)},
                          {"sound_3d_set_sound_position(snd0, -5, 0, 1); sound_play(snd0);"}, 3);
  EXPECT_GT(c.Rms(false, 0, 3 * kStep), 2 * c.Rms(true, 0, 3 * kStep));
  // Farther away is quieter (inverse distance from the minimum distance 1).
  const RCapture far = Play({Sound(Tone(44100, 12000), 2)},
                            {"sound_3d_set_sound_position(snd0, -20, 0, 4); sound_play(snd0);"}, 3);
  EXPECT_LT(far.Rms(0, 3 * kStep), 0.5 * c.Rms(0, 3 * kStep));
}

TEST(SoundGame, EchoAddsADelayedCopy) {
  // A burst of 10 ms, then silence; the echo repeats it 100 ms later.
  const auto burst = Tone(441, 12000);
  std::vector<std::int16_t> padded;
  const std::vector<std::uint8_t> bytes = burst;
  for (std::size_t i = 44; i + 1 < bytes.size(); i += 2)
    padded.push_back(static_cast<std::int16_t>(bytes[i] | (bytes[i + 1] << 8)));
  padded.resize(44100 / 2, 0);
  const PackSound s = Sound(MakeWav(padded, 1, 44100));
  const std::string play = "sound_play(snd0);";
  const RCapture dry = Play({s}, {play}, 10);
  const RCapture wet = Play(
      {s}, {"sound_effect_set(snd0, se_echo); sound_effect_echo(snd0, 50, 0, 100, 100, 0);" + play},
      10);
  const int from = 4410 + 441, to = 4410 + 882;  // 100 ms to 110 ms after the start
  EXPECT_LT(dry.Rms(from, to), 1.0);
  EXPECT_GT(wet.Rms(from, to), 300);
  EXPECT_LT(wet.Rms(441 + 200, 4410 - 200), 1.0);  // nothing between burst and echo
}

TEST(SoundGame, EdgeCasesOfTheFunctions) {
  RGameRun run(
      StepGame({Sound(Tone(4410, 8000))},
               {"show_debug_message(string(sound_isplaying(99)));"
                "cd_play(3, 2); cd_play(0, 99); show_debug_message(string(cd_present())); "
                "show_debug_message(string(cd_number())); show_debug_message('[' + "
                "MCI_command('status cdaudio mode') + ']');"
                "sound_global_volume(2); sound_global_volume(-1); sound_background_tempo(0);"
                "sound_3d_set_sound_distance(snd0, -5, 100);"
                "show_debug_message(string(sound_get_kind(snd0))); "
                "show_debug_message(string(sound_get_preload(snd0)));"
                "show_debug_message(sound_name(snd0)); show_debug_message(sound_name(7));"
                "show_debug_message(string(sound_exists(snd0))); "
                "show_debug_message(string(sound_exists(7)));"
                "sound_play(7);"}),
      {"--max-steps", "2"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "0\n0\n0\n[]\n0\n1\nsnd0\n<undefined>\n1\n0\n");
  EXPECT_NE(run.err.find("Sound does not exist."), std::string::npos) << run.err;
}

TEST(SoundGame, SoundsAddedWhileRunning) {
  const std::string folder = std::filesystem::temp_directory_path() / "encore_sound_add_XXXXXX";
  std::string made = folder;
  ASSERT_NE(mkdtemp(made.data()), nullptr);
  const auto wav = Tone(4410, 8000);
  std::ofstream(made + "/beep.wav", std::ios::binary)
      .write(reinterpret_cast<const char*>(wav.data()), static_cast<std::streamsize>(wav.size()));
  const std::string dir = "'" + made + "/";
  RGameRun run(
      StepGame({Sound(Tone(441, 1000))},
               {"s = sound_add(" + dir +
                "beep.wav', 0, true); show_debug_message(string(s));"
                "show_debug_message(sound_get_name(s)); sound_play(s); "
                "show_debug_message(string(sound_isplaying(s)));"
                "show_debug_message(string(sound_add(" +
                dir +
                "missing.wav', 0, true)));"
                "show_debug_message(string(sound_replace(s, " +
                dir +
                "BEEP.WAV', 1, false)));"
                "show_debug_message(string(sound_get_kind(s))); "
                "show_debug_message(string(sound_get_preload(s)));"
                "sound_delete(s); show_debug_message(string(sound_exists(s))); sound_delete(s);"
                "sound_replace(40, " +
                dir + "beep.wav', 0, 0);"}),
      {"--max-steps", "2", "--audio-capture", "mix.wav"});
  std::filesystem::remove_all(made);
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "1\n__newsound1\n1\n-1\n1\n1\n0\n0\n");
  EXPECT_NE(run.err.find("Trying to delete non-existing sound."), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("Trying to replace non-existing sound."), std::string::npos) << run.err;
}

TEST(SoundGameLoad, DamagedSoundData) {
  {
    // A record of another version fails the section.
    PackSound s = Sound(Tone(441, 1000));
    s.version = 601;
    RGameRun run(StepGame({s}, {}));
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("Error: Error in resource data."), std::string::npos) << run.err;
  }
  {
    // A kind outside 0 to 3 likewise.
    RGameRun run(StepGame({Sound(Tone(441, 1000), 7)}, {}));
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("Error: Error in resource data."), std::string::npos) << run.err;
  }
  {
    // A truncated compressed block is a damaged file.
    GameWriter game = StepGame({}, {});
    CStream record;
    WriteSound(record, Sound(Tone(4410, 1000)));
    std::vector<std::uint8_t> bytes = record.Bytes();
    bytes.resize(bytes.size() - 60);
    CStream cut(bytes);
    game.AddRecord(GameSection::Sounds, "cut", cut);
    RGameRun run(game);
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("corrupted"), std::string::npos) << run.err;
  }
  {
    // Bytes no decoder understands: the game runs, the sound is silent and
    // becomes multimedia.
    PackSound junk = Sound({'n', 'o', 't', ' ', 'a', ' ', 's', 'o', 'u', 'n', 'd'});
    RGameRun run(
        StepGame({junk}, {"sound_play(snd0); show_debug_message(string(sound_isplaying(snd0)));"
                          "show_debug_message(string(sound_get_kind(snd0)));"}),
        {"--max-steps", "2", "--audio-capture", "mix.wav"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "0\n3\n");
    EXPECT_LT(Captured(run).Rms(0, 2 * kStep), 1.0);
  }
}

TEST(SoundGameLoad, EveryKindAndFileTypeStarts) {
  // WAV of one and two channels in every kind, and a MIDI file as music.
  const std::vector<std::uint8_t> midi = {
      'M',  'T',  'h',  'd', 0, 0, 0, 6,  0, 0, 0, 1, 0, 96,  // format 0, one track, 96 ticks
      'M',  'T',  'r',  'k', 0, 0, 0, 12,                     // track of 12 bytes
      0x00, 0x90, 60,   100,                                  // note on
      0x60, 0x80, 60,   0,                                    // note off after a beat
      0x00, 0xFF, 0x2F, 0x00};                                // end of track
  std::vector<PackSound> sounds;
  for (int kind = 0; kind < 4; ++kind) {
    sounds.push_back(Sound(Tone(4410, 8000), kind));
    sounds.push_back(Sound(Tone(4410, 8000, 2), kind));
  }
  PackSound mid = Sound(midi, 1);
  mid.file_type = ".mid";
  sounds.push_back(mid);
  std::string code;
  for (std::size_t i = 0; i < sounds.size(); ++i)
    code += "sound_play(snd" + std::to_string(i) + ");";
  RGameRun run(StepGame(sounds, {code}), {"--max-steps", "20", "--audio-capture", "mix.wav"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_GT(Captured(run).Rms(0, 3 * kStep), 1000);

  // The same game in a window (no sound card here: the engine says so once
  // and the game runs on without sound) starts, plays and ends cleanly.
  const std::string folder = encore_test::MakeScratchFolder();
  ASSERT_TRUE(StepGame(sounds, {code}).WriteFile(folder + "/game.exe"));
  const REncoreRun windowed =
      encore_test::RunEncore({"--unthrottled", "--max-steps", "20", folder + "/game.exe"});
  EXPECT_EQ(windowed.status, 0) << windowed.err;
  EXPECT_FALSE(windowed.timed_out);
  std::filesystem::remove_all(folder);
}

// MIDI music's tempo is the sequencer's: at tempo 2 a four-beat organ note
// (two seconds at the file's 120 beats a minute) ends after one second, and
// its pitch stays (the waveform crosses zero as often as at tempo 1).
TEST(SoundGame, MidiTempoChangesTheSpeedNotThePitch) {
  const std::vector<std::uint8_t> organ = {
      'M',  'T',  'h',  'd', 0, 0, 0, 6,  0, 0, 0, 1, 0, 96,  // format 0, one track, 96 ticks
      'M',  'T',  'r',  'k', 0, 0, 0, 16,                     // track of 16 bytes
      0x00, 0xC0, 0x13,                                       // church organ
      0x00, 0x90, 60,   100,                                  // note on
      0x83, 0x00, 0x80, 60,  0,                               // note off after four beats
      0x00, 0xFF, 0x2F, 0x00};                                // end of track
  PackSound music = Sound(organ, 1);
  music.file_type = ".mid";
  auto crossings = [](const RCapture& c, int from, int to) {
    int n = 0;
    for (int i = from + 1; i < to; ++i)
      n += (c.left[std::size_t(i - 1)] < 0) != (c.left[std::size_t(i)] < 0);
    return n;
  };
  const RCapture normal = Play({music}, {"sound_play(snd0);"}, 60);
  const RCapture fast = Play({music}, {"sound_background_tempo(2); sound_play(snd0);"}, 60);
  ASSERT_EQ(normal.Frames(), 60 * kStep);
  ASSERT_EQ(fast.Frames(), 60 * kStep);
  const int second = 30 * kStep;
  EXPECT_GT(normal.Rms(second * 13 / 10, second * 19 / 10), 300);
  EXPECT_LT(fast.Rms(second * 13 / 10, second * 19 / 10),
            0.1 * normal.Rms(second * 13 / 10, second * 19 / 10));
  // Changed while it plays, at half a second: the rest of the note (1.5 s)
  // takes 0.75 s, so the music goes on from where it was and ends at 1.25 s.
  std::vector<std::string> steps(15, "");
  steps[0] = "sound_play(snd0);";
  steps[14] = "sound_background_tempo(2);";
  const RCapture changed = Play({music}, steps, 60);
  EXPECT_GT(changed.Rms(second * 11 / 10, second * 12 / 10), 300);
  EXPECT_LT(changed.Rms(second * 14 / 10, second * 19 / 10),
            0.1 * normal.Rms(second * 14 / 10, second * 19 / 10));
  const int a = crossings(normal, second / 5, second * 7 / 10);
  const int b = crossings(fast, second / 5, second * 7 / 10);
  EXPECT_GT(a, 100);
  EXPECT_NEAR(b, a, a * 0.05);
}

// A capture that cannot be written (a full disk) ends the game normally and
// says so, rather than leaving a file whose header promises missing frames.
TEST(SoundGameLoad, CaptureThatCannotBeWrittenIsReported) {
  RGameRun run(StepGame({Sound(Tone(4410, 8000))}, {"sound_play(snd0);"}),
               {"--max-steps", "3", "--audio-capture", "/dev/full"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.err.find("The audio capture could not be written whole"), std::string::npos)
      << run.err;
}

// Compressed sound files, each 0.1 s of the test tone (441 Hz, amplitude
// 8000, mono, 44,100 Hz) as made by the sound library's own encoders, are
// decoded and heard, in every kind that plays samples.
TEST(SoundGameLoad, CompressedFileTypesAreHeard) {
  struct RCase {
    const char* file;
    const char* type;
  };
  for (const RCase& c :
       {RCase{"tone.ogg", ".ogg"}, RCase{"tone.flac", ".flac"}, RCase{"tone.mp3", ".mp3"}}) {
    SCOPED_TRACE(c.file);
    const std::string bytes =
        encore_test::ReadWhole(std::string(ENCORE_SOURCE_DIR) + "/tests/games/sounds/" + c.file);
    ASSERT_GT(bytes.size(), 100u);
    for (int kind = 0; kind < 3; ++kind) {
      SCOPED_TRACE(kind);
      PackSound sound = Sound(std::vector<std::uint8_t>(bytes.begin(), bytes.end()), kind);
      sound.file_type = c.type;
      sound.file_name = c.file;
      const RCapture mix = Play({sound}, {"sound_play(snd0);"}, 6);
      // The tone's RMS is 8000 / sqrt(2), about 5,657, over its three steps
      // (lossy coding and an encoder's start-up delay take little of it); it
      // is over a step later.
      EXPECT_GT(mix.Rms(0, 3 * kStep), 4000);
      EXPECT_LT(mix.Rms(4 * kStep, 6 * kStep), 1.0);
    }
  }
}

}  // namespace
