// Collision tests of instances against points, shapes and each other (box and
// pixel-exact, under scale and rotation), the check functions built on them,
// and the collision phase with its solid rule.
#include <gtest/gtest.h>

#include "Run_Fixture.h"
#include "data/Sprite_Main.h"
#include "run/Run_Handle_Collision.h"

namespace {

constexpr std::uint32_t kClear = 0x00000000u, kSolid = 0xFFFF0000u;
enum : int { kDiagonal = 0, kBlock = 1, kDot = 2, kBar = 3 };

// Sprite `index` of w x h pixels with the origin at (xo, yo); `solid` lists
// the solid pixels, empty means every pixel. Precise sprites get masks.
void AddSprite(int index, int w, int h, int xo, int yo, std::vector<std::pair<int, int>> solid,
               bool precise) {
  auto s = std::make_unique<CSprite>();
  s->width = w, s->height = h, s->xorigin = xo, s->yorigin = yo;
  s->precise = precise;
  CBitmap32 image(w, h, solid.empty() ? kSolid : kClear);
  for (auto [x, y] : solid) image.At(x, y) = kSolid;
  s->images.push_back(image);
  s->ComputeBox();
  s->BuildMasks();
  SpriteStore().Set(index, "s" + std::to_string(index), std::move(s));
}

class CollisionTest : public RunFixture {
 protected:
  void SetUp() override {
    RunFixture::SetUp();
    SpriteStore().Clear();
    // The 8 x 8 diagonal (i, i) is precise; the block has no masks (box only).
    std::vector<std::pair<int, int>> diagonal;
    for (int i = 0; i < 8; ++i) diagonal.emplace_back(i, i);
    AddSprite(kDiagonal, 8, 8, 0, 0, diagonal, true);
    AddSprite(kBlock, 8, 8, 0, 0, {}, false);
    AddSprite(kDot, 1, 1, 0, 0, {}, true);
    AddSprite(kBar, 21, 11, 0, 5, {}, false);
    g_resources.sprite_shape = [](int index, RSpriteShape& out) {
      const CSprite* s = GetSprite(index);
      if (!s) return false;
      out = {s->ImageCount(), s->bbox_left, s->bbox_top, s->bbox_right, s->bbox_bottom,
             s->xorigin,      s->yorigin,   s->precise};
      return true;
    };
    for (int i = 0; i < 3; ++i) fake.AddObject(i);
    room_ = &AddRoom(0);
    g_current_room = room_;
  }
  void TearDown() override {
    SpriteStore().Clear();
    RunFixture::TearDown();
  }
  // An instance of `object` showing `sprite` at (x, y), not moved this step.
  CInstance* Make(int object, int sprite, double x, double y) {
    CInstance* inst = CreateInstance(*room_, object, x, y);
    inst->SetSpriteIndex(sprite);
    inst->xprevious = x, inst->yprevious = y;
    return inst;
  }
  CRoom* room_ = nullptr;
};

TEST_F(CollisionTest, PointsAgainstBoxAndMaskUnderScaleAndRotation) {
  CInstance* plain = Make(0, kDiagonal, 0, 0);
  CInstance* turned = Make(0, kDiagonal, 20, 20);
  turned->SetImageAngle(90);  // the diagonal now runs up and to the right
  CInstance* big = Make(0, kDiagonal, 40, 40);
  big->SetImageXscale(2);
  big->SetImageYscale(2);
  CInstance* boxy = Make(0, kBlock, 60, 0);
  struct Case {
    const char* what;
    CInstance* inst;
    bool precise;
    double x, y;
    bool hit;
  } cases[] = {
      {"on the diagonal", plain, true, 3, 3, true},
      {"transparent pixel, precise", plain, true, 5, 1, false},
      {"transparent pixel, box", plain, false, 5, 1, true},
      {"half a pixel past the right edge", plain, false, 7.5, 0, true},
      {"one pixel past the right edge", plain, false, 8, 0, false},
      {"rotated diagonal", turned, true, 22, 18, true},
      {"rotated, off the diagonal", turned, true, 24, 15, false},
      {"scaled diagonal", big, true, 46, 47, true},
      {"scaled, off the diagonal", big, true, 46, 41, false},
      {"box-only sprite asked precisely", boxy, true, 65, 1, true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(CollidesPoint(c.inst, c.precise, c.x, c.y), c.hit) << c.what;
  plain->destroyed = true;
  EXPECT_FALSE(CollidesPoint(plain, false, 3, 3)) << "destroyed";
}

TEST_F(CollisionTest, InstancesAgainstEachOther) {
  CInstance* diag = Make(0, kDiagonal, 0, 0);
  CInstance* turned = Make(0, kDiagonal, 20, 20);
  turned->SetImageAngle(90);
  CInstance* big = Make(0, kDiagonal, 40, 40);
  big->SetImageXscale(2);
  big->SetImageYscale(2);
  CInstance* dot = Make(1, kDot, 0, 0);
  CInstance* block = Make(1, kBlock, 0, 0);
  CInstance* bare = Make(1, -1, 0, 0);
  struct Case {
    const char* what;
    CInstance* a;
    CInstance* b;
    double bx, by;
    bool precise, hit;
  } cases[] = {
      {"dot on the diagonal", diag, dot, 4, 4, true, true},
      {"dot in the box, off the diagonal", diag, dot, 5, 1, true, false},
      {"the same, box test", diag, dot, 5, 1, false, true},
      {"box-only block over the diagonal", diag, block, -3, -6, true, true},
      {"boxes apart", diag, block, 8, 0, false, false},
      {"dot on the rotated diagonal", turned, dot, 22, 18, true, true},
      {"dot off the rotated diagonal", turned, dot, 24, 15, true, false},
      {"dot on the scaled diagonal", big, dot, 46, 47, true, true},
      {"dot off the scaled diagonal", big, dot, 46, 41, true, false},
      {"no sprite at all", diag, bare, 3, 3, true, false},
  };
  for (const Case& c : cases) {
    c.b->SetPosition(c.bx, c.by);
    EXPECT_EQ(CollidesInstance(c.a, c.b, c.precise), c.hit) << c.what;
    EXPECT_EQ(CollidesInstance(c.b, c.a, c.precise), c.hit) << c.what << " (swapped)";
  }
  EXPECT_FALSE(CollidesInstance(diag, diag, false)) << "itself";
}

TEST_F(CollisionTest, ShapeQueriesAndCheckFunctions) {
  CInstance* bar = Make(0, kBar, 40, 0);  // box 40..60 x -5..5
  ASSERT_EQ(bar->bbox_left, 40);
  ASSERT_EQ(bar->bbox_bottom, 5);
  CInstance* diag = Make(1, kDiagonal, 100, 100);
  CInstance* probe = Make(2, kDot, 0, 50);
  const double id = bar->id, noone = TARGET_NOONE;
  auto R7 = [](double a, double b, double c, double d, double obj, double prec, double notme) {
    return std::vector<RValue>{R(a), R(b), R(c), R(d), R(obj), R(prec), R(notme)};
  };
  EXPECT_EQ(Call("collision_line", probe, R7(0, 0, 100, 0, 0, 1, 0)).real, id);
  EXPECT_EQ(Call("collision_line", probe, R7(0, -10, 100, -10, 0, 1, 0)).real, noone);
  // Steep line crossing the box's x range only above it.
  EXPECT_EQ(Call("collision_line", probe, R7(30, -30, 70, -6, TARGET_ALL, 1, 0)).real, noone);
  EXPECT_EQ(Call("collision_line", probe, R7(100, 101, 110, 101, 1, 1, 0)).real, diag->id);
  EXPECT_EQ(Call("collision_line", probe, R7(100, 101, 106, 107, 1, 1, 0)).real, noone);
  EXPECT_EQ(Call("collision_line", probe, R7(106, 107, 100, 101, 1, 0, 0)).real, diag->id);
  EXPECT_EQ(Call("collision_rectangle", probe, R7(62, 6, 38, 4, TARGET_ALL, 0, 0)).real, id);
  EXPECT_EQ(Call("collision_rectangle", probe, R7(105, 100, 107, 101, 1, 1, 0)).real, noone);
  EXPECT_EQ(Call("collision_rectangle", probe, R7(105, 100, 107, 101, 1, 0, 0)).real, diag->id);
  EXPECT_EQ(Call("collision_ellipse", probe, R7(100, 100, 108, 108, 1, 1, 0)).real, diag->id);
  // A circle beside the box's corner misses though its rectangle overlaps it.
  EXPECT_EQ(Call("collision_circle", probe, {R(64), R(9), R(5), R(0), R(0), R(0)}).real, noone);
  EXPECT_EQ(Call("collision_circle", probe, {R(62), R(0), R(3), R(0), R(0), R(0)}).real, id);
  EXPECT_EQ(Call("collision_circle", probe, {R(60), R(5), R(0), R(0), R(0), R(0)}).real, id);
  EXPECT_EQ(Call("collision_point", probe, {R(103), R(103), R(1), R(1), R(0)}).real, diag->id);
  EXPECT_EQ(Call("collision_point", probe, {R(0), R(50), R(2), R(1), R(1)}).real, noone)
      << "notme skips the caller";
  EXPECT_EQ(Call("collision_point", probe, {R(0), R(50), R(2), R(1), R(0)}).real, probe->id);
  EXPECT_EQ(Call("instance_position", probe, {R(104), R(103), R(TARGET_ALL)}).real, noone);
  EXPECT_EQ(Call("instance_position", probe, {R(0), R(50), R(TARGET_SELF)}).real, noone);
  EXPECT_EQ(Call("instance_position", probe, {R(45), R(0), R(id)}).real, id);
  EXPECT_EQ(Call("position_empty", probe, {R(104), R(103)}).real, 1);
  EXPECT_EQ(Call("position_empty", probe, {R(50), R(5)}).real, 0);
  EXPECT_EQ(Call("position_meeting", probe, {R(0), R(50), R(TARGET_SELF)}).real, 1);

  // Placing the caller: it is tested at the new place and put back.
  EXPECT_EQ(Call("instance_place", probe, {R(45), R(5), R(0)}).real, id);
  EXPECT_EQ(Call("place_meeting", probe, {R(104), R(104), R(1)}).real, 1);
  EXPECT_EQ(Call("place_meeting", probe, {R(104), R(105), R(1)}).real, 0);
  EXPECT_EQ(Call("place_meeting", probe, {R(0), R(50), R(TARGET_SELF)}).real, 0);
  EXPECT_EQ(Call("place_empty", probe, {R(45), R(5)}).real, 0);
  EXPECT_EQ(Call("place_free", probe, {R(45), R(5)}).real, 1) << "the bar is not solid";
  bar->solid = true;
  EXPECT_EQ(Call("place_free", probe, {R(45), R(5)}).real, 0);
  EXPECT_EQ(probe->x, 0);
  EXPECT_EQ(probe->y, 50);
  EXPECT_EQ(probe->bbox_top, 50);
}

// A ball moving right into a solid wall: put back before its event runs;
// what the event does to its speed decides where it ends.
TEST_F(CollisionTest, SolidWallPutsTheBallBackAndBothEventsRun) {
  struct Case {
    const char* what;
    double new_hspeed;
    double end_x;
  } cases[] = {{"stopped", 0, 40}, {"bounced", -5, 35}, {"kept going", 5, 40}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    log.clear();
    room_->active.clear();
    RebuildObjectLists(*room_);
    double x_in_event = -1;
    fake.AddEvent(0, ev_collision, 1, [&](CInstance* self, CInstance*) {
      log.push_back("ball");
      x_in_event = self->x;
      self->SetHspeed(c.new_hspeed);
    });
    LogEvent(1, ev_collision, 0, "wall");
    BuildEventLists();
    CInstance* wall = Make(1, kBlock, 50, 0);
    wall->solid = true;
    CInstance* ball = Make(0, kBlock, 45, 0);
    ball->xprevious = 40;
    ball->SetHspeed(5);
    HandleCollisions();
    // Both objects hold an event for the other, but once the ball is back
    // the pair (wall, ball) no longer touches.
    EXPECT_EQ(log, (std::vector<std::string>{"ball", "wall"}));
    EXPECT_EQ(x_in_event, 40);
    EXPECT_EQ(ball->x, c.end_x);
    EXPECT_EQ(wall->x, 50);
  }
}

TEST_F(CollisionTest, NonSolidInstancesStayWhereTheyMoved) {
  LogEvent(0, ev_collision, 1, "a");
  BuildEventLists();
  CInstance* a = Make(0, kBlock, 45, 0);
  a->xprevious = 40;
  Make(1, kBlock, 50, 0);
  HandleCollisions();
  EXPECT_EQ(log, (std::vector<std::string>{"a"}));
  EXPECT_EQ(a->x, 45);
}

TEST_F(CollisionTest, InstanceDestroyedInItsCollisionEventGetsNoMoreEvents) {
  fake.AddEvent(0, ev_collision, 1, [&](CInstance* self, CInstance* other) {
    log.push_back("a hits " + std::to_string(other->id));
    self->destroyed = true;
  });
  fake.AddEvent(1, ev_collision, 0, [&](CInstance* self, CInstance* other) {
    log.push_back(std::to_string(self->id) + " hits a" + std::to_string(other->destroyed));
  });
  BuildEventLists();
  Make(0, kBlock, 0, 0);
  CInstance* b1 = Make(1, kBlock, 2, 0);
  Make(1, kBlock, 4, 0);
  HandleCollisions();
  const std::string first = std::to_string(b1->id);
  EXPECT_EQ(log, (std::vector<std::string>{"a hits " + first, first + " hits a1"}));
}

// The phase looks at boxes as they are when each pair is reached: an event
// that moves instances changes what the rest of the pass finds.
TEST_F(CollisionTest, EventsThatMoveInstancesChangeWhatTheRestOfThePassFinds) {
  CInstance* a = Make(0, kBlock, 0, 0);
  CInstance* b1 = Make(1, kBlock, 4, 0);
  CInstance* far = Make(1, kBlock, 500, 500);  // brought onto a by the first event
  CInstance* near = Make(1, kBlock, 2, 2);     // sent away by the first event
  fake.AddEvent(0, ev_collision, 1, [&](CInstance*, CInstance* other) {
    log.push_back("a hits " + std::to_string(other->id - 100100));
    if (other == b1) {
      far->SetPosition(1, 1);
      near->SetPosition(300, 300);
    }
  });
  BuildEventLists();
  HandleCollisions();
  EXPECT_EQ(log, (std::vector<std::string>{"a hits 2", "a hits 3"}));
  EXPECT_EQ(a->x, 0);
}

TEST_F(CollisionTest, SameObjectPairsTestEveryOrderedPair) {
  fake.AddEvent(0, ev_collision, 0, [&](CInstance* self, CInstance* other) {
    log.push_back(std::to_string(self->id - 100100) + ">" + std::to_string(other->id - 100100));
  });
  BuildEventLists();
  Make(0, kBlock, 0, 0);
  Make(0, kBlock, 4, 0);
  Make(0, kBlock, 100, 0);
  HandleCollisions();
  EXPECT_EQ(log, (std::vector<std::string>{"1>2", "2>1", "2>1", "1>2"}));
}

}  // namespace
