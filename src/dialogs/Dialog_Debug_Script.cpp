// The debug script (--debug-script): the debug window's commands given at
// chosen steps, and `print`, which writes a window's text to standard output
// so that debug mode can be driven and checked without a screen.
#include <cstdint>
#include <cstdio>
#include <string>

#include "data/Option_Run.h"
#include "dialogs/Dialog_Debug.h"
#include "dialogs/Dialog_Message.h"
#include "platform/Platform_System.h"
#include "run/Run_Main.h"

using namespace debug_text;

namespace {

// What a command takes after its name.
enum class ScriptArgs { None, Text, Row, RowText, Window };

struct RScriptCommand {
  std::string_view name;
  ScriptArgs args;
  void (*run)(TDebugForm& form, const RDebugCommand& line);
};

// Warnings go to standard error with the script line number and are flushed at once, so they stay
// in order with the output of print, which flushes standard output the same way.
void Warn(const RDebugCommand& line, const std::string& text) {
  std::fprintf(stderr, "encore: debug script line %d: %s\n", line.line, text.c_str());
  std::fflush(stderr);
}

// A watch row as the script counts it (from 1); -1 when not a number.
int RowOf(std::string_view args) {
  std::int32_t row = 0;
  const std::size_t space = args.find(' ');
  // Only the first word counts as the row, and 0 or below is refused like a non-number; "3 x+1"
  // reads 3 and returns 2, the row counted from 0 that the form uses, while "abc" or "0" gives -1.
  if (!MessageInteger(args.substr(0, space), row) || row < 1) return -1;
  return row - 1;
}

// Everything after the first space: "2 speed*2" gives "speed*2", a bare "2" gives an empty view;
// DebugCommandValid uses this to tell the Row form from the RowText form.
std::string_view AfterRow(std::string_view args) {
  const std::size_t space = args.find(' ');
  return space == std::string_view::npos ? std::string_view{} : args.substr(space + 1);
}

// Each printed block starts with its title in brackets and then one line per text line, so a
// checker can find every window's text in standard output.
void Print(const std::string& title, const std::vector<std::string>& lines) {
  std::printf("[%s]\n", title.c_str());
  for (const std::string& line : lines) std::printf("%s\n", line.c_str());
  std::fflush(stdout);
}

// The information window a `print` or `hide` names, or null.
RDebugInfoWindow* WindowNamed(TDebugForm& form, std::string_view what) {
  if (what == "global") return form.Global();
  if (what == "instances") return form.Instances();
  if (what == "messages") return form.Messages();
  if (what.starts_with("local ")) {
    std::string title(kLocalTitle);
    // "local " is six characters, so "local ball" looks for the window titled "Local Variables for
    // ball", the title the form gives a local variables window.
    title += what.substr(6);
    return form.LocalTitled(title);
  }
  return nullptr;
}

// Validation runs before any command, so this accepts the names WindowNamed knows without the
// window having to exist yet; "local " with nothing after it is refused.
bool IsWindowName(std::string_view what) {
  return what == "global" || what == "instances" || what == "messages" ||
         (what.starts_with("local ") && what.size() > 6);
}

void PrintCommand(TDebugForm& form, const RDebugCommand& line) {
  // The window's timer would have refreshed it by now.
  form.Refresh();
  const std::string& what = line.args;
  if (what == "watches") {
    std::vector<std::string> lines;
    // One line per watch: the expression, a tab, then its last computed value.
    for (const RDebugWatch& w : form.Watches()) lines.push_back(w.expression + "\t" + w.value);
    Print("Watches", lines);
  } else if (what == "status") {
    Print("Status", {form.FpsText(), form.InstancesText(), form.MouseText()});
  } else if (RDebugInfoWindow* window = WindowNamed(form, what); window && window->visible) {
    Print(window->title, window->lines);
  } else {
    Warn(line, "the window \"" + what + "\" is not shown");
  }
}

// Hide works on an existing window whether it is visible or not; only a name with no window behind
// it warns.
void HideCommand(TDebugForm& form, const RDebugCommand& line) {
  if (RDebugInfoWindow* window = WindowNamed(form, line.args))
    window->visible = false;
  else
    Warn(line, "the window \"" + line.args + "\" is not open");
}

// The table FindCommand searches by name; DebugCommandValid checks each script line against its
// ScriptArgs entry, and the row-taking lambdas read the row with RowOf and the text after it with
// AfterRow.
const RScriptCommand kCommands[] = {
    {"run", ScriptArgs::None, [](TDebugForm& f, const RDebugCommand&) { f.Run(); }},
    {"pause", ScriptArgs::None, [](TDebugForm& f, const RDebugCommand&) { f.Pause(); }},
    {"step", ScriptArgs::None, [](TDebugForm& f, const RDebugCommand&) { f.Step(); }},
    {"stop", ScriptArgs::None, [](TDebugForm& f, const RDebugCommand&) { f.Stop(); }},
    {"restart", ScriptArgs::None, [](TDebugForm& f, const RDebugCommand&) { f.Restart(); }},
    {"watch", ScriptArgs::Text, [](TDebugForm& f, const RDebugCommand& c) { f.AddWatch(c.args); }},
    {"change", ScriptArgs::RowText,
     [](TDebugForm& f, const RDebugCommand& c) { f.ChangeWatch(RowOf(c.args), AfterRow(c.args)); }},
    {"delete", ScriptArgs::Row,
     [](TDebugForm& f, const RDebugCommand& c) { f.DeleteWatch(RowOf(c.args)); }},
    {"clear", ScriptArgs::None, [](TDebugForm& f, const RDebugCommand&) { f.ClearWatches(); }},
    {"load", ScriptArgs::Text,
     [](TDebugForm& f, const RDebugCommand& c) {
       if (!f.LoadWatches(c.args)) Warn(c, "cannot read " + c.args);
     }},
    {"save", ScriptArgs::Text,
     [](TDebugForm& f, const RDebugCommand& c) {
       if (!f.SaveWatches(c.args)) Warn(c, "cannot write " + c.args);
     }},
    {"execute", ScriptArgs::Text,
     [](TDebugForm& f, const RDebugCommand& c) {
       // A compile error is reported with a message box, as the window on the screen does.
       if (!f.ExecuteCode(c.args)) PlatformShowMessage("Encore", kCompileError, true);
     }},
    {"speed", ScriptArgs::Text, [](TDebugForm& f, const RDebugCommand& c) { f.SetSpeed(c.args); }},
    {"global", ScriptArgs::None, [](TDebugForm& f, const RDebugCommand&) { f.ShowGlobal(); }},
    {"local", ScriptArgs::Text,
     [](TDebugForm& f, const RDebugCommand& c) {
       if (!f.ShowLocal(c.args)) Warn(c, "no more local variables windows can be opened");
     }},
    {"instances", ScriptArgs::None, [](TDebugForm& f, const RDebugCommand&) { f.ShowInstances(); }},
    {"messages", ScriptArgs::None, [](TDebugForm& f, const RDebugCommand&) { f.ShowMessages(); }},
    {"hide", ScriptArgs::Window, &HideCommand},
    {"print", ScriptArgs::Window, &PrintCommand},
};

// Linear search through kCommands; the first entry with the name is used.
const RScriptCommand* FindCommand(std::string_view name) {
  for (const RScriptCommand& c : kCommands)
    if (c.name == name) return &c;
  return nullptr;
}

// Kept across calls so that each script line is consumed once; the index only moves forward.
std::size_t g_next_line = 0;  // the first script line not run yet

}  // namespace

bool DebugCommandValid(const RDebugCommand& command) {
  const RScriptCommand* c = FindCommand(command.command);
  if (!c) return false;
  const std::string& args = command.args;
  switch (c->args) {
    case ScriptArgs::None:
      return args.empty();
    case ScriptArgs::Text:
      return !args.empty();
    case ScriptArgs::Row:
      return RowOf(args) >= 0 && AfterRow(args).empty();
    case ScriptArgs::RowText:
      return RowOf(args) >= 0 && !AfterRow(args).empty();
    case ScriptArgs::Window:
      // "watches" and "status" are not windows, so they pass only for print, which is recognised
      // by its function pointer; for hide they are refused.
      return IsWindowName(args) ||
             (c->run == &PrintCommand && (args == "watches" || args == "status"));
  }
  return false;
}

bool DebugRunScript() {
  TDebugForm* form = DebugForm();
  const std::vector<RDebugCommand>& lines = g_options.debug_commands;
  bool ran = false;
  // Lines are ordered by step; a command may run steps (step, run), so the
  // step about to begin is read again before each line.
  while (form && g_next_line < lines.size()) {
    const RDebugCommand& line = lines[g_next_line];
    // steps_run counts finished steps, so after 4 steps the step about to begin is 5 and lines for
    // step 5 run now.
    const std::int64_t next = g_run.steps_run + 1;
    // Lines are sorted by step, so the first line for a later step ends the loop and waits for its
    // own step.
    if (line.step > next) break;
    ++g_next_line;
    // A line whose step has already passed, for example because an earlier line ran steps, is
    // consumed without running and does not set ran.
    if (line.step < next) continue;
    if (const RScriptCommand* c = FindCommand(line.command)) c->run(*form, line);
    ran = true;
  }
  return ran;
}

// Loops until the game stops running; when a command unpauses the game, StartOrResume is called
// and the loop then checks running again.
void DebugWhilePaused() {
  while (g_run.running) {
    if (!g_run.paused) {
      StartOrResume();
      continue;
    }
    g_run_clock.process_messages();
    // A script command for the next step goes first; after it the loop checks running and paused
    // again, since run, step or stop may have changed them.
    if (DebugRunScript()) continue;
    if (DebugViewShown()) {
      // The window on the screen drives the game: its commands and its
      // timer, between short waits.
      DebugViewTick();
      // The 10 ms wait keeps the paused loop from spinning; DebugViewTick draws only every 50 ms
      // of these passes.
      PlatformSleepMicroseconds(10000);
      continue;
    }
    std::fprintf(stderr,
                 "encore: the game is paused before step %lld and the debug script has no "
                 "command for that step; the game is stopped\n",
                 static_cast<long long>(g_run.steps_run + 1));
    std::fflush(stderr);
    // The game is stopped through the form, as the window's Stop command does.
    if (TDebugForm* form = DebugForm()) form->Stop();
  }
}
