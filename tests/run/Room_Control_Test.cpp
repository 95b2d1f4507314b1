// Room and game control: nearest and furthest, copies, deactivation and
// activation, and saved games (the file, the refusal in secure mode, a failed
// write, and damaged files that must change nothing).
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "Run_Fixture.h"
#include "code/Code_Error.h"
#include "code/Variable_Class.h"
#include "data/Support_Stream.h"
#include "platform/Platform_Files.h"
#include "run/Run_Command.h"
#include "run/Run_Saved_Game.h"
#include "support/Encore_Process.h"

namespace {

using Log = std::vector<std::string>;
using Bytes = std::vector<std::uint8_t>;

// The whole game state as the saved form holds it: two states are the same
// when these bytes are.
Bytes Snapshot() {
  CStream s;
  WriteSavedGame(s);
  return s.Bytes();
}

Bytes ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

void WriteBytes(const std::string& path, const Bytes& bytes) {
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
}

std::string LastError() { return std::string(ErrorLast().view()); }

// A running game without the loop: room 0 is current (its state in slot 0),
// room 1 has a kept state; objects 0 and 1 (a child of 0) and sprite 0
// (16 x 16) exist. Every create, room start and game start event logs.
class RoomControl : public RunFixture {
 protected:
  void SetUp() override {
    RunFixture::SetUp();
    ResetErrorState();
    saved_game_id_ = g_game_id;
    g_game_id = 4242;
    fake.AddObject(0);
    fake.AddObject(1, 0);
    fake.sprites[0] = RSpriteShape{};
    fake.sprites[0].images = 1;
    for (int object : {0, 1}) {
      LogEvent(object, ev_create, 0, "create");
      LogEvent(object, ev_other, ev_room_start, "room start");
    }
    AddRoom(0).creation_code = "room code";
    AddRoom(1);
    fake.codes["room code"] = [this](CInstance*, CInstance*) { log.push_back("room code"); };
    ResetGlobals();
    g_run.room_states.resize(2);
    g_run.room_states[0] = std::make_unique<CRoom>();
    g_run.room_states[1] = std::make_unique<CRoom>();
    g_run.room_states[1]->caption = "kept";
    g_run.room = 0;
    g_current_room = g_run.room_states[0].get();
    folder_ = encore_test::MakeScratchFolder();
  }
  void TearDown() override {
    g_platform_write_fail_after = -1;
    SetSecureMode(false);
    g_game_id = saved_game_id_;
    std::filesystem::remove_all(folder_);
    ResetErrorState();
    RunFixture::TearDown();
  }

  CInstance* Make(int object, double x, double y) {
    const double id = Call("instance_create", nullptr, {R(x), R(y), R(object)}).real;
    return FindInstanceById(*g_current_room, static_cast<int>(id));
  }
  std::vector<int> Ids(const std::vector<InstancePtr>& list) {
    std::vector<int> ids;
    for (const InstancePtr& inst : list) ids.push_back(inst->id);
    return ids;
  }
  std::string File(const std::string& name) { return folder_ + "/" + name; }

  std::string folder_;

 private:
  int saved_game_id_ = 0;
};

TEST_F(RoomControl, NearestAndFurthest) {
  CInstance* a = Make(0, 10, 0);
  CInstance* b = Make(1, -10, 0);  // as far from (0, 0) as a, later in the list
  CInstance* c = Make(1, 0, 30);
  CInstance* far = Make(1, 200000, 0);  // 4e10 from (0, 0): never the nearest from there
  struct Case {
    const char* function;
    double x, y, target, want;
  } cases[] = {
      {"instance_nearest", 0, 0, -3, double(a->id)},
      {"instance_nearest", 0, 0, 1, double(b->id)},
      {"instance_nearest", 0, 25, 0, double(c->id)},
      {"instance_nearest", 200000, 0, 0, double(far->id)},
      {"instance_nearest", 0, 0, double(a->id), -4},  // an id selects nothing
      {"instance_nearest", 0, 0, 7, -4},
      {"instance_furthest", 0, 0, 1, double(far->id)},
      {"instance_furthest", 0, 0, -1, -4},
  };
  for (const Case& t : cases)
    EXPECT_EQ(Call(t.function, nullptr, {R(t.x), R(t.y), R(t.target)}).real, t.want)
        << t.function << " " << t.x << "," << t.y << " " << t.target;
  // Every candidate beyond reach: no nearest, but still a furthest.
  EXPECT_EQ(Call("instance_nearest", nullptr, {R(-1e6), R(0), R(0)}).real, -4);
  EXPECT_EQ(Call("instance_furthest", nullptr, {R(-1e6), R(0), R(0)}).real, far->id);
}

TEST_F(RoomControl, CopyAndSprite) {
  CInstance* a = Make(1, 5, 6);
  a->SetHspeed(3);
  a->SetAlarm(2, 9);
  a->locals->SetValue(100001, 0, RValue::Real(7));
  log.clear();
  const int before = g_last_instance_id;
  const double id = Call("instance_copy", a, {R(1)}).real;
  EXPECT_EQ(id, before + 1);
  CInstance* copy = FindInstanceById(*g_current_room, static_cast<int>(id));
  ASSERT_NE(copy, nullptr);
  EXPECT_NE(copy, a);
  EXPECT_EQ(FindInstanceById(*g_current_room, a->id), a);
  EXPECT_EQ(copy->x, 5);
  EXPECT_EQ(copy->hspeed, 3);
  EXPECT_EQ(copy->alarm[2], 9);
  RValue v;
  EXPECT_TRUE(copy->locals->GetValue(100001, 0, v));
  EXPECT_EQ(v.real, 7);
  EXPECT_EQ(log, Log({"create"}));
  EXPECT_EQ(Call("instance_number", nullptr, {R(1)}).real, 2);
  Call("instance_copy", a, {R(0)});
  EXPECT_EQ(log, Log({"create"}));  // without perf no create event

  Call("instance_sprite", a, {R(0)});
  EXPECT_EQ(a->sprite_index, 0);
  Call("instance_sprite", a, {R(3)});
  EXPECT_EQ(a->sprite_index, 0);
  EXPECT_EQ(LastError().find("Setting instance to non-existing sprite: 3") != std::string::npos,
            true)
      << LastError();
}

TEST_F(RoomControl, DeactivationAndActivationKeepTheListOrders) {
  CInstance* a = Make(0, 10, 10);
  CInstance* b = Make(1, 50, 50);
  CInstance* c = Make(0, 500, 500);
  CInstance* d = Make(1, 20, 20);
  d->SetSpriteIndex(0);  // box 20..35: lies in the region by its box
  // The caller lies inside the region and stays active.
  Call("instance_deactivate_region", a, {R(0), R(0), R(100), R(100), R(1), R(1)});
  EXPECT_EQ(Ids(g_current_room->active), (std::vector<int>{a->id, c->id}));
  EXPECT_EQ(Ids(g_current_room->deactivated), (std::vector<int>{b->id, d->id}));
  EXPECT_EQ(Call("instance_number", nullptr, {R(1)}).real, 0);
  EXPECT_EQ(Call("instance_exists", nullptr, {R(b->id)}).real, 0);
  // Reactivated instances go to the end of the active list in their order.
  Call("instance_activate_object", a, {R(0)});  // object 0 and its child
  EXPECT_EQ(Ids(g_current_room->active), (std::vector<int>{a->id, c->id, b->id, d->id}));
  EXPECT_TRUE(g_current_room->deactivated.empty());
  EXPECT_EQ(Call("instance_number", nullptr, {R(1)}).real, 2);

  Call("instance_deactivate_object", a, {R(c->id)});
  Call("instance_deactivate_object", a, {R(-1)});
  EXPECT_EQ(Ids(g_current_room->deactivated), (std::vector<int>{c->id, a->id}));
  Call("instance_activate_region", nullptr, {R(0), R(0), R(100), R(100), R(0)});  // outside
  EXPECT_EQ(Ids(g_current_room->active), (std::vector<int>{b->id, d->id, c->id}));
  Call("instance_deactivate_all", b, {R(1)});
  EXPECT_EQ(Ids(g_current_room->active), (std::vector<int>{b->id}));
  Call("instance_activate_all", nullptr);
  EXPECT_EQ(Ids(g_current_room->active), (std::vector<int>{b->id, a->id, d->id, c->id}));
  Call("instance_deactivate_object", nullptr, {R(1)});
  Call("instance_activate_object", nullptr, {R(1)});
  EXPECT_EQ(Ids(g_current_room->active), (std::vector<int>{a->id, c->id, b->id, d->id}));
}

// Game code that deactivates and reactivates inside an event while the step
// walks the lists: every loop stays on the lists as they now stand.
TEST_F(RoomControl, DeactivatingInsideStepAndCollisionEvents) {
  g_run = RRunState();
  g_current_room = nullptr;
  CRoom& room = *RoomStore().Get(0);
  for (int id : {100001, 100002, 100003, 100004}) Place(room, id, id % 2);
  for (const InstancePtr& inst : room.active) inst->SetSpriteIndex(0);
  g_options.max_steps = 3;
  // After every event: no instance in both lists, the object lists and the
  // id index hold active instances only.
  auto check = [&] {
    CRoom& r = *g_current_room;
    for (const InstancePtr& inst : r.deactivated)
      for (const InstancePtr& other : r.active) ASSERT_NE(inst.get(), other.get());
    auto active = [&](CInstance* inst) {
      return std::any_of(r.active.begin(), r.active.end(),
                         [inst](const InstancePtr& p) { return p.get() == inst; });
    };
    for (const auto& list : r.object_lists)
      for (CInstance* inst : list) ASSERT_TRUE(active(inst));
    for (const auto& [id, inst] : r.by_id) ASSERT_TRUE(active(inst));
  };
  auto lists = [&] {
    return "active " + testing::PrintToString(Ids(g_current_room->active)) + " deactivated " +
           testing::PrintToString(Ids(g_current_room->deactivated));
  };
  fake.AddEvent(0, ev_step, ev_step_normal, [&](CInstance* self, CInstance*) {
    log.push_back("step " + std::to_string(self->id));
    Call("instance_deactivate_all", self, {R(1)});
    Call("instance_activate_object", self, {R(1)});
    check();
  });
  fake.AddEvent(1, ev_collision, 0, [&](CInstance* self, CInstance* other) {
    log.push_back("collision " + std::to_string(self->id) + " " + std::to_string(other->id));
    Call("instance_deactivate_object", self, {R(-2)});
    check();
    Call("instance_activate_all", self);
    check();
  });
  fake.AddEvent(1, ev_step, ev_step_end, [&](CInstance* self, CInstance*) {
    log.push_back("end step " + std::to_string(self->id) + " " + lists());
    Call("instance_deactivate_object", self, {R(-1)});
    check();
  });
  ASSERT_TRUE(StartOrResume());
  // Each step: the first instance of object 0 leaves only itself and object 1
  // active, so its other instance gets no step; the collisions reactivate
  // everything, and the end step of 100001 deactivates it, which shortens
  // the list under the loop (100003 gets no end step).
  Log want = {"create",     "create",     "create",     "create",    "room code",
              "room start", "room start", "room start", "room start"};
  const char* first[] = {"100002", "100004", "100002"};
  const char* lists_at_end[] = {"{ 100004, 100002, 100001, 100003 }",
                                "{ 100002, 100004, 100001, 100003 }",
                                "{ 100004, 100002, 100001, 100003 }"};
  for (int step = 0; step < 3; ++step) {
    want.insert(want.end(), {std::string("step ") + first[step], "step 100001", "step 100003"});
    for (int pair = 0; pair < 3; ++pair) {
      const Log both = pair == 0 ? Log{"collision 100003 100001", "collision 100001 100003"}
                                 : Log{"collision 100001 100003", "collision 100003 100001"};
      want.insert(want.end(), both.begin(), both.end());
    }
    want.push_back(std::string("end step 100001 active ") + lists_at_end[step] + " deactivated {}");
  }
  EXPECT_EQ(log, want);
}

TEST_F(RoomControl, SaveThenLoadRestoresTheGameWithoutEvents) {
  CInstance* a = Make(1, 10, 20);
  a->SetAlarm(3, 12);
  a->locals->SetValue(100005, 32001, RValue::String(RString("cell")));
  a->SetHspeed(2.5);
  const int b_id = Make(0, 300, 40)->id;
  Call("instance_deactivate_object", nullptr, {R(b_id)});
  g_run.room_states[1]->active.emplace_back(new CInstance(100050, 1, 1, 2));
  SetGlobal(100007, 0, RValue::Real(99));
  DeclareGlobal(100008);
  g_run.score = 1234;
  g_run.lives = 3;
  g_run.health = 42.5;
  g_current_room->tiles.push_back(RTile{.x = 4, .id = 10000007});
  g_current_room->layers[2].hspeed = 1.5;
  g_current_room->views[7].object = a->id;
  const int a_id = a->id;
  const std::string file = File("slot.sav");
  SaveGame(file);
  EXPECT_TRUE(LastError().empty()) << LastError();
  const Bytes saved = Snapshot();
  EXPECT_EQ(ReadBytes(file), saved);  // the file is the saved form, as is

  log.clear();
  a->SetPosition(0, 0);
  a->SetAlarm(3, 1);
  Call("instance_destroy", a);
  Make(0, 1, 1);
  SetGlobal(100007, 0, RValue::Real(1));
  g_run.score = 0;
  g_run.lives = 0;
  g_run.health = 1;
  g_run.room_states[1].reset();
  LoadGame(file);
  EXPECT_TRUE(LastError().empty()) << LastError();
  EXPECT_EQ(Snapshot(), saved);
  EXPECT_EQ(log, Log({"create"}));  // the instance made before the load; no event after
  ASSERT_EQ(g_current_room, g_run.room_states[0].get());
  CInstance* back = FindInstanceById(*g_current_room, a_id);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->x, 10);
  EXPECT_EQ(back->alarm[3], 12);
  EXPECT_EQ(back->hspeed, 2.5);
  EXPECT_FALSE(back->destroyed);
  RValue v;
  ASSERT_TRUE(back->locals->GetValue(100005, 32001, v));
  EXPECT_EQ(std::string(v.str.view()), "cell");
  EXPECT_EQ(Ids(g_current_room->deactivated), (std::vector<int>{b_id}));
  EXPECT_EQ(Call("instance_number", nullptr, {R(0)}).real, 1);  // object lists rebuilt
  ASSERT_TRUE(GetGlobal(100007, 0, v));
  EXPECT_EQ(v.real, 99);
  EXPECT_TRUE(IsDeclaredGlobal(100008));
  EXPECT_EQ(g_run.score, 1234);
  EXPECT_EQ(g_run.lives, 3);
  EXPECT_EQ(g_run.health, 42.5);
  ASSERT_NE(g_run.room_states[1], nullptr);
  EXPECT_EQ(g_run.room_states[1]->caption, "kept");
}

TEST_F(RoomControl, RefusedAndForeignFilesChangeNothing) {
  g_run.room_states[1].reset();
  Make(1, 10, 20);
  const std::string file = File("game.sav");
  SaveGame(file);
  const Bytes saved = ReadBytes(file);
  Make(0, 5, 5);
  const Bytes now = Snapshot();
  struct Case {
    const char* what;
    std::function<void(Bytes&)> damage;
    std::string message;
  } cases[] = {
      {"another game", [](Bytes& b) { b[4] ^= 1; }, "This is a save file for a different game!"},
      {"another version", [](Bytes& b) { b[0] = 0x1D; },
       "Cannot load game saved with other version."},
      {"a room without a state",
       [](Bytes& b) {
         b[8] = 1;
         b[9] = 0;
       },
       "Failed to load game from file "},
      {"a room beyond the slots", [](Bytes& b) { b[8] = 9; }, "Failed to load game from file "},
      {"bytes after the end", [](Bytes& b) { b.push_back(0); }, "Failed to load game from file "},
  };
  for (const Case& c : cases) {
    Bytes bytes = saved;
    c.damage(bytes);
    WriteBytes(file, bytes);
    ResetErrorState();
    LoadGame(file);
    EXPECT_NE(LastError().find(c.message), std::string::npos) << c.what << ": " << LastError();
    EXPECT_EQ(Snapshot(), now) << c.what;
  }
  // A file that does not exist: nothing happens and nothing is reported.
  ResetErrorState();
  LoadGame(File("none.sav"));
  EXPECT_TRUE(LastError().empty());
  EXPECT_EQ(Snapshot(), now);
}

TEST_F(RoomControl, SecureModeRefusesNamesWithAFolder) {
  SetSecureMode(true);
  const std::string cwd = std::filesystem::current_path();
  std::filesystem::current_path(folder_);
  for (const char* name : {"sub/a.sav", "sub\\a.sav", "/tmp/a.sav"}) {
    ResetErrorState();
    SaveGame(name);
    EXPECT_EQ(LastError(), std::string("In secure mode you cannot save game to file ") + name);
  }
  EXPECT_FALSE(std::filesystem::exists("sub"));
  ResetErrorState();
  SaveGame("plain.sav");
  EXPECT_TRUE(LastError().empty()) << LastError();
  EXPECT_TRUE(std::filesystem::exists("plain.sav"));
  // Outside secure mode a backslash is a folder separator.
  SetSecureMode(false);
  std::filesystem::create_directory("Saves");
  SaveGame("saves\\b.sav");
  EXPECT_TRUE(std::filesystem::exists("Saves/b.sav"));
  std::filesystem::current_path(cwd);
}

TEST_F(RoomControl, AFailedWriteLeavesTheOldFileWhole) {
  Make(1, 10, 20);
  const std::string file = File("keep.sav");
  SaveGame(file);
  const Bytes old = ReadBytes(file);
  const Bytes old_state = Snapshot();
  Make(0, 5, 5);
  for (std::int64_t after : {std::int64_t{0}, std::int64_t{100}, std::int64_t(old.size() - 1)}) {
    g_platform_write_fail_after = after;
    ResetErrorState();
    SaveGame(file);
    EXPECT_EQ(LastError(), "Failed to save game to file " + file) << after;
    EXPECT_EQ(ReadBytes(file), old) << after;
  }
  g_platform_write_fail_after = -1;
  // Nothing but the old file is left in the folder, and it still loads.
  int entries = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder_)) {
    EXPECT_EQ(entry.path().filename(), "keep.sav");
    ++entries;
  }
  EXPECT_EQ(entries, 1);
  ResetErrorState();
  LoadGame(file);
  EXPECT_TRUE(LastError().empty()) << LastError();
  EXPECT_EQ(Snapshot(), old_state);
}

// Every truncation and every flipped byte of a real saved game: each is
// either reported as a failed load that changed nothing, or (a flip inside a
// value the format cannot check) a complete load of another valid state.
TEST_F(RoomControl, TruncatedAndFlippedFilesNeverHalfLoad) {
  // A short run of globalvar marks keeps the file, and the test, small.
  RStoredGlobals small;
  small.marks.assign(12, 0);
  InstallGlobals(std::move(small));
  DeclareGlobal(100003);
  CInstance* a = Make(1, 10, 20);
  a->locals->SetValue(100005, 32001, RValue::String(RString("text")));
  Make(0, 30, 40);
  Call("instance_deactivate_object", nullptr, {R(0)});
  Make(1, 50, 60)->creation_code = "code";
  g_current_room->tiles.push_back(RTile{});
  g_run.room_states[1]->active.emplace_back(new CInstance(100050, 1, 1, 2));
  SetGlobal(100007, 1, RValue::String(RString("g")));
  CStream stream;
  WriteSavedGame(stream);
  const Bytes saved = stream.Bytes();
  const Bytes state = Snapshot();
  const std::string failed = "Failed to load game from file x";
  int checked = 0, loaded = 0;
  for (std::size_t cut = 0; cut < saved.size(); ++cut) {
    CStream part(Bytes(saved.begin(), saved.begin() + static_cast<std::ptrdiff_t>(cut)));
    ResetErrorState();
    LoadGameFrom(part, "x");
    ASSERT_EQ(LastError(), failed) << cut;
    ASSERT_EQ(Snapshot(), state) << cut;
    ++checked;
  }
  for (std::size_t pos = 0; pos < saved.size(); ++pos) {
    Bytes bytes = saved;
    bytes[pos] ^= 0xA5;
    CStream flipped(std::move(bytes));
    ResetErrorState();
    LoadGameFrom(flipped, "x");
    if (LastError().empty()) {
      ++loaded;  // a different but complete state: put the original back
      CStream again(saved);
      LoadGameFrom(again, "x");
    }
    ASSERT_EQ(Snapshot(), state) << pos;
    ++checked;
  }
  EXPECT_GT(checked, 4000);
  EXPECT_GT(loaded, 0);
}

}  // namespace
