// The registry of built-in functions. The families register their functions
// at program start from one ordered list (functions/Function_Families); a
// function's identifier is its position in the registry.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "code/Variable_Value.h"
#include "data/Resource_Store.h"

class CInstance;
class CCode;
class CStream;

// The handler contract: self and other of the calling code, the number of
// arguments, the result preset to real 0, and the argument array (up to 16
// values). A handler writes its result, reports its own errors through the
// error channel and never makes the calling code fail.
using FunctionHandler = void (*)(CInstance* self, CInstance* other, int argc, RValue& result,
                                 RValue* args);

inline constexpr int kMaxFunctionArguments = 16;

struct RFunction {
  std::string name;  // at most 64 characters
  FunctionHandler handler = nullptr;
  int argc = 0;  // a fixed count, or -1 for any number from 0 to 16
};

void RegisterFunction(std::string_view name, FunctionHandler handler, int argc);
int BuiltinFunctionCount();
// The entry at a registry position; the caller checks 0 <= id < count.
const RFunction& BuiltinFunction(int id);
// The first entry with exactly this name, or -1.
int BuiltinFunctionIndex(std::string_view name);

// Function identifiers: 0..99999 built-in functions (registry position),
// 100000 + i the game's script i, 500000 + i extension function i.
inline constexpr int kScriptIdBase = 100000;
inline constexpr int kExtensionIdBase = 500000;

// Looks for a script of that exact name, then an extension function, then a
// built-in function; the first hit wins.
bool FindFunction(std::string_view name, int& id);
// Declared count for extension functions, -1 for scripts, the registered count
// for built-ins, -100 for anything else (matches no call).
int FunctionArgumentCount(int id);
// Dispatches a call by identifier. Returns false when a script or extension
// function failed (the error is formed); built-ins never fail the call.
// An identifier that names nothing does nothing and succeeds.
bool CallFunction(int id, CInstance* self, CInstance* other, RValue* args, int argc,
                  RValue& result);

// Prints each registered function as its name, a tab and its argument count.
void ListFunctions(std::FILE* out);

// A script of the game: its text as stored (still scrambled with the fixed
// script seed) and, once compiled, its code.
class CScript {
 public:
  CScript();
  virtual ~CScript();
  CScript(const CScript&) = delete;
  CScript& operator=(const CScript&) = delete;

  // Reads a script record: version 400, then the compressed block holding the
  // scrambled text. False on a wrong version; a damaged block raises
  // StreamReadError.
  bool Read(CStream& stream);
  // The script's code as plain text.
  std::string SourceText() const;
  // Makes and compiles the code; false with the compiler's message formed.
  bool Compile();

  std::vector<std::uint8_t> stored_text;
  std::unique_ptr<CCode> code;
};

inline constexpr std::int32_t kScriptRecordVersion = 400;

// The scripts of the game, indexed by script index.
CResourceStore<CScript>& Scripts();

// The Scripts section: version 400, a count, then per slot a present flag
// and, for a present slot, the name and the script record.
bool LoadScripts(CStream& stream);
// Compiles every script in index order. The first failure is a fatal error
// "COMPILATION ERROR in Script: " + name + CR + the compiler's message.
bool CompileScripts();
// The first existing script with exactly this name, or -1.
int ScriptIndex(std::string_view name);
// "<undefined>" for an index that names no script.
const std::string& ScriptName(int index);
bool ScriptExists(int index);
// Runs script `index` with the caller's self and other: the arguments go into
// the argument slots (the rest become real 0), the slots are restored
// afterwards, and the script's result lands in `result` (real 0 when it
// produced none). The values of `args` are moved into the slots (unless
// `args` is the argument slots themselves) and are unspecified afterwards.
// On failure the formed message is prefixed with "In script " + name + ":" +
// CR. An index that names no script fails.
bool CallScript(int index, CInstance* self, CInstance* other, RValue& result, RValue* args,
                int argc);
// After a failed run of script `index`: prefixes the formed message with
// "In script " + name + ":" + CR. Gives false.
bool ScriptFailed(int index);

// The extension functions of the game's extension packages, reached through
// this table so that game code needs nothing of the package loader; the
// loader installs its functions at program start. The defaults: no functions.
struct ExtensionFunctionSeam {
  // The id of the first function with exactly this name, or -1.
  int (*find)(std::string_view name) = [](std::string_view) { return -1; };
  // The declared argument count, or -100 for an id that names no function.
  int (*argument_count)(int id) = [](int) { return -100; };
  // Calls the function; false when it failed (the error message is formed).
  bool (*call)(int id, CInstance* self, CInstance* other, RValue* args, int argc,
               RValue& result) = [](int, CInstance*, CInstance*, RValue*, int, RValue&) {
    return false;
  };
};

inline ExtensionFunctionSeam g_extension_functions;

// Secure mode: set once at start from the runner's stored flag and the
// command line; game data can never change it. secure_mode reads it.
inline bool g_secure_mode = false;
inline bool SecureMode() { return g_secure_mode; }
inline void SetSecureMode(bool on) { g_secure_mode = on; }
