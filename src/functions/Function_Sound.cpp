// The sound functions: playing, stopping and shaping sounds, effects, 3D
// sound, the sound resources made while the game runs, CD audio and the raw
// media command. This platform has no CD service: the CD functions answer as
// for a machine with no disc present, and MCI_command answers "".
#include <string>

#include "code/Code_Arguments.h"
#include "code/Code_Error.h"
#include "code/Code_Function.h"
#include "functions/Function_Families.h"
#include "sound/Sound_Class.h"
#include "sound/Sound_Main.h"

namespace {

// Declares a built-in with the handler signature that RegisterFunction takes. self, result and
// args are marked maybe_unused because several bodies ignore them. The second instance and the int
// are left unnamed, since no function in this file reads them.
#define FN(name)                                                                                \
  void name([[maybe_unused]] CInstance* self, CInstance*, int, [[maybe_unused]] RValue& result, \
            [[maybe_unused]] RValue* args)

// The sound of the first argument, or -1 after reporting it.
int SoundArg(const RValue& v) {
  // GetSound returns null for an index with no sound. A missing sound is reported here, and -1 is
  // returned. Every caller tests s >= 0 before acting, so a missing sound skips the call instead
  // of reaching the sound layer.
  const int index = ArgInt32(v);
  if (GetSound(index)) return index;
  ReportActionError("Sound does not exist.", false);
  return -1;
}

// sound_play and sound_loop share SoundPlay; only the bool differs, false here and true for
// looping.
FN(F_SoundPlay) {
  if (const int s = SoundArg(args[0]); s >= 0) SoundPlay(s, false);
}
FN(F_SoundLoop) {
  if (const int s = SoundArg(args[0]); s >= 0) SoundPlay(s, true);
}
FN(F_SoundStop) {
  if (const int s = SoundArg(args[0]); s >= 0) SoundStop(s);
}
// Acts on every sound, so there is no argument to check.
FN(F_SoundStopAll) { SoundStopAll(); }
// A missing sound is simply not playing.
FN(F_SoundIsPlaying) { result.SetReal(SoundIsPlaying(ArgInt32(args[0])) ? 1 : 0); }
// sound_volume is SoundSetVolume with a third value of 0, where sound_fade passes its own third
// argument.
FN(F_SoundVolume) {
  if (const int s = SoundArg(args[0]); s >= 0) SoundSetVolume(s, ArgReal(args[1]), 0);
}
FN(F_SoundFade) {
  if (const int s = SoundArg(args[0]); s >= 0)
    SoundSetVolume(s, ArgReal(args[1]), ArgReal(args[2]));
}
FN(F_SoundPan) {
  if (const int s = SoundArg(args[0]); s >= 0) SoundSetPan(s, ArgReal(args[1]));
}
// Tempo and global volume belong to no single sound, so no SoundArg check is made.
FN(F_SoundBackgroundTempo) { SoundSetTempo(ArgReal(args[0])); }
FN(F_SoundGlobalVolume) { SoundSetMasterVolume(ArgReal(args[0])); }
// The string argument is copied into a std::string before it is handed on.
FN(F_SoundSetSearchDirectory) { SoundSetSearchDirectory(std::string(ArgString(args[0]))); }
// One integer sets the effects for the sound. The per-effect functions below pass one flag each
// (1, 2, 4, 8, 16, 32, 64), one bit apiece.
FN(F_SoundEffectSet) {
  if (const int s = SoundArg(args[0]); s >= 0) SoundSetEffects(s, ArgInt32(args[1]));
}

// The parameters of one effect: the arguments after the sound, in order.
template <int Flag, int Count>
FN(F_SoundEffectParams) {
  // Count is fixed per instantiation, so params is a plain array of that size, and the function is
  // registered with Count + 1 arguments. For example, sound_effect_echo is <2, 5> with 6
  // arguments: args[1]..args[5] go to params[0]..params[4].
  const int s = SoundArg(args[0]);
  if (s < 0) return;
  double params[Count];
  for (int i = 0; i < Count; ++i) params[i] = ArgReal(args[i + 1]);
  SoundSetEffectParams(s, Flag, params, Count);
}

// The three values after the sound are passed on in order.
FN(F_Sound3DPosition) {
  if (const int s = SoundArg(args[0]); s >= 0)
    SoundSet3DPosition(s, ArgReal(args[1]), ArgReal(args[2]), ArgReal(args[3]));
}
FN(F_Sound3DVelocity) {
  if (const int s = SoundArg(args[0]); s >= 0)
    SoundSet3DVelocity(s, ArgReal(args[1]), ArgReal(args[2]), ArgReal(args[3]));
}
FN(F_Sound3DDistance) {
  if (const int s = SoundArg(args[0]); s >= 0)
    SoundSet3DDistance(s, ArgReal(args[1]), ArgReal(args[2]));
}
// Six values follow the sound in the cone call, args[1] through args[6].
FN(F_Sound3DCone) {
  if (const int s = SoundArg(args[0]); s >= 0)
    SoundSet3DCone(s, ArgReal(args[1]), ArgReal(args[2]), ArgReal(args[3]), ArgReal(args[4]),
                   ArgReal(args[5]), ArgReal(args[6]));
}

// Resources.
FN(F_SoundExists) { result.SetReal(GetSound(ArgInt32(args[0])) ? 1 : 0); }
FN(F_SoundName) { result = RValue::String(SoundStore().Name(ArgInt32(args[0]))); }
// The kind is given as a number, or -1 when there is no such sound.
FN(F_SoundGetKind) {
  const CSound* s = GetSound(ArgInt32(args[0]));
  result.SetReal(s ? s->kind : -1);
}
// There are three possible answers: 1 or 0 for the preload flag, and -1 when the sound is missing.
FN(F_SoundGetPreload) {
  const CSound* s = GetSound(ArgInt32(args[0]));
  result.SetReal(s ? (s->preload ? 1 : 0) : -1);
}
FN(F_SoundDiscard) { SoundDiscard(ArgInt32(args[0])); }
FN(F_SoundRestore) { SoundRestore(ArgInt32(args[0])); }
// The value SoundAdd returns becomes the result unchanged.
FN(F_SoundAdd) {
  result.SetReal(SoundAdd(std::string(ArgString(args[0])), ArgInt32(args[1]), ArgBool(args[2])));
}
FN(F_SoundReplace) {
  const bool ok = SoundReplace(ArgInt32(args[0]), std::string(ArgString(args[1])),
                               ArgInt32(args[2]), ArgBool(args[3]));
  // SoundReplace reports failure as false; that one bool drives both the error and the 1 or 0
  // result.
  if (!ok) ReportActionError("Trying to replace non-existing sound.", false);
  result.SetReal(ok ? 1 : 0);
}
FN(F_SoundDelete) {
  // Existence is checked here so the error can be reported. On that path result is never set, and
  // 1 is given only after SoundDelete has run.
  const int index = ArgInt32(args[0]);
  if (!GetSound(index)) {
    ReportActionError("Trying to delete non-existing sound.", false);
    return;
  }
  SoundDelete(index);
  result.SetReal(1);
}

// CD audio with no disc present: every query answers 0 (false), every
// command does nothing.
FN(F_CdNothing) {}
// Every media command answers the empty string, whatever text it is given.
FN(F_MciCommand) { result = RValue::String(""); }

}  // namespace

// Each entry gives the script name, the handler and its argument count. The count must cover the
// highest argument the handler reads. For example, sound_3d_set_sound_cone reads args[0]..args[6]
// and is registered with 7.
void RegisterSoundFunctions() {
  RegisterFunction("sound_play", &F_SoundPlay, 1);
  RegisterFunction("sound_loop", &F_SoundLoop, 1);
  RegisterFunction("sound_stop", &F_SoundStop, 1);
  RegisterFunction("sound_stop_all", &F_SoundStopAll, 0);
  RegisterFunction("sound_isplaying", &F_SoundIsPlaying, 1);
  RegisterFunction("sound_volume", &F_SoundVolume, 2);
  RegisterFunction("sound_fade", &F_SoundFade, 3);
  RegisterFunction("sound_pan", &F_SoundPan, 2);
  RegisterFunction("sound_background_tempo", &F_SoundBackgroundTempo, 1);
  RegisterFunction("sound_global_volume", &F_SoundGlobalVolume, 1);
  RegisterFunction("sound_set_search_directory", &F_SoundSetSearchDirectory, 1);
  RegisterFunction("sound_effect_set", &F_SoundEffectSet, 2);
  // Each effect's count is its template Count plus one for the sound. For example, chorus is <1,
  // 7> and is registered with 8.
  RegisterFunction("sound_effect_chorus", &F_SoundEffectParams<1, 7>, 8);
  RegisterFunction("sound_effect_compressor", &F_SoundEffectParams<32, 6>, 7);
  RegisterFunction("sound_effect_echo", &F_SoundEffectParams<2, 5>, 6);
  RegisterFunction("sound_effect_flanger", &F_SoundEffectParams<4, 7>, 8);
  RegisterFunction("sound_effect_gargle", &F_SoundEffectParams<8, 2>, 3);
  RegisterFunction("sound_effect_equalizer", &F_SoundEffectParams<64, 3>, 4);
  RegisterFunction("sound_effect_reverb", &F_SoundEffectParams<16, 4>, 5);
  RegisterFunction("sound_3d_set_sound_position", &F_Sound3DPosition, 4);
  RegisterFunction("sound_3d_set_sound_velocity", &F_Sound3DVelocity, 4);
  RegisterFunction("sound_3d_set_sound_distance", &F_Sound3DDistance, 3);
  RegisterFunction("sound_3d_set_sound_cone", &F_Sound3DCone, 7);
  // The CD names that take no argument are grouped into loops. All of them share the one empty
  // handler.
  for (const char* name :
       {"cd_init", "cd_present", "cd_number", "cd_playing", "cd_paused", "cd_track", "cd_length"})
    RegisterFunction(name, &F_CdNothing, 0);
  RegisterFunction("cd_track_length", &F_CdNothing, 1);
  for (const char* name : {"cd_position", "cd_track_position"})
    RegisterFunction(name, &F_CdNothing, 0);
  RegisterFunction("cd_play", &F_CdNothing, 2);
  for (const char* name : {"cd_stop", "cd_pause", "cd_resume"})
    RegisterFunction(name, &F_CdNothing, 0);
  RegisterFunction("cd_set_position", &F_CdNothing, 1);
  RegisterFunction("cd_set_track_position", &F_CdNothing, 1);
  RegisterFunction("cd_open_door", &F_CdNothing, 0);
  RegisterFunction("cd_close_door", &F_CdNothing, 0);
  RegisterFunction("MCI_command", &F_MciCommand, 1);
  RegisterFunction("sound_exists", &F_SoundExists, 1);
  // sound_name and sound_get_name are two names for the same handler.
  RegisterFunction("sound_name", &F_SoundName, 1);
  RegisterFunction("sound_get_name", &F_SoundName, 1);
  RegisterFunction("sound_get_kind", &F_SoundGetKind, 1);
  RegisterFunction("sound_get_preload", &F_SoundGetPreload, 1);
  RegisterFunction("sound_discard", &F_SoundDiscard, 1);
  RegisterFunction("sound_restore", &F_SoundRestore, 1);
  RegisterFunction("sound_add", &F_SoundAdd, 3);
  RegisterFunction("sound_replace", &F_SoundReplace, 4);
  RegisterFunction("sound_delete", &F_SoundDelete, 1);
}
