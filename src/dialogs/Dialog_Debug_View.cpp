// The debug window on the screen: a native window of its own beside the game
// window with the commands in menus, a tool bar and shortcuts, the watch
// grid, the status panels and the information windows. It is drawn on a
// 50 ms tick while the game runs and while it is paused.
#include <cstdint>
#include <string>
#include <vector>

#include "dialogs/Dialog_Debug.h"
#include "platform/Platform_Debug_Window.h"
#include "platform/Platform_System.h"
#include "run/Object_Lists.h"
#include "run/Run_Main.h"

using namespace debug_text;

namespace {

// Indices into g_commands in menu order; kCommandCount sizes the table, and other command values
// from the platform window reach RunCommand's close case or its default branch.
enum DebugCommand {
  kRun,
  kPause,
  kStep,
  kStop,
  kRestart,
  kAddWatch,
  kChangeWatch,
  kDeleteWatch,
  kClearWatches,
  kLoadWatches,
  kSaveWatches,
  kExecuteCode,
  kSetSpeed,
  kShowGlobal,
  kShowLocal,
  kShowInstances,
  kShowMessages,
  kCommandCount
};
// The first commands of the watch and tools menus; Draw passes them as the menu splits.
constexpr int kWatchMenu = kAddWatch, kToolsMenu = kExecuteCode;

// Entries follow the order of DebugCommand; Draw rewrites the enabled state of the first five on
// every draw, and the others keep what is set here.
RDebugWindowCommand g_commands[kCommandCount] = {
    {"&Run", "Run or resume the game", "Ctrl+Alt+R", 'r', true, true, true, true},
    {"&Pause", "Pause the game", "Ctrl+Alt+P", 'p', true, true, true, true},
    {"&Step", "Take a single step", "Ctrl+Alt+S", 's', true, true, true, true},
    {"Stop", "Ends the game", "Alt+F4", kDebugKeyF4, false, true, true, true},
    {"R&estart", "Restart the game", "Ctrl+Alt+N", 'n', true, true, true, true},
    {"&Add", "Add an expression to watch", "Ctrl+A", 'a', true, false, true, true},
    {"C&hange", "Change the selected watch expression", "Ctrl+H", 'h', true, false, true, true},
    {"&Delete", "Delete the selected watch expression", "Delete", kDebugKeyDelete, false, false,
     true, true},
    {"&Clear", "Clear all watch expressions", "Ctrl+C", 'c', true, false, true, false},
    {"&Load ...", "Load the watch expressions from a file", "Ctrl+L", 'l', true, false, true,
     false},
    {"Sa&ve ...", "Save the watched expressions to a file", "Ctrl+S", 's', true, false, true,
     false},
    {"&Execute Code ...", "Execute a piece of code", "Ctrl+E", 'e', true, false, true, true},
    {"&Set Speed ...", "Set the speed of the game", "", 0, false, false, true, false},
    {"Show &Global Variables", "Show the most important global variables", "", 0, false, false,
     true, false},
    {"Show &Local Variables", "Show the variables local to an instance", "", 0, false, false, true,
     false},
    {"Show &Instances", "Shows all the instances", "", 0, false, false, true, false},
    {"Show &Messages", "", "", 0, false, false, true, false},
};

struct RDebugView {
  int selected = 0;       // the selected watch row
  std::string last_code;  // offered again by Execute Code
  // Compared with PlatformMicroseconds so that the window is drawn at most every 50 ms.
  std::int64_t last_draw = 0;
  // A Save or Print button's number is an index into this list, so it must stay in the order given
  // to frame.texts.
  std::vector<RDebugInfoWindow*> texts;  // the text windows as last drawn
};
RDebugView g_view;

void AskWatch(TDebugForm& form, int row) {
  // A row at or past the end is the empty last row: the question starts empty and the answer is
  // added; otherwise it starts with the current expression and replaces it. Cancelling changes
  // nothing.
  const bool last_row = row >= static_cast<int>(form.Watches().size());
  std::string answer = last_row ? std::string() : form.Watches()[row].expression;
  if (!PlatformDebugWindowAsk("Provide an expression.", "Please type in the expression", answer))
    return;
  if (last_row)
    form.AddWatch(answer);
  else
    form.ChangeWatch(row, answer);
}

// Watch lists are named in the window (there is no file chooser).
bool AskFile(std::string_view title, std::string& file) {
  // A cancelled question or an empty name both count as no file.
  return PlatformDebugWindowAsk(title, "Text file (*.txt) of the watch expressions", file) &&
         !file.empty();
}

// The Save and Print buttons of an information window.
void RunTextCommand(int command) {
  // Numbers from kDebugSaveText up to kDebugPrintText are Save buttons, others Print; subtracting
  // the base gives the window's index, e.g. kDebugSaveText + 1 is the second window drawn.
  const bool save = command >= kDebugSaveText && command < kDebugPrintText;
  const int index = command - (save ? kDebugSaveText : kDebugPrintText);
  // A number outside the windows last drawn is ignored.
  if (index < 0 || index >= static_cast<int>(g_view.texts.size())) return;
  const RDebugInfoWindow& window = *g_view.texts[static_cast<std::size_t>(index)];
  if (!save) {
    PlatformDebugWindowMessage("Printing the information is not supported yet.");
    return;
  }
  std::string file;
  if (!PlatformDebugWindowAsk("Save the information", "Text file (*.txt)", file) || file.empty())
    return;
  std::string text;
  // Every line, the last included, ends with CR LF.
  for (const std::string& line : window.lines) text += line + "\r\n";
  if (!PlatformWriteFile(file, reinterpret_cast<const std::uint8_t*>(text.data()), text.size()))
    PlatformDebugWindowMessage("Cannot write " + file);
}

void RunCommand(TDebugForm& form, int command) {
  std::string answer;
  switch (command) {
    // The game is stopped before the platform window is closed.
    case kDebugClosed:
      // Closing the window ends the game.
      form.Stop();
      PlatformDebugWindowClose();
      break;
    case kRun:
      form.Run();
      break;
    case kPause:
      form.Pause();
      break;
    case kStep:
      form.Step();
      break;
    case kStop:
      form.Stop();
      break;
    case kRestart:
      form.Restart();
      break;
    case kAddWatch:
      // Add asks for the row after the last, which AskWatch treats as the empty last row.
      AskWatch(form, static_cast<int>(form.Watches().size()));
      break;
    case kChangeWatch:
      AskWatch(form, g_view.selected);
      break;
    case kDeleteWatch:
      form.DeleteWatch(g_view.selected);
      break;
    case kClearWatches:
      form.ClearWatches();
      break;
    case kLoadWatches:
      if (AskFile("Load ...", answer)) form.LoadWatches(answer);
      break;
    case kSaveWatches:
      if (AskFile("Save ...", answer)) form.SaveWatches(answer);
      break;
    case kExecuteCode:
      // The last code typed is offered again; it is kept once the question is confirmed, even if
      // it then fails to compile.
      answer = g_view.last_code;
      if (!PlatformDebugWindowAsk("Execute some code.", "Please type in the code", answer)) break;
      g_view.last_code = answer;
      if (!form.ExecuteCode(answer)) PlatformDebugWindowMessage(kCompileError);
      break;
    case kSetSpeed:
      // With a room the question starts with its speed; without one it starts empty, and an empty
      // answer leaves the speed as it is.
      if (const CRoom* room = g_current_room) answer = std::to_string(room->speed);
      if (PlatformDebugWindowAsk("Changing Game Speed.", "Please provide the new speed", answer))
        form.SetSpeed(answer);
      break;
    case kShowGlobal:
      form.ShowGlobal();
      break;
    case kShowLocal:
      if (PlatformDebugWindowAsk("Showing Local Variables.",
                                 "Please provide the instance id or object name.", answer))
        form.ShowLocal(answer);
      break;
    case kShowInstances:
      form.ShowInstances();
      break;
    case kShowMessages:
      form.ShowMessages();
      break;
    default:
      RunTextCommand(command);
      break;
  }
}

void Draw(TDebugForm& form) {
  const bool running = g_run.running, paused = g_run.paused;
  // Run and step are enabled only while paused, pause only while running unpaused, stop and
  // restart whenever the game runs.
  g_commands[kRun].enabled = running && paused;
  g_commands[kPause].enabled = running && !paused;
  g_commands[kStep].enabled = running && paused;
  g_commands[kStop].enabled = running;
  g_commands[kRestart].enabled = running;
  // The frame points at these local copies, so it must be drawn before this function returns.
  std::vector<std::string> expressions, values;
  for (const RDebugWatch& w : form.Watches()) {
    expressions.push_back(w.expression);
    values.push_back(w.value);
  }
  RDebugWindowFrame frame;
  frame.caption = kCaption;
  frame.commands = g_commands;
  frame.command_count = kCommandCount;
  frame.menu_split = kWatchMenu;
  frame.menu_split2 = kToolsMenu;
  frame.expressions = &expressions;
  frame.values = &values;
  // The selected row is passed by pointer, and Change and Delete act on whatever row it holds.
  frame.selected = &g_view.selected;
  frame.panels[0] = form.FpsText();
  frame.panels[1] = form.InstancesText();
  frame.panels[2] = form.MouseText();
  // Rebuilt together with frame.texts so that button indices match; missing windows are skipped in
  // both lists.
  g_view.texts.clear();
  auto add = [&frame](RDebugInfoWindow* w) {
    if (!w) return;
    frame.texts.push_back({w->title, &w->lines, &w->visible});
    g_view.texts.push_back(w);
  };
  add(form.Global());
  add(form.Instances());
  add(form.Messages());
  for (const auto& local : form.Locals()) add(local.get());
  PlatformDebugWindowDraw(frame);
}

}  // namespace

bool DebugViewOpen() { return PlatformDebugWindowOpen(kCaption, 10, 10, 300, 400); }

bool DebugViewShown() { return PlatformDebugWindowIsOpen(); }

void DebugViewTick() {
  TDebugForm* form = DebugForm();
  if (!form || !PlatformDebugWindowIsOpen()) return;
  // Commands are taken on every tick, even when no draw is due, so a click acts at once.
  for (int command : PlatformDebugWindowTakeCommands()) RunCommand(*form, command);
  const std::int64_t now = PlatformMicroseconds();
  // A command may have closed the window (closing it ends the game), so it is checked again before
  // drawing.
  if (now - g_view.last_draw < 50000 || !PlatformDebugWindowIsOpen()) return;
  g_view.last_draw = now;
  // Only the status panels are refreshed on the timer; watch values and window texts change
  // through Refresh, which print calls.
  form->RefreshStatus();
  Draw(*form);
}

void DebugViewClose() { PlatformDebugWindowClose(); }
