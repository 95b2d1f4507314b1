// The table of external functions: functions of native libraries that game
// code defines with external_define and calls with external_call, and that
// the extension packages define for their native files. An entry's position
// in the table is its id.
#pragma once

#include <string>
#include <string_view>

#include "code/Variable_Value.h"

inline constexpr int kExternalMaxArguments = 16;
// Argument and result kinds.
inline constexpr int kExternalReal = 0;
inline constexpr int kExternalString = 1;
// Calling conventions: both are the platform's C convention here.
inline constexpr int kExternalCdecl = 0;
inline constexpr int kExternalStdcall = 1;

// Defines a function of a library: the id, or -1 when there are more than
// 16 arguments, more than 4 with a string among them, the library cannot be
// loaded or the function is not in it. A library already loaded under the
// same name (any letter case) is shared.
int DefineExternal(std::string_view library, std::string_view name, int convention, int result_kind,
                   const int* argument_kinds, int argc);
// Calls a defined function. Nothing happens (the result stays real 0) for an
// id that names no entry, a different argument count or a freed library.
void CallExternal(int id, const RValue* args, int argc, RValue& result);
// Frees a library once; every entry of that library name loses it.
void FreeExternalLibrary(std::string_view library);
// Frees every library still loaded (the program's end).
void FreeAllExternalLibraries();
