// The debug window (`TDebugForm`) of a game saved for debugging, with its
// information windows (`TDebugInfoForm`): run, pause, single step, stop and
// restart of the main loop, watched expressions, code typed in and run, the
// room speed, and texts listing the main global variables, the variables of
// one instance, all instances and the messages of show_debug_message.
//
// The window's behaviour and texts live here, testable without a screen;
// the window exists only in debug mode (DebugFormCreate at the start).
// Commands reach it from the window on the screen or from a debug script
// (--debug-script), whose lines run where the main loop processes window
// messages, just before the step they name.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "code/Variable_Value.h"
#include "data/Option_Run.h"

inline constexpr int kMaxLocalWindows = 100;

namespace debug_text {
inline constexpr std::string_view kCaption = "Debug Information";
inline constexpr std::string_view kCompileError = "COMPILE ERROR";
inline constexpr std::string_view kNoInstance = "NO SUCH INSTANCE EXISTS";
inline constexpr std::string_view kGlobalTitle = "Global Variables";
inline constexpr std::string_view kInstancesTitle = "All Instances";
inline constexpr std::string_view kMessagesTitle = "Messages";
inline constexpr std::string_view kLocalTitle = "Local Variables for ";
inline constexpr std::string_view kNoName = "##########";
}  // namespace debug_text

// A value as the watches and the information windows show it: a string as
// it is; a real within 1e-12 of a whole number as that number; otherwise in
// fixed notation with the fewest of 2, 4, 6, 8 decimals that hold it
// (within 1e-12), else 10.
std::string DebugValueText(const RValue& value);

// An information window: a title and read-only lines of text. A local
// variables window remembers the instance id (or -1) and the object name
// (or "##########") it shows.
struct RDebugInfoWindow {
  std::string title{debug_text::kCaption};
  bool visible = false;
  std::vector<std::string> lines;
  int instance_id = -1;
  std::string object_name{debug_text::kNoName};
};

struct RDebugWatch {
  std::string expression;
  std::string value;
};

class TDebugForm {
 public:
  // The main loop's controls, each only in the state the window allows it.
  void Run();
  void Pause();
  void Step();
  void Stop();
  void Restart();

  // Watch rows are counted from 0; the row after the last watch is the
  // empty last row. An empty expression adds or changes nothing.
  void AddWatch(std::string_view expression);
  // On the empty last row: as AddWatch.
  void ChangeWatch(int row, std::string_view expression);
  void DeleteWatch(int row);
  void ClearWatches();
  // Each line of the file becomes a watch; false when it cannot be read.
  bool LoadWatches(const std::string& file);
  // Each watch on its own line; false when it cannot be written.
  bool SaveWatches(const std::string& file) const;

  // Compiles `code` as a program and runs it on a fresh temporary instance
  // (self and other); a run-time failure is not reported. False when it
  // does not compile (the caller shows "COMPILE ERROR").
  bool ExecuteCode(std::string_view code);
  // The answer to "Please provide the new speed": a whole number becomes
  // the room speed (0 and below included); anything else keeps it.
  void SetSpeed(std::string_view answer);

  void ShowGlobal();
  // The answer to "Please provide the instance id or object name.": a whole
  // number is an id, anything else an object name. Reuses the first hidden
  // local variables window, else opens a new one while fewer than 100
  // exist; null when none is free.
  RDebugInfoWindow* ShowLocal(std::string_view answer);
  void ShowInstances();
  void ShowMessages();
  // show_debug_message: the text and an empty line, in the messages window
  // (made when needed, not shown).
  void AddMessage(std::string_view text);

  // The status panels, the watch values and the texts of the windows shown.
  void Refresh();
  // The status panels only (the window's timer tick).
  void RefreshStatus();

  const std::vector<RDebugWatch>& Watches() const { return watches_; }
  const std::string& FpsText() const { return fps_text_; }
  const std::string& InstancesText() const { return instances_text_; }
  const std::string& MouseText() const { return mouse_text_; }
  RDebugInfoWindow* Global() const { return global_.get(); }
  RDebugInfoWindow* Instances() const { return instances_.get(); }
  RDebugInfoWindow* Messages() const { return messages_.get(); }
  const std::vector<std::unique_ptr<RDebugInfoWindow>>& Locals() const { return locals_; }
  // The local variables window with this title, or null.
  RDebugInfoWindow* LocalTitled(std::string_view title) const;

 private:
  void FillGlobal(RDebugInfoWindow& window) const;
  void FillLocal(RDebugInfoWindow& window) const;
  void FillInstances(RDebugInfoWindow& window) const;

  std::vector<RDebugWatch> watches_;
  std::string fps_text_, instances_text_, mouse_text_;
  std::unique_ptr<RDebugInfoWindow> global_, instances_, messages_;
  std::vector<std::unique_ptr<RDebugInfoWindow>> locals_;
};

// The debug window: made at the start of a game saved for debugging (which
// also lets the main loop and show_debug_message reach it); null otherwise.
void DebugFormCreate();
TDebugForm* DebugForm();

// Whether a debug script line's command and arguments are well formed.
bool DebugCommandValid(const RDebugCommand& command);
// Runs the script's commands for the step about to begin, in file order;
// true when any ran.
bool DebugRunScript();
// While the game is paused, the debug window drives it until it ends. With
// no window on the screen, a script that has no command for the next step
// leaves nobody to resume it: the game is stopped with a message.
void DebugWhilePaused();

// The window on the screen beside the game window (never in headless mode):
// opened at the start, false when it cannot be made; shown while open; the
// tick takes the commands chosen in it and, every 50 ms, refreshes its
// status panels and draws it; closed at the end of the program.
bool DebugViewOpen();
bool DebugViewShown();
void DebugViewTick();
void DebugViewClose();
