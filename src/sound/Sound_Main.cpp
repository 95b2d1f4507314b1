/*
 * Keeps a table of samples between CSound resources and the platform audio layer. SoundPrepare
 * decodes a sound's bytes into a clip, takes a free slot and records that slot's index in
 * CSound::sample; the script operations reach the slot through SampleOf, which prepares on demand.
 * All state sits in one REngine created on first use; while it is not ready every lookup yields
 * null, so the operations do nothing. SoundEngineClose resets every sound's sample to -1 before
 * releasing the slots. Volumes go from script values to hundredths of a decibel, then to a linear
 * gain.
 */
#include "sound/Sound_Main.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <vector>

#include "code/Code_Operator.h"
#include "platform/Platform_Audio.h"
#include "platform/Platform_Path.h"
#include "platform/Platform_System.h"
#include "sound/Sound_Class.h"

namespace {

// One slot of the sample table: a sound prepared for playing. `clip` is the
// decoded sound on the output, -1 for a sound that cannot be heard (bytes no
// decoder understands); such a sample plays silently.
struct RSoundSample {
  // A free slot has used false; NewSample reuses the lowest free slot before growing the table.
  bool used = false;
  int kind = kSoundNormal;
  int clip = -1;
  std::string file_name;  // multimedia samples: the file they came from
};

struct REngine {
  bool ready = false;
  // When set, SoundAfterStep renders the mix itself, step by step.
  bool loopback = false;
  std::vector<RSoundSample> samples;
  double frames_due = 0;  // loopback frames owed to the steps so far, not yet mixed
  std::string search_directory;
  int multimedia_playing = -1;  // the sample the one multimedia player holds
  // May be null, so every call site checks it first.
  void (*report)(const std::string& text) = nullptr;
};

REngine& Engine() {
  static REngine engine;
  return engine;
}

// Null for indices outside the table (including -1) and for free slots, so callers can pass
// CSound::sample or multimedia_playing as they are.
RSoundSample* SampleAt(int index) {
  REngine& e = Engine();
  if (index < 0 || index >= static_cast<int>(e.samples.size())) return nullptr;
  RSoundSample& s = e.samples[static_cast<std::size_t>(index)];
  return s.used ? &s : nullptr;
}

// The new slot starts with clip -1, so a later decode failure leaves a valid but silent sample.
int NewSample(int kind) {
  REngine& e = Engine();
  std::size_t i = 0;
  while (i < e.samples.size() && e.samples[i].used) ++i;
  if (i == e.samples.size()) e.samples.emplace_back();
  e.samples[i] = RSoundSample{.used = true, .kind = kind, .clip = -1, .file_name = {}};
  return static_cast<int>(i);
}

// Resets the slot to free but does not touch the CSound pointing at it; CSound::FreeSample sets
// its own sample to -1 afterwards.
void ReleaseSample(int index) {
  RSoundSample* s = SampleAt(index);
  if (!s) return;
  PlatformAudioFree(s->clip);
  if (Engine().multimedia_playing == index) Engine().multimedia_playing = -1;
  *s = RSoundSample{};
}

// Multimedia and any unknown kind decode as normal voices.
AudioVoiceKind VoiceKind(int kind) {
  switch (kind) {
    case kSoundMusic:
      return AudioVoiceKind::Music;
    case kSound3D:
      return AudioVoiceKind::Positional;
    default:
      return AudioVoiceKind::Normal;
  }
}

// The sample of a sound, preparing the sound first when needed; null when
// there is none (missing sound, no output).
RSoundSample* SampleOf(int index) {
  // With no output nothing is prepared, so no slots are made.
  if (!Engine().ready) return nullptr;
  SoundPrepare(index);
  const CSound* sound = GetSound(index);
  return sound ? SampleAt(sound->sample) : nullptr;
}

// The sample of a sound whose kind takes parameters (not multimedia).
RSoundSample* ParamSampleOf(int index) {
  RSoundSample* s = SampleOf(index);
  return s && s->kind != kSoundMultimedia ? s : nullptr;
}

// NaN becomes 0 before rounding.
std::int64_t Rnd(double v) {
  // Far outside every unit's range; keeps the conversion defined.
  return RealToInt64(std::clamp(std::isnan(v) ? 0.0 : v, -1e12, 1e12));
}

}  // namespace

// Volume 1 gives 9600 − 9600 = 0 units (gain 1); volume 0.5 gives 4800 − 9600 = −4800 units, a
// gain of 10^−2.4, about 0.004.
int SoundVolumeUnits(double volume) {
  return static_cast<int>(std::clamp<std::int64_t>(Rnd(volume * 9600) - 9600, -100000, 100000));
}

// Volume 1 gives 1000 units (gain about 3.16); volume 0 gives −10000 units (gain 10^−5); anything
// beyond is clipped to those ends.
int SoundMasterVolumeUnits(double volume) {
  return static_cast<int>(std::clamp<std::int64_t>(Rnd(volume * 11000 - 10000), -10000, 1000));
}

double SoundTempoClamp(double tempo) {
  // NaN is handled apart because clamp does not order it; it becomes the slowest tempo.
  if (std::isnan(tempo)) return 0.01;
  return std::clamp(tempo, 0.01, 100.0);
}

// Hundredths of a decibel to amplitude: 0 gives 1, −2000 gives 0.1.
double SoundUnitsToGain(int hundredths_db) { return std::pow(10.0, hundredths_db / 2000.0); }

bool SoundEngineOpen(bool loopback, const std::string& capture_file,
                     void (*report)(const std::string& text)) {
  // Closing first lets the engine be opened again, releasing every sample of the earlier output.
  SoundEngineClose();
  REngine& e = Engine();
  std::string error;
  e.loopback = loopback;
  e.report = report;
  e.ready = PlatformAudioOpen(loopback, error);
  if (!e.ready && report) report(error + " The game runs without sound.");
  bool ok = true;
  // The capture file is opened even when the output failed, and only its result decides the return
  // value.
  if (!capture_file.empty()) ok = PlatformAudioCaptureOpen(capture_file);
  SoundSetMasterVolume(1.0);
  return ok;
}

void SoundEngineClose() {
  REngine& e = Engine();
  // The capture file is finished first; a capture that could not be written
  // whole says so rather than leaving a short file unexplained.
  if (!PlatformAudioCaptureClose() && e.report)
    e.report("The audio capture could not be written whole; the file holds what came before.");
  CResourceStore<CSound>& store = SoundStore();
  for (int i = 0; i < store.Count(); ++i)
    if (CSound* s = store.Get(i)) s->sample = -1;
  for (int i = 0; i < static_cast<int>(e.samples.size()); ++i) ReleaseSample(i);
  e.samples.clear();
  PlatformAudioClose();
  e.ready = false;
  e.frames_due = 0;
  e.multimedia_playing = -1;
}

bool SoundEngineReady() { return Engine().ready; }

int SoundTrackPlay(const std::vector<std::int16_t>& stereo) {
  if (!Engine().ready) return -1;
  // Interleaved stereo, so the frame count is half the values; an odd last value is left out.
  const int clip = PlatformAudioFromSamples(stereo.data(), stereo.size() / 2);
  if (clip >= 0) PlatformAudioPlay(clip, false);
  return clip;
}

void SoundTrackRestart(int track) {
  // A negative track, such as the −1 of SoundTrackPlay, is ignored.
  if (track < 0) return;
  PlatformAudioStop(track);
  PlatformAudioPlay(track, false);
}

void SoundTrackEnd(int track) {
  if (track < 0) return;
  PlatformAudioStop(track);
  PlatformAudioFree(track);
}

bool SoundPrepareAll() {
  CResourceStore<CSound>& store = SoundStore();
  for (int i = 0; i < store.Count(); ++i)
    if (CSound* s = store.Get(i); s && s->preload) SoundPrepare(i);
  return true;
}

void SoundPrepare(int index) {
  CSound* sound = GetSound(index);
  if (!sound || sound->sample >= 0 || !Engine().ready) return;
  // A sound without bytes never gets a sample, so every operation on it does nothing.
  if (!sound->has_data || sound->data.empty()) return;
  const int sample = NewSample(sound->kind);
  // The slot is looked up only after NewSample, whose emplace_back may move the table.
  RSoundSample& s = Engine().samples[static_cast<std::size_t>(sample)];
  s.clip = PlatformAudioDecode(sound->data.data(), sound->data.size(), VoiceKind(sound->kind));
  // A sound no decoder takes becomes multimedia, and stays silent.
  if (s.clip < 0 && sound->kind != kSoundMultimedia) s.kind = sound->kind = kSoundMultimedia;
  s.file_name = sound->file_name;
  // Recorded before the settings below, which find the slot through SampleOf; without it they
  // would call SoundPrepare again for this sound.
  sound->sample = sample;
  if (sound->effects > 0) SoundSetEffects(index, sound->effects);
  // Applied with no fade; sounds that became multimedia skip this and the pan through
  // ParamSampleOf.
  SoundSetVolume(index, sound->volume, 0);
  SoundSetPan(index, sound->pan);
}

void SoundAfterStep(double seconds) {
  REngine& e = Engine();
  // Written this way so zero, negative and NaN steps all return.
  if (!(seconds > 0)) return;
  PlatformAudioAdvance(seconds);
  if (!e.loopback) return;
  constexpr int kChunk = 2048;
  static std::int16_t buffer[kChunk * 2];
  // The fraction carries across steps: at 1/11 s a step owes 4009.09 frames, 4009 are rendered and
  // 0.09 carried, so eleven steps render exactly one second.
  e.frames_due += seconds * kAudioRate;
  // Exact whole frames; a step of 1/30 s is 1470 frames.
  auto due = static_cast<std::int64_t>(std::floor(e.frames_due + 1e-6));
  e.frames_due -= static_cast<double>(due);
  while (due > 0) {
    // At most kChunk frames per call: 4009 frames go as 2048 then 1961.
    const int n = static_cast<int>(std::min<std::int64_t>(due, kChunk));
    PlatformAudioRender(buffer, n);
    due -= n;
  }
}

void SoundPlay(int index, bool loop) {
  RSoundSample* s = SampleOf(index);
  if (!s) return;
  if (s->kind == kSoundMultimedia) {
    // The one multimedia player: a name it cannot take plays nothing.
    if (s->file_name.size() >= 127) {
      if (Engine().report) Engine().report("Music file name too long for player.");
      return;
    }
    REngine& e = Engine();
    // Starting a multimedia sound stops the one playing before, so only one plays at a time.
    if (RSoundSample* other = SampleAt(e.multimedia_playing)) PlatformAudioStop(other->clip);
    // The slot's position in the table is its index.
    e.multimedia_playing = static_cast<int>(s - e.samples.data());
  }
  PlatformAudioPlay(s->clip, loop);
}

void SoundStop(int index) {
  if (RSoundSample* s = SampleOf(index)) PlatformAudioStop(s->clip);
}

void SoundStopAll() {
  for (RSoundSample& s : Engine().samples)
    if (s.used) PlatformAudioStop(s.clip);
}

bool SoundIsPlaying(int index) {
  RSoundSample* s = SampleOf(index);
  return s && PlatformAudioIsPlaying(s->clip);
}

void SoundSetVolume(int index, double volume, double milliseconds) {
  // Negative fade times become 0, and milliseconds become seconds.
  if (RSoundSample* s = ParamSampleOf(index))
    PlatformAudioSetGain(s->clip, SoundUnitsToGain(SoundVolumeUnits(volume)),
                         std::max(0.0, milliseconds) / 1000);
}

void SoundSetPan(int index, double pan) {
  // Pan is rounded to steps of 1/10000 and kept in [−1, 1]: 0.5 stays 0.5, 3 becomes 1.
  if (RSoundSample* s = ParamSampleOf(index))
    PlatformAudioSetPan(
        s->clip,
        static_cast<double>(std::clamp<std::int64_t>(Rnd(pan * 10000), -10000, 10000)) / 10000);
}

void SoundSetEffects(int index, int flags) {
  if (RSoundSample* s = ParamSampleOf(index)) PlatformAudioSetEffects(s->clip, flags);
}

void SoundSetEffectParams(int index, int flag, const double* params, int count) {
  if (RSoundSample* s = ParamSampleOf(index))
    PlatformAudioSetEffectParams(s->clip, flag, params, count);
}

void SoundSet3DPosition(int index, double x, double y, double z) {
  // Only samples of the 3D kind take position, velocity, distance and cone.
  if (RSoundSample* s = ParamSampleOf(index); s && s->kind == kSound3D)
    PlatformAudioSetPosition(s->clip, x, y, z);
}

void SoundSet3DVelocity(int index, double x, double y, double z) {
  if (RSoundSample* s = ParamSampleOf(index); s && s->kind == kSound3D)
    PlatformAudioSetVelocity(s->clip, x, y, z);
}

void SoundSet3DDistance(int index, double minimum, double maximum) {
  // A negative minimum distance is raised to 0; the maximum is passed as given.
  if (RSoundSample* s = ParamSampleOf(index); s && s->kind == kSound3D)
    PlatformAudioSetDistance(s->clip, std::max(minimum, 0.0), maximum);
}

void SoundSet3DCone(int index, double x, double y, double z, double inside, double outside,
                    double outside_volume) {
  RSoundSample* s = ParamSampleOf(index);
  if (!s || s->kind != kSound3D) return;
  // Cone angles are rounded and kept within −1000 to 1000.
  const auto angle = [](double a) {
    return static_cast<int>(std::clamp<std::int64_t>(Rnd(a), -1000, 1000));
  };
  // Outside volume 1 gives 0 units (gain 1), 0.5 gives −5000 units; values above 1 are held at 0
  // units.
  const int units =
      static_cast<int>(std::clamp<std::int64_t>(Rnd(outside_volume * 10000 - 10000), -10000, 0));
  PlatformAudioSetCone(s->clip, x, y, z, angle(inside), angle(outside), SoundUnitsToGain(units));
}

void SoundSetMasterVolume(double volume) {
  PlatformAudioSetMasterGain(SoundUnitsToGain(SoundMasterVolumeUnits(volume)));
}

void SoundSetTempo(double tempo) { PlatformAudioSetMusicTempo(SoundTempoClamp(tempo)); }

// Our decoders read sounds from memory and follow no references to other
// files, so the directory is only kept.
void SoundSetSearchDirectory(const std::string& path) { Engine().search_directory = path; }

namespace {

// Reads a sound file into a sound; false when the file cannot be read.
bool LoadSoundFile(CSound& sound, const std::string& file, int kind, bool preload) {
  std::vector<std::uint8_t> bytes;
  const std::string path = PlatformResolvePath(file);
  std::error_code ec;
  // Fails before touching the sound, so a failed replace leaves the old sound as it was.
  if (!std::filesystem::is_regular_file(path, ec) || !PlatformReadFile(path, bytes)) return false;
  // The old sample goes first, so the next preparation decodes the new bytes.
  sound.FreeSample();
  const std::filesystem::path p(path);
  sound.file_type = p.extension().string();
  sound.file_name = p.filename().string();
  sound.data = std::move(bytes);
  sound.has_data = true;
  // An out-of-range kind is clamped, not refused: 7 becomes multimedia.
  sound.kind = std::clamp(kind, kSoundNormal, kSoundMultimedia);
  sound.preload = preload;
  // Settings return to their defaults rather than keeping those of the replaced sound.
  sound.effects = 0;
  sound.volume = 1;
  sound.pan = 0;
  return true;
}

}  // namespace

int SoundAdd(const std::string& file, int kind, bool preload) {
  auto sound = std::make_unique<CSound>();
  // −1 when the file cannot be read; nothing is added then.
  if (!LoadSoundFile(*sound, file, kind, preload)) return -1;
  const int index = SoundStore().Append(std::move(sound));
  if (preload) SoundPrepare(index);
  return index;
}

bool SoundReplace(int index, const std::string& file, int kind, bool preload) {
  CResourceStore<CSound>& store = SoundStore();
  // Only indices inside the store; an empty slot there first gets a new sound named from its
  // index.
  if (index < 0 || index >= store.Count()) return false;
  CSound* sound = store.Get(index);
  if (!sound)
    sound = store.Set(index, "__newsound" + std::to_string(index), std::make_unique<CSound>());
  if (!LoadSoundFile(*sound, file, kind, preload)) return false;
  if (preload) SoundPrepare(index);
  return true;
}

void SoundDelete(int index) { SoundStore().Remove(index); }

void SoundDiscard(int index) {
  // Keeps the bytes and frees only the sample; SoundRestore or the next use prepares it again.
  if (CSound* s = GetSound(index)) s->FreeSample();
}

void SoundRestore(int index) { SoundPrepare(index); }

void CSound::FreeSample() {
  // sample ends at −1 in any case, marking the sound as not prepared.
  if (sample >= 0) ReleaseSample(sample);
  sample = -1;
}
