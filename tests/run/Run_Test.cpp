/*
 * Tests the main loop by building a small game from fake objects and rooms, then running it
 * through StartOrResume and comparing the log the fake events write with an expected order. Each
 * test registers objects and their events, places instances in room definitions, sets g_room_order
 * and g_options.max_steps, and sometimes calls built-in functions such as room_goto from inside an
 * event. After the run, the log, g_run and the simulated clock are checked. The later tests call
 * instance and room built-ins directly, on a room made by hand once the run has ended.
 */
#include <cmath>

#include "Run_Fixture.h"
#include "code/Code_Error.h"
#include "code/Variable_Class.h"
#include "run/IO_State.h"

namespace {

using Log = std::vector<std::string>;

// Gives the instance's id as text, so that log entries from instances of the same object can be
// told apart.
std::string Id(CInstance* inst) { return std::to_string(inst->id); }

// The expected log fixes the start order: instance creation code, then create, then game start,
// then the room's creation code, then room start.
TEST_F(RunFixture, EventOrderOverStepsAndTwoRooms) {
  fake.AddObject(0);
  fake.AddObject(1);
  CRoom& first = AddRoom(0);
  first.creation_code = "room0";
  Place(first, 100001, 0, "codeA");
  Place(AddRoom(1), 100002, 1);
  g_room_order = {0, 1};
  g_options.max_steps = 5;
  fake.codes["codeA"] = [this](CInstance*, CInstance*) { log.push_back("A code"); };
  fake.codes["room0"] = [this](CInstance* self, CInstance*) {
    // The expected log holds "room0 code", so the room creation code runs with a self whose id is
    // 0 and not with one of the room's instances.
    log.push_back(self->id == 0 ? "room0 code" : "room0 code with an instance");
  };
  LogEvent(0, ev_create, 0, "A create", [](CInstance* self, CInstance*) {
    // An alarm of 2 set here rings in step 2. Timeline 0 plays moment 0 in step 1, after begin
    // step. Moment 2 is never logged, because step 3 stops after its begin step.
    self->alarm[0] = 2;
    self->timeline_index = 0;
  });
  fake.AddMoment(0, 0, [this](CInstance*, CInstance*) { log.push_back("A moment 0"); });
  fake.AddMoment(0, 2, [this](CInstance*, CInstance*) { log.push_back("A moment 2"); });
  LogEvent(0, ev_step, ev_step_begin, "A begin step", [](CInstance* self, CInstance*) {
    // steps_run counts finished steps, so 2 here means the third step. The goto cuts that step
    // short and starts room 1 before its step events run.
    if (g_run.steps_run == 2) Call("room_goto", self, {R(1)});
  });
  LogEvent(0, ev_alarm, 0, "A alarm 0");
  LogEvent(0, ev_step, ev_step_normal, "A step");
  LogEvent(0, ev_step, ev_step_end, "A end step");
  // Object 0 has no sprite in this test, yet animation end is logged every step. Object 1
  // registers no such event.
  LogEvent(0, ev_other, ev_animation_end, "A animation end");
  LogEvent(0, ev_other, ev_game_start, "A game start");
  LogEvent(0, ev_other, ev_room_start, "A room start");
  // A is not persistent, so it leaves with room 0: its room end is logged, but its game end never
  // is.
  LogEvent(0, ev_other, ev_room_end, "A room end");
  LogEvent(0, ev_other, ev_game_end, "A game end");
  LogEvent(1, ev_create, 0, "B create");
  LogEvent(1, ev_step, ev_step_begin, "B begin step");
  LogEvent(1, ev_step, ev_step_normal, "B step");
  LogEvent(1, ev_step, ev_step_end, "B end step");
  LogEvent(1, ev_other, ev_room_start, "B room start");
  LogEvent(1, ev_other, ev_room_end, "B room end");
  LogEvent(1, ev_other, ev_game_end, "B game end");

  // The run stops on its own once the fifth step is done. Room end and game end then go to the
  // instances of room 1.
  EXPECT_TRUE(StartOrResume());
  const Log want = {
      "A code", "A create", "A game start", "room0 code", "A room start",
      // step 1
      "A begin step", "A moment 0", "A step", "A end step", "A animation end",
      // step 2: the alarm set to 2 rings
      "A begin step", "A alarm 0", "A step", "A end step", "A animation end",
      // step 3: the room change cuts the step after its begin step
      "A begin step", "A room end", "B create", "B room start",
      // steps 4 and 5, then the end after the last step
      "B begin step", "B step", "B end step", "B begin step", "B step", "B end step",
      "B room end", "B game end"};
  EXPECT_EQ(log, want);
  EXPECT_FALSE(g_run.running);
  EXPECT_EQ(g_run.steps_run, 5);
}

TEST_F(RunFixture, PersistentInstancesAndRooms) {
  fake.AddObject(0).defaults.persistent = true;
  fake.AddObject(1);
  CRoom& first = AddRoom(0);
  Place(first, 100001, 0, "code");
  Place(first, 100002, 1, "code");
  CRoom& second = AddRoom(1);
  second.persistent = true;
  second.creation_code = "room1";
  // Room 1 also has an instance with id 100001. Its code never appears in the log, because the
  // carried persistent instance takes that id.
  Place(second, 100001, 1, "code");  // replaced by the carried instance
  Place(second, 100003, 1, "code");
  g_room_order = {0, 1};
  g_options.max_steps = 4;
  // The values set on the first step are not checked in this test; the next test checks them after
  // a room change.
  const int var = VariableIdOf("carried_value");
  fake.codes["code"] = [this](CInstance* self, CInstance*) { log.push_back("code " + Id(self)); };
  fake.codes["room1"] = [this](CInstance*, CInstance*) { log.push_back("room1 code"); };
  LogEvent(0, ev_create, 0, "create 0");
  LogEvent(1, ev_create, 0, "create 1");
  fake.AddEvent(0, ev_other, ev_room_start,
                [this](CInstance* self, CInstance*) { log.push_back("room start " + Id(self)); });
  fake.AddEvent(1, ev_other, ev_room_start,
                [this](CInstance* self, CInstance*) { log.push_back("room start " + Id(self)); });
  // Every step of the persistent instance asks for the other room: 1 - room alternates 0, 1, 0, 1
  // over the four steps.
  fake.AddEvent(0, ev_step, ev_step_normal, [&](CInstance* self, CInstance*) {
    if (g_run.steps_run == 0) {
      self->locals->SetValue(var, 0, RValue::Real(7));
      self->alarm[5] = 9;
      self->SetSpeed(3);
    }
    log.push_back("step " + std::to_string(g_run.room));
    Call("room_goto", self, {R(1 - g_run.room)});
  });

  EXPECT_TRUE(StartOrResume());
  // Room 0 is rebuilt on return, but only 100002 runs its code and create, because 100001 is
  // already carried. Room 1, being persistent, runs no codes and no creates on its second visit.
  const Log want = {
      "code 100001", "create 0", "code 100002", "create 1", "room start 100001",
      "room start 100002", "step 0",
      // the carried instance replaces 100001 of the new room and comes last
      "code 100003", "create 1", "room1 code", "room start 100003", "room start 100001", "step 1",
      // room 0 again, built afresh
      "code 100002", "create 1", "room start 100002", "room start 100001", "step 0",
      // the persistent room revisited: only its room start event
      "room start 100003", "room start 100001", "step 1"};
  EXPECT_EQ(log, want);
}

TEST_F(RunFixture, CarriedInstanceKeepsIdVariablesAlarmsAndSpeed) {
  fake.AddObject(0).defaults.persistent = true;
  Place(AddRoom(0), 100001, 0);
  AddRoom(1);
  g_room_order = {0, 1};
  g_options.max_steps = 2;
  const int var = VariableIdOf("carried_value");
  CInstance* seen = nullptr;
  fake.AddEvent(0, ev_step, ev_step_normal, [&](CInstance* self, CInstance*) {
    // All changes happen in room 0, in the same step that asks for room 1. The end step below
    // checks them only once the instance is in room 1.
    if (g_run.room == 0) {
      self->locals->SetValue(var, 0, RValue::Real(7));
      self->alarm[5] = 9;
      self->SetSpeed(3);
      Call("room_goto", self, {R(1)});
    }
  });
  fake.AddEvent(0, ev_step, ev_step_end, [&](CInstance* self, CInstance*) {
    // The end step of room 0's step still runs after the room_goto request, so it has to skip that
    // room.
    if (g_run.room != 1) return;
    seen = self;
    RValue v;
    EXPECT_EQ(self->id, 100001);
    EXPECT_TRUE(self->locals->GetValue(var, 0, v));
    EXPECT_EQ(v.real, 7);
    EXPECT_EQ(self->alarm[5], 9);
    EXPECT_EQ(self->speed, 3);
    EXPECT_EQ(self->x, 3);  // the step that changed rooms did not move it
    EXPECT_EQ(g_last_instance_id, 100101);  // the copy advanced the counter
  });
  EXPECT_TRUE(StartOrResume());
  EXPECT_NE(seen, nullptr);
}

TEST_F(RunFixture, RestartResetsGlobalsAndScoreButNotHealth) {
  fake.AddObject(0);
  Place(AddRoom(0), 100001, 0);
  g_options.max_steps = 3;
  const int var = VariableIdOf("global_value");
  int starts = 0;
  // library_init runs once per game start, so a count of 2 shows that the restart started the game
  // again.
  fake.library_init = [&] { ++starts; };
  fake.AddEvent(0, ev_step, ev_step_normal, [&](CInstance* self, CInstance*) {
    // Only the first step changes state and asks for the restart; steps 2 and 3 run in the
    // restarted game.
    if (g_run.steps_run != 0) return;
    SetGlobal(var, 0, RValue::Real(1));
    g_run.health = 50;
    g_run.score = 5;
    // After the run, the test expects the global to be gone, health to keep 50, and score to be
    // back at 0.
    Call("game_restart", self);
  });
  EXPECT_TRUE(StartOrResume());
  RValue v;
  EXPECT_FALSE(GetGlobal(var, 0, v));
  EXPECT_EQ(g_run.health, 50);
  EXPECT_EQ(g_run.score, 0);
  EXPECT_EQ(starts, 2);
}

// The clock counts microseconds: a sleep of ms adds ms*1000 and each round of window messages adds
// 1. At room speed 30 a step lasts 1000000/30 = 33333 µs, which is the expected gap between
// on-time steps.
TEST_F(RunFixture, StepsAreTimedByTheClockAndLateStepsAreNotCaughtUp) {
  fake.AddObject(0);
  Place(AddRoom(0, 30), 100001, 0);
  g_options.max_steps = 45;
  std::vector<std::int64_t> starts;
  int fps_at_35 = -1;
  fake.AddEvent(0, ev_step, ev_step_begin, [&](CInstance*, CInstance*) {
    starts.push_back(SimulatedClock::Now());
    // By step 35 more than a second of steps has passed at 30 steps a second, so fps reads 30.
    if (g_run.steps_run == 34) fps_at_35 = g_run.fps;
    // steps_run 39 is step 40. The 50000 µs added after its start is pushed makes starts[40] -
    // starts[39] about 50001. Every later gap is back to 33333, so the missed time is not made up
    // with quicker steps.
    if (g_run.steps_run == 39) SimulatedClock::Now() += 50000;  // step 40 runs late
  });
  EXPECT_TRUE(StartOrResume());
  ASSERT_EQ(starts.size(), 45u);
  EXPECT_EQ(fps_at_35, 30);
  for (std::size_t i = 1; i < starts.size(); ++i) {
    const std::int64_t gap = starts[i] - starts[i - 1];
    if (i == 40)
      EXPECT_NEAR(gap, 50001, 1);  // the next step follows at once
    else
      EXPECT_EQ(gap, 33333) << "step " << i + 1;
  }
}

// A room speed of 0 gives steps a second apart (1000000 µs), as if the speed were 1.
TEST_F(RunFixture, RoomSpeedZeroRunsAsOne) {
  fake.AddObject(0);
  Place(AddRoom(0, 0), 100001, 0);
  g_options.max_steps = 3;
  std::vector<std::int64_t> starts;
  fake.AddEvent(0, ev_step, ev_step_begin,
                [&](CInstance*, CInstance*) { starts.push_back(SimulatedClock::Now()); });
  EXPECT_TRUE(StartOrResume());
  ASSERT_EQ(starts.size(), 3u);
  // The gap between the second and third starts is measured, not the one from the start.
  EXPECT_EQ(starts[2] - starts[1], 1000000);
}

TEST_F(RunFixture, UnthrottledStepsDoNotWait) {
  fake.AddObject(0);
  Place(AddRoom(0, 30), 100001, 0);
  g_options.max_steps = 4;
  g_options.unthrottled = true;
  EXPECT_TRUE(StartOrResume());
  // Four throttled steps at speed 30 would take about 100000 µs. Staying under 100 µs leaves room
  // only for the 1 µs message rounds, with no sleep.
  EXPECT_LT(SimulatedClock::Now(), 100);
}

TEST_F(RunFixture, AnimationEndWithoutSpriteOnceTheIndexIsNotNegative) {
  fake.AddObject(0);
  Place(AddRoom(0), 100001, 0);
  g_options.max_steps = 4;
  // Starting at -1.5, the index is still negative after step 1, so only steps 2 to 4 log animation
  // end.
  LogEvent(0, ev_create, 0, "create", [](CInstance* self, CInstance*) { self->image_index = -1.5; });
  LogEvent(0, ev_step, ev_step_begin, "step");
  LogEvent(0, ev_other, ev_animation_end, "animation end");
  EXPECT_TRUE(StartOrResume());
  EXPECT_EQ(log, Log({"create", "step", "step", "animation end", "step", "animation end", "step",
                      "animation end"}));
}

TEST_F(RunFixture, EscapeEndsTheGameWhenTheSettingAllowsIt) {
  // The same game is built and run twice, once with the Escape setting on and once with it off,
  // clearing the log between runs.
  for (bool allowed : {true, false}) {
    log.clear();
    g_settings.key_esc = allowed;
    fake.AddObject(0);
    Place(AddRoom(0), 100001, 0);
    g_options.max_steps = 3;
    // The player presses Escape during the first step; the second step
    // finds it as the last key.
    LogEvent(0, ev_step, ev_step_begin, "step", [](CInstance*, CInstance*) {
      // 27 is the key code the comment above calls Escape. With the setting on, the game ends
      // before the second step's begin step logs anything; with it off, all three steps run and
      // game end follows the step limit.
      if (g_run.steps_run == 0) g_input.keyboard_lastkey = 27;
    });
    LogEvent(0, ev_other, ev_game_end, "game end");
    EXPECT_TRUE(StartOrResume());
    EXPECT_EQ(log, allowed ? Log({"step", "game end"})
                           : Log({"step", "step", "step", "game end"}));
  }
}

TEST_F(RunFixture, StepLoopsSurviveListsChangingUnderThem) {
  fake.AddObject(0);
  fake.AddObject(1);
  CRoom& room = AddRoom(0);
  for (int id : {100001, 100002, 100003}) Place(room, id, 0);
  g_options.max_steps = 2;
  // Step 1: the first instance creates one instance of its own object (not
  // visited in this loop) and one of object 1 (listed later, so visited).
  // Step 2: it deactivates every other instance while the loop walks them.
  fake.AddEvent(0, ev_step, ev_step_normal, [&](CInstance* self, CInstance*) {
    log.push_back("step " + Id(self));
    if (self->id != 100001) return;
    if (g_run.steps_run == 0) {
      // The arguments are x, y and object. The ids count up from the fixture's 100100, so these
      // two are 100101 (object 0, not visited) and 100102 (object 1, visited this step).
      Call("instance_create", self, {R(0), R(0), R(0)});
      Call("instance_create", self, {R(0), R(0), R(1)});
      return;
    }
    // In step 2 the first instance runs first and deactivates all others. The loop then visits
    // none of them, so the log ends with a single "step 100001".
    for (int i = 0; i < static_cast<int>(g_current_room->active.size()); ++i)
      if (g_current_room->active[i].get() != self) g_current_room->active[i]->deactivated = true;
    ApplyDeactivation(*g_current_room);
  });
  fake.AddEvent(1, ev_step, ev_step_normal,
                [&](CInstance* self, CInstance*) { log.push_back("step " + Id(self)); });
  EXPECT_TRUE(StartOrResume());
  EXPECT_EQ(log, Log({"step 100001", "step 100002", "step 100003", "step 100102", "step 100001"}));
}

TEST_F(RunFixture, InstanceFunctions) {
  fake.AddObject(0);
  // The counts below treat object 1's instance as one of object 0: instance_number(0) is 2.
  fake.AddObject(1, 0);
  AddRoom(0);
  g_options.max_steps = 1;
  fake.AddEvent(0, ev_destroy, 0, [&](CInstance* self, CInstance*) {
    log.push_back("destroy " + Id(self));
    Call("instance_destroy", self);  // inside its own destroy event: marks only
  });
  // The run only has to start and end: room 0 is empty, one step is allowed, and the library and
  // draw hooks do nothing.
  fake.library_init = [] {};
  g_run_display.room_start_draw = [] {};
  fake.AddEvent(1, ev_other, ev_room_start, [](CInstance*, CInstance*) {});
  ASSERT_TRUE(StartOrResume());
  // The game has ended; examine a fresh current room.
  g_run.pending_room = kNoRequest;
  CRoom room;
  g_current_room = &room;
  CInstance* self = nullptr;
  // Object 7 does not exist, so instance_create returns -4, the same value instance_find gives
  // when nothing is found.
  EXPECT_EQ(Call("instance_create", self, {R(1), R(2), R(7)}).real, -4);
  const double a = Call("instance_create", self, {R(1), R(2), R(0)}).real;
  const double b = Call("instance_create", self, {R(1), R(2), R(1)}).real;
  EXPECT_EQ(b, a + 1);
  CInstance* first = FindInstanceById(room, static_cast<int>(a));
  EXPECT_EQ(first->x, 1);
  struct Case {
    const char* function;
    std::vector<RValue> args;
    double want;
  };
  // Argument -3 counts every instance. An instance id given to instance_find matches only at index
  // 0. With first as self, -1 reads as that instance for instance_exists and instance_number, but
  // instance_find(-1, 0) finds nothing.
  const Case before[] = {
      {"instance_number", {R(0)}, 2},        {"instance_number", {R(1)}, 1},
      {"instance_number", {R(-3)}, 2},       {"instance_exists", {R(a)}, 1},
      {"instance_find", {R(0), R(1)}, b},    {"instance_find", {R(0), R(2)}, -4},
      {"instance_find", {R(a), R(0)}, a},    {"instance_find", {R(a), R(1)}, -4},
      {"instance_find", {R(-1), R(0)}, -4},  {"instance_exists", {R(-4)}, 0},
      {"instance_exists", {R(-1)}, 1},       {"instance_number", {R(-1)}, 1},
  };
  for (const Case& c : before)
    EXPECT_EQ(Call(c.function, first, c.args).real, c.want) << c.function << " " << c.args[0].real;
  // This runs the destroy event once. Its nested instance_destroy only marks the instance, so the
  // log holds one entry.
  Call("instance_destroy", first);
  EXPECT_EQ(log, Log({"destroy " + std::to_string(static_cast<int>(a))}));
  // With first gone, -1 no longer exists, object 0 keeps only b, and object 1 still has its
  // instance.
  const Case after[] = {
      {"instance_number", {R(0)}, 1},     {"instance_exists", {R(a)}, 0},
      {"instance_find", {R(-3), R(0)}, b}, {"instance_exists", {R(-1)}, 0},
      {"instance_exists", {R(1)}, 1},
  };
  for (const Case& c : after)
    EXPECT_EQ(Call(c.function, first, c.args).real, c.want) << c.function << " " << c.args[0].real;
  // room is a local that is about to go out of scope, so the global must not keep pointing at it.
  g_current_room = nullptr;
}

TEST_F(RunFixture, RoomRequestsAndTheRoomOrder) {
  for (int i : {0, 1, 2, 3}) AddRoom(i);
  g_room_order = {2, 0, 1};  // room 3 exists but is not in the order
  struct Case {
    const char* function;
    int room;
    double want;
  };
  // room_next and room_previous follow the positions in g_room_order, not room numbers: after 2
  // comes 0. The ends of the order, and rooms outside it, give -1.
  const Case cases[] = {
      {"room_next", 2, 0},      {"room_next", 0, 1},     {"room_next", 1, -1},
      {"room_next", 3, -1},     {"room_next", 9, -1},    {"room_previous", 2, -1},
      {"room_previous", 1, 0},  {"room_previous", 0, 2}, {"room_previous", 3, -1},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Call(c.function, nullptr, {R(c.room)}).real, c.want) << c.function << " " << c.room;

  g_run.room = 2;
  Call("room_goto_next", nullptr);
  EXPECT_EQ(g_run.pending_room, 0);
  g_run.room = 0;
  Call("room_goto_previous", nullptr);
  EXPECT_EQ(g_run.pending_room, 2);
  g_run.room = 0;
  // room_restart asks for the current room again, so pending_room becomes g_run.room.
  Call("room_restart", nullptr);
  EXPECT_EQ(g_run.pending_room, 0);
  Call("game_end", nullptr);
  EXPECT_EQ(g_run.pending_room, kRequestEnd);
  Call("game_restart", nullptr);
  EXPECT_EQ(g_run.pending_room, kRequestRestart);

  // From a room outside the order there is no next room: the request names
  // room -1, which does not exist, and stops the game.
  g_run.room = 3;
  // The error message goes to stderr, so it is captured to check its text.
  testing::internal::CaptureStderr();
  Call("room_goto_next", nullptr);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("Unexisting room number: -1"), std::string::npos) << err;
  EXPECT_EQ(g_run.pending_room, kRequestStop);
  // Clears the error left by the failed request, so it does not reach later tests.
  ResetErrorState();
}

}  // namespace

namespace {

TEST_F(RunFixture, PauseSingleStepAndStop) {
  fake.AddObject(0);
  Place(AddRoom(0), 100001, 0);
  // -1 sets no step limit, so only Pause and Stop end this run.
  g_options.max_steps = -1;
  LogEvent(0, ev_step, ev_step_normal, "step", [](CInstance*, CInstance*) {
    // Pausing in the second step makes StartOrResume return with the game still running and
    // paused.
    if (g_run.steps_run == 1) Pause();
  });
  LogEvent(0, ev_other, ev_game_end, "game end");
  EXPECT_TRUE(StartOrResume());
  EXPECT_TRUE(g_run.running);
  EXPECT_TRUE(g_run.paused);
  EXPECT_EQ(log, Log({"step", "step"}));
  // SingleStep runs exactly one more step and stays paused.
  SingleStep();
  EXPECT_EQ(log, Log({"step", "step", "step"}));
  // Stop ends the paused game and still performs the game end event.
  Stop();
  EXPECT_FALSE(g_run.running);
  EXPECT_EQ(log, Log({"step", "step", "step", "game end"}));
}

}  // namespace
