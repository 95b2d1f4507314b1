/*
 * Exercises event lookup and dispatch. FindEvent climbs the parent chain, and a collision event
 * aimed at an object also covers that object's descendants. BuildEventLists fills the tables read
 * by EventObjects and CollisionPairs. Nested performs through event_inherited, event_user and
 * event_perform_object put g_error_context back after each one. A pending room request set inside
 * a room-start event stops the loop over the remaining instances.
 */
#include "Run_Fixture.h"
#include "code/Code_Error.h"

namespace {

using Log = std::vector<std::string>;

// Formats g_error_context as object:type:number, so each log entry records which event was current
// when it was written.
std::string Current() {
  return std::to_string(g_error_context.object) + ":" + std::to_string(g_error_context.event_type) +
         ":" + std::to_string(g_error_context.event_number);
}

// Object 0 is the parent of 1, 1 of 2; object 3 stands alone.
class EventTest : public RunFixture {
 protected:
  void SetUp() override {
    RunFixture::SetUp();
    fake.AddObject(0);
    fake.AddObject(1, 0);
    fake.AddObject(2, 1);
    fake.AddObject(3);
  }
};

TEST_F(EventTest, LookupThroughParentsAndCollisionAncestors) {
  LogEvent(0, ev_step, 0, "parent step");
  LogEvent(2, ev_create, 0, "child create");
  LogEvent(3, ev_collision, 0, "3 hits the family of 0");
  LogEvent(3, ev_collision, 2, "3 hits 2");
  int owner = -1;
  // Object 2 has no step event, so the lookup climbs through 1 to 0 and reports 0 as the owner.
  EXPECT_NE(FindEvent(2, ev_step, 0, &owner), nullptr);
  EXPECT_EQ(owner, 0);
  // Lookup only goes upward: a parent never finds its child's event.
  EXPECT_EQ(FindEvent(0, ev_create, 0), nullptr);
  EXPECT_EQ(FindEvent(9, ev_step, 0), nullptr);
  // A collision event with a parent covers its descendants, unless the
  // object has one with the descendant itself.
  CEvent* with_family = FindEvent(3, ev_collision, 0);
  // Object 1 descends from 0, so it shares the event aimed at 0.
  EXPECT_EQ(FindEvent(3, ev_collision, 1), with_family);
  EXPECT_NE(FindEvent(3, ev_collision, 2), with_family);
  // Object 3 is outside the family of 0, and 3 has no event with itself.
  EXPECT_EQ(FindEvent(3, ev_collision, 3), nullptr);

  BuildEventLists();
  EXPECT_EQ(EventObjects(ev_step, 0), std::vector<int>({0, 1, 2}));
  EXPECT_EQ(EventObjects(ev_create, 0), std::vector<int>({2}));
  // Each descendant covered by the family event appears as its own pair.
  EXPECT_EQ(CollisionPairs(), (std::vector<std::pair<int, int>>{{3, 0}, {3, 1}, {3, 2}}));
  // Numbers beyond a type's bound are never listed, though performing works.
  LogEvent(3, ev_keypress, 186, "key 186");
  BuildEventLists();
  EXPECT_TRUE(EventObjects(ev_keypress, 186).empty());
  // The parent chain becomes 0 to 2 to 1 to 0, and the lookup must still stop and return null.
  fake.objects[0]->parent = 2;  // a parent loop still ends
  EXPECT_EQ(FindEvent(2, ev_draw, 0), nullptr);
}

TEST_F(EventTest, InheritedUserAndNestedEventsKeepTheCurrentEvent) {
  CInstance inst(100001, 2, 0, 0);
  CInstance other(100002, 3, 0, 0);
  fake.AddEvent(0, ev_create, 0, [this](CInstance* self, CInstance* o) {
    log.push_back("parent create " + Current() + " other " + std::to_string(o->id));
    Call("event_inherited", self);  // object 0 has no parent: nothing
  });
  fake.AddEvent(2, ev_create, 0, [this](CInstance* self, CInstance* o) {
    log.push_back("child create " + Current());
    RValue r;
    const int id = BuiltinFunctionIndex("event_inherited");
    // This calls the handler directly, with no argument array, rather than going through Call.
    BuiltinFunction(id).handler(self, o, 0, r, nullptr);
    log.push_back("after inherited " + Current());
    Call("event_user", self, {R(3)});
    log.push_back("after user " + Current());
  });
  fake.AddEvent(1, ev_other, 13, [this](CInstance*, CInstance*) { log.push_back("user 3 " + Current()); });
  fake.AddEvent(3, ev_keypress, 186, [this](CInstance*, CInstance*) { log.push_back("key " + Current()); });
  PerformEvent(&inst, &other, 2, ev_create, 0);
  Call("event_perform_object", &inst, {R(3), R(ev_keypress), R(186)});
  Call("event_perform", &inst, {R(ev_step), R(0)});  // no such event: nothing
  // The inherited create runs with context 0:0:0, showing the context follows the event's owner.
  // User event 3 is number 13 of ev_other and is found on object 1. The key event of object 3 runs
  // for an instance of object 2.
  EXPECT_EQ(log, Log({"child create 2:0:0", "parent create 0:0:0 other 100002",
                      "after inherited 2:0:0", "user 3 1:7:13", "after user 2:0:0",
                      "key 3:9:186"}));
  EXPECT_EQ(Current(), "0:0:0");
}

TEST_F(EventTest, PendingRequestsStopEventLoops) {
  CRoom& room = AddRoom(0);
  // The three instances of object 0 receive room start in order of id.
  for (int id : {100001, 100002, 100003}) Place(room, id, 0);
  g_options.max_steps = 1;
  fake.AddEvent(0, ev_other, ev_room_start, [this](CInstance* self, CInstance*) {
    log.push_back("room start " + std::to_string(self->id));
    if (self->id == 100002) g_run.pending_room = kRequestEnd;
  });
  EXPECT_TRUE(StartOrResume());
  // The third instance is never reached, because the request set by the second stops the loop.
  EXPECT_EQ(log, Log({"room start 100001", "room start 100002"}));
}

}  // namespace
