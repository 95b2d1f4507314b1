/*
 * Drives an OpenAL output and a table of numbered clips. The output is either a real device or a
 * loopback device whose mixed stereo samples the caller pulls. Each clip owns one decoded buffer
 * and any number of playing voices (sources). Sampled files decode from memory through libsndfile.
 * Standard MIDI files render to stereo through one shared FluidSynth synthesiser, and Music clips
 * made from MIDI keep their bytes so that a tempo change can render them again. All state lives in
 * one static RAudio, and clips can only be made after PlatformAudioOpen succeeds.
 * PlatformAudioAdvance reaps finished voices and steps gain fades, and PlatformAudioRender can
 * append each block to a WAV capture file.
 */
#include "platform/Platform_Audio.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>
#include <AL/efx.h>
#include <fluidsynth.h>
#include <sndfile.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <numbers>
#include <vector>

namespace {

// The effect extension's entry points, found when the output opens.
struct REfx {
  LPALGENEFFECTS GenEffects = nullptr;
  LPALDELETEEFFECTS DeleteEffects = nullptr;
  LPALEFFECTI Effecti = nullptr;
  LPALEFFECTF Effectf = nullptr;
  LPALGENAUXILIARYEFFECTSLOTS GenSlots = nullptr;
  LPALDELETEAUXILIARYEFFECTSLOTS DeleteSlots = nullptr;
  LPALAUXILIARYEFFECTSLOTI Sloti = nullptr;
  // Set by LoadEfx only when all seven pointers loaded and the device reports at least one
  // auxiliary send; every use of the pointers checks it first.
  bool ready = false;
};

// One effect of a clip's chain: the flag it stands for, the effect and the
// slot that the clip's voices send to.
struct REffect {
  // A single bit from 1 to 256, the same values EffectType and SetParams switch on.
  int flag = 0;
  ALuint effect = 0;
  ALuint slot = 0;
};

// One entry of the clip table; used marks it live, and MakeClip reuses the first entry whose used
// is false, so a freed index can come back for a new clip.
struct RClip {
  bool used = false;
  AudioVoiceKind kind = AudioVoiceKind::Normal;
  ALuint buffer = 0;
  // OpenAL sources that play this clip's buffer; there is more than one when the clip is played
  // again before it ends, and Reap removes the finished ones.
  std::vector<ALuint> voices;
  // PlatformAudioAdvance moves gain toward target_gain at gain_rate; a rate of 0 means no fade is
  // running. Example: gain 1 to 0 over 2 s gives a rate of 0.5.
  double gain = 1, target_gain = 1, gain_rate = 0;  // rate: change per second
  double pan = 0;
  // In the caller's coordinates; ApplyVoice negates each z when passing them on.
  std::array<float, 3> position{0, 0, 0}, velocity{0, 0, 0}, cone_direction{0, 0, 0};
  float min_distance = 1, max_distance = 1e9f;
  // Cone angles in degrees; 360 for both means direction has no effect on loudness.
  float cone_inside = 360, cone_outside = 360, cone_outside_gain = 1;
  std::vector<REffect> effects;
  // MIDI music keeps its file: a new tempo renders it again at that tempo
  // (the sequencer's tempo), so its pitch never changes.
  std::vector<std::uint8_t> midi;
  // The tempo the current buffer was rendered at; PlatformAudioSetMusicTempo renders again only
  // when it differs from music_tempo.
  double rendered_tempo = 1;
};

struct RAudio {
  ALCdevice* device = nullptr;
  ALCcontext* context = nullptr;
  // Only a loopback output has a render function; PlatformAudioRender outputs silence otherwise.
  bool loopback = false;
  LPALCRENDERSAMPLESSOFT render = nullptr;
  REfx efx;
  // Sends per voice as reported by the device, which caps how many effects of a chain can be
  // heard.
  int max_sends = 0;
  std::vector<RClip> clips;
  // Kept between 0.1 and 10; sampled music follows it through pitch, while MIDI music is rendered
  // at it.
  double music_tempo = 1;
  std::FILE* capture = nullptr;
  std::uint32_t captured_frames = 0;
  bool capture_failed = false;  // a write failed or the file reached its size limit
  // Created on the first MIDI decode and kept until PlatformAudioClose, so the sound font loads
  // only once.
  fluid_settings_t* midi_settings = nullptr;
  fluid_synth_t* midi_synth = nullptr;
};

// A function-local static: built on first use, shared by every function here.
RAudio& Audio() {
  static RAudio audio;
  return audio;
}

// Returns null when no output is open, the index is out of range or the clip was freed, so each
// public per-clip call does nothing in those cases.
RClip* ClipAt(int clip) {
  RAudio& a = Audio();
  if (!a.context || clip < 0 || clip >= static_cast<int>(a.clips.size())) return nullptr;
  RClip& c = a.clips[static_cast<std::size_t>(clip)];
  return c.used ? &c : nullptr;
}

float Pi() { return std::numbers::pi_v<float>; }

// Applies the clip's state to one of its voices.
void ApplyVoice(const RClip& c, ALuint v) {
  alSourcef(v, AL_GAIN, static_cast<float>(std::max(0.0, c.gain)));
  // Sampled music plays faster by raising its pitch; MIDI music gets its tempo from rendering
  // instead, so its pitch stays at 1.
  if (c.kind == AudioVoiceKind::Music && c.midi.empty())
    alSourcef(v, AL_PITCH, static_cast<float>(Audio().music_tempo));
  // Positional voices live in world space and are attenuated by the distance model set in
  // PlatformAudioOpen.
  if (c.kind == AudioVoiceKind::Positional) {
    alSourcei(v, AL_SOURCE_RELATIVE, AL_FALSE);
    // Left-handed positions: z grows away from the listener, who faces -z.
    alSource3f(v, AL_POSITION, c.position[0], c.position[1], -c.position[2]);
    alSource3f(v, AL_VELOCITY, c.velocity[0], c.velocity[1], -c.velocity[2]);
    alSource3f(v, AL_DIRECTION, c.cone_direction[0], c.cone_direction[1], -c.cone_direction[2]);
    alSourcef(v, AL_REFERENCE_DISTANCE, c.min_distance);
    alSourcef(v, AL_MAX_DISTANCE, c.max_distance);
    alSourcef(v, AL_CONE_INNER_ANGLE, c.cone_inside);
    alSourcef(v, AL_CONE_OUTER_ANGLE, c.cone_outside);
    alSourcef(v, AL_CONE_OUTER_GAIN, c.cone_outside_gain);
    return;
  }
  // Pan as a direction in front of the listener: -1 hard left, 1 hard right.
  const float p = static_cast<float>(std::clamp(c.pan, -1.0, 1.0));
  // Maps the pan onto a quarter turn: pan 0.5 gives an angle of pi/4 and a position of about
  // (0.707, 0, -0.707), ahead and to the right.
  const float angle = p * Pi() / 2;
  alSourcei(v, AL_SOURCE_RELATIVE, AL_TRUE);
  alSource3f(v, AL_POSITION, std::sin(angle), 0, -std::cos(angle));
  // Two-channel sounds: both channels' directions move to the side.
  const float left = Pi() / 6, right = -Pi() / 6;
  const float side = p >= 0 ? -Pi() / 2 : Pi() / 2;
  const float t = std::fabs(p);
  // Both angles move linearly toward one side. Example: pan 0.5 gives a left angle of pi/6 + 0.5 *
  // (-pi/2 - pi/6) = -pi/6 and a right angle of -pi/3.
  const ALfloat angles[2] = {left + t * (side - left), right + t * (side - right)};
  alSourcefv(v, AL_STEREO_ANGLES, angles);
  // Turns off distance attenuation so that the unit-distance placement only sets direction.
  alSourcef(v, AL_ROLLOFF_FACTOR, 0);
}

void ApplyAll(RClip& c) {
  for (ALuint v : c.voices) ApplyVoice(c, v);
}

// Send i goes to the ith effect's slot, and each remaining send goes to slot 0, which clears
// routes that a longer, earlier chain left behind.
void ConnectSends(const RClip& c, ALuint v) {
  const RAudio& a = Audio();
  if (!a.efx.ready) return;
  for (int i = 0; i < a.max_sends; ++i) {
    const ALuint slot = i < static_cast<int>(c.effects.size()) ? c.effects[std::size_t(i)].slot : 0;
    alSource3i(v, AL_AUXILIARY_SEND_FILTER, static_cast<ALint>(slot), i, AL_FILTER_NULL);
  }
}

// The buffer is detached before the source is deleted, so the clip's buffer is no longer attached
// to these voices when it is deleted later.
void StopVoices(RClip& c) {
  for (ALuint v : c.voices) {
    alSourceStop(v);
    alSourcei(v, AL_BUFFER, 0);
    alDeleteSources(1, &v);
  }
  c.voices.clear();
}

void FreeEffects(RClip& c) {
  const REfx& x = Audio().efx;
  for (ALuint v : c.voices)
    for (int i = 0; i < Audio().max_sends; ++i) alSource3i(v, AL_AUXILIARY_SEND_FILTER, 0, i, 0);
  for (REffect& e : c.effects) {
    if (!x.ready) break;
    x.DeleteSlots(1, &e.slot);
    x.DeleteEffects(1, &e.effect);
  }
  c.effects.clear();
}

// Drops the voices that have played to their end.
void Reap(RClip& c) {
  std::erase_if(c.voices, [](ALuint v) {
    ALint state = AL_STOPPED;
    alGetSourcei(v, AL_SOURCE_STATE, &state);
    if (state != AL_STOPPED) return false;
    alSourcei(v, AL_BUFFER, 0);
    alDeleteSources(1, &v);
    return true;
  });
}

// libsndfile reading from memory.
struct RMemoryFile {
  const std::uint8_t* data;
  sf_count_t size;
  sf_count_t pos = 0;
};

sf_count_t MemLength(void* user) { return static_cast<RMemoryFile*>(user)->size; }
sf_count_t MemSeek(sf_count_t offset, int whence, void* user) {
  auto* m = static_cast<RMemoryFile*>(user);
  // Any whence other than SEEK_SET or SEEK_CUR is treated as relative to the end. The result is
  // clamped, so seeking to -10 from the start lands at 0.
  sf_count_t to = whence == SEEK_SET   ? offset
                  : whence == SEEK_CUR ? m->pos + offset
                                       : m->size + offset;
  m->pos = std::clamp<sf_count_t>(to, 0, m->size);
  return m->pos;
}
sf_count_t MemRead(void* ptr, sf_count_t count, void* user) {
  auto* m = static_cast<RMemoryFile*>(user);
  // Reads no more than remains: asking for 100 bytes with 30 left copies 30.
  const sf_count_t n = std::clamp<sf_count_t>(count, 0, m->size - m->pos);
  if (n > 0) std::memcpy(ptr, m->data + m->pos, static_cast<std::size_t>(n));
  m->pos += n;
  return n;
}
// Reading only: writes always report 0 bytes.
sf_count_t MemWrite(const void*, sf_count_t, void*) { return 0; }
sf_count_t MemTell(void* user) { return static_cast<RMemoryFile*>(user)->pos; }

// The longest sound decoded: ten minutes; longer files are cut there.
constexpr sf_count_t kMaxFrames = sf_count_t(kAudioRate) * 600;

struct RPcm {
  std::vector<std::int16_t> samples;  // interleaved
  int channels = 0;
  int rate = 0;
};

bool DecodeSampled(const std::uint8_t* data, std::size_t size, RPcm& out) {
  SF_VIRTUAL_IO io{&MemLength, &MemSeek, &MemRead, &MemWrite, &MemTell};
  RMemoryFile mem{data, static_cast<sf_count_t>(size)};
  SF_INFO info{};
  SNDFILE* f = sf_open_virtual(&io, SFM_READ, &info, &mem);
  if (!f) return false;
  // Files outside these channel counts or rates are refused, though the file is still closed
  // below.
  const bool sane = info.channels >= 1 && info.channels <= 8 && info.samplerate >= 1000 &&
                    info.samplerate <= 384000;
  if (sane) {
    std::vector<std::int16_t> frame_buf(std::size_t(4096) * std::size_t(info.channels));
    // Only the first two channels are kept: a mono file stays mono, and a six-channel file keeps
    // its front pair.
    out.channels = std::min(info.channels, 2);
    out.rate = info.samplerate;
    sf_count_t total = 0;
    for (;;) {
      const sf_count_t got = sf_readf_short(f, frame_buf.data(), 4096);
      if (got <= 0) break;
      for (sf_count_t i = 0; i < got; ++i) {
        const std::int16_t* fr = &frame_buf[std::size_t(i) * std::size_t(info.channels)];
        out.samples.push_back(fr[0]);
        if (out.channels == 2) out.samples.push_back(fr[1]);
      }
      total += got;
      // The check runs after whole 4096-frame chunks, so the result can exceed the limit by up to
      // 4095 frames.
      if (total >= kMaxFrames) break;
    }
  }
  sf_close(f);
  // An empty file fails too, so MakeClip never gets a buffer with no samples.
  return sane && !out.samples.empty();
}

// Returns the first fixed path that names a regular file; the error_code overload turns filesystem
// errors into "not found" instead of exceptions.
bool FindSoundFont(std::string& path) {
  static const char* const kCandidates[] = {
      "/usr/share/sounds/sf2/default-GM.sf2", "/usr/share/sounds/sf2/TimGM6mb.sf2",
      "/usr/share/sounds/sf2/FluidR3_GM.sf2", "/usr/share/soundfonts/default.sf2",
      "/usr/share/sounds/sf3/default-GM.sf3"};
  std::error_code ec;
  for (const char* c : kCandidates)
    if (std::filesystem::is_regular_file(c, ec)) {
      path = c;
      return true;
    }
  return false;
}

// Renders a whole standard MIDI file into stereo samples through the
// synthesiser (one synthesiser, its sound font loaded once), its tempo
// multiplied by `tempo`.
bool DecodeMidi(const std::uint8_t* data, std::size_t size, double tempo, RPcm& out) {
  RAudio& a = Audio();
  if (!a.midi_synth) {
    std::string font;
    if (!FindSoundFont(font)) {
      std::fputs(
          "encore: MIDI music needs a General MIDI sound font (Debian: timgm6mb-soundfont); "
          "none is installed, so MIDI sounds stay silent\n",
          stderr);
      return false;
    }
    a.midi_settings = new_fluid_settings();
    fluid_settings_setnum(a.midi_settings, "synth.sample-rate", kAudioRate);
    // Sample timing makes the player advance with the samples written, not the wall clock, which
    // lets the loop below render far faster than real time.
    fluid_settings_setstr(a.midi_settings, "player.timing-source", "sample");
    fluid_settings_setint(a.midi_settings, "synth.lock-memory", 0);
    a.midi_synth = new_fluid_synth(a.midi_settings);
    if (!a.midi_synth || fluid_synth_sfload(a.midi_synth, font.c_str(), 1) == FLUID_FAILED) {
      if (a.midi_synth) delete_fluid_synth(a.midi_synth);
      delete_fluid_settings(a.midi_settings);
      a.midi_synth = nullptr;
      a.midi_settings = nullptr;
      return false;
    }
  }
  // Clears the notes and controller state that an earlier render left in the shared synthesiser.
  fluid_synth_system_reset(a.midi_synth);
  fluid_player_t* player = new_fluid_player(a.midi_synth);
  if (!player) return false;
  // FLUID_PLAYER_TEMPO_INTERNAL multiplies the file's own tempo, so a tempo of 2 plays twice as
  // fast and yields about half as many frames.
  bool ok = fluid_player_add_mem(player, data, size) == FLUID_OK &&
            fluid_player_set_tempo(player, FLUID_PLAYER_TEMPO_INTERNAL, tempo) == FLUID_OK &&
            fluid_player_play(player) == FLUID_OK;
  constexpr int kChunk = 1024;
  std::int16_t buf[kChunk * 2];
  sf_count_t frames = 0;
  while (ok && fluid_player_get_status(player) == FLUID_PLAYER_PLAYING && frames < kMaxFrames) {
    // The left channel goes to the even samples of buf and the right channel to the odd ones
    // (offsets 0 and 1, stride 2), giving interleaved stereo.
    fluid_synth_write_s16(a.midi_synth, kChunk, buf, 0, 2, buf, 1, 2);
    out.samples.insert(out.samples.end(), buf, buf + kChunk * 2);
    frames += kChunk;
  }
  // Half a second for the last notes to fade.
  for (int i = 0; ok && i < kAudioRate / 2 / kChunk; ++i) {
    fluid_synth_write_s16(a.midi_synth, kChunk, buf, 0, 2, buf, 1, 2);
    out.samples.insert(out.samples.end(), buf, buf + kChunk * 2);
  }
  // The player is deleted on every path once it exists, whether or not rendering succeeded.
  delete_fluid_player(player);
  out.channels = 2;
  out.rate = kAudioRate;
  return ok && !out.samples.empty();
}

// Lowest byte first: 0x12345678 with 4 bytes writes 78 56 34 12.
void WriteLe(std::FILE* f, std::uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) std::fputc(static_cast<int>((v >> (8 * i)) & 0xFF), f);
}

// Writes a 44-byte PCM header for 16-bit stereo at kAudioRate (4 bytes per frame), then seeks back
// to the end so later sample writes append after the data already there.
void WriteWavHeader(std::FILE* f, std::uint32_t frames) {
  const std::uint32_t data_bytes = frames * 4;
  std::fseek(f, 0, SEEK_SET);
  std::fwrite("RIFF", 1, 4, f);
  // The RIFF size excludes its own 8-byte chunk header: the 36 remaining header bytes plus the
  // data.
  WriteLe(f, 36 + data_bytes, 4);
  std::fwrite("WAVEfmt ", 1, 8, f);
  WriteLe(f, 16, 4);
  WriteLe(f, 1, 2);  // PCM
  WriteLe(f, 2, 2);  // stereo
  WriteLe(f, kAudioRate, 4);
  // Byte rate, block align of 4 bytes per frame, and 16 bits per sample.
  WriteLe(f, kAudioRate * 4, 4);
  WriteLe(f, 4, 2);
  WriteLe(f, 16, 2);
  std::fwrite("data", 1, 4, f);
  WriteLe(f, data_bytes, 4);
  std::fseek(f, 0, SEEK_END);
}

// Leaves fn null when the library has no such entry point, which LoadEfx checks.
template <typename T>
void LoadProc(T& fn, const char* name) {
  fn = reinterpret_cast<T>(alGetProcAddress(name));
}

// Called once the context is current; effects stay off unless the device has the extension, every
// entry point and at least one send.
void LoadEfx(RAudio& a) {
  REfx& x = a.efx;
  x.ready = false;
  if (!alcIsExtensionPresent(a.device, "ALC_EXT_EFX")) return;
  LoadProc(x.GenEffects, "alGenEffects");
  LoadProc(x.DeleteEffects, "alDeleteEffects");
  LoadProc(x.Effecti, "alEffecti");
  LoadProc(x.Effectf, "alEffectf");
  LoadProc(x.GenSlots, "alGenAuxiliaryEffectSlots");
  LoadProc(x.DeleteSlots, "alDeleteAuxiliaryEffectSlots");
  LoadProc(x.Sloti, "alAuxiliaryEffectSloti");
  ALCint sends = 0;
  // The context asked for 4 sends, but the device can grant fewer; the granted number is what
  // matters.
  alcGetIntegerv(a.device, ALC_MAX_AUXILIARY_SENDS, 1, &sends);
  a.max_sends = sends;
  x.ready = x.GenEffects && x.DeleteEffects && x.Effecti && x.Effectf && x.GenSlots &&
            x.DeleteSlots && x.Sloti && sends > 0;
}

// The effect type of a flag.
ALint EffectType(int flag) {
  switch (flag) {
    case 1:
      return AL_EFFECT_CHORUS;
    case 2:
      return AL_EFFECT_ECHO;
    case 4:
      return AL_EFFECT_FLANGER;
    case 8:
      return AL_EFFECT_RING_MODULATOR;
    case 16:
      return AL_EFFECT_REVERB;
    case 32:
      return AL_EFFECT_COMPRESSOR;
    case 64:
      return AL_EFFECT_EQUALIZER;
    case 128:
      return AL_EFFECT_DISTORTION;
    case 256:
      return AL_EFFECT_EAXREVERB;
    default:
      return AL_EFFECT_NULL;
  }
}

// NaN becomes lo, so a NaN gain or distance ends at the bottom of its range.
float Clampf(double v, float lo, float hi) {
  if (std::isnan(v)) return lo;
  return static_cast<float>(std::clamp(v, static_cast<double>(lo), static_cast<double>(hi)));
}

// The stored records' parameters (DirectSound's units) in the effect
// extension's units; docs/sound.md lists the mapping.
void SetParams(const REfx& x, ALuint e, int flag, const double* p, int n) {
  // Missing trailing parameters read as 0.
  auto at = [&](int i) { return i < n ? p[i] : 0.0; };
  switch (flag) {
    case 1:
    case 4: {
      // wet/dry %, depth %, feedback %, frequency Hz, wave shape, delay ms, phase.
      const bool chorus = flag == 1;
      const ALenum base_wave = chorus ? AL_CHORUS_WAVEFORM : AL_FLANGER_WAVEFORM;
      // Wave shape 0 keeps waveform 0, and any other value selects 1.
      x.Effecti(e, base_wave, std::lround(at(4)) == 0 ? 0 : 1);
      x.Effecti(e, chorus ? AL_CHORUS_PHASE : AL_FLANGER_PHASE,
                static_cast<ALint>(std::clamp<long>(std::lround((at(6) - 2) * 90), -180, 180)));
      x.Effectf(e, chorus ? AL_CHORUS_RATE : AL_FLANGER_RATE, Clampf(at(3), 0, 10));
      x.Effectf(e, chorus ? AL_CHORUS_DEPTH : AL_FLANGER_DEPTH, Clampf(at(1) / 100, 0, 1));
      x.Effectf(e, chorus ? AL_CHORUS_FEEDBACK : AL_FLANGER_FEEDBACK, Clampf(at(2) / 100, -1, 1));
      x.Effectf(e, chorus ? AL_CHORUS_DELAY : AL_FLANGER_DELAY,
                Clampf(at(5) / 1000, 0, chorus ? 0.016f : 0.004f));
      break;
    }
    case 2:
      // wet/dry %, feedback %, left delay ms, right delay ms, pan delay.
      x.Effectf(e, AL_ECHO_DELAY, Clampf(at(2) / 1000, 0, 0.207f));
      x.Effectf(e, AL_ECHO_LRDELAY, Clampf(at(3) / 1000, 0, 0.404f));
      x.Effectf(e, AL_ECHO_FEEDBACK, Clampf(at(1) / 100, 0, 0.99f));
      // Any non-zero pan delay selects a spread of -1; zero gives 0.
      x.Effectf(e, AL_ECHO_SPREAD, std::lround(at(4)) ? -1.0f : 0.0f);
      break;
    case 8:
      // rate Hz, wave shape (0 triangle, 1 square).
      x.Effectf(e, AL_RING_MODULATOR_FREQUENCY, Clampf(std::round(at(0)), 0, 8000));
      // Shape 0 keeps waveform 0, and any other value selects waveform 2.
      x.Effecti(e, AL_RING_MODULATOR_WAVEFORM, std::lround(at(1)) == 0 ? 0 : 2);
      break;
    case 16:
      // input gain dB, reverb mix dB, reverb time ms, high-frequency ratio.
      x.Effectf(e, AL_REVERB_GAIN, Clampf(std::pow(10.0, at(1) / 20), 0, 1));
      x.Effectf(e, AL_REVERB_DECAY_TIME, Clampf(at(2) / 1000, 0.1f, 20));
      x.Effectf(e, AL_REVERB_DECAY_HFRATIO, Clampf(at(3), 0.1f, 2));
      break;
    case 32:
      // The extension's compressor is on or off only.
      x.Effecti(e, AL_COMPRESSOR_ONOFF, 1);
      break;
    case 64:
      // centre Hz, bandwidth semitones, gain dB: the equaliser's mid band.
      x.Effectf(e, AL_EQUALIZER_MID1_CENTER, Clampf(at(0), 200, 3000));
      // Semitones to octaves: 12 gives 1.
      x.Effectf(e, AL_EQUALIZER_MID1_WIDTH, Clampf(at(1) / 12, 0.01f, 1));
      // The clamp keeps the linear gain between about -18 dB and +18 dB.
      x.Effectf(e, AL_EQUALIZER_MID1_GAIN, Clampf(std::pow(10.0, at(2) / 20), 0.126f, 7.943f));
      break;
    default:
      break;
  }
}

}  // namespace

// Any earlier output, its clips, the MIDI synthesiser and any capture are released first.
bool PlatformAudioOpen(bool loopback, std::string& error) {
  PlatformAudioClose();
  RAudio& a = Audio();
  a.loopback = loopback;
  std::vector<ALCint> attrs;
  if (loopback) {
    if (!alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback")) {
      error = "The sound library has no loopback device.";
      return false;
    }
    auto open = reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(
        alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
    a.render = reinterpret_cast<LPALCRENDERSAMPLESSOFT>(
        alcGetProcAddress(nullptr, "alcRenderSamplesSOFT"));
    // If either loopback entry point is missing, the device stays null and the call fails below.
    a.device = open && a.render ? open(nullptr) : nullptr;
    // The loopback format is fixed to 16-bit stereo at kAudioRate, which PlatformAudioRender and
    // the WAV capture header rely on.
    attrs = {ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT, ALC_FORMAT_TYPE_SOFT,
             ALC_SHORT_SOFT,           ALC_FREQUENCY,   kAudioRate};
  } else {
    a.device = alcOpenDevice(nullptr);
  }
  if (!a.device) {
    error = "No sound device could be opened.";
    return false;
  }
  // HRTF is turned off and 4 sends per voice are requested; the trailing 0 ends the attribute
  // list.
  const ALCint more[] = {ALC_HRTF_SOFT, ALC_FALSE, ALC_MAX_AUXILIARY_SENDS, 4, 0};
  attrs.insert(attrs.end(), std::begin(more), std::end(more));
  a.context = alcCreateContext(a.device, attrs.data());
  if (!a.context || !alcMakeContextCurrent(a.context)) {
    error = "The sound device could not be started.";
    PlatformAudioClose();
    return false;
  }
  // Uses the reference and maximum distances that ApplyVoice sets on positional voices.
  alDistanceModel(AL_INVERSE_DISTANCE_CLAMPED);
  LoadEfx(a);
  return true;
}

// Clips are freed while the context is still current, then the context and device go. Every step
// checks its pointer, so calling this with nothing open only ends any capture.
void PlatformAudioClose() {
  RAudio& a = Audio();
  if (a.context) {
    for (int i = 0; i < static_cast<int>(a.clips.size()); ++i) PlatformAudioFree(i);
    alcMakeContextCurrent(nullptr);
    alcDestroyContext(a.context);
  }
  if (a.device) alcCloseDevice(a.device);
  a.context = nullptr;
  a.device = nullptr;
  a.clips.clear();
  a.music_tempo = 1;
  if (a.midi_synth) delete_fluid_synth(a.midi_synth);
  if (a.midi_settings) delete_fluid_settings(a.midi_settings);
  a.midi_synth = nullptr;
  a.midi_settings = nullptr;
  PlatformAudioCaptureClose();
}

bool PlatformAudioIsOpen() { return Audio().context != nullptr; }

// Only the 4-byte "MThd" header is checked.
bool PlatformAudioIsMidi(const std::uint8_t* data, std::size_t size) {
  return size >= 4 && std::memcmp(data, "MThd", 4) == 0;
}

bool PlatformAudioFindSoundFont(std::string& path) { return FindSoundFont(path); }

namespace {

// A clip made of decoded samples; -1 when the output refuses them.
int MakeClip(const RPcm& pcm, AudioVoiceKind kind) {
  RAudio& a = Audio();
  alGetError();
  ALuint buffer = 0;
  alGenBuffers(1, &buffer);
  alBufferData(buffer, pcm.channels == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16,
               pcm.samples.data(), static_cast<ALsizei>(pcm.samples.size() * sizeof(std::int16_t)),
               pcm.rate);
  if (alGetError() != AL_NO_ERROR) {
    alDeleteBuffers(1, &buffer);
    return -1;
  }
  std::size_t index = 0;
  while (index < a.clips.size() && a.clips[index].used) ++index;
  if (index == a.clips.size()) a.clips.emplace_back();
  RClip& c = a.clips[index];
  // Resets every field, so a reused entry carries nothing over from an earlier clip.
  c = RClip{};
  c.used = true;
  c.kind = kind;
  c.buffer = buffer;
  return static_cast<int>(index);
}

}  // namespace

int PlatformAudioDecode(const std::uint8_t* data, std::size_t size, AudioVoiceKind kind) {
  RAudio& a = Audio();
  if (!a.context || !data || size == 0) return -1;
  RPcm pcm;
  const bool midi = PlatformAudioIsMidi(data, size);
  // MIDI for other kinds renders at tempo 1, since only Music clips follow the music tempo.
  const double tempo = kind == AudioVoiceKind::Music ? a.music_tempo : 1.0;
  const bool ok = midi ? DecodeMidi(data, size, tempo, pcm) : DecodeSampled(data, size, pcm);
  if (!ok) return -1;
  if (kind == AudioVoiceKind::Positional && pcm.channels == 2) {
    // Positioned sounds come from one point: one channel.
    for (std::size_t i = 0; i + 1 < pcm.samples.size(); i += 2)
      pcm.samples[i / 2] = static_cast<std::int16_t>((pcm.samples[i] + pcm.samples[i + 1]) / 2);
    pcm.samples.resize(pcm.samples.size() / 2);
    pcm.channels = 1;
  }
  const int index = MakeClip(pcm, kind);
  // Only MIDI Music clips keep their file bytes, so only they can be rendered again on a tempo
  // change.
  if (index >= 0 && midi && kind == AudioVoiceKind::Music) {
    RClip& c = a.clips[std::size_t(index)];
    c.midi.assign(data, data + size);
    c.rendered_tempo = tempo;
  }
  return index;
}

// Takes frames * 2 interleaved 16-bit samples at kAudioRate and makes a Normal clip.
int PlatformAudioFromSamples(const std::int16_t* stereo, std::size_t frames) {
  if (!Audio().context || !stereo || frames == 0) return -1;
  RPcm pcm;
  pcm.samples.assign(stereo, stereo + frames * 2);
  pcm.channels = 2;
  pcm.rate = kAudioRate;
  return MakeClip(pcm, AudioVoiceKind::Normal);
}

namespace {

// Renders a MIDI music clip again at the current tempo and moves its voices
// to the new rendering at the same place in the music.
void RerenderMidi(RClip& c) {
  RAudio& a = Audio();
  RPcm pcm;
  if (!DecodeMidi(c.midi.data(), c.midi.size(), a.music_tempo, pcm)) return;
  alGetError();
  ALuint buffer = 0;
  alGenBuffers(1, &buffer);
  alBufferData(buffer, AL_FORMAT_STEREO16, pcm.samples.data(),
               static_cast<ALsizei>(pcm.samples.size() * sizeof(std::int16_t)), pcm.rate);
  if (alGetError() != AL_NO_ERROR) {
    alDeleteBuffers(1, &buffer);
    return;
  }
  // Positions scale inversely with tempo: rendered at 1 and now at 2, a voice 10 s in moves to 5 s
  // in the new buffer.
  const double scale = c.rendered_tempo / a.music_tempo;
  for (ALuint v : c.voices) {
    ALint state = 0;
    ALfloat offset = 0;
    alGetSourcei(v, AL_SOURCE_STATE, &state);
    alGetSourcef(v, AL_SEC_OFFSET, &offset);
    alSourceStop(v);
    alSourcei(v, AL_BUFFER, static_cast<ALint>(buffer));
    alSourcef(v, AL_SEC_OFFSET, static_cast<float>(offset * scale));
    // Play followed by pause puts a paused voice back in the paused state at the new offset;
    // stopped or never-started voices stay stopped with the new buffer.
    if (state == AL_PLAYING || state == AL_PAUSED) alSourcePlay(v);
    if (state == AL_PAUSED) alSourcePause(v);
  }
  // The old buffer is deleted only after every voice has moved to the new one.
  alDeleteBuffers(1, &c.buffer);
  c.buffer = buffer;
  c.rendered_tempo = a.music_tempo;
}

}  // namespace

// Voices go first, releasing the buffer, then effects, then the buffer; the reset entry can then
// be reused by MakeClip.
void PlatformAudioFree(int clip) {
  RClip* c = ClipAt(clip);
  if (!c) return;
  StopVoices(*c);
  FreeEffects(*c);
  alDeleteBuffers(1, &c->buffer);
  *c = RClip{};
}

void PlatformAudioPlay(int clip, bool loop) {
  RClip* c = ClipAt(clip);
  if (!c) return;
  // Only one music can be heard: playing any Music clip stops every Music clip, this one included.
  if (c->kind == AudioVoiceKind::Music)
    for (RClip& other : Audio().clips)
      if (other.used && other.kind == AudioVoiceKind::Music) StopVoices(other);
  // Other kinds keep their earlier voices, so repeated plays overlap; reaping first keeps the list
  // from growing with finished voices.
  Reap(*c);
  ALuint v = 0;
  alGetError();
  alGenSources(1, &v);
  if (alGetError() != AL_NO_ERROR) return;  // out of voices: the sound is not heard
  alSourcei(v, AL_BUFFER, static_cast<ALint>(c->buffer));
  alSourcei(v, AL_LOOPING, loop ? AL_TRUE : AL_FALSE);
  // Settings and sends are applied before playing so that the first samples already have them.
  ApplyVoice(*c, v);
  ConnectSends(*c, v);
  alSourcePlay(v);
  c->voices.push_back(v);
}

void PlatformAudioStop(int clip) {
  if (RClip* c = ClipAt(clip)) StopVoices(*c);
}

void PlatformAudioStopAll() {
  if (!Audio().context) return;
  for (RClip& c : Audio().clips)
    if (c.used) StopVoices(c);
}

// Paused voices do not count as playing.
bool PlatformAudioIsPlaying(int clip) {
  RClip* c = ClipAt(clip);
  if (!c) return false;
  for (ALuint v : c->voices) {
    ALint state = AL_STOPPED;
    alGetSourcei(v, AL_SOURCE_STATE, &state);
    if (state == AL_PLAYING) return true;
  }
  return false;
}

// A negative target becomes 0. With seconds > 0 the rate covers the whole change: 1 to 0.25 over 3
// s gives 0.25 per second.
void PlatformAudioSetGain(int clip, double gain, double seconds) {
  RClip* c = ClipAt(clip);
  if (!c || std::isnan(gain)) return;
  c->target_gain = std::max(0.0, gain);
  if (seconds <= 0) {
    c->gain = c->target_gain;
    c->gain_rate = 0;
    ApplyAll(*c);
  } else {
    c->gain_rate = std::fabs(c->target_gain - c->gain) / seconds;
  }
}

void PlatformAudioSetPan(int clip, double pan) {
  RClip* c = ClipAt(clip);
  if (!c || std::isnan(pan)) return;
  // Stored clamped; positional clips ignore pan.
  c->pan = std::clamp(pan, -1.0, 1.0);
  ApplyAll(*c);
}

void PlatformAudioSetMasterGain(double gain) {
  // The listener gain scales every voice.
  if (Audio().context && !std::isnan(gain))
    alListenerf(AL_GAIN, static_cast<float>(std::max(0.0, gain)));
}

void PlatformAudioSetMusicTempo(double factor) {
  RAudio& a = Audio();
  if (!a.context || std::isnan(factor)) return;
  // The sound library bends the pitch by at most a factor of 10 either way.
  a.music_tempo = std::clamp(factor, 0.1, 10.0);
  for (RClip& c : a.clips) {
    if (!c.used || c.kind != AudioVoiceKind::Music) continue;
    // Sampled music needs only ApplyAll, which sets the new pitch.
    if (!c.midi.empty() && c.rendered_tempo != a.music_tempo) RerenderMidi(c);
    ApplyAll(c);
  }
}

void PlatformAudioSetPosition(int clip, double x, double y, double z) {
  if (RClip* c = ClipAt(clip)) {
    c->position = {static_cast<float>(x), static_cast<float>(y), static_cast<float>(z)};
    ApplyAll(*c);
  }
}

void PlatformAudioSetVelocity(int clip, double x, double y, double z) {
  if (RClip* c = ClipAt(clip)) {
    c->velocity = {static_cast<float>(x), static_cast<float>(y), static_cast<float>(z)};
    ApplyAll(*c);
  }
}

void PlatformAudioSetDistance(int clip, double minimum, double maximum) {
  if (RClip* c = ClipAt(clip)) {
    // NaN becomes 0, and values are capped just under the largest float.
    c->min_distance = Clampf(minimum, 0, 3.0e38f);
    c->max_distance = Clampf(maximum, 0, 3.0e38f);
    ApplyAll(*c);
  }
}

void PlatformAudioSetCone(int clip, double x, double y, double z, int inside, int outside,
                          double outside_gain) {
  if (RClip* c = ClipAt(clip)) {
    c->cone_direction = {static_cast<float>(x), static_cast<float>(y), static_cast<float>(z)};
    c->cone_inside = static_cast<float>(std::clamp(inside, 0, 360));
    c->cone_outside = static_cast<float>(std::clamp(outside, 0, 360));
    c->cone_outside_gain = Clampf(outside_gain, 0, 1);
    ApplyAll(*c);
  }
}

// Returns false only when effects are unavailable and some flag was asked for. The chain is
// rebuilt from scratch, so earlier parameter settings are lost.
bool PlatformAudioSetEffects(int clip, int flags) {
  RClip* c = ClipAt(clip);
  if (!c) return true;
  RAudio& a = Audio();
  if (!a.efx.ready) return flags == 0;
  FreeEffects(*c);
  // The chain in the flags' order; each voice has a few sends, and effects
  // past the last send are not heard.
  for (int flag = 1; flag <= 256 && static_cast<int>(c->effects.size()) < a.max_sends; flag <<= 1) {
    if (!(flags & flag)) continue;
    REffect e;
    e.flag = flag;
    alGetError();
    a.efx.GenEffects(1, &e.effect);
    a.efx.Effecti(e.effect, AL_EFFECT_TYPE, EffectType(flag));
    a.efx.GenSlots(1, &e.slot);
    a.efx.Sloti(e.slot, AL_EFFECTSLOT_EFFECT, static_cast<ALint>(e.effect));
    // A failed effect or slot is deleted and its flag skipped, which makes the chain shorter.
    if (alGetError() != AL_NO_ERROR) {
      a.efx.DeleteSlots(1, &e.slot);
      a.efx.DeleteEffects(1, &e.effect);
      continue;
    }
    c->effects.push_back(e);
  }
  // Voices created later get their sends in PlatformAudioPlay.
  for (ALuint v : c->voices) ConnectSends(*c, v);
  return true;
}

// Does nothing when the flag is not in the clip's chain; only the first match is changed.
void PlatformAudioSetEffectParams(int clip, int flag, const double* params, int count) {
  RClip* c = ClipAt(clip);
  const REfx& x = Audio().efx;
  if (!c || !x.ready) return;
  for (const REffect& e : c->effects) {
    if (e.flag != flag) continue;
    SetParams(x, e.effect, flag, params, count);
    // A slot takes a copy of its effect: load it again.
    x.Sloti(e.slot, AL_EFFECTSLOT_EFFECT, static_cast<ALint>(e.effect));
    return;
  }
}

// Seconds is the elapsed time since the last call. Fades are linear: at a rate of 0.5 and 0.5 s,
// gain 1 heading to 0 becomes 0.75, and it snaps to the target once within one step.
void PlatformAudioAdvance(double seconds) {
  RAudio& a = Audio();
  if (!a.context) return;
  for (RClip& c : a.clips) {
    if (!c.used) continue;
    Reap(c);
    if (c.gain_rate > 0) {
      const double step = c.gain_rate * seconds;
      if (std::fabs(c.target_gain - c.gain) <= step) {
        c.gain = c.target_gain;
        c.gain_rate = 0;
      } else {
        c.gain += c.target_gain > c.gain ? step : -step;
      }
      ApplyAll(c);
    }
  }
}

// Out must hold 2 * frames samples. Without an open loopback output it is filled with silence, and
// that silence is still captured.
void PlatformAudioRender(std::int16_t* out, int frames) {
  RAudio& a = Audio();
  if (frames <= 0) return;
  if (!a.context || !a.loopback) {
    std::fill(out, out + 2 * frames, std::int16_t(0));
  } else {
    a.render(a.device, out, frames);
  }
  // A WAV file's sizes are 32 bits: the capture ends at the largest whole
  // file, and a failed write ends it too, so the header always matches the
  // frames that are really in the file.
  constexpr std::uint32_t kMaxCaptureFrames = (0xFFFFFFFFu - 36) / 4;
  if (a.capture && !a.capture_failed) {
    // Frames left before the WAV size fields would overflow; once it reaches 0, nothing more is
    // written.
    const auto room = static_cast<std::size_t>(kMaxCaptureFrames - a.captured_frames);
    const std::size_t wanted = std::min(static_cast<std::size_t>(frames), room);
    const std::size_t written = std::fwrite(out, 2 * sizeof(std::int16_t), wanted, a.capture);
    a.captured_frames += static_cast<std::uint32_t>(written);
    // Running short, whether from the size limit or a failed write, stops the capture for good.
    if (written < static_cast<std::size_t>(frames)) a.capture_failed = true;
  }
}

// Ends any earlier capture first. The zero-length header is rewritten with the true size on close,
// and capturing does not need an open output.
bool PlatformAudioCaptureOpen(const std::string& path) {
  PlatformAudioCaptureClose();
  RAudio& a = Audio();
  a.capture = std::fopen(path.c_str(), "wb");
  if (!a.capture) return false;
  a.captured_frames = 0;
  a.capture_failed = false;
  WriteWavHeader(a.capture, 0);
  return true;
}

// Returns true when no capture is open. Otherwise it returns false if a write failed, the size
// limit was reached, the stream reports an error, or the close fails.
bool PlatformAudioCaptureClose() {
  RAudio& a = Audio();
  if (!a.capture) return true;
  WriteWavHeader(a.capture, a.captured_frames);
  const bool ok = !a.capture_failed && !std::ferror(a.capture);
  const bool closed = std::fclose(a.capture) == 0;
  a.capture = nullptr;
  return ok && closed;
}
