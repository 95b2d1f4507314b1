// Miscellaneous functions: messages for the developer.
#include <cstdio>

#include "code/Code_Arguments.h"
#include "code/Code_Function.h"
#include "functions/Function_Families.h"

namespace {

// show_debug_message(text): the text and a line feed on standard output,
// always, so that a game's own traces can be followed from a terminal.
void F_ShowDebugMessage(CInstance*, CInstance*, int, RValue&, RValue* args) {
  std::string_view text = ArgString(args[0]);
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
}

}  // namespace

void RegisterMiscFunctions() { RegisterFunction("show_debug_message", &F_ShowDebugMessage, 1); }
