/*
 * Builds background and room sections from records made with the pack writers, loads them through
 * the section loaders, and checks the CBackground and CRoom fields that result. It covers the
 * defaults filled in on load, the global last instance and tile ids read from the section tail,
 * and the full copy used as run-time room state. It also tests the tile helpers on CRoom: adding,
 * finding, deleting and sorting tiles. RoomReadTest clears both stores after each test, so every
 * test's first record lands in slot 0.
 */
#include <gtest/gtest.h>

#include "data/Background_Class.h"
#include "data/Game_Sections.h"
#include "data/Room_Class.h"
#include "data/Support_Stream.h"
#include "pack/Pack_Background.h"
#include "pack/Pack_Game.h"
#include "pack/Pack_Room.h"
#include "run/Instance_Class.h"

namespace {

// Wraps a stream's bytes as a present record under the given name.
PackRecord Record(std::string name, const CStream& s) { return PackRecord{true, std::move(name), s.Bytes()}; }

// Loads one section from records, the way the game file holds it.
bool LoadSection(GameSection section, const std::vector<PackRecord>& records,
                 std::vector<std::int32_t> tail = {}) {
  CStream s;
  // The section is a resource list under the section's own version, followed by any tail ints; the
  // stream is rewound before the loader reads it.
  WriteResourceList(s, SectionVersion(section), records);
  for (std::int32_t n : tail) s.WriteInt(n);
  s.Seek(0);
  return GetSectionLoader(section)(s);
}

class RoomReadTest : public ::testing::Test {
 protected:
  void TearDown() override {
    RoomStore().Clear();
    BackgroundStore().Clear();
  }
};

TEST_F(RoomReadTest, BackgroundsWithAndWithoutPicture) {
  PackBackground plain;
  plain.width = 200;
  plain.height = 100;
  PackBackground pictured;
  pictured.width = 5;  // the record's size wins over the picture's
  pictured.height = 5;
  pictured.has_image = true;
  pictured.image_width = 2;
  pictured.image_height = 1;
  // Two pixels of four bytes each. At returns them packed with the first byte lowest, so 1, 2, 3,
  // 255 reads as 0xFF030201.
  pictured.pixels = {1, 2, 3, 255, 4, 5, 6, 255};
  CStream a, b;
  WriteBackground(a, plain);
  WriteBackground(b, pictured);
  ASSERT_TRUE(LoadSection(GameSection::Backgrounds, {Record("bg_plain", a), Record("bg_pic", b)}));
  const CBackground* first = GetBackground(0);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->width, 200);
  EXPECT_EQ(first->image, nullptr);
  // A background without a picture has no image and texture -1.
  EXPECT_EQ(first->texture, -1);
  const CBackground* second = GetBackground(1);
  ASSERT_NE(second->image, nullptr);
  EXPECT_EQ(second->width, 5);
  EXPECT_EQ(second->image->Width(), 2);
  EXPECT_EQ(second->image->At(0, 0), 0xFF030201u);
  EXPECT_EQ(second->image->At(1, 0), 0xFF060504u);
  EXPECT_EQ(FindResourceByName(ResourceKind::Background, "bg_pic"), 1);

  // Version 542 makes the whole backgrounds section fail to load.
  plain.version = 542;
  CStream bad;
  WriteBackground(bad, plain);
  EXPECT_FALSE(LoadSection(GameSection::Backgrounds, {Record("bad", bad)}));
}

TEST_F(RoomReadTest, RoomRecordWithLayersViewsInstancesAndTiles) {
  PackBackground back;
  back.width = 200;
  back.height = 240;
  CStream bs;
  WriteBackground(bs, back);
  ASSERT_TRUE(LoadSection(GameSection::Backgrounds, {Record("bg", bs)}));

  PackRoom room;
  room.caption = "first";
  room.speed = 60;
  room.persistent = true;
  room.creation_code = "x = 1;";
  // The expected scales below, 3.2 and 2, are 640 over the background's width of 200 and 480 over
  // its height of 240.
  room.layers[1].background = 0;
  room.layers[1].stretch = true;
  room.layers[1].hspeed = 2;
  room.layers[2].background = 5;  // no such background: scales stay 1
  room.layers[2].stretch = true;
  room.views[3].visible = true;
  room.views[3].object = 100007;
  // Counts above eight: every entry is read, the first eight are kept.
  room.layers.resize(10);
  room.layers[9].background = 77;
  room.views.resize(9);
  room.views[8].xview = 99;
  // Each instance gives x, y, object index, id and creation code, as the checks below show.
  room.instances = {{10, 20, 3, 100004, "a = 2;"}, {30, 40, 1, 100005, ""}};
  room.tiles = {{1, 2, 0, 0, 0, 16, 16, 1000, 10000001}};
  CStream rs;
  WriteRoom(rs, room);
  // The load sets the global last instance and tile ids from the tail ints, so the test saves them
  // and restores them afterwards.
  const int saved_instance = g_last_instance_id, saved_tile = g_last_tile_id;
  // The tail {100005, 10000001} follows the resource list and becomes the last instance id and the
  // last tile id.
  ASSERT_TRUE(LoadSection(GameSection::Rooms, {Record("first", rs)}, {100005, 10000001}));
  EXPECT_EQ(g_last_instance_id, 100005);
  EXPECT_EQ(g_last_tile_id, 10000001);
  g_last_instance_id = saved_instance;
  g_last_tile_id = saved_tile;

  CRoom* r = GetRoom(0);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->caption, "first");
  EXPECT_EQ(r->speed, 60);
  EXPECT_TRUE(r->persistent);
  EXPECT_EQ(r->creation_code, "x = 1;");
  EXPECT_DOUBLE_EQ(r->layers[1].xscale, 3.2);
  EXPECT_DOUBLE_EQ(r->layers[1].yscale, 2);
  EXPECT_EQ(r->layers[1].hspeed, 2);
  EXPECT_EQ(r->layers[2].xscale, 1);
  // Every layer, set or not, loads with blend 16777215 and alpha 1.
  for (const CBack& l : r->layers) {
    EXPECT_EQ(l.blend, 16777215);
    EXPECT_EQ(l.alpha, 1);
  }
  // Layer 9's background 77 does not show up in layer 7, which keeps the default -1.
  EXPECT_EQ(r->layers[7].background, -1);
  EXPECT_TRUE(r->views[3].visible);
  EXPECT_EQ(r->views[3].object, 100007);
  for (const CView& v : r->views) EXPECT_EQ(v.angle, 0);
  ASSERT_EQ(r->active.size(), 2u);
  EXPECT_EQ(r->active[0]->id, 100004);
  EXPECT_EQ(r->active[0]->object_index, 3);
  EXPECT_EQ(r->active[0]->x, 10);
  EXPECT_EQ(r->active[0]->creation_code, "a = 2;");
  EXPECT_EQ(r->active[1]->ystart, 40);
  ASSERT_EQ(r->tiles.size(), 1u);
  EXPECT_EQ(r->tiles[0].depth, 1000);
  EXPECT_EQ(r->tiles[0].id, 10000001);
  EXPECT_EQ(r->tiles[0].alpha, 1);

  // The run-time state is a full copy.
  CRoom state;
  state.CopyFrom(*r);
  EXPECT_EQ(state.active.size(), 2u);
  // The instances are new objects, not shared with the source room.
  EXPECT_NE(state.active[0].get(), r->active[0].get());
  EXPECT_EQ(state.active[0]->creation_code, "a = 2;");
  EXPECT_DOUBLE_EQ(state.layers[1].xscale, 3.2);

  // Room version 540 makes the rooms section fail.
  room.version = 540;
  CStream bad;
  WriteRoom(bad, room);
  EXPECT_FALSE(LoadSection(GameSection::Rooms, {Record("bad", bad)}, {0, 0}));
}

TEST(RoomTiles, FindDeleteAndIds) {
  CRoom room;
  const int saved = g_last_tile_id;
  g_last_tile_id = 7;
  RTile t;
  t.x = 10;
  t.y = 10;
  t.width = 5;
  t.height = 5;
  // AddTile returns the tile's index and gives it the id ++g_last_tile_id, so 7 becomes 8 and then
  // 9.
  EXPECT_EQ(room.AddTile(t), 0);
  t.depth = -1;
  EXPECT_EQ(room.AddTile(t), 1);
  EXPECT_EQ(room.tiles[0].id, 8);
  EXPECT_EQ(room.tiles[1].id, 9);
  g_last_tile_id = saved;
  EXPECT_EQ(room.TileIndexOf(8), 0);

  // The tile covers x and y from 10 to 14. With the flag false, tile 0 (depth 0) answers; with it
  // true, tile 1 (depth -1) answers.
  EXPECT_EQ(room.FindTileAt(14, 14, false), 0);
  EXPECT_EQ(room.FindTileAt(14, 14, true), 1);
  EXPECT_EQ(room.FindTileAt(15, 12, false), -1);  // the right edge is outside
  room.DeleteTilesAt(15, 12, false);              // ... but deletes include it
  ASSERT_EQ(room.tiles.size(), 1u);
  EXPECT_EQ(room.tiles[0].id, 9);
  t.depth = 0;
  room.AddTile(t);
  room.DeleteTilesAt(10, 10, true);  // depth 0 goes with either flag
  EXPECT_TRUE(room.tiles.empty());
}

TEST(RoomTiles, SortByDepthKeepsEqualDepthsInOrder) {
  CRoom room;
  for (double d : {0.0, 5.0, 0.0, 10.0}) {
    RTile t;
    t.depth = d;
    room.AddTile(t);
  }
  // Greater depths come first. The two depth-0 tiles keep the order they were added in, which the
  // rising ids confirm.
  room.SortTiles();
  std::vector<double> depths;
  for (const RTile& t : room.tiles) depths.push_back(t.depth);
  EXPECT_EQ(depths, std::vector<double>({10, 5, 0, 0}));
  EXPECT_LT(room.tiles[2].id, room.tiles[3].id);
}

}  // namespace
