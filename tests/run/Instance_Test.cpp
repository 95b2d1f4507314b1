/*
 * Tests for game instances: how motion components and polar values keep each other in step, the
 * per-step friction and gravity, the bounding box taken from sprite, mask, scale and angle, and
 * copying of instance state. The fixture tests check room bookkeeping: creation fills the active
 * list and the per-object and per-family lists, and deactivation, removal of destroyed instances,
 * lookup by id and depth sorting change them. FakeResources supplies the sprites and objects each
 * test reads. The fixture saves and restores the global g_last_instance_id, so the ids each test
 * expects do not depend on earlier tests.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "Fake_Resources.h"
#include "data/Game_Sections.h"
#include "run/Object_Lists.h"

namespace {

// One row gives the components to set and the direction and speed expected. Direction is in
// degrees with positive vspeed pointing down, so (0, 3) gives 270 and (3, -3) gives 45.
struct MotionCase {
  double hspeed, vspeed;
  double direction, speed;
};

TEST(InstanceMotion, ComponentsGiveDirectionAndSpeed) {
  // The last row is a 3-4-5 triangle pointing down and left: atan2(4, -3) is about 126.87, so the
  // direction is about 233.13 and the speed is 5. Zero components give direction 0.
  const MotionCase cases[] = {
      {0, 3, 270, 3},   {3, -3, 45, std::sqrt(18.0)}, {-2, 0, 180, 2},
      {0, 0, 0, 0},     {0, -1, 90, 1},               {1, 1, 315, std::sqrt(2.0)},
      {-3, 4, 360 - std::atan2(4.0, -3.0) * 180 / M_PI, 5},
  };
  for (const MotionCase& c : cases) {
    CInstance inst(100001, -1, 0, 0);
    inst.SetHspeed(c.hspeed);
    inst.SetVspeed(c.vspeed);
    EXPECT_NEAR(inst.direction, c.direction, 1e-9) << c.hspeed << "," << c.vspeed;
    EXPECT_NEAR(inst.speed, c.speed, 1e-9) << c.hspeed << "," << c.vspeed;
  }
}

TEST(InstanceMotion, DirectionAndSpeedGiveComponents) {
  CInstance inst(100001, -1, 0, 0);
  // Directions wrap into [0, 360): -90 becomes 270 and 720 becomes 0.
  inst.SetDirection(-90);
  EXPECT_EQ(inst.direction, 270);
  inst.SetDirection(720);
  EXPECT_EQ(inst.direction, 0);
  // A negative speed is kept with its sign. At direction 0 it gives hspeed -4, and at 90 it gives
  // vspeed +4.
  inst.SetSpeed(-4);
  EXPECT_EQ(inst.hspeed, -4);
  EXPECT_EQ(inst.vspeed, 0);
  inst.SetDirection(90);  // cos 90 is not exactly 0: snapped
  EXPECT_EQ(inst.hspeed, 0);
  EXPECT_EQ(inst.vspeed, 4);
  // Setting a component recomputes speed as the length of (3, 4), so the earlier negative sign is
  // lost.
  inst.SetHspeed(3);
  EXPECT_GE(inst.speed, 0);
  EXPECT_EQ(inst.speed, 5);
}

TEST(InstanceMotion, FrictionStopsAtZeroAndGravityAccumulates) {
  struct Case {
    double speed, friction;
    std::vector<double> steps;
  };
  // Friction moves the speed toward zero by its amount each step and stops at zero: 5, 3, 1, 0,
  // never -1. A negative friction adds instead: 1, 1.5, 2.
  const Case cases[] = {
      {5, 2, {3, 1, 0, 0}},
      {-5, 2, {-3, -1, 0, 0}},
      {1, -0.5, {1.5, 2}},  // negative friction speeds up
  };
  for (const Case& c : cases) {
    CInstance inst(100001, -1, 0, 0);
    inst.SetSpeed(c.speed);
    inst.friction = c.friction;
    for (double want : c.steps) {
      inst.ApplyFrictionAndGravity();
      EXPECT_DOUBLE_EQ(inst.speed, want) << c.speed << " friction " << c.friction;
    }
  }
  // With only gravity set, each step adds 0.5 straight down, so direction stays 270 and hspeed
  // stays near 0.
  CInstance falling(100001, -1, 0, 0);
  falling.gravity = 0.5;
  for (double want : {0.5, 1.0, 1.5}) {
    falling.ApplyFrictionAndGravity();
    EXPECT_DOUBLE_EQ(falling.vspeed, want);
    EXPECT_EQ(falling.direction, 270);
    EXPECT_NEAR(falling.hspeed, 0, 1e-12);
  }
}

TEST(InstanceBox, FollowsSpriteMaskScaleAndAngle) {
  FakeResources fake;
  fake.sprites[0] = RSpriteShape{3, 0, 0, 31, 31, 16, 16, true};
  fake.sprites[1] = RSpriteShape{1, 4, 4, 7, 7, 0, 0, false};
  CInstance inst(100001, -1, 100, 50);
  // Before any sprite is set, every box edge holds kNoBox.
  EXPECT_EQ(inst.bbox_left, kNoBox);
  EXPECT_EQ(inst.bbox_bottom, kNoBox);
  EXPECT_FALSE(inst.precise);

  inst.SetSpriteIndex(0);
  // At (100, 50) the box 84..115 by 34..65 spans 32 pixels each way and puts the position 16
  // pixels in from its top left.
  EXPECT_EQ(std::vector<int>({inst.bbox_left, inst.bbox_top, inst.bbox_right, inst.bbox_bottom}),
            std::vector<int>({84, 34, 115, 65}));
  EXPECT_TRUE(inst.precise);
  inst.SetImageXscale(-1);
  // Mirroring with xscale -1 widens the box by one pixel on each side.
  EXPECT_EQ(inst.bbox_left, 83);
  EXPECT_EQ(inst.bbox_right, 116);
  inst.SetImageXscale(1);
  inst.SetImageAngle(90);
  EXPECT_EQ(std::vector<int>({inst.bbox_left, inst.bbox_top, inst.bbox_right, inst.bbox_bottom}),
            std::vector<int>({84, 35, 115, 66}));
  inst.SetImageAngle(0);
  inst.SetMaskIndex(1);  // the mask's shape wins over the sprite's
  EXPECT_EQ(std::vector<int>({inst.bbox_left, inst.bbox_top, inst.bbox_right, inst.bbox_bottom}),
            std::vector<int>({104, 54, 107, 57}));
  EXPECT_FALSE(inst.precise);
  // The box follows the position: at (0, 0) the mask's box starts at 4.
  inst.SetPosition(0, 0);
  EXPECT_EQ(inst.bbox_left, 4);
}

TEST(InstanceSprite, ImageIndexResetsOnlyWhenBeyondTheNewSprite) {
  FakeResources fake;
  fake.sprites[3] = RSpriteShape{3};
  fake.sprites[4] = RSpriteShape{4};
  fake.sprites[2] = RSpriteShape{2};
  CInstance inst(100001, -1, 0, 0);
  inst.SetSpriteIndex(3);
  inst.image_index = 2.7;
  inst.SetSpriteIndex(4);
  // With the next sprite's four images, image_index 2.7 is still in range and is kept. The
  // two-image sprite forces it back to 0.
  EXPECT_EQ(inst.image_index, 2.7);
  inst.SetSpriteIndex(2);
  EXPECT_EQ(inst.image_index, 0);
  EXPECT_EQ(inst.ImageNumber(), 2);
  // A sprite index with no sprite behind it reports zero images.
  inst.SetSpriteIndex(99);
  EXPECT_EQ(inst.ImageNumber(), 0);
}

TEST(InstanceState, ObjectDefaultsAndDeepCopy) {
  FakeResources fake;
  fake.sprites[5] = RSpriteShape{1, 0, 0, 9, 9, 0, 0, false};
  FakeObject& obj = fake.AddObject(2);
  obj.defaults = RObjectDefaults{5, -1, -7, true, false, true};
  CInstance a(100005, 2, 10, 20);
  EXPECT_EQ(a.sprite_index, 5);
  EXPECT_EQ(a.depth, -7);
  EXPECT_TRUE(a.solid);
  EXPECT_FALSE(a.visible);
  EXPECT_TRUE(a.persistent);
  EXPECT_EQ(a.bbox_right, 19);
  // Alarm 12 is outside the alarm range: reading it gives -1.
  EXPECT_EQ(a.Alarm(12), -1);
  a.SetAlarm(12, 5);  // ignored
  a.SetAlarm(3, 9);
  a.locals->SetValue(100000, 0, RValue::Real(42));

  CInstance b(100009, -1, 0, 0);
  b.CopyInstanceState(a);
  // The copy takes the source's id and object too, not just its fields.
  EXPECT_EQ(b.id, 100005);
  EXPECT_EQ(b.object_index, 2);
  EXPECT_EQ(b.Alarm(3), 9);
  EXPECT_EQ(b.bbox_right, 19);
  a.locals->SetValue(100000, 0, RValue::Real(1));
  RValue v;
  ASSERT_TRUE(b.locals->GetValue(100000, 0, v));
  EXPECT_EQ(v.real, 42);  // the copy shares nothing
}

// Object 0 is the root of 1, which is the parent of 2; object 3 stands alone.
class InstanceListsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fake.AddObject(0);
    fake.AddObject(1, 0);
    fake.AddObject(2, 1);
    fake.AddObject(3);
    saved_id = g_last_instance_id;
    g_last_instance_id = 100010;
  }
  void TearDown() override { g_last_instance_id = saved_id; }

  static std::vector<int> Ids(const std::vector<InstancePtr>& list) {
    std::vector<int> ids;
    for (const auto& inst : list) ids.push_back(inst->id);
    return ids;
  }
  // Family lists an object's instances together with those of its descendants. Objects lists
  // instances of that exact object only.
  std::vector<int> Family(int object) {
    std::vector<int> ids;
    for (int i = 0; i < FamilyListCount(room, object); ++i)
      ids.push_back(FamilyListAt(room, object, i)->id);
    return ids;
  }
  std::vector<int> Objects(int object) {
    std::vector<int> ids;
    for (int i = 0; i < ObjectListCount(room, object); ++i)
      ids.push_back(ObjectListAt(room, object, i)->id);
    return ids;
  }

  FakeResources fake;
  CRoom room;
  int saved_id = 0;
};

TEST_F(InstanceListsTest, CreationFillsObjectAndFamilyLists) {
  CInstance* a = CreateInstance(room, 2, 0, 0);
  CInstance* b = CreateInstance(room, 0, 0, 0);
  CInstance* c = CreateInstance(room, 1, 0, 0);
  CreateInstance(room, 9, 0, 0);  // names no object: active list only
  EXPECT_EQ(a->id, 100011);
  EXPECT_EQ(b->id, 100012);
  EXPECT_EQ(c->id, 100013);
  EXPECT_EQ(g_last_instance_id, 100014);
  EXPECT_EQ(Ids(room.active), std::vector<int>({100011, 100012, 100013, 100014}));
  // Family lists keep creation order. Object 2's instance reaches the lists of both of its
  // ancestors.
  EXPECT_EQ(Family(0), std::vector<int>({100011, 100012, 100013}));
  EXPECT_EQ(Family(1), std::vector<int>({100011, 100013}));
  EXPECT_EQ(Family(2), std::vector<int>({100011}));
  EXPECT_EQ(Objects(0), std::vector<int>({100012}));
  EXPECT_EQ(FamilyListCount(room, 9), 0);

  // An object made while the game runs gets its lists on demand.
  fake.AddObject(12, 3);
  CreateInstance(room, 12, 0, 0);
  EXPECT_EQ(Family(3), std::vector<int>({100015}));
  EXPECT_EQ(Objects(12), std::vector<int>({100015}));
  // A parent chain that loops still ends.
  fake.objects[0]->parent = 2;
  CreateInstance(room, 2, 0, 0);
  // After the loop 0 -> 2 -> 1 -> 0, the new instance of object 2 is counted once: the earlier one
  // plus this one give 2.
  EXPECT_EQ(FamilyListCount(room, 2), 2);
}

TEST_F(InstanceListsTest, RemovalDeactivationAndFindById) {
  std::vector<CInstance*> made;
  for (int object : {0, 1, 2, 0}) made.push_back(CreateInstance(room, object, 0, 0));
  made[1]->deactivated = true;
  made[3]->deactivated = true;
  // Flagged instances move to the deactivated list in active-list order and leave the family lists
  // and the id lookup.
  ApplyDeactivation(room);
  EXPECT_EQ(Ids(room.active), std::vector<int>({100011, 100013}));
  EXPECT_EQ(Ids(room.deactivated), std::vector<int>({100012, 100014}));
  EXPECT_EQ(Family(0), std::vector<int>({100011, 100013}));
  EXPECT_EQ(FindInstanceById(room, 100012), nullptr);

  made[3]->deactivated = false;
  made[0]->deactivated = true;
  ApplyDeactivation(room);
  // 100014 comes back at the end of the active list, and 100011 is appended after 100012 among the
  // deactivated.
  EXPECT_EQ(Ids(room.active), std::vector<int>({100013, 100014}));
  EXPECT_EQ(Ids(room.deactivated), std::vector<int>({100012, 100011}));
  EXPECT_EQ(FindInstanceById(room, 100014), made[3]);

  // A carried copy takes the id of an instance marked destroyed.
  made[2]->destroyed = true;
  CInstance* carried = CreateInstanceCopy(room, *made[2]);
  carried->destroyed = false;
  EXPECT_EQ(carried->id, 100013);
  // The counter still advances to 100015 even though the copy keeps the id 100013.
  EXPECT_EQ(g_last_instance_id, 100015);
  EXPECT_EQ(FindInstanceById(room, 100013), carried);
  RemoveDestroyed(room);
  EXPECT_EQ(Ids(room.active), std::vector<int>({100014, 100013}));
  // After the destroyed original is removed, the id still finds the copy, which stays at the end
  // of the lists.
  EXPECT_EQ(FindInstanceById(room, 100013), carried);
  EXPECT_EQ(Family(0), std::vector<int>({100014, 100013}));
}

TEST_F(InstanceListsTest, SortByDepthIsStable) {
  const double depths[] = {0, 5, 0, 10, 5};
  for (double d : depths) CreateInstance(room, 3, 0, 0)->depth = d;
  SortByDepth(room);
  // Higher depth comes first and equal depths keep creation order: 10 (100014), then 5 (100012,
  // 100015), then 0 (100011, 100013).
  EXPECT_EQ(Ids(room.active), std::vector<int>({100014, 100012, 100015, 100011, 100013}));
}

}  // namespace
