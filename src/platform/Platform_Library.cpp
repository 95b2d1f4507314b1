/*
 * Loads a shared library for a library name that a game gives, finds functions in it and calls
 * them through libffi with real (double) and string arguments. PlatformLoadLibrary builds a list
 * of candidate paths and opens the first that dlopen accepts. PlatformLibrarySymbol and
 * PlatformFreeLibrary take the handle it returns. PlatformCallNative takes an address from
 * PlatformLibrarySymbol and builds a call description per call, so nothing is shared between
 * calls.
 */
#include "platform/Platform_Library.h"

#include <dlfcn.h>
#include <ffi.h>

#include <vector>

#include "platform/Platform_Path.h"
#include "platform/Platform_Temp.h"

namespace {

bool EndsWithDll(std::string_view name) {
  // The size must be greater than 4, so ".dll" alone does not count and the stem is never empty;
  // "Foo.DLL" gives the stem "Foo".
  return name.size() > 4 && PlatformEqualIgnoringCase(name.substr(name.size() - 4), ".dll");
}

void* Open(const std::string& path) {
  if (path.empty()) return nullptr;
  return dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
}

}  // namespace

void* PlatformLoadLibrary(std::string_view name, const std::string& game_folder) {
  const std::string slashed = SlashedPath(name);
  if (slashed.empty()) return nullptr;
  const std::size_t slash = slashed.rfind('/');
  const bool has_folder = slash != std::string::npos;
  const std::string folder = has_folder ? slashed.substr(0, slash) : game_folder;
  const std::string base = has_folder ? slashed.substr(slash + 1) : slashed;
  // A name with a folder is found as any game file; a bare name beside the
  // game. dlopen searches its path only for names without a '/'.
  const auto beside = [&](const std::string& file) {
    const std::string joined = folder.empty() ? file : folder + "/" + file;
    std::string path = PlatformResolvePath(joined);
    // A resolved relative path such as "libfoo.so" becomes "./libfoo.so", so dlopen opens that
    // file rather than searching for it.
    if (!path.empty() && path[0] != '/') path = "./" + path;
    return path;
  };
  std::vector<std::string> tries;
  if (EndsWithDll(base)) {
    const std::string stem = base.substr(0, base.size() - 4);
    // For "Sound.dll" with no folder this tries game_folder/libSound.so, game_folder/Sound.so and
    // game_folder/Sound.dll, and then libSound.so and Sound.so on the loader's search path.
    tries = {beside("lib" + stem + ".so"), beside(stem + ".so"), beside(base)};
    if (!has_folder) {
      tries.push_back("lib" + stem + ".so");
      tries.push_back(stem + ".so");
    }
  } else {
    tries = {beside(base)};
    if (!has_folder) tries.push_back(base);
  }
  // The first path that opens wins; Open turns empty candidates into null without calling dlopen.
  for (const std::string& path : tries)
    if (void* library = Open(path)) return library;
  return nullptr;
}

void* PlatformLibrarySymbol(void* library, const std::string& name) {
  if (!library || name.empty()) return nullptr;
  return dlsym(library, name.c_str());
}

void PlatformFreeLibrary(void* library) {
  if (library) dlclose(library);
}

bool PlatformCallNative(void* entry, const RNativeArgument* args, int argc, bool string_result,
                        double& real, std::string& text) {
  if (!entry || argc < 0 || argc > kNativeMaxArguments) return false;
  ffi_type* types[kNativeMaxArguments];
  void* values[kNativeMaxArguments];
  double reals[kNativeMaxArguments];
  const char* texts[kNativeMaxArguments];
  for (int i = 0; i < argc; ++i) {
    if (args[i].is_string) {
      // libffi reads each argument through a pointer, so values[i] points at the slot, and for a
      // string that slot is itself the character pointer. A null text is passed as an empty
      // string.
      texts[i] = args[i].text ? args[i].text : "";
      types[i] = &ffi_type_pointer;
      values[i] = &texts[i];
    } else {
      reals[i] = args[i].real;
      types[i] = &ffi_type_double;
      values[i] = &reals[i];
    }
  }
  ffi_cif cif;
  // The cif keeps the types array, which lives on this stack frame until ffi_call below returns.
  if (ffi_prep_cif(&cif, FFI_DEFAULT_ABI, static_cast<unsigned>(argc),
                   string_result ? &ffi_type_pointer : &ffi_type_double, types) != FFI_OK)
    return false;
  if (string_result) {
    const char* out = nullptr;
    ffi_call(&cif, reinterpret_cast<void (*)()>(entry), &out, values);
    // The characters are copied at once; the returned pointer itself is not kept.
    text = out ? out : "";
  } else {
    double out = 0;
    ffi_call(&cif, reinterpret_cast<void (*)()>(entry), &out, values);
    real = out;
  }
  return true;
}
