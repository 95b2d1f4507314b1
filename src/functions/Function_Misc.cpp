// Miscellaneous functions: messages for the developer, the clipboard, the
// game window's system handle and the program's priority.
#include <cstdio>

#include "code/Code_Arguments.h"
#include "code/Code_Function.h"
#include "functions/Function_Families.h"
#include "platform/Platform_Dialog.h"
#include "platform/Platform_Program.h"
#include "run/Run_Debug.h"

namespace {

// show_debug_message(text): the text and a line feed on standard output,
// always, so that a game's own traces can be followed from a terminal; in
// debug mode also a line of the debug window's messages.
void F_ShowDebugMessage(CInstance*, CInstance*, int, RValue&, RValue* args) {
  std::string_view text = ArgString(args[0]);
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
  g_run_debug.message(text);
}

void F_ClipboardHasText(CInstance*, CInstance*, int, RValue& result, RValue*) {
  result.SetReal(PlatformClipboardHasText() ? 1.0 : 0.0);
}

void F_ClipboardSetText(CInstance*, CInstance*, int, RValue&, RValue* args) {
  PlatformSetClipboardText(ArgString(args[0]));
}

void F_ClipboardGetText(CInstance*, CInstance*, int, RValue& result, RValue*) {
  result = RValue::String(PlatformGetClipboardText());
}

void F_WindowHandle(CInstance*, CInstance*, int, RValue& result, RValue*) {
  result.SetReal(static_cast<double>(PlatformMainWindowHandle()));
}

// set_program_priority(p): -3 idle .. 3 time-critical; any other value is
// the normal priority.
void F_SetProgramPriority(CInstance*, CInstance*, int, RValue&, RValue* args) {
  const std::int64_t p = ArgInt64(args[0]);
  PlatformSetProgramPriority(p >= -3 && p <= 3 ? static_cast<int>(p) : 0);
}

}  // namespace

void RegisterMiscFunctions() {
  RegisterFunction("show_debug_message", &F_ShowDebugMessage, 1);
  RegisterFunction("window_handle", &F_WindowHandle, 0);
  RegisterFunction("set_program_priority", &F_SetProgramPriority, 1);
  RegisterFunction("clipboard_has_text", &F_ClipboardHasText, 0);
  RegisterFunction("clipboard_set_text", &F_ClipboardSetText, 1);
  RegisterFunction("clipboard_get_text", &F_ClipboardGetText, 0);
}
