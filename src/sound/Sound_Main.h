// The sound engine: the sample table between sound resources and the audio
// output, the playing rules of each kind (normal sounds overlap, one
// background music at a time, 3D sounds placed in space, one multimedia
// sound at a time), volume, pan, tempo, effects and 3D parameters.
//
// A run without a sound device (or whose device fails) reports it once and
// then every sound function does nothing. Headless runs, and runs that
// capture their sound, mix on the loopback output: SoundAfterStep renders
// exactly 1/room speed seconds of sound per step.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Opens the output (the loopback output when `loopback`), opens the capture
// file when one is named, sets the master volume to 1. A failure to open the
// output is shown once through `report` and leaves the engine harmless;
// false only when the capture file cannot be written.
bool SoundEngineOpen(bool loopback, const std::string& capture_file,
                     void (*report)(const std::string& text));
void SoundEngineClose();
bool SoundEngineReady();

// Prepares every sound with preload set; false when one cannot be read.
bool SoundPrepareAll();
// Prepares one sound (its sample), when it is not prepared yet.
void SoundPrepare(int index);

// A passing sound track (a splash video's sound): 16-bit stereo samples at
// 44,100 Hz, interleaved, made into a voice and played at once; -1 when the
// engine is not open or there are no samples. SoundTrackRestart plays it
// again from its start; SoundTrackEnd stops it and lets it go.
int SoundTrackPlay(const std::vector<std::int16_t>& stereo);
void SoundTrackRestart(int track);
void SoundTrackEnd(int track);

// After each step: moves fades on by `seconds` and, on the loopback output,
// mixes that much sound (whole samples, the remainder carried over).
void SoundAfterStep(double seconds);

// The script operations; a missing sound or sample does nothing.
void SoundPlay(int index, bool loop);
void SoundStop(int index);
void SoundStopAll();
bool SoundIsPlaying(int index);
void SoundSetVolume(int index, double volume, double milliseconds);
void SoundSetPan(int index, double pan);
void SoundSetEffects(int index, int flags);
void SoundSetEffectParams(int index, int flag, const double* params, int count);
void SoundSet3DPosition(int index, double x, double y, double z);
void SoundSet3DVelocity(int index, double x, double y, double z);
void SoundSet3DDistance(int index, double minimum, double maximum);
void SoundSet3DCone(int index, double x, double y, double z, double inside, double outside,
                    double outside_volume);
void SoundSetMasterVolume(double volume);
void SoundSetTempo(double tempo);
void SoundSetSearchDirectory(const std::string& path);

// The stored units: hundredths of a decibel.
int SoundVolumeUnits(double volume);        // rnd(v × 9600) − 9600
int SoundMasterVolumeUnits(double volume);  // rnd(v × 11000 − 10000) in [−10000, 1000]
double SoundTempoClamp(double tempo);       // [0.01, 100]
double SoundUnitsToGain(int hundredths_db);

// Resources made while the game runs.
int SoundAdd(const std::string& file, int kind, bool preload);
bool SoundReplace(int index, const std::string& file, int kind, bool preload);
void SoundDelete(int index);
void SoundDiscard(int index);
void SoundRestore(int index);
