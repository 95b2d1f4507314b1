// Game code run by whole games: control flow, scripts with their arguments
// and results, locals, instance variables and globals, `with` over
// instances, and every run-time fault with its context on standard error and
// in the error log.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "Game_Run.h"
#include "pack/Pack_Game.h"
#include "pack/Pack_Object.h"
#include "pack/Pack_Room.h"
#include "pack/Pack_Script.h"

namespace {

using Scripts = std::vector<std::pair<std::string, std::string>>;

// A game of one room holding the instances of obj_other (object 1), each
// with `val` set to 1, 2, 3 ... by its creation code, and then one instance
// of obj_main (object 0), whose create event runs `actions` as code actions.
GameWriter CodeGame(const std::vector<std::string>& actions, const Scripts& scripts = {},
                    int others = 0) {
  GameWriter game;
  PackObject main_object;
  // Each string becomes its own code action of this one event, so fault reports number the actions
  // from 1 in the order given.
  PackObjectEvent create;
  for (const std::string& code : actions) create.actions.push_back(PackCodeAction(code));
  main_object.events.push_back(create);
  AddObject(game, "obj_main", main_object);
  // obj_other is added second, so it is object 1, the index the instances below use.
  AddObject(game, "obj_other", PackObject{});
  PackRoom room;
  // With others = 3, the ids are 100001 to 100003 with val 1, 2 and 3, and obj_main gets 100004.
  // Listing obj_main last means the other instances already exist when its create event runs.
  for (int i = 1; i <= others; ++i)
    room.instances.push_back({0, 0, 1, 100000 + i, "val = " + std::to_string(i) + ";"});
  room.instances.push_back({0, 0, 0, 100000 + others + 1, ""});
  AddRoom(game, "room0", room);
  for (const auto& [name, code] : scripts) AddScript(game, name, code);
  return game;
}

// Unlike the splitting helpers, this joins the lines and ends each one with "\n", so it builds the
// exact text expected on standard output.
std::string Lines(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& line : lines) out += line + "\n";
  return out;
}

TEST(GameCode, ControlFlow) {
  RGameRun run(CodeGame(
      {"if (0.5) s = 'then' else s = 'else'; show_debug_message('if ' + s);"
       "n = 0; while (0.5) { n += 1; if (n >= 3) break; } show_debug_message('while ' + string(n));"
       "n = 0; do { n += 1; } until (n >= 4); show_debug_message('do ' + string(n));"
       "s = ''; for (i = 0; i < 10; i += 1) { if (i == 2) continue; if (i == 5) break; s += string(i); }"
       "show_debug_message('for ' + s);"
       "a = 0; repeat (2.5) a += 1; b = 0; repeat (3.5) b += 1; c = 0; repeat (-2) c += 1;"
       "d = 0; repeat (0.6) d += 1;"
       "show_debug_message('repeat ' + string(a) + string(b) + string(c) + string(d));",
       "s = ''; switch (2) { case 1: s += 'one'; default: s += 'def'; case 2: s += 'two'; break; "
       "case 3: s += 'three'; } show_debug_message('switch ' + s);"
       "s = 'none'; switch ('') { case 0: s = 'zero'; } show_debug_message('switch ' + s);"
       "switch ('b') { case 'a': s = 'A'; break; case 'b': s = 'B'; } show_debug_message('switch ' + s);"
       "s = ''; for (i = 0; i < 3; i += 1) { switch (i) { case 1: continue; } s += string(i); }"
       "show_debug_message('switch continue ' + s);",
       "global.trace = ''; if (mark('a') || mark('b')) show_debug_message('or ' + global.trace);",
       "show_debug_message('before exit'); exit; show_debug_message('after exit');",
       "show_debug_message('before break'); break; show_debug_message('after break');",
       "show_debug_message('next action');"},
      {{"mark", "global.trace += argument0; return 1;"}}));
  EXPECT_EQ(run.status, 0) << run.err;
  // 0.5 picks the else branch of if, yet keeps the while going until the break at 3. Repeat counts
  // of 2.5, 3.5, -2 and 0.6 run 2, 4, 0 and 1 times. '' matches no case 0, and continue inside a
  // switch moves on the enclosing for. Both marks run, so || does not short-circuit here. Exit and
  // a stray break each end only their own action, so the next action still prints.
  EXPECT_EQ(run.out, Lines({"if else", "while 3", "do 4", "for 0134", "repeat 2401",
                            "switch deftwo", "switch none", "switch B", "switch continue 02",
                            "or ab", "before exit", "before break", "next action"}));
  EXPECT_EQ(run.err, "");
}

TEST(GameCode, ScriptsTakeArgumentsAndGiveResults) {
  RGameRun run(CodeGame(
      {"show_debug_message('fib ' + string(fib(20)));"
       "show_debug_message('args ' + args(7, 'x'));"
       "show_debug_message('kept ' + outer(5));"
       "show_debug_message('last ' + string(last_assignment()) + ' ' + string(nothing()));"
       "show_debug_message('early ' + string(early()));"
       "show_debug_message('text ' + greeting('Ann'));"
       "show_debug_message('random ' + string(random(100)));"},
      {{"fib", "if (argument0 < 2) return argument0; return fib(argument0 - 1) + fib(argument0 - 2);"},
       {"args", "return string(argument0) + ',' + argument1 + ',' + string(argument2) + ',' + "
                "string(argument15) + ',' + string(argument[0]);"},
       {"inner", "argument0 = 'changed'; argument9 = 9; return argument0;"},
       {"outer", "inner(1); return string(argument0) + string(argument9);"},
       {"last_assignment", "var a; a = 5; a *= 3;"},
       {"nothing", "var a;"},
       {"early", "if (true) exit; return 9;"},
       {"greeting", "return 'Hello, ' + argument0 + '!';"},
       {"random", "return 42;"}}));
  EXPECT_EQ(run.status, 0) << run.err;
  // fib(20) is 6765. Arguments that are never passed read as 0, and argument[0] equals argument0.
  // inner's writes to its own arguments leave outer's 5 and 0 alone. A script with no return gives
  // its last assigned value (15), or 0 when nothing was assigned, and so does an exit. A script
  // named random wins over the built-in of that name.
  EXPECT_EQ(run.out, Lines({"fib 6765", "args 7,x,0,0,7", "kept 50", "last 15 0", "early 0",
                            "text Hello, Ann!", "random 42"}));
}

TEST(GameCode, LocalsInstanceVariablesAndGlobals) {
  RGameRun run(CodeGame(
      {"hp = 10; set_local(); show_debug_message('local ' + string(hp));"
       "set_instance(); show_debug_message('instance ' + string(hp));"
       "global.hp = 5; show_debug_message('global ' + string(global.hp) + ' ' + string(hp));"
       "var tmp; tmp = 1;",
       "tmp = 'instance tmp'; show_debug_message(tmp);",
       "globalvar gv; gv = 3; show_debug_message('globalvar ' + string(global.gv) + ' ' + read_gv());",
       "with (obj_other) gv += 1; show_debug_message('shared ' + string(global.gv));"},
      {{"set_local", "var hp; hp = 99;"},
       {"set_instance", "hp = 20;"},
       {"read_gv", "return string(gv);"}},
      2));
  EXPECT_EQ(run.status, 0) << run.err;
  // var hp stays inside set_local, so the instance's hp stays 10 until set_instance sets it to 20.
  // global.hp is separate from the instance's hp. The var tmp of action 1 does not reach action 2,
  // where tmp is an instance variable. After globalvar, gv in any script means global.gv, so two
  // obj_other instances each add 1 and it goes from 3 to 5.
  EXPECT_EQ(run.out, Lines({"local 10", "instance 20", "global 5 20", "instance tmp",
                            "globalvar 3 3", "shared 5"}));
}

TEST(GameCode, WithVisitsInstances) {
  RGameRun run(CodeGame(
      {"global.s = ''; with (obj_other) global.s += string(val); show_debug_message('object ' + global.s);"
       "global.n = 0; with (all) global.n += 1; show_debug_message('all ' + string(global.n));"
       "with (noone) show_debug_message('never');"
       "total = 0; with (obj_other) other.total += val; show_debug_message('other ' + string(total));"
       "global.s = ''; with (obj_other) { global.s += string(val); if (val == 2) break; }"
       "show_debug_message('break ' + global.s);"
       "with (100002) global.s = string(val); show_debug_message('id ' + global.s);"
       "with (100009) show_debug_message('never');"
       "mine = 'main'; with (obj_other) with (other) global.s = mine; show_debug_message('nested ' + global.s);"},
      {}, 3));
  EXPECT_EQ(run.status, 0) << run.err;
  // Three obj_other instances plus obj_main make "all 4". other.total sums 1 + 2 + 3 = 6. The
  // break stops after val 2. with(100002) reaches the instance with val 2. A missing id or noone
  // runs nothing and raises no error. The inner with(other) runs as obj_main again, so it reads
  // mine = 'main'.
  EXPECT_EQ(run.out, Lines({"object 123", "all 4", "other 6", "break 12", "id 2", "nested main"}));
  EXPECT_EQ(run.err, "");
}

TEST(GameCode, UninitialisedVariablesAsZero) {
  GameWriter game = CodeGame({"never_set += 1; show_debug_message(string(never_set));"});
  // With this setting an unset variable reads as 0, so += gives 1 and no error is written.
  game.settings.uninitialised_zero = true;
  RGameRun run(game);
  EXPECT_EQ(run.out, "1\n");
  EXPECT_EQ(run.err, "");
}

// One run-time fault per code action of obj_main's create event.
const struct {
  // One fault per row. Each message need only appear within that fault's report.
  const char* code;
  const char* message;
} kFaults[] = {
    {"v = 'a'; v.x = 1;", "Wrong type of variable index"},
    {"a['x'] = 1;", "Wrong type of array index"},
    {"a[-1] = 1;", "Negative array index"},
    {"a[32000] = 1;", "Array index >= 32000"},
    {"b = never_set;", "Unknown variable never_set"},
    {"a[3] = 1; b = a[5];", "Unknown variable a or array index out of bounds"},
    {"argument_relative = 1;", "Cannot assign to the variable"},
    {"repeat ('a') {}", "Repeat count must be a number"},
    {"if ('a') {}", "Expression expected"},
    {"while ('a') {}", "Boolean expression expected"},
    {"for (i = 0; 'a'; i += 1) {}", "Expression expected"},
    {"do {} until ('a');", "Boolean expression expected"},
    {"with ('a') {}", "Object id expected"},
    {"with (local) {}", "Cannot use local in with statement."},
    {"with (global) {}", "Cannot use global in with statement."},
    {"broken();", "In script broken:\nError in code at line 1:\n   return undefined_in_script;"},
};

TEST(GameCode, RunTimeFaultsReportWithTheirContext) {
  std::vector<std::string> actions;
  // Each fault is followed in the same action by a print that must never run, so the fault has to
  // end its action. The final action then finds error_occurred = 1 and a non-empty error_last, and
  // sets error_occurred back to 0.
  for (const auto& f : kFaults) actions.push_back(std::string(f.code) + " show_debug_message('not here');");
  actions.push_back("show_debug_message(string(error_occurred) + ' ' + string(string_length(error_last) > 0));"
                    "error_occurred = 0; show_debug_message(string(error_occurred));");
  GameWriter game = CodeGame(actions, {{"broken", "return undefined_in_script;"}});
  game.settings.log_errors = true;
  RGameRun run(game);
  EXPECT_EQ(run.status, 0) << "run-time faults are not fatal";
  EXPECT_EQ(run.out, "1 1\n0\n");

  // Each report: the context, the code's line and the message, on standard
  // error with line feeds and in the log with the message's own CR LF and CR.
  std::string log = run.ReadFile("game_errors.log");
  // The next search starts where the last report ended, so the reports must appear in table order.
  std::size_t from = 0;
  for (std::size_t i = 0; i < std::size(kFaults); ++i) {
    const std::string context = "ERROR in\naction number " + std::to_string(i + 1) +
                                "\nof Create Event\nfor object obj_main:\n\n";
    // The last row fails inside a script, so only the context is matched exactly. Its script line
    // is checked through the message instead.
    const std::string head = context + (i + 1 == std::size(kFaults)
                                            ? std::string()
                                            : "Error in code at line 1:\n   " +
                                                  std::string(kFaults[i].code) +
                                                  " show_debug_message('not here');\n\nat position ");
    std::size_t at = run.err.find(head, from);
    ASSERT_NE(at, std::string::npos) << kFaults[i].message << "\n" << run.err.substr(from);
    // The message must lie between the head and the next blank line, inside this fault's own
    // report.
    std::size_t end = run.err.find("\n\n", at + head.size());
    EXPECT_NE(run.err.substr(at, end - at).find(kFaults[i].message), std::string::npos)
        << run.err.substr(at, end - at);
    from = end;
  }
  // rfind at position 0 tests that the log starts with this text. The context lines end in CR LF,
  // while a bare CR comes before the code line.
  EXPECT_EQ(log.rfind("ERROR in\r\naction number 1\r\nof Create Event\r\nfor object obj_main:\r\n\r\n"
                      "Error in code at line 1:\r   v = 'a';",
                      0),
            0u)
      << log.substr(0, 200);
  EXPECT_NE(log.find("action number 16\r\n"), std::string::npos);
  EXPECT_NE(log.find("In script broken:\rError in code at line 1:\r   return undefined_in_script;"),
            std::string::npos);
  // The log closes with three CR LF pairs in a row.
  EXPECT_EQ(log.substr(log.size() - 6), "\r\n\r\n\r\n");
}

TEST(GameCode, AbortOnAllErrorsStopsTheGame) {
  GameWriter game = CodeGame({"b = never_set;", "show_debug_message('not reached');"});
  // With this setting the first fault stops the game with status 3, before any output and before
  // the second action.
  game.settings.abort_on_errors = true;
  RGameRun run(game, {"--max-steps", "5"});
  EXPECT_EQ(run.status, 3);
  EXPECT_EQ(run.out, "");
  // The text was formed as a non-fatal report; only its effect is fatal.
  EXPECT_EQ(run.err.rfind("ERROR in\naction number 1\nof Create Event\nfor object obj_main:", 0), 0u)
      << run.err;
  // log_errors is left unset here, so no log file may appear.
  EXPECT_FALSE(run.FileExists("game_errors.log")) << "logging is off by default";
}

}  // namespace
