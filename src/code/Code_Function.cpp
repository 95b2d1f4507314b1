#include "code/Code_Function.h"

#include <vector>

namespace {

std::vector<RFunction>& Registry() {
  static std::vector<RFunction> registry;
  return registry;
}

}  // namespace

void RegisterFunction(std::string_view name, FunctionHandler handler, int argc) {
  auto& registry = Registry();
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

bool FindFunction(std::string_view name, int& id) {
  int index = g_extension_functions.find(name);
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
  if (id >= kExtensionIdBase) return g_extension_functions.argument_count(id - kExtensionIdBase);
  if (id >= kScriptIdBase) return -100;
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
  if (id >= 0 && id < BuiltinFunctionCount()) {
    FunctionHandler handler = BuiltinFunction(id).handler;
    if (!handler) return true;
    result.SetReal(0.0);
    handler(self, other, argc, result, args);
  }
  return true;
}

void ListFunctions(std::FILE* out) {
  for (const auto& f : Registry()) std::fprintf(out, "%s\t%d\n", f.name.c_str(), f.argc);
}
