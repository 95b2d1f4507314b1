/*
 * Maps names and numeric identifiers to three kinds of callable: built-in handlers in a registry,
 * game scripts held in a resource store, and extension functions reached through
 * g_extension_functions. FindFunction turns a name into an identifier, and CallFunction sends an
 * identifier to the matching kind by its numeric range. Scripts are read from the game data in
 * scrambled form, unscrambled each time their text is needed, and compiled before they can run; a
 * failed script run gets its name prefixed to the formed error.
 */
#include "code/Code_Function.h"

#include <cstdint>
#include <utility>
#include <vector>

#include "code/Code_Error.h"
#include "code/Code_Error_Compile.h"
#include "code/Code_Exec.h"
#include "code/Code_Main.h"
#include "code/Code_Run.h"
#include "data/Game_Sections.h"
#include "data/Support_Stream.h"

namespace {

// Shared by script loading, lookup and calls; LoadScripts empties it before refilling it.
CResourceStore<CScript> g_scripts(ResourceKind::Script);

// Script indices that fit below the extension identifiers.
constexpr int kMaxScriptIndex = kExtensionIdBase - kScriptIdBase - 1;

// A function-local static is built on first use, so registering during another file's static
// initialization still finds it ready.
std::vector<RFunction>& Registry() {
  static std::vector<RFunction> registry;
  return registry;
}

}  // namespace

void RegisterFunction(std::string_view name, FunctionHandler handler, int argc) {
  auto& registry = Registry();
  // Duplicate names are kept, but lookup by name only ever reaches the first of them.
  registry.push_back(RFunction{std::string(name.substr(0, 64)), handler, argc});
}

int BuiltinFunctionCount() { return static_cast<int>(Registry().size()); }

const RFunction& BuiltinFunction(int id) { return Registry()[static_cast<std::size_t>(id)]; }

int BuiltinFunctionIndex(std::string_view name) {
  const auto& registry = Registry();
  for (std::size_t i = 0; i < registry.size(); ++i)
    if (registry[i].name == name) return static_cast<int>(i);
  return -1;
}

// Script index 3 gives id 100003. A script index above kMaxScriptIndex is skipped, so the name can
// still match an extension or built-in function.
bool FindFunction(std::string_view name, int& id) {
  int index = ScriptIndex(name);
  if (index >= 0 && index <= kMaxScriptIndex) {
    id = kScriptIdBase + index;
    return true;
  }
  index = g_extension_functions.find(name);
  if (index >= 0) {
    id = kExtensionIdBase + index;
    return true;
  }
  index = BuiltinFunctionIndex(name);
  if (index >= 0) {
    id = index;
    return true;
  }
  return false;
}

int FunctionArgumentCount(int id) {
  // The extension range is tested first because its identifiers are also at or above
  // kScriptIdBase.
  if (id >= kExtensionIdBase) return g_extension_functions.argument_count(id - kExtensionIdBase);
  // -1 lets a script take any argument count.
  if (id >= kScriptIdBase) return ScriptExists(id - kScriptIdBase) ? -1 : -100;
  if (id >= 0 && id < BuiltinFunctionCount()) return BuiltinFunction(id).argc;
  return -100;
}

bool CallFunction(int id, CInstance* self, CInstance* other, RValue* args, int argc,
                  RValue& result) {
  // A count outside 0..16 cannot come from compiled code; such a call, like
  // one whose identifier names nothing, does nothing.
  if (argc < 0 || argc > kMaxFunctionArguments) return true;
  if (id >= kExtensionIdBase) {
    int index = id - kExtensionIdBase;
    if (g_extension_functions.argument_count(index) == -100) return true;
    return g_extension_functions.call(index, self, other, args, argc, result);
  }
  if (id >= kScriptIdBase) {
    int index = id - kScriptIdBase;
    if (!ScriptExists(index)) return true;
    return CallScript(index, self, other, result, args, argc);
  }
  if (id >= 0 && id < BuiltinFunctionCount()) {
    FunctionHandler handler = BuiltinFunction(id).handler;
    if (!handler) return true;
    // Keeps the handler contract that the result starts as real 0.
    result.SetReal(0.0);
    handler(self, other, argc, result, args);
  }
  return true;
}

void ListFunctions(std::FILE* out) {
  for (const auto& f : Registry()) std::fprintf(out, "%s\t%d\n", f.name.c_str(), f.argc);
}

CScript::CScript() = default;
CScript::~CScript() = default;

bool CScript::Read(CStream& stream) {
  if (stream.ReadInt() != kScriptRecordVersion) return false;
  CStream block = stream.ReadCompressedBlock();
  stored_text = std::move(block.Bytes());
  // A text whose length does not fit its block fails here, with the game
  // data, rather than when the script is compiled.
  (void)SourceText();
  return true;
}

std::string CScript::SourceText() const {
  // Works on a copy of stored_text, so the stored bytes stay scrambled and each call unscrambles
  // again.
  CStream plain(stored_text);
  UnscrambleFlat(plain, kScriptScrambleSeed, 0, 0);
  return plain.ReadString();
}

bool CScript::Compile() {
  // Any code from an earlier compile is replaced.
  code = std::make_unique<CCode>(SourceText(), false);
  return code->Compile();
}

CResourceStore<CScript>& Scripts() { return g_scripts; }

bool LoadScripts(CStream& stream) {
  g_scripts.Clear();
  return ReadResourceList(stream, SectionVersion(GameSection::Scripts),
                          [](int index, const std::string& name, CStream& record) {
                            auto script = std::make_unique<CScript>();
                            if (!script->Read(record)) return false;
                            g_scripts.Set(index, name, std::move(script));
                            return true;
                          });
}

bool CompileScripts() {
  for (int i = 0; i < g_scripts.Count(); ++i) {
    CScript* script = g_scripts.Get(i);
    // Empty slots are skipped; compiling stops at the first failure.
    if (!script || script->Compile()) continue;
    std::string message =
        "COMPILATION ERROR in Script: " + g_scripts.Name(i) + "\r" + CompileErrorMessage();
    // The compiler's message is copied before the error state is cleared.
    ClearCompileError();
    ReportError(message, true);
    return false;
  }
  return true;
}

int ScriptIndex(std::string_view name) { return g_scripts.IndexOf(name); }

const std::string& ScriptName(int index) { return g_scripts.Name(index); }

bool ScriptExists(int index) { return g_scripts.Exists(index); }

bool CallScript(int index, CInstance* self, CInstance* other, RValue& result, RValue* args,
                int argc) {
  CScript* script = g_scripts.Get(index);
  // This failure happens before any run, so no script name is prefixed.
  if (!script) return false;
  if (RunWithArguments(script->code.get(), self, other, result, args, argc, &Evaluate)) return true;
  return ScriptFailed(index);
}

bool ScriptFailed(int index) {
  PrefixCompileError("In script " + g_scripts.Name(index) + ":\r");
  return false;
}
