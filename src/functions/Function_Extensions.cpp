/*
 * Function ids map to the runtime entries that PrepareExtensions builds from the loaded packages:
 * it defines constants, binds native functions through DefineExternal and compiles language
 * functions. CallExtensionFunction looks an id up and runs either the compiled code or the bound
 * native function. InitExtensions and FinalizeExtensions find each file's lifecycle function by
 * name and run it through the same call path, with a temporary instance as self and other.
 * PrepareExtensions must run first, since before it every id lookup fails: calls return false and
 * argument counts are -100.
 */
#include "functions/Function_Extensions.h"

#include <memory>
#include <string>
#include <unordered_map>

#include "code/Code_Constant.h"
#include "code/Code_Error.h"
#include "code/Code_Error_Compile.h"
#include "code/Code_Exec.h"
#include "code/Code_Function.h"
#include "code/Code_Main.h"
#include "code/Code_Run.h"
#include "code/Instance_Seam.h"
#include "data/Extension_Package.h"
#include "functions/Function_External.h"

namespace {

// What a prepared function needs at call time, keyed by its id.
struct RExtensionRuntime {
  // Points into the package data and stays valid while the packages stay loaded; it is never null
  // for an entry in the map.
  const CExtensionFunction* function = nullptr;
  int external = -1;    // the external function's id, -1 none
  // Set even in secure mode, where `external` stays -1 because no library is bound.
  bool native = false;  // a function of a native library file
  // True only after the code compiled, so a failed compile never leaves a callable entry.
  bool language = false;
  // Owned here; RunWithArguments receives a borrowed pointer to it.
  std::unique_ptr<CCode> code;
};

// Built on first use, so the map exists before any caller needs it.
std::unordered_map<int, RExtensionRuntime>& Runtime() {
  static std::unordered_map<int, RExtensionRuntime> runtime;
  return runtime;
}

constexpr const char* kSecureRefusal = "In secure mode you cannot use extension packages.";

// Calls the function named `name` of `file` with a fresh instance as self and
// other; the phase names the message of a missing function.
bool RunLifecycle(const CExtensionFile& file, const std::string& name, const char* missing) {
  // A refused lifecycle call is fatal, as is a missing or failing function.
  if (SecureMode()) {
    ReportError(kSecureRefusal, true);
    return false;
  }
  const CExtensionFunction* found = nullptr;
  // Only the functions of this same file are searched, and the first exact name match wins.
  for (const auto& f : file.functions)
    if (f.name == name) {
      found = &f;
      break;
    }
  if (!found) {
    ReportError(std::string(missing) + name, true);
    return false;
  }
  CInstance* instance = g_instances.make_temporary();
  RValue result;
  const bool ok = CallExtensionFunction(found->id, instance, instance, nullptr, 0, result);
  // The temporary instance is freed before any error is reported, on success and failure alike.
  g_instances.free_temporary(instance);
  if (ok) return true;
  // The message is read before ClearCompileError, because clearing first would lose the text to
  // report.
  ReportError(CompileErrorMessage(), true);
  ClearCompileError();
  return false;
}

}  // namespace

// Constants of all packages are defined before any function is bound or compiled.
bool PrepareExtensions(void (*show_message)(std::string_view text)) {
  const auto& packages = ExtensionPackages();
  for (const auto& package : packages)
    for (const auto& file : package->files)
      for (const auto& constant : file.constants)
        (void)DefineGameConstant(constant.name, constant.value, show_message);
  auto& runtime = Runtime();
  // Clearing first means a second call rebuilds the table rather than adding to it.
  runtime.clear();
  for (const auto& package : packages) {
    const std::string folder = package->FolderPath() + "/";
    for (const auto& file : package->files) {
      for (const auto& f : file.functions) {
        RExtensionRuntime& entry = runtime[f.id];
        // With duplicate ids the earlier package or file keeps the entry and later ones are
        // skipped.
        if (entry.function) continue;  // ids are unique; the first one holds
        entry.function = &f;
        if (file.kind == EXTENSION_NATIVE) {
          entry.native = true;
          if (SecureMode()) continue;
          int kinds[kExternalMaxArguments] = {};
          const int argc = f.argc;
          // Types are copied only up to kExternalMaxArguments, but the full argc goes to
          // DefineExternal, which returns -1 above that limit. Any type other than
          // kExtensionString becomes real.
          for (int i = 0; i < argc && i < kExternalMaxArguments; ++i)
            kinds[i] = f.argument_types[static_cast<std::size_t>(i)] == kExtensionString
                           ? kExternalString
                           : kExternalReal;
          // On failure `external` is -1, and a call later yields real 0.
          entry.external = DefineExternal(
              folder + file.file_name, f.external_name,
              f.convention == kExtensionCdecl ? kExternalCdecl : kExternalStdcall,
              f.result_type == kExtensionString ? kExternalString : kExternalReal, kinds, argc);
        } else if (file.kind == EXTENSION_LANGUAGE && !f.code.empty()) {
          entry.code = std::make_unique<CCode>(f.code, false);
          if (!entry.code->Compile()) {
            const std::string message = "COMPILATION ERROR in extension package " + package->name +
                                        "\r" + CompileErrorMessage();
            ClearCompileError();
            ReportError(message, true);
            // Preparation stops at the first failed compile and leaves the entries made so far in
            // the map.
            return false;
          }
          entry.language = true;
        }
      }
    }
  }
  return true;
}

// Reads the package data, not the runtime map, so it also answers before PrepareExtensions.
int FindExtensionFunction(std::string_view name) {
  for (const auto& package : ExtensionPackages())
    for (const auto& file : package->files)
      for (const auto& f : file.functions)
        if (f.name == name) return f.id;
  return -1;
}

int ExtensionArgumentCount(int id) {
  const auto& runtime = Runtime();
  const auto it = runtime.find(id);
  return it == runtime.end() ? -100 : it->second.function->argc;
}

bool CallExtensionFunction(int id, CInstance* self, CInstance* other, RValue* args, int argc,
                           RValue& result) {
  auto& runtime = Runtime();
  const auto it = runtime.find(id);
  // An unknown id fails without setting a message, unlike the cases below.
  if (it == runtime.end()) return false;
  if (SecureMode()) {
    ClearCompileError();
    CompileError(nullptr, 0, kSecureRefusal);
    return false;
  }
  RExtensionRuntime& entry = it->second;
  if (entry.language) {
    if (RunWithArguments(entry.code.get(), self, other, result, args, argc, &Execute)) return true;
    // The function name is put in front of whatever error the run left.
    PrefixCompileError("In extension function " + entry.function->name + ":\r");
    return false;
  }
  if (!entry.native) {
    ClearCompileError();
    CompileError(nullptr, 0,
                 "In extension function " + entry.function->name + ":\rThe function has no code.");
    return false;
  }
  // A native function whose library could not be defined yields real 0.
  CallExternal(entry.external, args, argc, result);
  return true;
}

bool InitExtensions() {
  // The first failing file ends the loop, so later files' initialisation functions do not run.
  for (const auto& package : ExtensionPackages())
    for (const auto& file : package->files)
      if (!file.init_name.empty() &&
          !RunLifecycle(file, file.init_name, "Could not locate initialization function "))
        return false;
  return true;
}

bool FinalizeExtensions() {
  // As in InitExtensions, the first failure skips the finalisation of every later file.
  for (const auto& package : ExtensionPackages())
    for (const auto& file : package->files)
      if (!file.final_name.empty() &&
          !RunLifecycle(file, file.final_name, "Could not locate finalization function "))
        return false;
  return true;
}
