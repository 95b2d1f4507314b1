/*
 * Turns run-time faults into reports and delivers them. ReportActionError puts a header in front
 * of the message, naming the action, event and object (or time line and step) from
 * g_error_context, using EventName and its key, mouse and other-event name tables. ReportError
 * then writes the report to standard error, shows it through g_error_hooks when allowed, clears
 * input, optionally appends it to the log, and records it as the last error. A fatal report sets
 * the stopping flag and asks the main loop to stop. The settings and the run state are kept apart,
 * so ResetErrorState clears the state but keeps the settings.
 */
#include "code/Code_Error.h"

#include <cstdio>
#include <string>

#include "data/Resource_Store.h"

namespace {

// Defaults: reports are shown, not logged, and not made fatal.
struct ErrorSettings {
  bool show = true;
  bool log = false;
  bool abort = false;
};

// stopping is set by the first fatal report and blocks every later one; log_first_write chooses
// between rewriting and appending the log file.
struct ErrorState {
  bool stopping = false;
  bool log_first_write = true;
  bool occurred = false;
  RString last;
};

ErrorSettings g_error_settings;
ErrorState g_error_state;

constexpr const char* kLogFileName = "game_errors.log";

// Writes a report to standard error: each CR, LF or CR LF becomes one line
// feed, followed by an empty line.
void WriteToStandardError(std::string_view message) {
  std::string out;
  out.reserve(message.size() + 2);
  for (std::size_t i = 0; i < message.size(); ++i) {
    char c = message[i];
    if (c == '\r') {
      out += '\n';
      // A CR LF pair consumes its LF so that it becomes one line feed; a lone LF is copied
      // unchanged.
      if (i + 1 < message.size() && message[i + 1] == '\n') ++i;
    } else {
      out += c;
    }
  }
  out += "\n\n";
  std::fwrite(out.data(), 1, out.size(), stderr);
  std::fflush(stderr);
}

// The log takes the message unchanged, then a line end and two empty lines.
// The first report of a run rewrites the file, later ones append; a file that
// cannot be written is passed over silently.
void WriteToLog(std::string_view message) {
  std::FILE* f = std::fopen(kLogFileName, g_error_state.log_first_write ? "wb" : "ab");
  // Cleared even when the open fails, so a first file that cannot be written does not cause a
  // later report to rewrite the log.
  g_error_state.log_first_write = false;
  if (!f) return;
  std::fwrite(message.data(), 1, message.size(), f);
  std::fputs("\r\n\r\n\r\n", f);
  std::fclose(f);
}

// The result is either a literal or `buf`, which must hold 16 chars; the caller must copy it
// before `buf` goes away. Examples: 65 gives "A-key", 99 gives "Keypad 3", 112 gives "F1".
const char* KeyName(int key, char* buf) {
  switch (key) {
    case 0: return "<no key>";
    case 1: return "<any key>";
    case 8: return "<Backspace>";
    case 9: return "<Tab>";
    case 13: return "<Enter>";
    case 16: return "<Shift>";
    case 17: return "<Ctrl>";
    case 18: return "<Alt>";
    case 27: return "<Escape>";
    case 32: return "<Space>";
    case 33: return "<Page Up>";
    case 34: return "<Page Down>";
    case 35: return "<End>";
    case 36: return "<Home>";
    case 37: return "<Left>";
    case 38: return "<Up>";
    case 39: return "<Right>";
    case 40: return "<Down>";
    case 45: return "<Insert>";
    case 46: return "<Delete>";
    case 106: return "Keypad *";
    case 107: return "Keypad +";
    case 109: return "Keypad -";
    case 110: return "Keypad .";
    case 111: return "Keypad /";
  }
  if ((key >= 48 && key <= 57) || (key >= 65 && key <= 90)) {
    std::snprintf(buf, 16, "%c-key", static_cast<char>(key));
    return buf;
  }
  if (key >= 96 && key <= 105) {
    std::snprintf(buf, 16, "Keypad %d", key - 96);
    return buf;
  }
  if (key >= 112 && key <= 123) {
    std::snprintf(buf, 16, "F%d", key - 111);
    return buf;
  }
  return "<unknown>";
}

std::string MouseName(int number) {
  static const char* const kFixed[] = {
      "Left Button",   "Right Button",   "Middle Button",   "No Button",
      "Left Pressed",  "Right Pressed",  "Middle Pressed",  "Left Released",
      "Right Released", "Middle Released", "Mouse Enter",   "Mouse Leave"};
  static const char* const kJoystick[] = {"Left", "Right", "Up", "Down"};
  static const char* const kGlobal[] = {
      "Glob Left Button",    "Glob Right Button",   "Glob Middle Button",
      "Glob Left Pressed",   "Glob Right Pressed",  "Glob Middle Pressed",
      "Glob Left Released",  "Glob Right Released", "Glob Middle Released"};
  if (number >= 0 && number <= 11) return kFixed[number];
  for (int stick = 1; stick <= 2; ++stick) {
    int base = stick == 1 ? 16 : 31;
    std::string prefix = "Joystick " + std::to_string(stick) + " ";
    if (number >= base && number <= base + 3) return prefix + kJoystick[number - base];
    if (number >= base + 5 && number <= base + 12)
      return prefix + "Button " + std::to_string(number - base - 4);
  }
  if (number >= 50 && number <= 58) return kGlobal[number - 50];
  if (number == 60) return "Mouse Wheel Up";
  if (number == 61) return "Mouse Wheel Down";
  return "<unknown>";
}

std::string OtherName(int number) {
  static const char* const kFixed[] = {
      "Outside Room", "Intersect Boundary", "Game Start",    "Game End",
      "Room Start",   "Room End",           "No More Lives", "Animation End",
      "End Of Path",  "No More Health"};
  if (number >= 0 && number <= 9) return kFixed[number];
  // 10..25 map to user events 0..15; 42 gives "Outside View 2".
  if (number >= 10 && number <= 25) return "User Defined " + std::to_string(number - 10);
  if (number == 30) return "Close Button";
  if (number >= 40 && number <= 47) return "Outside View " + std::to_string(number - 40);
  if (number >= 50 && number <= 57) return "Boundary View " + std::to_string(number - 50);
  return "<unknown>";
}

}  // namespace

std::string EventName(int event_type, int event_number) {
  // Kept alive for the whole switch, because KeyName may return this buffer and it is copied into
  // the string before the function returns.
  char buf[16];
  switch (event_type) {
    case 0: return "Create Event";
    case 1: return "Destroy Event";
    case 2: return "Alarm Event for alarm " + std::to_string(event_number);
    case 3: {
      const char* step = event_number == 0   ? ""
                         : event_number == 1 ? "Begin"
                         : event_number == 2 ? "End"
                                             : "<unknown>";
      return std::string(step) + " Step Event";
    }
    case 4: return "Collision Event with object " + ResourceName(ResourceKind::Object, event_number);
    case 5: return std::string("Keyboard Event for ") + KeyName(event_number, buf) + " Key";
    case 6: return "Mouse Event for " + MouseName(event_number);
    case 7: return "Other Event: " + OtherName(event_number);
    case 8: return "Draw Event";
    case 9: return std::string("Key Press Event for ") + KeyName(event_number, buf) + " Key";
    case 10: return std::string("Key Release Event for ") + KeyName(event_number, buf) + " Key";
  }
  return "<Unknown Event>";
}

std::string ActionErrorText(std::string_view message, bool fatal) {
  const RErrorContext& c = g_error_context;
  std::string text = fatal ? "FATAL " : "";
  // The context counts actions from 0 but the text counts from 1, so action 0 is shown as "action
  // number 1".
  text += "ERROR in\r\naction number " + std::to_string(c.action + 1) + "\r\n";
  // Inside a time-line moment, `object` holds the time line's index and `event_number` its step,
  // so these are named instead of an event and an object.
  if (c.event_type == kTimeLineEventType) {
    text += "at time step " + std::to_string(c.event_number) + "\r\nof time line " +
            ResourceName(ResourceKind::TimeLine, c.object);
  } else {
    text += "of " + EventName(c.event_type, c.event_number) + "\r\nfor object " +
            ResourceName(ResourceKind::Object, c.object);
  }
  text += ":\r\n\r\n";
  text += message;
  return text;
}

void ReportActionError(std::string_view message, bool fatal) {
  ReportError(ActionErrorText(message, fatal), fatal);
}

void ReportError(std::string_view message, bool fatal) {
  // Once a fatal report has gone out, later reports are dropped entirely: they are not written,
  // shown, logged or recorded.
  if (g_error_state.stopping) return;
  // With abort on, every report is fatal, so the window is shown without its Ignore button.
  if (g_error_settings.abort) fatal = true;
  // Written before the window, so the report still appears when no window can be shown.
  WriteToStandardError(message);
  if (g_error_settings.show && g_error_hooks.show_window) {
    // The player's Abort (or closing the window) makes the error fatal.
    if (g_error_hooks.show_window(message, fatal)) fatal = true;
  }
  // Runs for every report, after any window has closed.
  g_error_hooks.clear_input();
  if (g_error_settings.log) WriteToLog(message);
  // Recorded even for a fatal report, so error_last holds the report that stopped the game.
  g_error_state.last = RString(message);
  g_error_state.occurred = true;
  if (fatal) {
    // Set before the hook runs, so any report made from inside stop_game is ignored.
    g_error_state.stopping = true;
    g_error_hooks.stop_game();
  }
}

void SetShowErrors(bool on) { g_error_settings.show = on; }
void SetLogErrors(bool on) { g_error_settings.log = on; }
void SetAbortOnErrors(bool on) { g_error_settings.abort = on; }

const RString& ErrorLast() { return g_error_state.last; }
void SetErrorLast(RString message) { g_error_state.last = std::move(message); }
bool ErrorOccurred() { return g_error_state.occurred; }
void SetErrorOccurred(bool occurred) { g_error_state.occurred = occurred; }

bool ErrorStopRequested() { return g_error_state.stopping; }

// A fresh state also sets log_first_write again, so the next logged report rewrites the file.
void ResetErrorState() { g_error_state = ErrorState{}; }
