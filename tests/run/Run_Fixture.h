// A small world for main-loop tests: fake objects and events, rooms put into
// the room store, a simulated clock, and a log the fake events write to.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Fake_Resources.h"
#include "code/Code_Function.h"
#include "data/Game_Sections.h"
#include "data/Option_Main.h"
#include "data/Option_Run.h"
#include "run/Event_Main.h"
#include "run/Object_Lists.h"
#include "run/Run_Main.h"

// A clock that moves only when the loop sleeps or waits (and by 1 µs for
// each round of window messages), plus whatever the test adds.
struct SimulatedClock {
  static std::int64_t& Now() {
    static std::int64_t now = 0;
    return now;
  }
  static RunClock Clock() {
    return RunClock{[] {}, [] { return Now(); }, [](std::int64_t ms) { Now() += ms * 1000; },
                    [] { Now() += 1; }};
  }
};

class RunFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_clock_ = g_run_clock;
    saved_display_ = g_run_display;
    saved_options_ = g_options;
    saved_settings_ = g_settings;
    saved_order_ = g_room_order;
    saved_last_id_ = g_last_instance_id;
    g_run_clock = SimulatedClock::Clock();
    SimulatedClock::Now() = 0;
    g_options.unthrottled = false;
    g_options.max_steps = 10;
    g_run = RRunState();
    g_current_room = nullptr;
    RoomStore().Clear();
    g_room_order = {0};
    g_last_instance_id = 100100;
  }
  void TearDown() override {
    g_run = RRunState();
    g_current_room = nullptr;
    RoomStore().Clear();
    g_run_clock = saved_clock_;
    g_run_display = saved_display_;
    g_options = saved_options_;
    g_settings = saved_settings_;
    g_room_order = saved_order_;
    g_last_instance_id = saved_last_id_;
  }

  // A room definition in the store at `index`.
  CRoom& AddRoom(int index, int speed = 30) {
    auto room = std::make_unique<CRoom>();
    room->speed = speed;
    return *RoomStore().Set(index, "room" + std::to_string(index), std::move(room));
  }
  // An instance placed in a room definition.
  static void Place(CRoom& room, int id, int object, std::string code = "") {
    room.active.emplace_back(g_room_instances.make(id, object, 0, 0, std::move(code)));
    RebuildObjectLists(room);
  }
  // An event of `object` that logs `text` (prefixed by the instance's id when
  // `with_id`) and then runs `then`.
  void LogEvent(int object, int type, int number, std::string text, FakeAction then = nullptr) {
    fake.AddEvent(object, type, number, [this, text, then](CInstance* self, CInstance* other) {
      log.push_back(text);
      if (then) then(self, other);
    });
  }
  // Calls a built-in function by name.
  static RValue Call(const char* name, CInstance* self, std::vector<RValue> args = {}) {
    RValue result;
    const int id = BuiltinFunctionIndex(name);
    EXPECT_GE(id, 0) << name;
    if (id >= 0)
      BuiltinFunction(id).handler(self, self, static_cast<int>(args.size()), result, args.data());
    return result;
  }
  static RValue R(double v) { return RValue::Real(v); }

  FakeResources fake;
  std::vector<std::string> log;

 private:
  RunClock saved_clock_;
  RunDisplay saved_display_;
  RRunnerOptions saved_options_;
  RGameSettings saved_settings_;
  std::vector<std::int32_t> saved_order_;
  int saved_last_id_ = 0;
};
