// Fake objects and sprites for the simulation's unit tests: installs itself
// into g_resources and restores the real queries when it goes out of scope.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <optional>
#include <vector>

#include "run/Run_Resources.h"

// An action list of the fake world: C++ code run for self and other.
using FakeAction = std::function<void(CInstance* self, CInstance* other)>;
// object_event and timeline_moment_event hand out these as CEvent pointers, and run_actions casts
// them back. The maps in FakeResources own the memory.
struct FakeEvent {
  FakeAction action;
};

// object_defaults hands out defaults; object_parent hands out parent, where -1 means no parent.
struct FakeObject {
  RObjectDefaults defaults;
  int parent = -1;
};

// The constructor copies g_resources, records itself in the static Current slot, and installs
// lambdas that reach the tables through that slot. The destructor restores the copy and clears the
// slot, so the queries read whichever instance was constructed most recently.
class FakeResources {
 public:
  FakeResources() : saved_(g_resources) {
    Current() = this;
    g_resources.object_count = [] { return static_cast<int>(Current()->objects.size()); };
    g_resources.object_exists = [](int i) {
      auto& o = Current()->objects;
      // Slots created by resize hold no value, so gaps between added objects do not exist.
      return i >= 0 && i < static_cast<int>(o.size()) && o[i].has_value();
    };
    g_resources.object_defaults = [](int i, RObjectDefaults& out) {
      // Both queries go through object_exists, so gaps and out-of-range indices give false or -1.
      if (!g_resources.object_exists(i)) return false;
      out = Current()->objects[i]->defaults;
      return true;
    };
    g_resources.object_parent = [](int i) {
      return g_resources.object_exists(i) ? Current()->objects[i]->parent : -1;
    };
    g_resources.object_event = [](int i, int type, int number) -> CEvent* {
      auto& events = Current()->events;
      // The match must be exact on object, type and number; anything else returns nullptr.
      auto it = events.find({i, type, number});
      return it == events.end() ? nullptr : reinterpret_cast<CEvent*>(it->second.get());
    };
    g_resources.run_actions = [](CInstance* self, CInstance* other, CEvent* event) {
      reinterpret_cast<FakeEvent*>(event)->action(self, other);
    };
    g_resources.timeline_exists = [](int i) { return Current()->timelines.count(i) > 0; };
    g_resources.timeline_first_at_or_after = [](int i, double position) {
      const auto& moments = Current()->timelines.at(i);
      int m = 0;
      while (m < static_cast<int>(moments.size()) && moments[m].first < position) ++m;
      return m;
    };
    g_resources.timeline_moment_time = [](int i, int m) { return Current()->timelines.at(i)[m].first; };
    g_resources.timeline_moment_event = [](int i, int m) -> CEvent* {
      return reinterpret_cast<CEvent*>(Current()->timelines.at(i)[m].second.get());
    };
    // Code is looked up by its text; "!" starts a text that does not compile.
    g_resources.run_code = [](const std::string& code, CInstance* self, CInstance* other,
                              std::string& error) {
      if (code.starts_with("!")) {
        error = "bad code";
        return false;
      }
      auto it = Current()->codes.find(code);
      // Text with no registered action still counts as compiled and simply does nothing.
      if (it != Current()->codes.end()) it->second(self, other);
      return true;
    };
    g_resources.run_library_init = [] {
      // An empty library_init is skipped.
      if (Current()->library_init) Current()->library_init();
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
    // The table only ever grows; re-adding an index replaces that object with fresh defaults.
    if (static_cast<int>(objects.size()) <= index) objects.resize(index + 1);
    objects[index] = FakeObject{};
    objects[index]->parent = parent;
    return *objects[index];
  }

  // Gives object `object` the event (type, number).
  void AddEvent(int object, int type, int number, FakeAction action) {
    // A second call with the same key replaces the earlier action.
    events[{object, type, number}] = std::make_unique<FakeEvent>(FakeEvent{std::move(action)});
  }
  void AddMoment(int timeline, int step, FakeAction action) {
    // Moments are appended in call order without sorting.
    timelines[timeline].emplace_back(step, std::make_unique<FakeEvent>(FakeEvent{std::move(action)}));
  }

  std::vector<std::optional<FakeObject>> objects;
  std::map<std::tuple<int, int, int>, std::unique_ptr<FakeEvent>> events;
  std::map<int, std::vector<std::pair<int, std::unique_ptr<FakeEvent>>>> timelines;
  std::map<std::string, FakeAction> codes;
  std::function<void()> library_init;
  std::map<int, RSpriteShape> sprites;

 private:
  // The function-local static is shared by every instance and by the lambdas installed in
  // g_resources.
  static FakeResources*& Current() {
    static FakeResources* current = nullptr;
    return current;
  }
  ResourceQueries saved_;
};
