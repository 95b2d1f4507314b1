// Debug mode in whole games, driven headless by --debug-script: watches,
// the information windows' texts, pause and single steps, code typed in,
// the room speed and restart.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <fstream>
#include <memory>
#include <string>

#include "Game_Run.h"
#include "data/Bitmap_Class.h"
#include "data/Sprite_Class.h"
#include "pack/Pack_Game.h"
#include "pack/Pack_Object.h"
#include "pack/Pack_Room.h"
#include "pack/Pack_Sprite.h"

namespace {

// Builds an event of the given type and number with one code action. In DebugGame, type 0 runs at
// creation and type 3 once per step, as the 'step N' messages show.
PackObjectEvent Event(int type, int number, const std::string& code) {
  PackObjectEvent event;
  event.type = type;
  event.number = number;
  event.actions.push_back(PackCodeAction(code));
  return event;
}

// A game saved for debugging: obj_counter counts the steps in global.steps;
// two obj_box instances with a 16 x 16 sprite stand at (20, 30) and (30, 40),
// overlapping at (30..35, 40..45).
GameWriter DebugGame(bool debug = true) {
  GameWriter game;
  // --debug-script is refused unless this is set; the ScriptMistakes case run with debug false
  // expects exit status 2.
  game.debug = debug;
  CBitmap32 image(16, 16, 0xFFFFFFFFu);
  CSprite sprite;
  sprite.width = sprite.height = 16;
  sprite.bbox_mode = 2;
  // The box spans pixels 0..15 both ways, so the boxes at (20, 30) and (30, 40) both cover the
  // mouse position (32, 42) set by the scripted input.
  sprite.bbox_right = sprite.bbox_bottom = 15;
  sprite.transparent = false;
  sprite.images.push_back(image);
  // The returned index is 0 for this first sprite; it is the sprite_index that the box's local
  // variables window shows.
  const int spr = PackSprite(game, "spr_box", sprite);
  PackObject counter;
  // hp and label are set only on obj_counter, so they head its local variables window. A watch on
  // hp shows ERROR because watches are not evaluated on this instance.
  counter.events.push_back(Event(0, 0, "global.steps = 0; hp = 5; label = 'counter';"));
  counter.events.push_back(
      Event(3, 0, "global.steps += 1; show_debug_message('step ' + string(global.steps));"));
  AddObject(game, "obj_counter", counter);
  PackObject box;
  box.sprite_index = spr;
  // 1 / 3 is what the box's local window shows as 0.3333333333.
  box.events.push_back(Event(0, 0, "tag = 1 / 3;"));
  AddObject(game, "obj_box", box);
  PackRoom room;
  room.width = 200;
  room.height = 100;
  room.speed = 30;
  // The third field is the object index: 0 for obj_counter and 1 for obj_box, in the order
  // AddObject was called. The ids 100001..100003 give the order of the All Instances list.
  room.instances.push_back({0, 0, 0, 100001, ""});
  room.instances.push_back({20, 30, 1, 100002, ""});
  room.instances.push_back({30, 40, 1, 100003, ""});
  AddRoom(game, "room0", room);
  return game;
}

// Writes `text` to a fresh file and returns its path.
std::string TempFile(const std::string& text) {
  char name[] = "/tmp/encore_debug_XXXXXX";
  // mkstemp replaces the XXXXXX with unique characters and creates the file. The descriptor is
  // closed at once because the text is written through a stream.
  const int fd = mkstemp(name);
  close(fd);
  // The temporary stream is flushed and closed at the end of this statement, so the file is
  // complete before RGameRun reads it.
  std::ofstream(name) << text;
  return name;
}

// Runs DebugGame for `steps` steps with a debug script and scripted input.
struct RDebugRun {
  // Both files are written in the initialiser list, in member order, before the body starts the
  // run that gets their paths. Each command line of the script begins with the step number before
  // which it runs.
  RDebugRun(const std::string& script, int steps, const std::string& input = "", bool debug = true)
      : script_file(TempFile(script)), input_file(TempFile(input)) {
    run = std::make_unique<RGameRun>(
        DebugGame(debug),
        std::vector<std::string>{"--max-steps", std::to_string(steps), "--debug-script",
                                 script_file, "--input", input_file});
  }
  const std::string& out() const { return run->out; }
  // The script and input files are removed when the test's object goes away. The run's own output
  // stays in `run`.
  ~RDebugRun() {
    unlink(script_file.c_str());
    unlink(input_file.c_str());
  }
  std::string script_file, input_file;
  std::unique_ptr<RGameRun> run;
};

bool Contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// The block `print` wrote under [title], up to the next block or message.
std::string Block(const std::string& out, const std::string& title, int nth = 0) {
  // Searches for the nth "[title]" header, each later search starting just past the previous hit.
  // Fewer than nth + 1 headers give "(missing)".
  std::size_t at = 0;
  for (int k = 0; k <= nth; ++k) {
    at = out.find("[" + title + "]\n", k == 0 ? 0 : at + 1);
    if (at == std::string::npos) return "(missing)";
  }
  at = out.find('\n', at) + 1;
  std::size_t end = at;
  // Takes whole lines until one starts with '[' (the next block) or "step " (a game message). For
  // example, "[Watches]\nx\t0\nstep 4\n" gives "x\t0\n", and a header followed at once by another
  // gives "".
  while (end < out.size() && out[end] != '[' && out.compare(end, 5, "step ") != 0)
    end = out.find('\n', end) + 1;
  return out.substr(at, end - at);
}

// Commands for step N run before step N, so at step 3 global.steps is 2. The value formats traced:
// 2.0000000000001 prints 2, 0.5 prints 0.50, -0.125 prints -0.1250 and 1/3 prints ten digits.
// change 2 puts y + 4 in place of x, delete 1 drops global.steps, and with 11 watches left, change
// 12 puts room at the end.
TEST(DebugGame, WatchesShowEveryBranchOfTheValueFormat) {
  RDebugRun d(
      "# watches are evaluated on a temporary instance, not on a game instance\n"
      "1 watch global.steps\n1 watch x\n1 watch hp\n1 watch 'text' + \"s\"\n"
      "1 watch 2.0000000000001\n1 watch -7\n1 watch 0.5\n1 watch 1/3\n1 watch -0.125\n"
      "1 watch 0.000125\n1 watch 0.00000015\n1 watch 1 +\n"
      "3 print watches\n"
      "3 change 2 y + 4\n3 delete 1\n3 change 12 room\n3 print watches\n"
      "3 save watches.txt\n3 clear\n3 print watches\n3 load watches.txt\n3 print watches\n",
      3);
  EXPECT_EQ(d.run->status, 0) << d.run->err;
  EXPECT_EQ(Block(d.out(), "Watches"),
            "global.steps\t2\nx\t0\nhp\tERROR\n'text' + \"s\"\ttexts\n2.0000000000001\t2\n"
            "-7\t-7\n0.5\t0.50\n1/3\t0.3333333333\n-0.125\t-0.1250\n0.000125\t0.000125\n"
            "0.00000015\t0.00000015\n1 +\tCOMPILE ERROR\n");
  const std::string changed =
      "y + 4\t4\nhp\tERROR\n'text' + \"s\"\ttexts\n2.0000000000001\t2\n-7\t-7\n0.5\t0.50\n"
      "1/3\t0.3333333333\n-0.125\t-0.1250\n0.000125\t0.000125\n0.00000015\t0.00000015\n"
      "1 +\tCOMPILE ERROR\nroom\t0\n";
  EXPECT_EQ(Block(d.out(), "Watches", 1), changed);
  EXPECT_EQ(Block(d.out(), "Watches", 2), "");
  EXPECT_EQ(Block(d.out(), "Watches", 3), changed);
  // The saved watch list uses CRLF line ends. Clearing empties the list (block 2 is ""), and
  // loading brings back exactly the changed list.
  EXPECT_EQ(d.run->ReadFile("watches.txt").substr(0, 11), "y + 4\r\nhp\r\n");
}

// A window has to be opened (global, local, instances, messages) before it can be printed;
// printing one that is not shown is reported in ScriptMistakes. The input moves the mouse to (32,
// 42) before step 2.
TEST(DebugGame, InformationWindowsShowTheirTexts) {
  RDebugRun d(
      "3 global\n3 print global\n"
      "3 local 100002\n3 local obj_counter\n3 local 999\n3 print local 100002\n"
      "3 print local obj_counter\n3 print local 999\n"
      "3 instances\n3 print instances\n3 print status\n"
      "3 messages\n3 print messages\n"
      "4 hide local 100002\n4 local obj_box\n4 print local obj_box\n",
      4, "2 mousemove 32 42\n");
  EXPECT_EQ(d.run->status, 0) << d.run->err;
  const std::string global = Block(d.out(), "Global Variables");
  EXPECT_EQ(global.substr(0, global.find("working_directory")),
            "mouse_x:            32\nmouse_y:            42\nmouse_button:       0\n"
            "mouse_lastbutton:   0\nkeyboard_key:       0\nkeyboard_lastkey:   0\n"
            "keyboard_lastchar:  \nkeyboard_string:    \n" +
                std::string(32, '_') +
                "\nscore:              0\nlives:              -1\nhealth:             100\n"
                "room:               0\nroom_width:         200\nroom_height:        100\n"
                "room_speed:         30\nroom_persistent:    0\ncursor_sprite:      -1\n" +
                std::string(32, '_') + "\n");
  EXPECT_TRUE(Contains(global,
                       "\nsecure_mode:        0\nerror_occurred:     0\n"
                       "error_last:         \n" +
                           std::string(32, '_') + "\nsteps:              2\n"))
      << global;
  const std::string bar = std::string(32, '_') + "\n";
  const std::string motion =
      "direction:          0\nspeed:              0\nhspeed:             0\n"
      "vspeed:             0\nfriction:           0\ngravity:            0\n"
      "gravity_direction:  270\n" +
      bar;
  const std::string path =
      "path_index:         -1\npath_position:      0\npath_orientation:   0\n"
      "path_scale:         1\n" +
      bar;
  const std::string flags =
      "image_speed:        1\nimage_scale:        \nmask_index:         -1\n"
      "solid:              0\nvisible:            1\npersistent:         0\n"
      "depth:              0\n" +
      bar;
  EXPECT_EQ(Block(d.out(), "Local Variables for 100002"),
            "x:                  20\ny:                  30\n" + motion +
                "id:                 100002\nobject_index:       1\nsprite_index:       0\n"
                "image_index:        0\nimage_single:       -1\n" +
                flags + path + "tag:                0.3333333333\n");
  EXPECT_EQ(Block(d.out(), "Local Variables for obj_counter"),
            "x:                  0\ny:                  0\n" + motion +
                "id:                 100001\nobject_index:       0\nsprite_index:       -1\n"
                "image_index:        2\nimage_single:       -1\n" +
                flags + path + "hp:                 5\nlabel:              counter\n");
  // A local window for an id with no instance prints this single line instead of variables.
  EXPECT_EQ(Block(d.out(), "Local Variables for 999"), "NO SUCH INSTANCE EXISTS\n");
  // A hidden local variables window is reused: the object name finds the
  // first instance of that object.
  EXPECT_TRUE(
      Contains(Block(d.out(), "Local Variables for obj_box"), "id:                 100002\n"));
  EXPECT_EQ(Block(d.out(), "All Instances"),
            "   Id     Object Name    Sprite Name\n" + std::string(36, '_') +
                "\n100001    obj_counter    <undefined>\n100002        obj_box        spr_box\n"
                "100003        obj_box        spr_box\n");
  // The mouse is over both boxes: the last one in the list counts.
  EXPECT_EQ(Block(d.out(), "Status"), "0 fps\n3 inst\nmouse id: 100003\n");
  // Each message in the messages window is followed by an empty line.
  EXPECT_TRUE(Contains(d.out(), "[Messages]\nstep 1\n\nstep 2\n\nstep 3\n")) << d.out();
}

// The first block shows 3 because the pause and print commands run before step 4.
TEST(DebugGame, PauseThenThreeSingleStepsThenResume) {
  RDebugRun d(
      "1 watch global.steps\n"
      "4 pause\n4 print watches\n4 step\n5 print watches\n5 step\n6 step\n7 print watches\n"
      "7 run\n9 print watches\n",
      10);
  EXPECT_EQ(d.run->status, 0) << d.run->err;
  // Paused before step 4: nothing runs until the single steps; each takes
  // exactly one step; the game then resumes and ends after step 10.
  EXPECT_EQ(d.out(),
            "step 1\nstep 2\nstep 3\n[Watches]\nglobal.steps\t3\nstep 4\n[Watches]\n"
            "global.steps\t4\nstep 5\nstep 6\n[Watches]\nglobal.steps\t6\nstep 7\nstep 8\n"
            "[Watches]\nglobal.steps\t8\nstep 9\nstep 10\n");
}

// Traced: execute sets global.steps to 100 before step 3, and the compile error of the second
// execute goes only to the error stream. Step 3 makes it 101, so 101 at step 4. Step 4 runs with
// speed 0 and makes it 102 by step 5, where room_speed reads 1.
TEST(DebugGame, ExecuteCodeSetSpeedAndRestart) {
  RDebugRun d(
      "1 watch global.steps\n1 watch room_speed\n"
      "3 execute global.steps = 100; x = 5\n3 execute global.steps = (\n3 print watches\n"
      "4 speed abc\n4 print watches\n4 speed 0\n4 print watches\n5 print watches\n"
      "6 restart\n7 print watches\n",
      8);
  EXPECT_EQ(d.run->status, 0) << d.run->err;
  EXPECT_EQ(Block(d.out(), "Watches"), "global.steps\t100\nroom_speed\t30\n");
  EXPECT_TRUE(Contains(d.run->err, "COMPILE ERROR")) << d.run->err;
  // A speed that is not a number keeps the speed; 0 is taken as it is, and
  // the loop raises it to 1 when it times the next step.
  EXPECT_EQ(Block(d.out(), "Watches", 1), "global.steps\t101\nroom_speed\t30\n");
  EXPECT_EQ(Block(d.out(), "Watches", 2), "global.steps\t101\nroom_speed\t0\n");
  EXPECT_EQ(Block(d.out(), "Watches", 3), "global.steps\t102\nroom_speed\t1\n");
  // The restart cuts step 6 short and starts the game again.
  EXPECT_EQ(Block(d.out(), "Watches", 4), "global.steps\t0\nroom_speed\t30\n");
  // Step 5 printed 'step 103'. No step message follows before the step 7 watches, which already
  // show the create event's 0.
  EXPECT_TRUE(Contains(d.out(), "step 103\n[Watches]\nglobal.steps\t0\n")) << d.out();
}

// Mistakes in the script stop the run with status 2. A pause with no command left and a print of a
// window that is not shown are reported, but the run still ends with status 0.
TEST(DebugGame, ScriptMistakesAreReported) {
  struct Case {
    std::string script;
    bool debug;
    int status;
    std::string err;
  };
  const Case cases[] = {
      {"1 pause\n\n2 jump\n", true, 2, "line 3: malformed debug command \"2 jump\""},
      {"0 pause\n", true, 2, "line 1: malformed debug command"},
      {"1 watch\n", true, 2, "line 1: malformed"},
      {"1 change x y\n", true, 2, "line 1: malformed"},
      {"1 print nothing\n", true, 2, "line 1: malformed"},
      {"1 pause\n", false, 2, "--debug-script needs a game saved for debugging"},
      // Paused with no command for the next step: nobody could resume.
      {"3 pause\n", true, 0, "paused before step 3 and the debug script has no command"},
      {"2 print global\n", true, 0, "the window \"global\" is not shown"},
  };
  for (const Case& c : cases) {
    RDebugRun d(c.script, 5, "", c.debug);
    EXPECT_EQ(d.run->status, c.status) << c.script;
    EXPECT_TRUE(Contains(d.run->err, c.err)) << c.script << d.run->err;
  }
}

// A game without the debug flag, run without a script, still prints its messages to standard
// output.
TEST(DebugGame, WithoutTheDebugFlagMessagesStillReachStandardOutput) {
  RGameRun run(DebugGame(false), {"--max-steps", "2"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "step 1\nstep 2\n");
}

}  // namespace
