// Room transitions in whole games run headless: a kind defined by a script
// is called once per frame with the two surfaces, the render size and the
// fraction, and its surfaces are gone afterwards; a transition captured when
// the next room draws no first frame lets the frames drawn later reach the
// screen.
#include <gtest/gtest.h>

#include <string>

#include "Game_Run.h"
#include "pack/Pack_Game.h"
#include "pack/Pack_Object.h"
#include "pack/Pack_Room.h"
#include "pack/Pack_Script.h"

namespace {

PackObjectEvent Event(int type, int number, std::string code) {
  return PackObjectEvent{type, number, {PackCodeAction(std::move(code))}};
}

// Two 160 x 120 rooms, each holding one instance of its own object: the
// first runs `first_create` when created, the second `second_step` each step.
GameWriter TwoRooms(const std::string& first_create, const std::string& second_step) {
  GameWriter game;
  PackObject first, second;
  first.events.push_back(Event(0, 0, first_create));
  second.events.push_back(Event(3, 0, second_step));
  const int a = AddObject(game, "obj_first", first);
  const int b = AddObject(game, "obj_second", second);
  PackRoom room;
  room.width = 160, room.height = 120;
  room.background_color = 0x0000FF;
  room.instances = {{0, 0, a, 100001, ""}};
  AddRoom(game, "room_first", room);
  room.background_color = 0x00FF00;
  room.instances = {{0, 0, b, 100002, ""}};
  AddRoom(game, "room_second", room);
  game.room_order = {0, 1};
  return game;
}

TEST(TransitionGame, AScriptDefinedKindIsCalledForEveryFrame) {
  GameWriter game = TwoRooms(
      "transition_steps = 2;"
      "show_debug_message(string(transition_define(30, 'scr_fade')));"
      "transition_kind = 30; room_goto_next();",
      "show_debug_message('kind ' + string(transition_kind) + ' surfaces ' +"
      "  string(surface_exists(0)) + string(surface_exists(1)));");
  AddScript(game, "scr_fade",
            "show_debug_message(string(argument0) + ' ' + string(argument1) + ' ' +"
            "  string(argument2) + ' ' + string(argument3) + ' ' + string(argument4) + ' ' +"
            "  string(argument5) + ' ' + string(surface_get_width(argument1)));"
            "draw_surface_ext(argument1, 0, 0, 1, 1, 0, c_white, argument4);");
  RGameRun run(game, {"--max-steps", "2"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out,
            "1\n"
            "0 1 160 120 0 0 160\n"
            "0 1 160 120 0.50 0 160\n"
            "0 1 160 120 1 0 160\n"
            "kind 0 surfaces 00\n"
            "kind 0 surfaces 00\n");
  EXPECT_EQ(run.err, "");
}

TEST(TransitionGame, ATransitionNotPlayedLeavesTheNextFramesVisible) {
  // The second room starts with automatic drawing off: its first frame is
  // not drawn, so the captured transition cannot play. Frames the game
  // draws itself must still reach the screen.
  GameWriter game = TwoRooms("transition_kind = 21; set_automatic_draw(false); room_goto_next();",
                             "screen_redraw();"
                             "show_debug_message(string(draw_getpixel(5, 5)) + ' surfaces ' +"
                             "  string(surface_exists(0)) + string(surface_exists(1)));");
  RGameRun run(game, {"--max-steps", "2"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "65280 surfaces 00\n65280 surfaces 00\n");
}

TEST(TransitionGame, AFailingTransitionFunctionIsReportedForEachFrame) {
  GameWriter game = TwoRooms(
      "transition_steps = 1; transition_define(40, 'scr_bad');"
      "transition_kind = 40; room_goto_next();",
      "");
  AddScript(game, "scr_bad", "x = undefined_variable_here + 1;");
  RGameRun run(game, {"--max-steps", "1"});
  EXPECT_EQ(run.status, 0) << run.err;
  std::size_t count = 0;
  for (std::size_t at = run.err.find("ERROR in transition function scr_bad");
       at != std::string::npos; at = run.err.find("ERROR in transition function scr_bad", at + 1))
    ++count;
  EXPECT_EQ(count, 2u) << run.err;
}

}  // namespace
