// Code given at run time and variables by name: execute_string and
// execute_file compile a text and run it with the caller's self, other and
// the given arguments; the variable_* functions read and write global and
// instance variables whose names are texts.
#include <cstdint>
#include <string>
#include <vector>

#include "code/Code_Arguments.h"
#include "code/Code_Error.h"
#include "code/Code_Error_Compile.h"
#include "code/Code_Exec.h"
#include "code/Code_Function.h"
#include "code/Code_Main.h"
#include "code/Code_Run.h"
#include "code/Variable_Class.h"
#include "functions/Function_Families.h"
#include "platform/Platform_Path.h"
#include "platform/Platform_System.h"

namespace {

#define FN(name)                                                                 \
  void name([[maybe_unused]] CInstance* self, [[maybe_unused]] CInstance* other, \
            [[maybe_unused]] int argc, [[maybe_unused]] RValue& result,          \
            [[maybe_unused]] RValue* args)

// --- Code run from a text ---------------------------------------------------

// Compiles `text` as a program and runs it with the caller's self and other
// and the arguments after the first; a compile failure is reported with
// `compile_prefix` + CR in front of the compiler's message.
void RunText(std::string_view text, std::string_view compile_prefix, CInstance* self,
             CInstance* other, int argc, RValue& result, RValue* args) {
  CCode code(text, false);
  if (!code.Compile()) {
    std::string message(compile_prefix);
    message += '\r';
    message += CompileErrorMessage();
    ClearCompileError();
    ReportError(message, false);
    return;
  }
  RunWithArguments(&code, self, other, result, args + 1, argc - 1, &ExecuteAndReport);
}

FN(F_ExecuteString) {
  if (argc < 1) return;
  // The text is copied: the argument array is handed on to the code.
  const std::string text(ArgString(args[0]));
  RunText(text, "COMPILATION ERROR in string to be executed", self, other, argc, result, args);
}

// The file's lines, each followed by CR (a line may end in LF or CR LF).
FN(F_ExecuteFile) {
  if (argc < 1) return;
  std::vector<std::uint8_t> bytes;
  if (!PlatformReadFile(PlatformResolvePath(ArgString(args[0])), bytes)) {
    ReportActionError("Trying to execute non-existing file.", false);
    return;
  }
  std::string text;
  text.reserve(bytes.size() + 1);
  std::size_t start = 0;
  while (start < bytes.size()) {
    std::size_t end = start;
    while (end < bytes.size() && bytes[end] != '\n') ++end;
    std::size_t stop = end;
    if (stop > start && bytes[stop - 1] == '\r') --stop;
    text.append(reinterpret_cast<const char*>(bytes.data()) + start, stop - start);
    text += '\r';
    start = end + 1;
  }
  RunText(text, "COMPILATION ERROR in file to be executed", self, other, argc, result, args);
}

// --- Variables by name ----------------------------------------------------------

constexpr std::int64_t kArrayBound = 32000;

// The flattened index of the `n` index arguments starting at args[first]:
// false, with "Array index >= 32000" reported, when one lies outside
// 0..31999.
bool IndexOf(RValue* args, int first, int n, int& index) {
  std::int64_t flat = 0;
  for (int k = 0; k < n; ++k) {
    const std::int64_t i = ArgInt64(args[first + k]);
    if (i < 0 || i >= kArrayBound) {
      ReportActionError("Array index >= 32000", false);
      return false;
    }
    flat = flat * kArrayBound + i;
  }
  index = static_cast<int>(flat);
  return true;
}

template <int Indices>
FN(F_GlobalGet) {
  int index = 0;
  if (!IndexOf(args, 1, Indices, index)) return;
  RValue value;
  if (GetGlobal(VariableIdOf(ArgString(args[0])), index, value)) result = std::move(value);
}

template <int Indices>
FN(F_GlobalSet) {
  int index = 0;
  if (!IndexOf(args, 1, Indices, index)) return;
  SetGlobal(VariableIdOf(ArgString(args[0])), index, args[1 + Indices]);
}

template <int Indices>
FN(F_LocalGet) {
  int index = 0;
  if (!IndexOf(args, 1, Indices, index) || !self) return;
  RValue value;
  if (GetInstanceVariable(self, VariableIdOf(ArgString(args[0])), index, value))
    result = std::move(value);
}

// Writing a read-only built-in variable is ignored.
template <int Indices>
FN(F_LocalSet) {
  int index = 0;
  if (!IndexOf(args, 1, Indices, index) || !self) return;
  (void)SetInstanceVariable(self, VariableIdOf(ArgString(args[0])), index, args[1 + Indices]);
}

FN(F_GlobalExists) {
  RValue value;
  result.SetReal(GetGlobal(VariableIdOf(ArgString(args[0])), 0, value) ? 1.0 : 0.0);
}

FN(F_LocalExists) {
  RValue value;
  result.SetReal(
      self && GetInstanceVariable(self, VariableIdOf(ArgString(args[0])), 0, value) ? 1.0 : 0.0);
}

#undef FN

}  // namespace

void RegisterCodeFunctions() {
  RegisterFunction("execute_string", &F_ExecuteString, -1);
  RegisterFunction("execute_file", &F_ExecuteFile, -1);
  RegisterFunction("variable_global_exists", &F_GlobalExists, 1);
  RegisterFunction("variable_global_get", &F_GlobalGet<0>, 1);
  RegisterFunction("variable_global_array_get", &F_GlobalGet<1>, 2);
  RegisterFunction("variable_global_array2_get", &F_GlobalGet<2>, 3);
  RegisterFunction("variable_global_set", &F_GlobalSet<0>, 2);
  RegisterFunction("variable_global_array_set", &F_GlobalSet<1>, 3);
  RegisterFunction("variable_global_array2_set", &F_GlobalSet<2>, 4);
  RegisterFunction("variable_local_exists", &F_LocalExists, 1);
  RegisterFunction("variable_local_get", &F_LocalGet<0>, 1);
  RegisterFunction("variable_local_array_get", &F_LocalGet<1>, 2);
  RegisterFunction("variable_local_array2_get", &F_LocalGet<2>, 3);
  RegisterFunction("variable_local_set", &F_LocalSet<0>, 2);
  RegisterFunction("variable_local_array_set", &F_LocalSet<1>, 3);
  RegisterFunction("variable_local_array2_set", &F_LocalSet<2>, 4);
}
