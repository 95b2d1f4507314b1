// Whole games that read, make and change their resources while they run:
// getters on existing and missing resources of each kind, script_execute,
// objects and parents made at run time, rooms built at run time, and sprites
// loaded from picture files.
#include <gif_lib.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "data/Sprite_Class.h"
#include "pack/Pack_Background.h"
#include "pack/Pack_Game.h"
#include "pack/Pack_Object.h"
#include "pack/Pack_Room.h"
#include "pack/Pack_Script.h"
#include "pack/Pack_Sprite.h"
#include "pack/Pack_TimeLine.h"
#include "platform/Platform_Image.h"
#include "support/Encore_Process.h"

namespace {

// Splits text on '\n' with getline, so "a\nb\n" gives {"a", "b"}: a trailing newline adds no empty
// entry, a last line without a newline is still kept, and empty text gives an empty vector.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The error messages of a run (the last line of each report).
std::vector<std::string> Errors(const std::string& err) {
  // Keeps only the stderr lines that carry a known error phrase, in their original order, so tests
  // can compare exact messages while the other lines of a report are dropped.
  std::vector<std::string> out;
  for (const std::string& line : Lines(err)) {
    std::string l = line;
    while (!l.empty() && (l.back() == '\r')) l.pop_back();
    // "at position" must start the line (find returns 0), while the other phrases may appear
    // anywhere in it.
    if (l.find("non-existing") != std::string::npos || l.find("cycle") != std::string::npos ||
        l.find("Error assigning") != std::string::npos ||
        l.find("does not exist") != std::string::npos || l.find("at position") == 0 ||
        l.find("not supported") != std::string::npos)
      out.push_back(l);
  }
  return out;
}

// Each test gets its own scratch folder for the packed game and any picture files it writes.
class ResourceGames : public ::testing::Test {
 protected:
  void SetUp() override { dir_ = encore_test::MakeScratchFolder(); }
  void TearDown() override {
    // The folder is removed only when the test passed, so a failing test leaves its game file and
    // pictures on disk.
    if (!HasFailure()) std::filesystem::remove_all(dir_);
  }

  // Writes the game to dir_/game.game and runs it headless and unthrottled with seed 1 for the
  // given number of steps; a failed write is only an EXPECT, so the run is still attempted and its
  // status and output are returned.
  REncoreRun Play(const GameWriter& game, int steps) {
    const std::string file = dir_ + "/game.game";
    EXPECT_TRUE(game.WriteFile(file));
    return encore_test::RunEncore(
        {"--headless", "--unthrottled", "--max-steps", std::to_string(steps), "--seed", "1", file});
  }

  std::string dir_;
};

// obj_main (object 0) runs `create` in its create event and `step` in its
// step event; obj_probe (object 1) runs `probe` when created. One room of one
// obj_main instance.
GameWriter Game(const std::string& create, const std::string& step = "",
                const std::string& probe = "") {
  // Both objects are always added, even when probe is empty, so obj_main is object 0 and obj_probe
  // is object 1 in every game built here; resources a test adds afterwards take the next indices.
  GameWriter game;
  PackObject main_object;
  main_object.events.push_back({0, 0, {PackCodeAction(create)}});
  // Event {3, 0} is the step event and {0, 0} the create event; an empty step string adds no step
  // event at all.
  if (!step.empty()) main_object.events.push_back({3, 0, {PackCodeAction(step)}});
  AddObject(game, "obj_main", main_object);
  PackObject probe_object;
  if (!probe.empty()) probe_object.events.push_back({0, 0, {PackCodeAction(probe)}});
  AddObject(game, "obj_probe", probe_object);
  PackRoom room;
  // The caption "first" lets the room-building test show that the new room uses its own caption,
  // "built", instead.
  room.caption = "first";
  room.instances.push_back({0, 0, 0, 100001, ""});
  AddRoom(game, "room0", room);
  return game;
}

TEST_F(ResourceGames, GettersOnExistingAndMissingResources) {
  // Each getter is called on index 0, which exists for its kind, and on 99 and -1, which do not.
  const std::vector<std::string> getters = {"sprite_exists",
                                            "sprite_get_name",
                                            "sprite_get_number",
                                            "sprite_get_width",
                                            "sprite_get_height",
                                            "sprite_get_xoffset",
                                            "sprite_get_yoffset",
                                            "sprite_get_transparent",
                                            "sprite_get_smooth",
                                            "sprite_get_preload",
                                            "sprite_get_precise",
                                            "sprite_get_bbox_mode",
                                            "sprite_get_bbox_left",
                                            "sprite_get_bbox_right",
                                            "sprite_get_bbox_top",
                                            "sprite_get_bbox_bottom",
                                            "background_exists",
                                            "background_get_name",
                                            "background_get_width",
                                            "background_get_height",
                                            "background_get_transparent",
                                            "background_get_smooth",
                                            "background_get_preload",
                                            "script_exists",
                                            "script_get_name",
                                            "script_get_text",
                                            "object_exists",
                                            "object_get_name",
                                            "object_get_sprite",
                                            "object_get_solid",
                                            "object_get_visible",
                                            "object_get_depth",
                                            "object_get_persistent",
                                            "object_get_mask",
                                            "object_get_parent",
                                            "timeline_exists",
                                            "timeline_get_name",
                                            "room_exists",
                                            "room_get_name"};
  // Each line: the getter, its value for index 0 (existing) and for 99 and
  // -1 (missing).
  std::string code;
  // Builds one message per getter, e.g. "sprite_exists 1 0 0"; string getters give empty strings
  // for missing indices, so their expected lines end in two spaces.
  for (const std::string& g : getters)
    code += "show_debug_message('" + g + " ' + string(" + g + "(0)) + ' ' + string(" + g +
            "(99)) + ' ' + string(" + g + "(-1)));";
  // obj_child is object 2 with parent 0, so object_is_ancestor(2, 0) is 1, (0, 2) is 0 and a
  // missing object 99 gives -1; object_name(1) checks the probe object's name.
  code +=
      "show_debug_message('object_is_ancestor ' + string(object_is_ancestor(2, 0)) + ' '"
      "                   + string(object_is_ancestor(0, 2)) + ' ' + string(object_is_ancestor(99, "
      "0)));"
      "show_debug_message('names ' + sprite_name(0) + ' ' + background_name(0) + ' ' + "
      "script_name(0)"
      "                   + ' ' + object_name(1) + ' ' + timeline_name(0) + ' ' + room_name(0));";
  // Game adds no sprites, backgrounds, scripts, time lines or other rooms, so spr_a, bg_a, the
  // script get, tl_a and room0 are each index 0 of their kind.
  GameWriter game = Game(code);
  AddScript(game, "get", "return argument0;");
  CSprite sprite;
  // The two images make sprite_get_number 2; the width, origin and bbox values set here are the
  // ones the getters must echo back.
  sprite.width = 4;
  sprite.height = 3;
  sprite.xorigin = 1;
  sprite.yorigin = 2;
  sprite.images.push_back(CBitmap32(4, 3, 0xFFFF0000u));
  sprite.images.push_back(CBitmap32(4, 3, 0xFF00FF00u));
  sprite.transparent = false;
  sprite.bbox_right = 3;
  sprite.bbox_bottom = 2;
  PackSprite(game, "spr_a", sprite);
  PackBackground back;
  // The pixel buffer holds 4 bytes per pixel: 5 * 6 * 4 = 120 bytes, all 0xFF.
  back.width = back.image_width = 5;
  back.height = back.image_height = 6;
  back.smooth = true;
  back.has_image = true;
  back.pixels.assign(5 * 6 * 4, 0xFF);
  AddBackground(game, "bg_a", back);
  PackObject child;
  // The getters query object 0, so only parent_index shows in the output, through
  // object_is_ancestor; the depth and solid flag set here are not read back.
  child.parent_index = 0;
  child.depth = -7;
  child.solid = true;
  AddObject(game, "obj_child", child);
  AddTimeLine(game, "tl_a", PackTimeLine{});
  // One step is enough because every message comes from the create event.
  const REncoreRun run = Play(game, 1);
  EXPECT_EQ(run.status, 0) << run.err;
  // For missing indices the expected results are 0 from the exists functions, an empty string from
  // the name and text getters, and -1 from every other getter.
  EXPECT_EQ(Lines(run.out), (std::vector<std::string>{
                                "sprite_exists 1 0 0",
                                "sprite_get_name spr_a  ",
                                "sprite_get_number 2 -1 -1",
                                "sprite_get_width 4 -1 -1",
                                "sprite_get_height 3 -1 -1",
                                "sprite_get_xoffset 1 -1 -1",
                                "sprite_get_yoffset 2 -1 -1",
                                "sprite_get_transparent 0 -1 -1",
                                "sprite_get_smooth 0 -1 -1",
                                "sprite_get_preload 1 -1 -1",
                                "sprite_get_precise 1 -1 -1",
                                "sprite_get_bbox_mode 0 -1 -1",
                                "sprite_get_bbox_left 0 -1 -1",
                                "sprite_get_bbox_right 3 -1 -1",
                                "sprite_get_bbox_top 0 -1 -1",
                                "sprite_get_bbox_bottom 2 -1 -1",
                                "background_exists 1 0 0",
                                "background_get_name bg_a  ",
                                "background_get_width 5 -1 -1",
                                "background_get_height 6 -1 -1",
                                "background_get_transparent 0 -1 -1",
                                "background_get_smooth 1 -1 -1",
                                "background_get_preload 0 -1 -1",
                                "script_exists 1 0 0",
                                "script_get_name get  ",
                                "script_get_text return argument0;  ",
                                "object_exists 1 0 0",
                                "object_get_name obj_main  ",
                                "object_get_sprite -1 -1 -1",
                                "object_get_solid 0 -1 -1",
                                "object_get_visible 1 -1 -1",
                                "object_get_depth 0 -1 -1",
                                "object_get_persistent 0 -1 -1",
                                "object_get_mask -1 -1 -1",
                                "object_get_parent -1 -1 -1",
                                "timeline_exists 1 0 0",
                                "timeline_get_name tl_a  ",
                                "room_exists 1 0 0",
                                "room_get_name room0  ",
                                "object_is_ancestor 1 0 -1",
                                "names spr_a bg_a get obj_probe tl_a room0",
                            }))
      << run.out;
}

// Traced values: sum(1, 2, 3) = 6; twice(sum, 4, 5) = 2 * sum(4, 5, 0) = 18; fact(10) = 3628800 by
// recursion; last gets 15 arguments, so argument14 is 15 and the unset argument15 is 0.
TEST_F(ResourceGames, ScriptExecuteWithArgumentsNestedAndRecursive) {
  GameWriter game = Game(
      "show_debug_message('sum ' + string(script_execute(sum, 1, 2, 3)));"
      "show_debug_message('nested ' + string(script_execute(twice, sum, 4, 5)));"
      "show_debug_message('fact ' + string(script_execute(fact, 10)));"
      "show_debug_message('last ' + script_execute(last, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12,"
      "                                            13, 14, 15));"
      "show_debug_message('text ' + script_execute(sum, 'a', 'b', ''));"
      "show_debug_message('missing ' + string(script_execute(99, 1)));"
      "show_debug_message('failing ' + string(script_execute(fail)));"
      "show_debug_message('kept ' + string(argument0));");
  // With strings, + joins them, so sum('a', 'b', '') returns "ab".
  AddScript(game, "sum", "return argument0 + argument1 + argument2;");
  AddScript(game, "twice", "return 2 * script_execute(argument0, argument1, argument2, 0);");
  AddScript(
      game, "fact",
      "if (argument0 <= 1) return 1; return argument0 * script_execute(fact, argument0 - 1);");
  AddScript(game, "last", "return string(argument14) + '/' + string(argument15);");
  // undefined_name makes this script fail; the caller then receives the value that string() prints
  // as "ERROR", and an error report starting "at position" is written.
  AddScript(game, "fail", "x = 1 + undefined_name; return 5;");
  const REncoreRun run = Play(game, 1);
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(Lines(run.out),
            (std::vector<std::string>{"sum 6", "nested 18", "fact 3628800", "last 15/0", "text ab",
                                      "missing 0", "failing ERROR", "kept 0"}));
  const std::vector<std::string> errors = Errors(run.err);
  // ASSERT here guards the indexing of errors[0] and errors[1] below.
  ASSERT_EQ(errors.size(), 2u) << run.err;
  EXPECT_EQ(errors[0], "Trying to execute non-existing script.");
  EXPECT_EQ(errors[1].find("at position"), 0u);
  // The report of the failing script names it.
  EXPECT_NE(run.err.find("In script fail:"), std::string::npos) << run.err;
}

// The two new objects get indices 2 (child) and 3 (parent). Parent-to-child and child-to-self are
// rejected as cycles and 99 as a missing parent, so the child keeps parent 3: "parents 3 -1 1".
TEST_F(ResourceGames, ObjectsMadeAtRunTimeReceiveTheirEventsAndInheritFromParents) {
  GameWriter game = Game(
      "global.child = object_add(); global.parent = object_add();"
      "object_event_add(global.child, ev_create, 0, 'show_debug_message(\"child made at \" + "
      "string(x));');"
      "object_event_add(global.parent, ev_step, ev_step_normal, 'show_debug_message(\"parent step "
      "\" + object_get_name(object_index));');"
      "object_event_add(global.parent, ev_other, ev_user0, 'show_debug_message(\"user 0\");');"
      "object_set_parent(global.child, global.parent);"
      "object_set_parent(global.parent, global.child);"
      "object_set_parent(global.child, global.child);"
      "object_set_parent(global.child, 99);"
      "show_debug_message('parents ' + string(object_get_parent(global.child)) + ' '"
      "                   + string(object_get_parent(global.parent)) + ' '"
      "                   + string(object_is_ancestor(global.child, global.parent)));"
      "object_set_visible(global.child, false); object_set_depth(global.child, 12);"
      "i = instance_create(7, 0, global.child);"
      "show_debug_message('defaults ' + string(i.visible) + ' ' + string(i.depth));"
      "with (i) event_user(0);"
      "show_debug_message('name ' + object_get_name(global.child)); global.steps = 0;"
      // An object deleted by its own running event: the event runs to its end.
      "d = object_add(); object_event_add(d, ev_create, 0, 'object_delete(object_index);"
      " show_debug_message(\"deleted itself \" + string(object_exists(object_index)));');"
      "instance_create(0, 0, d); object_delete(d);",
      // Steps: the main instance adds a step event to itself during its own
      // step, clears it while it runs, and deletes time lines and objects.
      "global.steps += 1;"
      "show_debug_message('main step ' + string(global.steps));"
      "if (global.steps == 1) object_event_add(obj_main, ev_step, ev_step_normal, "
      "'show_debug_message(\"added step\");');"
      "if (global.steps == 2) { object_event_clear(obj_main, ev_step, ev_step_normal); "
      "show_debug_message('cleared'); }");
  // The create event prints "child made at 7" from inside instance_create, before "defaults 0 12".
  // The visible and depth values set on the object before creation become the instance's defaults,
  // and event_user(0) runs the parent's user event. The self-deleting object finishes its create
  // code with object_exists already 0, so the later object_delete(d) reports a missing object.
  const REncoreRun run = Play(game, 4);
  EXPECT_EQ(run.status, 0) << run.err;
  // In step 1 the step code added to obj_main runs right after the main code in that same step. In
  // step 2 the clear removes the whole step event, original and added code alike, so "added step"
  // does not follow "cleared" and steps 3 and 4 print only the child's inherited parent step.
  EXPECT_EQ(Lines(run.out), (std::vector<std::string>{
                                "parents 3 -1 1",
                                "child made at 7",
                                "defaults 0 12",
                                "user 0",
                                "name __newobject2",
                                "deleted itself 0",
                                "main step 1",
                                "added step",
                                "parent step __newobject2",
                                "main step 2",
                                "cleared",
                                "parent step __newobject2",
                                "parent step __newobject2",
                            }));
  // The errors arrive in call order: two cycles, one missing parent, one delete of a missing
  // object.
  const std::vector<std::string> errors = Errors(run.err);
  EXPECT_EQ(errors, (std::vector<std::string>{"Creating a cycle in the parent relation.",
                                              "Creating a cycle in the parent relation.",
                                              "Setting a non-existing parent.",
                                              "Trying to delete non-existing object."}))
      << run.err;
}

// Game has no time lines, so t is __newtimeline0. Moment 0 adds moment 2 and clears itself while
// it runs; deleting u twice gives one error; timeline_add() > u being 1 shows a deleted index is
// not handed out again.
TEST_F(ResourceGames, TimeLinesMadeAtRunTimeRunTheirMoments) {
  GameWriter game = Game(
      "t = timeline_add();"
      "timeline_moment_add(t, 1, 'show_debug_message(\"moment 1 of \" + "
      "timeline_get_name(timeline_index));');"
      "timeline_moment_add(t, 0, 'show_debug_message(\"moment 0\"); "
      "timeline_moment_add(timeline_index, 2, \"show_debug_message(string(2))\"); "
      "timeline_moment_clear(timeline_index, 0);');"
      "timeline_index = t; timeline_position = 0;"
      "show_debug_message('made ' + string(timeline_exists(t)));"
      "u = timeline_add(); timeline_delete(u); timeline_delete(u);"
      "show_debug_message('deleted ' + string(timeline_exists(u)) + ' ' + string(timeline_add() > "
      "u));");
  const REncoreRun run = Play(game, 4);
  EXPECT_EQ(run.status, 0) << run.err;
  // The create-event lines come first; the moments follow in order 0, 1, 2 over the next steps of
  // the four-step run.
  EXPECT_EQ(Lines(run.out), (std::vector<std::string>{"made 1", "deleted 0 1", "moment 0",
                                                      "moment 1 of __newtimeline0", "2"}));
  EXPECT_EQ(Errors(run.err), (std::vector<std::string>{"Trying to delete non-existing timeline."}));
}

// r becomes room 1 (__newroom1) and its duplicate __newroom2. Instance ids from room_instance_add
// are consecutive, so id2 - id1 = 1, and room 99 gives -1. Tile ids are 0 and 1, and background 99
// gives -1 with an error. room_next and room_previous of r are both -1 in the expected output.
TEST_F(ResourceGames, RoomBuiltAtRunTimeIsEnteredWithItsInstancesAndTiles) {
  GameWriter game = Game(
      "r = room_add(); room_set_width(r, 320); room_set_height(r, 200); room_set_caption(r, "
      "'built');"
      "room_set_code(r, 'show_debug_message(\"room code \" + string(room_width));');"
      "id1 = room_instance_add(r, 10, 20, obj_probe); id2 = room_instance_add(r, 30, 40, "
      "obj_probe);"
      "show_debug_message('ids ' + string(id2 - id1) + ' ' + string(room_instance_add(99, 0, 0, "
      "0)));"
      "show_debug_message('tiles ' + string(room_tile_add(r, 0, 1, 2, 3, 4, 50, 60, 1000)) + ' '"
      "  + string(room_tile_add_ext(r, 0, 0, 0, 5, 5, 70, 80, 900, 2, 3, 0.5)) + ' '"
      "  + string(room_tile_add(r, 99, 0, 0, 1, 1, 0, 0, 0)));"
      "d = room_duplicate(r); room_instance_clear(d); room_tile_clear(d);"
      "show_debug_message('order ' + string(room_next(r)) + ' ' + string(room_previous(r)) + ' '"
      "  + room_get_name(r) + ' ' + room_get_name(d));"
      "room_assign(99, r); room_goto(r);",
      "",
      "show_debug_message('probe ' + string(room) + ' ' + string(x) + ',' + string(y) + ' '"
      " + room_caption + ' ' + string(room_width) + 'x' + string(room_height) + ' '"
      " + string(tile_layer_find(1000, 51, 61) >= 0) + ' '"
      " + string(tile_get_xscale(tile_layer_find(900, 71, 81))));");
  // bg is background 0, the one the two tiles use.
  PackBackground back;
  back.width = back.image_width = 8;
  back.height = back.image_height = 8;
  back.has_image = true;
  back.pixels.assign(8 * 8 * 4, 0xFF);
  AddBackground(game, "bg", back);
  // Two steps: the room_goto issued in the first step's create event must take effect within the
  // run.
  const REncoreRun run = Play(game, 2);
  EXPECT_EQ(run.status, 0) << run.err;
  // Both probes start in room 1 at their placed positions, with the new caption and size. The
  // depth-1000 tile at (50, 60), size 3 x 4, covers (51, 61), and the depth-900 tile has x scale
  // 2. The room code message comes after both probe create events.
  EXPECT_EQ(Lines(run.out), (std::vector<std::string>{
                                "ids 1 -1", "tiles 0 1 -1", "order -1 -1 __newroom1 __newroom2",
                                "probe 1 10,20 built 320x200 1 2",
                                "probe 1 30,40 built 320x200 1 2", "room code 320"}));
  EXPECT_EQ(Errors(run.err),
            (std::vector<std::string>{"Background does not exist.", "Error assigning a room."}));
}

// A 4 x 4 picture: an opaque red pixel at (1, 1) on a transparent ground
// (with alpha), and a GIF animation of three 2 x 1 frames.
void WritePictures(const std::string& dir) {
  // Pixels are ARGB with 0 as fully transparent; index 1 * 4 + 1 = 5 is pixel (1, 1).
  std::vector<std::uint32_t> px(16, 0x00000000u);
  px[1 * 4 + 1] = 0xFFFF0000u;
  ASSERT_TRUE(PlatformSavePng(dir + "/dot.png", 4, 4, px.data()));
  int err = 0;
  // giflib is used directly to write a 2 x 1 animation with a global two-colour map, index 0 black
  // and index 1 white.
  GifFileType* g = EGifOpenFileName((dir + "/anim.gif").c_str(), false, &err);
  ASSERT_NE(g, nullptr);
  GifColorType colors[2] = {{0, 0, 0}, {255, 255, 255}};
  ColorMapObject* map = GifMakeMapObject(2, colors);
  ASSERT_EQ(EGifPutScreenDesc(g, 2, 1, 1, 0, map), GIF_OK);
  for (int f = 0; f < 3; ++f) {
    // Frame f paints its first pixel with f & 1 (black, white, black for frames 0, 1, 2) and its
    // second pixel always white.
    GifByteType line[2] = {GifByteType(f & 1), 1};
    ASSERT_EQ(EGifPutImageDesc(g, 0, 0, 2, 1, false, nullptr), GIF_OK);
    ASSERT_EQ(EGifPutLine(g, line, 2), GIF_OK);
  }
  GifFreeMapObject(map);
  // A failed ASSERT in this void helper returns only from the helper, not from the test that
  // called it.
  ASSERT_EQ(EGifCloseFile(g, &err), GIF_OK);
}

// Sprites loaded from a PNG (with alpha) and a GIF animation are drawn like
// any other: scaled ten times, the PNG's one red pixel covers its 10 x 10
// square over the room's colour, and each GIF frame shows its own pixels.
TEST_F(ResourceGames, SpritesFromPictureFilesAreDrawn) {
  // dot.png is sprite 0 and anim.gif sprite 1, since the game has no other sprites.
  WritePictures(dir_);
  GameWriter game;
  PackObject drawer;
  drawer.events.push_back(
      {0,
       0,
       {PackCodeAction("global.dot = sprite_add_alpha('" + dir_ +
                       "/dot.png', 1, false, false, 0, 0);"
                       "global.anim = sprite_add('" +
                       dir_ + "/anim.gif', 1, false, false, false, false, 0, 0);")}});
  // Event 8 is the draw event: dot at (0, 0) and each GIF frame f at (100, 20 * f), all scaled ten
  // times.
  drawer.events.push_back(
      {8,
       0,
       {PackCodeAction("draw_sprite_ext(global.dot, 0, 0, 0, 10, 10, 0, c_white, 1);"
                       "for (f = 0; f < 3; f += 1)"
                       "  draw_sprite_ext(global.anim, f, 100, f * 20, 10, 10, 0, c_white, 1);")}});
  AddObject(game, "obj_drawer", drawer);
  PackRoom room;
  room.width = 160;
  room.height = 80;
  room.background_color = 0x00FF00;  // green
  room.instances.push_back({0, 0, 0, 100001, ""});
  AddRoom(game, "room0", room);
  const std::string file = dir_ + "/game.game", png = dir_ + "/frame.png";
  ASSERT_TRUE(game.WriteFile(file));
  // Three steps are run, and --capture pairs step 2 with the PNG path that is loaded below.
  const REncoreRun run = encore_test::RunEncore(
      {"--headless", "--unthrottled", "--max-steps", "3", "--capture", "2:" + png, file});
  ASSERT_EQ(run.status, 0) << run.err;
  RPicture frame;
  ASSERT_TRUE(PlatformLoadPicture(png, frame));
  ASSERT_EQ(frame.width, 160);
  // Alpha is masked off and the pixels are read row-major, so (x, y) is index y * 160 + x.
  auto at = [&](int x, int y) { return frame.pixels[std::size_t(y * frame.width + x)] & 0xFFFFFF; };
  struct RProbe {
    int x, y;
    std::uint32_t rgb;
  };
  // Scaled dot: pixel (1, 1) fills 10..19, so (10, 10) and (19, 19) are red, while the transparent
  // (5, 5) and (25, 15) show green. Frame 0 spans y 0..9 with black at x 100..109 and white at
  // 110..119; frame 1 (y 20..29) is white at x 105; frame 2 (y 40..49) is black; y 65 lies below
  // every frame.
  for (const RProbe& p :
       {RProbe{10, 10, 0xFF0000}, RProbe{19, 19, 0xFF0000}, RProbe{5, 5, 0x00FF00},
        RProbe{25, 15, 0x00FF00}, RProbe{105, 5, 0x000000}, RProbe{115, 5, 0xFFFFFF},
        RProbe{105, 25, 0xFFFFFF}, RProbe{105, 45, 0x000000}, RProbe{105, 65, 0x00FF00}})
    EXPECT_EQ(at(p.x, p.y), p.rgb) << p.x << "," << p.y;
}

// The path asks for DOT.PNG while the file is dot.png; the expected "dot 0 4x4 1" needs that load
// to succeed.
TEST_F(ResourceGames, SpritesFromPictureFilesCollidePrecisely) {
  WritePictures(dir_);
  const std::string folder = dir_;
  // The instance at (100, 100) uses the dot sprite. Precisely, (101, 101) hits the opaque pixel
  // (1, 1) and (102, 102) misses, while the box test at (101, 101) hits. The merged sprite has 1 +
  // 3 = 4 frames and keeps width 4. "box 340123" concatenates offset (3, 4) and bbox left 0, top
  // 1, right 2, bottom 3.
  GameWriter game = Game(
      "global.dot = sprite_add_alpha('" + folder +
      "/DOT.PNG', 1, true, true, 0, 0);"
      "global.anim = sprite_add('" +
      folder +
      "/anim.gif', 1, false, false, false, true, 0, 0);"
      "show_debug_message('dot ' + string(global.dot) + ' ' + string(sprite_get_width(global.dot))"
      "  + 'x' + string(sprite_get_height(global.dot)) + ' ' + "
      "string(sprite_get_number(global.dot)));"
      "show_debug_message('anim ' + string(global.anim) + ' ' + "
      "string(sprite_get_width(global.anim))"
      "  + 'x' + string(sprite_get_height(global.anim)) + ' ' + "
      "string(sprite_get_number(global.anim)));"
      "show_debug_message('missing ' + string(sprite_add('" +
      folder +
      "/none.png', 1, 0, 0, 0, 0, 0, 0))"
      "  + ' ' + string(sprite_add('" +
      folder +
      "/none.png', 1, 0, 0, 0, 0, 0, 0)));"
      "i = instance_create(100, 100, obj_probe); i.sprite_index = global.dot;"
      "show_debug_message('precise ' + string(collision_point(101, 101, obj_probe, true, false) == "
      "i)"
      "  + ' ' + string(collision_point(102, 102, obj_probe, true, false) == i)"
      "  + ' box ' + string(collision_point(101, 101, obj_probe, false, false) == i));"
      "s = sprite_duplicate(global.dot); sprite_merge(s, global.anim);"
      "show_debug_message('merged ' + string(sprite_get_number(s)) + ' ' + "
      "string(sprite_get_width(s)));"
      "sprite_set_offset(s, 3, 4); sprite_set_bbox_mode(s, 2); sprite_set_bbox(s, 0, 1, 2, 3);"
      "show_debug_message('box ' + string(sprite_get_xoffset(s)) + string(sprite_get_yoffset(s))"
      "  + string(sprite_get_bbox_left(s)) + string(sprite_get_bbox_top(s))"
      "  + string(sprite_get_bbox_right(s)) + string(sprite_get_bbox_bottom(s)));"
      "sprite_save(global.dot, 0, '" +
      folder +
      "/saved.png');"
      "b = background_add('" +
      folder +
      "/saved.png', false, false, false);"
      "show_debug_message('saved ' + string(background_get_width(b)));"
      "sprite_delete(s); sprite_delete(s); sprite_assign(99, global.dot); sprite_merge(99, 0);"
      "show_debug_message('deleted ' + string(sprite_exists(s)) + ' ' + "
      "string(sprite_get_width(s)));"
      "c = background_create_color(3, 2, c_red, false); g = background_create_gradient(4, 4, "
      "c_red, c_blue, 0, false);"
      "show_debug_message('made ' + string(background_get_width(c)) + 'x' + "
      "string(background_get_height(c))"
      "  + ' ' + background_get_name(g) + ' ' + string(background_create_color(100000, 100000, 0, "
      "0)));"
      "show_debug_message('surface ' + string(sprite_create_from_surface(0, 0, 0, 1, 1, 0, 0, 0, "
      "0, 0, 0)));");
  // saved.png reloads as a background of width 4. The second sprite_delete and the assign and
  // merge to 99 fail, so s reads as missing. Backgrounds b, c and g are 0, 1 and 2, so g is
  // __newbackground2; the 100000 x 100000 colour background and surface 0 both give -1.
  const REncoreRun run = Play(game, 1);
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(Lines(run.out), (std::vector<std::string>{
                                "dot 0 4x4 1", "anim 1 2x1 3", "missing -1 -1", "precise 1 0 box 1",
                                "merged 4 4", "box 340123", "saved 4", "deleted 0 -1",
                                "made 3x2 __newbackground2 -1", "surface -1"}));
  // The errors appear in call order, and the oversized background adds no message to this list.
  EXPECT_EQ(Errors(run.err),
            (std::vector<std::string>{
                "Trying to delete non-existing sprite.", "Error assigning a sprite.",
                "Trying to merge to non-existing sprite.", "Trying to use non-existing surface."}))
      << run.err;
}

}  // namespace
