/*
 * Keeps the built-in variables in a list, one entry per registration, plus a name index; an
 * entry's id is its position in the list. The index maps each name to the first entry registered
 * under it, because emplace ignores a repeated key, yet a later duplicate still takes a slot.
 */
#include "code/Variable_BuiltIn.h"

#include <cstdio>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

struct StringHash {
  using is_transparent = void;
  // Transparent hashing lets find take a string_view without building a std::string.
  std::size_t operator()(std::string_view s) const noexcept { return std::hash<std::string_view>{}(s); }
};

struct Registry {
  Registry() { entries.reserve(kMaxBuiltinVariables); }
  std::vector<RBuiltinVariable> entries;  // never reallocated: at most 500
  std::unordered_map<std::string, int, StringHash, std::equal_to<>> index;  // first entry of a name
};

// Built on first use, whenever the first variable is registered.
Registry& TheRegistry() {
  static Registry registry;
  return registry;
}

}  // namespace

void RegisterBuiltinVariable(std::string_view name, VariableGetter getter, VariableSetter setter,
                             bool writable) {
  Registry& r = TheRegistry();
  if (r.entries.size() >= static_cast<std::size_t>(kMaxBuiltinVariables)) {
    // Registration runs before any window exists; the message goes to the
    // standard error stream.
    std::fputs("INTERNAL ERROR: Adding too many variables\n", stderr);
    return;
  }
  RBuiltinVariable entry;
  // Names are cut to kMaxBuiltinVariableName characters before indexing, so two long names that
  // share that prefix both look up the first one.
  entry.name = std::string(name.substr(0, kMaxBuiltinVariableName));
  entry.getter = getter;
  entry.setter = setter;
  entry.writable = writable;
  r.index.emplace(entry.name, static_cast<int>(r.entries.size()));
  r.entries.push_back(std::move(entry));
}

int BuiltinVariableIndex(std::string_view name) {
  const Registry& r = TheRegistry();
  auto it = r.index.find(name);
  return it == r.index.end() ? -1 : it->second;
}

int BuiltinVariableCount() { return static_cast<int>(TheRegistry().entries.size()); }

const RBuiltinVariable& BuiltinVariableAt(int i) {
  return TheRegistry().entries[static_cast<std::size_t>(i)];
}

const RBuiltinVariable* FindBuiltinVariable(int id) {
  const std::vector<RBuiltinVariable>& entries = TheRegistry().entries;
  // An id out of range, negative ones included, gives null instead of failing.
  return id >= 0 && static_cast<std::size_t>(id) < entries.size()
             ? &entries[static_cast<std::size_t>(id)]
             : nullptr;
}
