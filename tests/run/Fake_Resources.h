// Fake objects and sprites for the simulation's unit tests: installs itself
// into g_resources and restores the real queries when it goes out of scope.
#pragma once

#include <map>
#include <optional>
#include <vector>

#include "run/Run_Resources.h"

struct FakeObject {
  RObjectDefaults defaults;
  int parent = -1;
};

class FakeResources {
 public:
  FakeResources() : saved_(g_resources) {
    Current() = this;
    g_resources.object_count = [] { return static_cast<int>(Current()->objects.size()); };
    g_resources.object_exists = [](int i) {
      auto& o = Current()->objects;
      return i >= 0 && i < static_cast<int>(o.size()) && o[i].has_value();
    };
    g_resources.object_defaults = [](int i, RObjectDefaults& out) {
      if (!g_resources.object_exists(i)) return false;
      out = Current()->objects[i]->defaults;
      return true;
    };
    g_resources.object_parent = [](int i) {
      return g_resources.object_exists(i) ? Current()->objects[i]->parent : -1;
    };
    g_resources.sprite_shape = [](int i, RSpriteShape& out) {
      auto it = Current()->sprites.find(i);
      if (it == Current()->sprites.end()) return false;
      out = it->second;
      return true;
    };
  }
  ~FakeResources() {
    g_resources = saved_;
    Current() = nullptr;
  }

  // Adds object `index` (growing the table with empty slots).
  FakeObject& AddObject(int index, int parent = -1) {
    if (static_cast<int>(objects.size()) <= index) objects.resize(index + 1);
    objects[index] = FakeObject{};
    objects[index]->parent = parent;
    return *objects[index];
  }

  std::vector<std::optional<FakeObject>> objects;
  std::map<int, RSpriteShape> sprites;

 private:
  static FakeResources*& Current() {
    static FakeResources* current = nullptr;
    return current;
  }
  ResourceQueries saved_;
};
