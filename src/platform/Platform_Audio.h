// The audio output: OpenAL Soft for mixing, positions and effects,
// libsndfile for decoding sound files, FluidSynth for MIDI. A clip is one
// decoded sound with its own playing state (gain, pan, position, effects);
// playing a clip starts a new voice on it, so several voices of one clip may
// sound at once. Music voices are exclusive: a new one stops the one playing.
//
// The output is either the sound device or OpenAL Soft's loopback device,
// which mixes only when PlatformAudioRender asks and so gives the same
// samples on every run. Every function is harmless while no output is open.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

inline constexpr int kAudioRate = 44100;

// Opens the output (the device, or the loopback device). False with a
// message when it cannot be opened; the output then stays closed.
bool PlatformAudioOpen(bool loopback, std::string& error);
void PlatformAudioClose();
bool PlatformAudioIsOpen();

enum class AudioVoiceKind { Normal, Music, Positional };

// Decodes a whole sound file held in memory (WAV, OGG, FLAC, MP3 where the
// decoder has it; standard MIDI files through the synthesiser). Positional
// clips are mixed down to one channel, as positioning needs. -1 when the
// bytes cannot be decoded or no output is open.
int PlatformAudioDecode(const std::uint8_t* data, std::size_t size, AudioVoiceKind kind);
// A clip of 16-bit stereo samples at kAudioRate (interleaved, `frames`
// pairs); -1 when there are none or no output is open.
int PlatformAudioFromSamples(const std::int16_t* stereo, std::size_t frames);
// Whether the bytes are a standard MIDI file.
bool PlatformAudioIsMidi(const std::uint8_t* data, std::size_t size);
// Whether a General MIDI sound font is installed (and its path).
bool PlatformAudioFindSoundFont(std::string& path);
void PlatformAudioFree(int clip);

void PlatformAudioPlay(int clip, bool loop);
void PlatformAudioStop(int clip);
void PlatformAudioStopAll();
bool PlatformAudioIsPlaying(int clip);

// Gain as a factor (1 unchanged), reached linearly over `seconds`.
void PlatformAudioSetGain(int clip, double gain, double seconds);
// -1 full left .. 1 full right; attenuates the other side by
// pan × 100 dB as the stored units ask.
void PlatformAudioSetPan(int clip, double pan);
void PlatformAudioSetMasterGain(double gain);
// The speed of music: pitch for sampled music, tempo for MIDI.
void PlatformAudioSetMusicTempo(double factor);

// Positional clips (left-handed: x right, y up, z away from the listener).
void PlatformAudioSetPosition(int clip, double x, double y, double z);
void PlatformAudioSetVelocity(int clip, double x, double y, double z);
void PlatformAudioSetDistance(int clip, double minimum, double maximum);
// Orientation, inside and outside angles in degrees, outside gain factor.
void PlatformAudioSetCone(int clip, double x, double y, double z, int inside, int outside,
                          double outside_gain);

// Effect chain: one effect per set flag (1 chorus, 2 echo, 4 flanger,
// 8 gargle, 16 reverb, 32 compressor, 64 equalizer, 128 distortion,
// 256 environmental reverb); 0 removes the chain. False when the effect
// extension is missing.
bool PlatformAudioSetEffects(int clip, int flags);
// The parameters of the first effect of that flag in the chain, in the
// order of the stored effect records (docs/sound.md gives the mapping).
void PlatformAudioSetEffectParams(int clip, int flag, const double* params, int count);

// Moves fades and streams on by `seconds` of output time.
void PlatformAudioAdvance(double seconds);
// Loopback only: mixes `frames` stereo frames of 16-bit samples into `out`
// (2 × frames values) and, while a capture file is open, appends them to it.
void PlatformAudioRender(std::int16_t* out, int frames);
// Records every rendered frame into a 16-bit stereo WAV file at kAudioRate.
bool PlatformAudioCaptureOpen(const std::string& path);
// Finishes the capture file; false when a write failed or the file reached
// the WAV size limit (the file then holds the frames written before that).
bool PlatformAudioCaptureClose();
