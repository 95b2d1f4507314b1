// The functions and constants of the game's extension packages: made ready
// once per run, reached from game code through the extension-function seam,
// and their initialisation and finalisation functions run at every game
// start and end.
#pragma once

#include <string_view>

#include "code/Variable_Value.h"

class CInstance;

// Defines the packages' constants (a failing one shows its message through
// `show_message` and the rest go on), defines the native functions (none in
// secure mode) and compiles the language functions. False, with the fatal
// error "COMPILATION ERROR in extension package ..." reported, when a
// language function does not compile.
bool PrepareExtensions(void (*show_message)(std::string_view text));
// The first function with exactly this name, or -1.
int FindExtensionFunction(std::string_view name);
// The declared argument count, or -100 when no function has that id.
int ExtensionArgumentCount(int id);
// Calls the function with that id; false (the message formed) when it failed.
bool CallExtensionFunction(int id, CInstance* self, CInstance* other, RValue* args, int argc,
                           RValue& result);
// Every initialisation (finalisation) function in package and file order;
// false after a fatal error.
bool InitExtensions();
bool FinalizeExtensions();
