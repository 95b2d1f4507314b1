// The run-time error channel. Faults found by built-in functions and failed
// game code go through ReportActionError, which names the running object,
// event and action; faults without that context go through ReportError.
// Every report is written to standard error, shown (when a window can be
// shown), logged to "game_errors.log" when the game asks for it, and recorded
// in error_last and error_occurred; a fatal one stops the game.
#pragma once

#include <string>
#include <string_view>

#include "code/Variable_Value.h"

void ReportActionError(std::string_view message, bool fatal);
void ReportError(std::string_view message, bool fatal);

// The context formatter alone: the text ReportActionError reports.
std::string ActionErrorText(std::string_view message, bool fatal);

// The event type that marks a time-line moment in the error context.
inline constexpr int kTimeLineEventType = 100000;

// What is running, as the event dispatch and the action runner set it. Inside
// a time-line moment `object` is the time line's index, `event_type` is
// kTimeLineEventType and `event_number` the moment's step. All start at 0.
struct RErrorContext {
  int object = 0;
  int event_type = 0;
  int event_number = 0;
  int action = 0;  // the running action, counted from 0
};

// The one context of the program (read by event_type, event_number,
// event_object and event_action). Nested events save it, set it and restore
// it, for which RErrorEventScope is the short form.
inline RErrorContext g_error_context;

// Sets the event part of the context for one scope and restores the whole
// context when the scope ends.
class RErrorEventScope {
 public:
  RErrorEventScope(int object, int event_type, int event_number) : saved_(g_error_context) {
    g_error_context.object = object;
    g_error_context.event_type = event_type;
    g_error_context.event_number = event_number;
  }
  ~RErrorEventScope() { g_error_context = saved_; }
  RErrorEventScope(const RErrorEventScope&) = delete;
  RErrorEventScope& operator=(const RErrorEventScope&) = delete;

 private:
  RErrorContext saved_;
};

// The name of an event as messages show it: "Create Event", "Alarm Event for
// alarm 3", "Keyboard Event for <Left> Key", "Other Event: Game Start", ...
std::string EventName(int event_type, int event_number);

// The three error settings of the game; the start-up applies them from the
// game settings before anything can fail.
void SetShowErrors(bool on);
void SetLogErrors(bool on);
void SetAbortOnErrors(bool on);

// error_last and error_occurred.
const RString& ErrorLast();
void SetErrorLast(RString message);
bool ErrorOccurred();
void SetErrorOccurred(bool occurred);

// True once a fatal error has been reported: the game is stopping, and later
// reports do nothing. The main loop checks it between steps and phases.
bool ErrorStopRequested();

// Back to the state of a fresh run: not stopping, no last error, and the log
// rewritten by the next report. The settings and the context are kept.
void ResetErrorState();

// What the error channel needs from the layers above it; each installs its
// part at program start. The defaults describe a runner without a window.
struct ErrorChannelHooks {
  // Shows the error window with the message (without its Ignore button when
  // fatal) and waits; true when the player chose Abort or closed the window.
  // Null while no window can be shown: a non-fatal error then goes on as if
  // Ignore had been chosen.
  bool (*show_window)(std::string_view message, bool fatal) = nullptr;
  // Clears the keyboard and mouse state, as io_clear does.
  void (*clear_input)() = [] {};
  // Asks the main loop to stop after the current step (the pending stop
  // after an error).
  void (*stop_game)() = [] {};
};

inline ErrorChannelHooks g_error_hooks;
