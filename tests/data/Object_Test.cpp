/*
 * Checks how object, time line and action records are read. Records written by the packer are
 * wrapped in a section and fed to the section's loader, or read one at a time, and then the stores
 * or the read objects are inspected. ActionWithCounts writes an action by hand, so it can hold
 * counts the packer would not write. Other tests cover event lookup and creation, parent chains
 * with loops, and adding and deleting objects and time lines. Tests that fill a global store clear
 * it at the end.
 */
#include <gtest/gtest.h>

#include <memory>

#include "code/Action_Class.h"
#include "code/Code_Function.h"
#include "data/Game_Sections.h"
#include "data/Object_Class.h"
#include "data/Support_Stream.h"
#include "data/TimeLine_Class.h"
#include "pack/Pack_Game.h"
#include "pack/Pack_Object.h"
#include "pack/Pack_TimeLine.h"

namespace {

// A section as the packer writes it, ready for the section's reader.
CStream Section(GameSection section, const std::vector<PackRecord>& records) {
  CStream out;
  WriteResourceList(out, SectionVersion(section), records);
  // The stream is rewound so the loader starts at the section version rather than at the end of
  // what was written.
  out.Seek(0);
  return out;
}

// Records built here are marked present; an empty slot is written as PackRecord{false, {}, {}} and
// leaves an index with no object behind it.
PackRecord Record(std::string name, const CStream& bytes) {
  return PackRecord{true, std::move(name), bytes.Bytes()};
}

// The stream is returned without rewinding. Callers that read it directly seek to 0 first, as
// ReadObject and the negative-last-type case do, while Record only copies its bytes.
CStream ObjectBytes(const PackObject& object) {
  CStream s;
  WriteObject(s, object);
  return s;
}

CStream TimeLineBytes(const PackTimeLine& timeline) {
  CStream s;
  WriteTimeLine(s, timeline);
  return s;
}

// Reads one object record; false when the reader rejects it.
bool ReadObject(const PackObject& object, CObject& out) {
  CStream s = ObjectBytes(object);
  s.Seek(0);
  return out.ReadFrom(s);
}

TEST(ObjectRecords, RoundTripThroughThePacker) {
  PackObject p;
  p.sprite_index = 3;
  p.solid = true;
  p.visible = false;
  p.depth = -20;
  p.persistent = true;
  p.parent_index = 0;
  p.mask_index = 5;
  // The third list gives each argument's kind; the first argument's 2 is checked below as
  // argument_kinds[0].
  PackAction call = PackFunctionAction("string_copy", {"'abc'", "2", "1"}, {2, 0, 0});
  call.applies_to = -2;
  call.may_apply_to = true;
  call.relative = true;
  call.library_id = 7;
  call.action_id = 301;
  PackAction question = PackQuestionAction("is_real", {"x"}, true);
  // Type 3 appears twice, with numbers 2 and 0; the reader keeps both under type 3 with number 0
  // first. 2147483647, the largest 32-bit int, checks that an event number is stored unchanged.
  p.events = {{0, 0, {PackCodeAction("x = 1;")}},
              {3, 2, {call, question}},
              {10, 2147483647, {PackControlAction(4)}},
              {3, 0, {PackControlAction(1), PackControlAction(2)}}};

  // Three slots: the parent at 0, an empty slot at 1 and the child at 2. So the count is 3, yet
  // index 1 has no object and its name reads back as <undefined>.
  std::vector<PackRecord> records = {Record("obj_parent", ObjectBytes(PackObject{})),
                                     PackRecord{false, {}, {}},
                                     Record("obj_child", ObjectBytes(p))};
  CStream section = Section(GameSection::Objects, records);
  ASSERT_TRUE(GetSectionLoader(GameSection::Objects)(section));

  ASSERT_EQ(ObjectStore().Count(), 3);
  EXPECT_FALSE(ObjectExists(1));
  EXPECT_EQ(ObjectStore().Name(1), "<undefined>");
  EXPECT_EQ(ObjectStore().IndexOf("obj_child"), 2);
  EXPECT_EQ(FindResourceByName(ResourceKind::Object, "obj_parent"), 0);
  const CObject* o = GetObject(2);
  ASSERT_NE(o, nullptr);
  EXPECT_EQ(o->sprite_index, 3);
  EXPECT_TRUE(o->solid);
  EXPECT_FALSE(o->visible);
  EXPECT_EQ(o->depth, -20);
  EXPECT_TRUE(o->persistent);
  EXPECT_EQ(o->parent_index, 0);
  EXPECT_EQ(o->mask_index, 5);

  // Events by type, numbers in ascending order, the huge number kept as is.
  ASSERT_NE(o->EventIfAny(0, 0), nullptr);
  EXPECT_EQ(o->EventIfAny(0, 0)->actions[0].argument_texts[0], "x = 1;");
  EXPECT_EQ(o->events[3].size(), 2u);
  EXPECT_EQ(o->events[3].begin()->first, 0);
  ASSERT_NE(o->EventIfAny(10, 2147483647), nullptr);
  // Control action 4 reads back as ACTION_EXIT.
  EXPECT_EQ(o->EventIfAny(10, 2147483647)->actions[0].kind, ACTION_EXIT);

  const CEvent* ev = o->EventIfAny(3, 2);
  ASSERT_NE(ev, nullptr);
  ASSERT_EQ(ev->Count(), 2);
  const CAction& a = ev->actions[0];
  EXPECT_EQ(a.library_id, 7);
  EXPECT_EQ(a.action_id, 301);
  EXPECT_EQ(a.execution_kind, EXECUTE_FUNCTION);
  EXPECT_EQ(a.function, BuiltinFunctionIndex("string_copy"));
  EXPECT_EQ(a.argument_count, 3);
  EXPECT_EQ(a.argument_kinds[0], 2);
  EXPECT_EQ(a.argument_texts[0], "'abc'");
  EXPECT_EQ(a.argument_texts[2], "1");
  EXPECT_EQ(a.applies_to, -2);
  EXPECT_TRUE(a.may_apply_to);
  EXPECT_TRUE(a.relative);
  EXPECT_FALSE(a.is_not);
  // The question was built with true as its last argument, which reads back as is_not set.
  EXPECT_TRUE(ev->actions[1].is_question);
  EXPECT_TRUE(ev->actions[1].is_not);

  // Missing events and out-of-range addresses are simply absent.
  EXPECT_EQ(o->EventIfAny(3, 1), nullptr);
  EXPECT_EQ(o->EventIfAny(11, 0), nullptr);
  EXPECT_EQ(o->EventIfAny(-1, 0), nullptr);
  ObjectStore().Clear();
}

TEST(ObjectRecords, VersionsAndEventTypes) {
  CObject o;
  // Version 400 stores types 0..8 only, without the last-type field.
  PackObject old;
  old.version = 400;
  old.depth = 4;
  old.events = {{8, 1, {PackCodeAction("a = 1;")}}};
  ASSERT_TRUE(ReadObject(old, o));
  EXPECT_EQ(o.depth, 4);
  EXPECT_NE(o.EventIfAny(8, 1), nullptr);

  // A negative last type ends the record after the fields.
  PackObject none;
  none.last_type = -1;
  none.events = {{0, 0, {PackCodeAction("a = 1;")}}};
  CStream s = ObjectBytes(none);
  s.Seek(0);
  ASSERT_TRUE(o.ReadFrom(s));
  // No bytes remain, so the reader stopped right after the fields and left nothing of the record
  // unread.
  EXPECT_EQ(s.Remaining(), 0u);
  EXPECT_EQ(o.EventIfAny(0, 0), nullptr);

  // The copy keeps the type-8 event of the version 400 record; only the version changes, to 420,
  // which the reader rejects.
  PackObject bad = old;
  bad.version = 420;
  EXPECT_FALSE(ReadObject(bad, o));

  // There are eleven event types: an event stored under type 11 is refused.
  PackObject beyond;
  beyond.last_type = 11;
  beyond.events = {{11, 0, {PackCodeAction("a = 1;")}}};
  EXPECT_FALSE(ReadObject(beyond, o));
  // With its events removed, the record still has last type 11 and is accepted, so only an event
  // actually stored under type 11 is refused.
  beyond.events.clear();
  EXPECT_TRUE(ReadObject(beyond, o));
}

TEST(ObjectRecords, Version420FailsTheSection) {
  PackObject bad;
  bad.version = 420;
  CStream section = Section(GameSection::Objects, {Record("obj", ObjectBytes(bad))});
  EXPECT_FALSE(GetSectionLoader(GameSection::Objects)(section));
  ObjectStore().Clear();
}

// A stored action written by hand, with any argument count and any counts
// of argument kinds and texts (the items present are those that are >= 0).
CStream ActionWithCounts(std::int32_t count, std::int32_t kinds, std::int32_t texts) {
  CStream s;
  // The leading ints start with 440, an action version this reader accepts (the all-eights case
  // reads). The function name abs and an empty string follow.
  for (std::int32_t v : {440, 1, 0, 0, 0, 0, 0, 1}) s.WriteInt(v);
  s.WriteString("abs");
  s.WriteString("");
  s.WriteInt(count);
  s.WriteInt(kinds);
  // The loops for kinds and texts write nothing for a count of zero or below, so a negative count
  // is followed directly by the next field.
  for (std::int32_t i = 0; i < kinds; ++i) s.WriteInt(0);
  s.WriteInt(-1);
  s.WriteBool(false);
  s.WriteInt(texts);
  for (std::int32_t i = 0; i < texts; ++i) s.WriteString("1");
  s.WriteBool(false);
  s.Seek(0);
  return s;
}

TEST(ActionRecords, ArgumentCountsAboveEightOrNegativeFailTheRecord) {
  struct Case {
    std::int32_t count, kinds, texts;
    bool ok;
  } cases[] = {{8, 8, 8, true},  {0, 0, 0, true},   {9, 0, 0, false}, {-1, 0, 0, false},
               {1, 9, 1, false}, {1, -1, 1, false}, {1, 1, 9, false}, {1, 1, -2, false}};
  for (const Case& c : cases) {
    CStream in = ActionWithCounts(c.count, c.kinds, c.texts);
    CAction action;
    EXPECT_EQ(ReadAction(in, action), c.ok) << c.count << " " << c.kinds << " " << c.texts;
  }
  // A faithful writer's record reads back the same.
  PackAction a = PackFunctionAction("abs", {"1", "2", "3", "4", "5", "6", "7", "8"});
  CStream s;
  WriteAction(s, a);
  s.Seek(0);
  CAction back;
  ASSERT_TRUE(ReadAction(s, back));
  EXPECT_EQ(back.argument_count, 8);
  EXPECT_EQ(back.argument_texts[7], "8");
}

TEST(ActionRecords, UnknownFunctionsAreReportedAndKeptOtherVersionsFail) {
  PackAction known = PackFunctionAction("abs", {"1"});
  PackAction unknown = PackFunctionAction("no_such_function_here", {});
  CStream s;
  WriteEvent(s, {known, unknown});
  s.Seek(0);
  CEvent event;
  // Standard error is captured because an unknown function name is reported there while the read
  // still succeeds.
  testing::internal::CaptureStderr();
  ASSERT_TRUE(ReadEvent(s, event));
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("Failed to locate action function no_such_function_here"), std::string::npos);
  ASSERT_EQ(event.Count(), 2);
  EXPECT_EQ(event.actions[0].function, BuiltinFunctionIndex("abs"));
  // The unknown action is kept with function -1 and is still marked for function execution.
  EXPECT_EQ(event.actions[1].function, -1);
  EXPECT_EQ(event.actions[1].execution_kind, EXECUTE_FUNCTION);

  // An action of another version cannot be read: the list fails, and so
  // does everything that holds it.
  PackAction old = PackFunctionAction("abs", {"1"});
  old.version = 430;
  CStream with_old;
  WriteEvent(with_old, {known, old, unknown});
  with_old.Seek(0);
  EXPECT_FALSE(ReadEvent(with_old, event));

  // An action list of another version fails.
  CStream bad;
  // The list version 401 is followed by a count of 0, so no action is read and the failure comes
  // from the list version alone.
  bad.WriteInt(401);
  bad.WriteInt(0);
  bad.Seek(0);
  EXPECT_FALSE(ReadEvent(bad, event));
}

TEST(ObjectEvents, GetOrCreateAndExistence) {
  CObject o;
  // Type 11 and number -1 lie outside the valid addresses, so no event is created for them.
  EXPECT_EQ(o.GetOrCreateEvent(11, 0), nullptr);
  EXPECT_EQ(o.GetOrCreateEvent(3, -1), nullptr);
  CEvent* step = o.GetOrCreateEvent(3, 5);
  ASSERT_NE(step, nullptr);
  // An empty action list does not count as an event.
  EXPECT_EQ(o.EventIfAny(3, 5), nullptr);
  AppendCodeAction(*step, "x = 1;");
  EXPECT_EQ(o.EventIfAny(3, 5), step);
  // Asking again returns the event already created, not a new one, so the pointer held in step
  // stays valid.
  EXPECT_EQ(o.GetOrCreateEvent(3, 5), step);
}

// Objects 0..3: 1's parent is 0, 2's parent is 1; 3 is its own parent; and
// (after the loop is made) 0's parent is 2.
class ParentChains : public testing::Test {
 protected:
  void SetUp() override {
    ObjectStore().Clear();
    for (int i = 0; i < 4; ++i)
      ObjectStore().Set(i, "o" + std::to_string(i), std::make_unique<CObject>());
    GetObject(1)->parent_index = 0;
    GetObject(2)->parent_index = 1;
    GetObject(3)->parent_index = 3;
    // Only object 0 gets an event, of type 8, so object 2 has a type-8 event only by way of its
    // chain 1 then 0.
    AppendCodeAction(*GetObject(0)->GetOrCreateEvent(8, 0), "draw_self();");
  }
  void TearDown() override { ObjectStore().Clear(); }
};

TEST_F(ParentChains, QueriesFollowParents) {
  // IsAncestor takes the child first and the ancestor second. Object 2 is not its own ancestor
  // while its chain does not come back to it.
  EXPECT_TRUE(IsAncestor(2, 0));
  EXPECT_TRUE(IsAncestor(2, 1));
  EXPECT_FALSE(IsAncestor(0, 2));
  EXPECT_FALSE(IsAncestor(2, 2));
  EXPECT_TRUE(HasEventOfType(2, 8));
  EXPECT_FALSE(HasEventOfType(2, 3));
  EXPECT_FALSE(HasEventOfType(2, 11));
  // A parent index that names no object ends the chain.
  GetObject(1)->parent_index = 9;
  EXPECT_FALSE(IsAncestor(2, 0));
  EXPECT_FALSE(HasEventOfType(2, 8));
}

TEST_F(ParentChains, LoopsEndAtAnObjectAlreadyVisited) {
  GetObject(0)->parent_index = 2;  // 2 -> 1 -> 0 -> 2
  std::vector<int> walked;
  // The callback returns false, and the walk goes on: it reports 1, then 0, then 2, the starting
  // object reached again through 0. It then stops rather than coming back to 1.
  ForEachAncestor(2, [&walked](int i) {
    walked.push_back(i);
    return false;
  });
  EXPECT_EQ(walked, (std::vector<int>{1, 0, 2}));
  EXPECT_TRUE(IsAncestor(2, 0));
  EXPECT_TRUE(IsAncestor(0, 0));  // 0's parent chain comes back to 0
  EXPECT_TRUE(IsAncestor(2, 2));
  // Object 1 lies in the loop, and the walk still ends, with false, because no object in the loop
  // has a type-3 event.
  EXPECT_FALSE(HasEventOfType(1, 3));
  EXPECT_FALSE(IsAncestor(3, 0));
  EXPECT_TRUE(IsAncestor(3, 3));
  walked.clear();
  // Object 3 is its own parent, so its walk reports 3 once and stops.
  ForEachAncestor(3, [&walked](int i) {
    walked.push_back(i);
    return false;
  });
  EXPECT_EQ(walked, (std::vector<int>{3}));
}

TEST(ObjectStoreOps, AddAndDelete) {
  ObjectStore().Clear();
  int a = AddEmptyObject();
  // The generated name carries the new index; __newtimeline2 for the time line added at slot 2
  // below follows the same pattern.
  EXPECT_EQ(ObjectStore().Name(a), "__newobject0");
  EXPECT_TRUE(DeleteObject(a));
  EXPECT_FALSE(DeleteObject(a));
  EXPECT_FALSE(DeleteObject(-1));
  ObjectStore().Clear();
}

TEST(TimeLineRecords, RoundTripAndMoments) {
  PackTimeLine p;
  p.moments = {{0, {PackCodeAction("a = 0;")}},
               {2, {PackCodeAction("a = 2;")}},
               {3, {PackCodeAction("a = 3;"), PackControlAction(4)}}};
  // Slot 0 is left empty, so the time line is stored at index 1.
  CStream section =
      Section(GameSection::TimeLines, {PackRecord{false, {}, {}}, Record("tl", TimeLineBytes(p))});
  ASSERT_TRUE(GetSectionLoader(GameSection::TimeLines)(section));
  CTimeLine* t = GetTimeLine(1);
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(TimeLineStore().Name(1), "tl");
  ASSERT_EQ(t->Count(), 3);
  // Moments are ordered by time, so time 3 is moment 2. Asking for moment 3 on a count of 3 gives
  // time 0.
  EXPECT_EQ(t->MomentTime(2), 3);
  EXPECT_EQ(t->MomentTime(3), 0);
  EXPECT_EQ(t->MomentEvent(2)->Count(), 2);
  EXPECT_EQ(t->MomentEvent(-1), nullptr);
  // FindMoment needs an exact time: time 2 is moment 1, and time 1, which is absent, gives -1.
  EXPECT_EQ(t->FindMoment(2), 1);
  EXPECT_EQ(t->FindMoment(1), -1);

  // This gives the index of the first moment whose time is at least the argument. 2.5 gives moment
  // 2 (time 3), 4 gives 3, one past the end, and -1 gives 0.
  EXPECT_EQ(t->FirstMomentAtOrAfter(2.5), 2);
  EXPECT_EQ(t->FirstMomentAtOrAfter(4), 3);
  EXPECT_EQ(t->FirstMomentAtOrAfter(-1), 0);

  // Adding a time already present changes nothing. Time 1 is inserted in order at index 1 with an
  // empty event, and 9 goes at the end.
  t->AddMoment(2);
  EXPECT_EQ(t->Count(), 3);
  t->AddMoment(1);
  ASSERT_EQ(t->Count(), 4);
  EXPECT_EQ(t->MomentTime(1), 1);
  EXPECT_EQ(t->MomentEvent(1)->Count(), 0);
  t->AddMoment(9);
  EXPECT_EQ(t->MomentTime(4), 9);

  // RemoveMoment takes a time, not an index. Times 0 and 1 are removed, time 5 matches nothing,
  // and 2, 3 and 9 are left.
  t->RemoveMoment(0);
  t->RemoveMoment(1);
  t->RemoveMoment(5);
  ASSERT_EQ(t->Count(), 3);
  EXPECT_EQ(t->MomentTime(0), 2);
  EXPECT_EQ(t->MomentEvent(0)->actions[0].argument_texts[0], "a = 2;");
  EXPECT_EQ(t->MomentTime(1), 3);

  CTimeLine empty;
  // With no moments, the lookup returns 0, which is the count.
  EXPECT_EQ(empty.FirstMomentAtOrAfter(0), 0);

  int added = AddEmptyTimeLine();
  EXPECT_EQ(TimeLineStore().Name(added), "__newtimeline2");
  EXPECT_TRUE(DeleteTimeLine(added));
  EXPECT_FALSE(DeleteTimeLine(added));

  PackTimeLine bad;
  bad.version = 420;
  CStream bad_section = Section(GameSection::TimeLines, {Record("tl", TimeLineBytes(bad))});
  // One time line of version 420 makes the whole section load fail.
  EXPECT_FALSE(GetSectionLoader(GameSection::TimeLines)(bad_section));
  TimeLineStore().Clear();
}

}  // namespace
