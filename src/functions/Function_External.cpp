// external_define, external_call, external_free and their fixed forms. In
// secure mode no library is loaded and none of them does anything but
// report.
#include "functions/Function_External.h"

#include <filesystem>
#include <vector>

#include "code/Code_Arguments.h"
#include "code/Code_Error.h"
#include "code/Code_Function.h"
#include "data/Option_Run.h"
#include "functions/Function_Families.h"
#include "platform/Platform_Library.h"
#include "platform/Platform_Path.h"

namespace {

// One defined external function; its index in Table() is the id that the define calls return.
struct RExternalFunction {
  std::string library;
  // Entries of the same library share one handle, and freeing clears it in each of them.
  void* handle = nullptr;  // null once freed
  std::string name;
  void* entry = nullptr;
  int convention = kExternalCdecl;
  int argc = 0;
  // Only the first argc kinds are meaningful; each is kExternalString or kExternalReal.
  int kinds[kExternalMaxArguments] = {};
  // Normalised to kExternalString or kExternalReal when the entry is defined.
  int result_kind = kExternalReal;
};

// Entries are never removed, so an id stays valid after its library is freed; such calls just
// yield 0.
std::vector<RExternalFunction>& Table() {
  static std::vector<RExternalFunction> table;
  return table;
}

// The folder of the game file, where a game's own libraries lie.
std::string GameFolder() {
  return std::filesystem::path(g_options.game_file).parent_path().string();
}

}  // namespace

// Returns the new id, or -1 when the count is out of range, the library cannot be loaded or the
// symbol is missing.
int DefineExternal(std::string_view library, std::string_view name, int convention, int result_kind,
                   const int* argument_kinds, int argc) {
  if (argc < 0 || argc > kExternalMaxArguments) return -1;
  // More than four arguments are allowed only when every one of them is real.
  if (argc > 4)
    for (int i = 0; i < argc; ++i)
      if (argument_kinds[i] != kExternalReal) return -1;
  auto& table = Table();
  void* handle = nullptr;
  // The newest entry with the same name, compared ignoring case, decides: if it was freed, its
  // null handle leads to a fresh load.
  for (auto it = table.rbegin(); it != table.rend(); ++it)
    if (PlatformEqualIgnoringCase(it->library, library)) {
      handle = it->handle;
      break;
    }
  if (!handle) handle = PlatformLoadLibrary(library, GameFolder());
  if (!handle) return -1;
  RExternalFunction f;
  f.library = std::string(library);
  f.handle = handle;
  f.name = std::string(name);
  // A failed lookup leaves no entry in the table.
  f.entry = PlatformLibrarySymbol(handle, f.name);
  if (!f.entry) {
    // The library stays loaded when another entry holds it.
    bool shared = false;
    // The entry being defined is not in the table yet, so `shared` is true only when an earlier
    // entry holds the handle.
    for (const auto& other : table) shared = shared || other.handle == handle;
    if (!shared) PlatformFreeLibrary(handle);
    return -1;
  }
  f.convention = convention;
  f.argc = argc;
  for (int i = 0; i < argc; ++i)
    f.kinds[i] = argument_kinds[i] == kExternalString ? kExternalString : kExternalReal;
  f.result_kind = result_kind == kExternalString ? kExternalString : kExternalReal;
  table.push_back(std::move(f));
  return static_cast<int>(table.size()) - 1;
}

void CallExternal(int id, const RValue* args, int argc, RValue& result) {
  // Set first, so every early return below yields real 0.
  result.SetReal(0.0);
  auto& table = Table();
  if (id < 0 || static_cast<std::size_t>(id) >= table.size()) return;
  const RExternalFunction& f = table[static_cast<std::size_t>(id)];
  // The call count must equal the defined count exactly; a freed library or missing entry point
  // also yields 0.
  if (f.argc != argc || !f.handle || !f.entry) return;
  RNativeArgument native[kExternalMaxArguments];
  for (int i = 0; i < argc; ++i) {
    // Both the real and the text are passed; the flag decides which one the native call uses.
    native[i].is_string = f.kinds[i] == kExternalString;
    native[i].real = args[i].real;
    native[i].text = args[i].str.data();
  }
  double real = 0;
  std::string text;
  // A failed native call keeps the 0 set above.
  if (!PlatformCallNative(f.entry, native, argc, f.result_kind == kExternalString, real, text))
    return;
  if (f.result_kind == kExternalString)
    result.SetString(RString(text));
  else
    result.SetReal(real);
}

// Clears the handle in every entry with this name, ignoring case, and frees it once.
void FreeExternalLibrary(std::string_view library) {
  // The entries of one name that still hold a library share one handle: a
  // name is loaded again only after it was freed.
  void* freed = nullptr;
  for (auto& f : Table()) {
    if (!f.handle || !PlatformEqualIgnoringCase(f.library, library)) continue;
    freed = f.handle;
    f.handle = nullptr;
  }
  PlatformFreeLibrary(freed);
}

void FreeAllExternalLibraries() {
  // Collects the distinct handles so a library shared by several entries is freed only once.
  std::vector<void*> loaded;
  for (auto& f : Table()) {
    if (f.handle) {
      bool seen = false;
      for (void* h : loaded) seen = seen || h == f.handle;
      if (!seen) loaded.push_back(f.handle);
    }
    // Every entry is cleared, so calls made after this yield 0 until the functions are defined
    // again.
    f.handle = nullptr;
  }
  for (void* h : loaded) PlatformFreeLibrary(h);
}

namespace {

// The registry's signature; self and other go unused by every handler here.
#define FN(name)                                                                                \
  void name(CInstance*, CInstance*, [[maybe_unused]] int argc, [[maybe_unused]] RValue& result, \
            RValue* args)

bool RefusedInSecureMode() {
  if (!SecureMode()) return false;
  ReportActionError("In secure mode you cannot use DLLs", false);
  return true;
}

// Kind 1 means a string and any other value means a real.
int Kind(const RValue& v) { return ArgInt64(v) == 1 ? kExternalString : kExternalReal; }

// external_define(library, name, convention, result kind, n, kind 1 .. kind n).
FN(F_ExternalDefine) {
  if (RefusedInSecureMode()) return;
  const std::int64_t n = argc >= 5 ? ArgInt64(args[4]) : -1;
  // Needs library, name, convention, result kind and n, then exactly n kinds:
  // external_define("a.dll", "f", 0, 0, 2, 0, 1) has argc 7 and n 2. With fewer than five
  // arguments n is -1 and fails the test.
  if (argc < 5 || n != argc - 5) {
    ReportActionError("Wrong number of arguments to external_define()", false);
    return;
  }
  if (n > kExternalMaxArguments) {
    ReportActionError("DLL functions can have at most 16 arguments", false);
    return;
  }
  int kinds[kExternalMaxArguments] = {};
  for (int i = 0; i < n; ++i) kinds[i] = Kind(args[5 + i]);
  // Stricter than Kind: with more than four arguments, any nonzero kind is refused, not just 1.
  if (n > 4)
    for (int i = 0; i < n; ++i)
      if (ArgInt64(args[5 + i]) != 0) {
        ReportActionError("DLL functions with more than 4 arguments cannot have string arguments",
                          false);
        return;
      }
  // Convention 1 selects stdcall, and any other value cdecl.
  const int convention = ArgInt64(args[2]) == 1 ? kExternalStdcall : kExternalCdecl;
  const int id = DefineExternal(ArgString(args[0]), ArgString(args[1]), convention, Kind(args[3]),
                                kinds, static_cast<int>(n));
  result.SetReal(id);
  if (id < 0) ReportActionError("Error defining an external function.", false);
}

// external_define0..4(library, name, kind 1 .. kind N, result kind).
template <int N>
FN(F_ExternalDefineKinds) {
  // The fixed forms always use cdecl; the result kind follows the N kinds.
  if (RefusedInSecureMode()) return;
  int kinds[kExternalMaxArguments] = {};
  for (int i = 0; i < N; ++i) kinds[i] = Kind(args[2 + i]);
  const int id = DefineExternal(ArgString(args[0]), ArgString(args[1]), kExternalCdecl,
                                Kind(args[2 + N]), kinds, N);
  result.SetReal(id);
  if (id < 0) ReportActionError("Error defining an external function.", false);
}

// external_define5..8(library, name, result kind): reals only.
template <int N>
FN(F_ExternalDefineReals) {
  if (RefusedInSecureMode()) return;
  // All zero, so every argument kind is real.
  const int kinds[kExternalMaxArguments] = {};
  const int id = DefineExternal(ArgString(args[0]), ArgString(args[1]), kExternalCdecl,
                                Kind(args[2]), kinds, N);
  result.SetReal(id);
  if (id < 0) ReportActionError("Error defining an external function.", false);
}

FN(F_ExternalCall) {
  // An empty call leaves the result unset; otherwise args[0] is the id and the rest are the
  // arguments.
  if (argc < 1 || RefusedInSecureMode()) return;
  CallExternal(ArgInt32(args[0]), args + 1, argc - 1, result);
}

FN(F_ExternalFree) {
  if (RefusedInSecureMode()) return;
  FreeExternalLibrary(ArgString(args[0]));
}

#undef FN

}  // namespace

// external_define and external_call register with -1 and check argc in their handlers. defineN
// takes library, name, N kinds and a result kind (N+3), define5..8 take 3, and callN takes the id
// plus N arguments (N+1).
void RegisterExternalFunctions() {
  RegisterFunction("external_define", &F_ExternalDefine, -1);
  RegisterFunction("external_call", &F_ExternalCall, -1);
  RegisterFunction("external_free", &F_ExternalFree, 1);
  RegisterFunction("external_define0", &F_ExternalDefineKinds<0>, 3);
  RegisterFunction("external_call0", &F_ExternalCall, 1);
  RegisterFunction("external_define1", &F_ExternalDefineKinds<1>, 4);
  RegisterFunction("external_call1", &F_ExternalCall, 2);
  RegisterFunction("external_define2", &F_ExternalDefineKinds<2>, 5);
  RegisterFunction("external_call2", &F_ExternalCall, 3);
  RegisterFunction("external_define3", &F_ExternalDefineKinds<3>, 6);
  RegisterFunction("external_call3", &F_ExternalCall, 4);
  RegisterFunction("external_define4", &F_ExternalDefineKinds<4>, 7);
  RegisterFunction("external_call4", &F_ExternalCall, 5);
  RegisterFunction("external_define5", &F_ExternalDefineReals<5>, 3);
  RegisterFunction("external_call5", &F_ExternalCall, 6);
  RegisterFunction("external_define6", &F_ExternalDefineReals<6>, 3);
  RegisterFunction("external_call6", &F_ExternalCall, 7);
  RegisterFunction("external_define7", &F_ExternalDefineReals<7>, 3);
  RegisterFunction("external_call7", &F_ExternalCall, 8);
  RegisterFunction("external_define8", &F_ExternalDefineReals<8>, 3);
  RegisterFunction("external_call8", &F_ExternalCall, 9);
}
