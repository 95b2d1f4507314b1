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
