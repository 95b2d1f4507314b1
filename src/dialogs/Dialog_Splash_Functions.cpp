// Splash screens (pictures, texts, videos) and the game information: their
// settings and the functions that show them. Each function that shows
// something clears the input state afterwards.
#include "code/Code_Arguments.h"
#include "code/Code_Error.h"
#include "code/Code_Format.h"
#include "code/Code_Function.h"
#include "dialogs/Dialog_Info.h"
#include "dialogs/Dialog_Splash.h"
#include "functions/Function_Families.h"
#include "run/IO_Main.h"
#include "run/Run_Command.h"

namespace {

// An argument as shown to the player: a real as `string` writes it.
std::string ArgText(const RValue& v) {
  // A string argument passes through unchanged, and a real is turned into text by RealToString, so
  // splash_set_caption accepts either kind of value.
  return v.IsString() ? std::string(ArgString(v)) : RealToString(v.real);
}

// Every handler has the registry's signature; the argument count is left unnamed because each
// handler reads exactly the args slots given by its count in RegisterSplashFunctions.
#define FN(name)                                                                                \
  void name([[maybe_unused]] CInstance* self, CInstance*, int, [[maybe_unused]] RValue& result, \
            [[maybe_unused]] RValue* args)

// The splash settings read a truth as a value that rounds to a non-zero
// integer.
bool Truth(const RValue& v) { return ArgInt64(v) != 0; }

// Each setter writes straight into the run-wide settings, so a value applies to every splash shown
// after it until another call changes it.
RSplashSettings& Set() { return SplashSettings(); }

// Truth rounds through ArgInt64, so an argument of 0.4 reads as false and 0.6 as true.
FN(F_SplashSetMain) { Set().in_main = Truth(args[0]); }
FN(F_SplashSetScale) { Set().scale = ArgReal(args[0]); }
FN(F_SplashSetColor) { Set().color = ArgInt32(args[0]); }
FN(F_SplashSetFullscreen) { Set().fullscreen = Truth(args[0]); }
FN(F_SplashSetBorder) { Set().border = Truth(args[0]); }
FN(F_SplashSetCaption) { Set().caption = ArgText(args[0]); }
FN(F_SplashSetTop) { Set().top = Truth(args[0]); }
FN(F_SplashSetInterrupt) { Set().interrupt = Truth(args[0]); }
FN(F_SplashSetCursor) { Set().cursor = Truth(args[0]); }
// Width and height are stored as given; the panel clamps them to the screen only when the splash
// stands in its own box.
FN(F_SplashSetSize) {
  Set().width = ArgInt32(args[0]);
  Set().height = ArgInt32(args[1]);
}
FN(F_SplashSetAdapt) { Set().adapt = Truth(args[0]); }
FN(F_SplashSetStopKey) { Set().stop_key = Truth(args[0]); }
FN(F_SplashSetStopMouse) { Set().stop_mouse = Truth(args[0]); }

// A refusal is reported through ReportActionError, and ClearInput runs whether or not the video
// was shown.
void Video(const RValue& file, const RValue& loop) {
  if (!SplashShowVideo(ArgString(file), Truth(loop)))
    ReportActionError("Video file not found (or name too long).", false);
  ClearInput();
}
void Image(const RValue& file, const RValue& delay) {
  if (!SplashShowImage(ArgString(file), ArgInt32(delay)))
    ReportActionError("Image file not found.", false);
  ClearInput();
}
void Text(const RValue& file, const RValue& delay) {
  if (!SplashShowText(ArgString(file), ArgInt32(delay)))
    ReportActionError("Text file not found.", false);
  ClearInput();
}
// show_video, show_image and show_text: full screen as asked, in the game
// window when not.
void FullScreen(const RValue& v) {
  // in_main is set to the opposite of fullscreen, so after this the two are never both true or
  // both false; a true argument gives fullscreen true and in_main false.
  Set().fullscreen = Truth(v);
  Set().in_main = !Set().fullscreen;
}

FN(F_SplashShowVideo) { Video(args[0], args[1]); }
FN(F_SplashShowImage) { Image(args[0], args[1]); }
FN(F_SplashShowText) { Text(args[0], args[1]); }
// FullScreen runs first so the changed settings are already in place when the video starts, and
// they stay changed for later splashes.
FN(F_ShowVideo) {
  FullScreen(args[1]);
  Video(args[0], args[2]);
}
FN(F_ShowImage) {
  FullScreen(args[1]);
  Image(args[0], args[2]);
}
FN(F_ShowText) {
  FullScreen(args[1]);
  // The colour becomes the splash colour setting, used as the panel background, before the text is
  // shown.
  Set().color = ArgInt32(args[2]);
  Text(args[0], args[3]);
}

FN(F_ShowInfo) {
  ShowGameInformation();
  ClearInput();
}
// load_info answers 1 when GameInformationLoadFile succeeds and 0 otherwise.
FN(F_LoadInfo) { result.SetReal(GameInformationLoadFile(ArgString(args[0])) ? 1 : 0); }

#undef FN

}  // namespace

// One row per function: its name, handler and argument count; show_text, for example, registers
// four because its handler reads args[0] to args[3].
void RegisterSplashFunctions() {
  struct {
    const char* name;
    FunctionHandler handler;
    int argc;
  } const kFunctions[] = {
      {"splash_set_main", &F_SplashSetMain, 1},
      {"splash_set_scale", &F_SplashSetScale, 1},
      {"splash_set_color", &F_SplashSetColor, 1},
      {"splash_set_fullscreen", &F_SplashSetFullscreen, 1},
      {"splash_set_border", &F_SplashSetBorder, 1},
      {"splash_set_caption", &F_SplashSetCaption, 1},
      {"splash_set_top", &F_SplashSetTop, 1},
      {"splash_set_interrupt", &F_SplashSetInterrupt, 1},
      {"splash_set_cursor", &F_SplashSetCursor, 1},
      {"splash_set_size", &F_SplashSetSize, 2},
      {"splash_set_adapt", &F_SplashSetAdapt, 1},
      {"splash_set_stop_key", &F_SplashSetStopKey, 1},
      {"splash_set_stop_mouse", &F_SplashSetStopMouse, 1},
      {"splash_show_video", &F_SplashShowVideo, 2},
      {"splash_show_image", &F_SplashShowImage, 2},
      {"splash_show_text", &F_SplashShowText, 2},
      {"show_video", &F_ShowVideo, 3},
      {"show_image", &F_ShowImage, 3},
      {"show_text", &F_ShowText, 4},
      {"show_info", &F_ShowInfo, 0},
      {"load_info", &F_LoadInfo, 1},
  };
  for (const auto& f : kFunctions) RegisterFunction(f.name, f.handler, f.argc);
}
