/*
 * Turns the runner's command line into options and an action, and reads the replay files it may
 * name. ParseCommandLine takes options until the first argument that is not one, or until "--",
 * takes the game file and the game's own arguments, then, only for the Run action, reads the input
 * file and the debug script and parses them with ParseScriptedInput and ParseDebugScript. Each
 * parser clears its outputs first and on failure returns false with a message naming the option or
 * the line.
 */
#include "runner/Runner_Options.h"

#include <algorithm>
#include <charconv>
#include <sstream>

#include "dialogs/Dialog_Debug.h"
#include "platform/Platform_System.h"

namespace {

// The whole text must be one decimal number that fits in 64 bits: "12x", " 12" and "+12" fail,
// "-12" passes, and overflow fails through the error code.
bool ParseInt(std::string_view text, std::int64_t& out) {
  if (text.empty()) return false;
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, out);
  return ec == std::errc() && ptr == end;
}

// The words are STEP KIND ARGS with STEP at least 1 and argc the count of ARGS: "5 keydown 65"
// gives step 5 and a key-down of 65. Keys lie in 0..255, buttons in 1..3, mousemove takes two
// 32-bit coordinates, and wheelup, wheeldown and close take none; any other kind or count fails.
bool ParseInputLine(const std::vector<std::string>& words, RScriptedInput& out) {
  if (words.size() < 2) return false;
  std::int64_t step = 0;
  if (!ParseInt(words[0], step) || step < 1) return false;
  out.step = step;
  const std::string& kind = words[1];
  const std::size_t argc = words.size() - 2;
  std::int64_t a = 0, b = 0;
  RPlatformEvent& e = out.event;
  if (kind == "keydown" || kind == "keyup") {
    if (argc != 1 || !ParseInt(words[2], a) || a < 0 || a > 255) return false;
    e.kind = kind == "keydown" ? PlatformEventKind::KeyDown : PlatformEventKind::KeyUp;
    e.key = static_cast<int>(a);
  } else if (kind == "mousemove") {
    if (argc != 2 || !ParseInt(words[2], a) || !ParseInt(words[3], b)) return false;
    if (a < INT32_MIN || a > INT32_MAX || b < INT32_MIN || b > INT32_MAX) return false;
    e.kind = PlatformEventKind::MouseMove;
    e.x = static_cast<int>(a);
    e.y = static_cast<int>(b);
  } else if (kind == "mousedown" || kind == "mouseup") {
    if (argc != 1 || !ParseInt(words[2], a) || a < 1 || a > 3) return false;
    e.kind = kind == "mousedown" ? PlatformEventKind::MouseDown : PlatformEventKind::MouseUp;
    e.button = static_cast<int>(a);
  } else if (kind == "wheelup" || kind == "wheeldown" || kind == "close") {
    if (argc != 0) return false;
    e.kind = kind == "wheelup"     ? PlatformEventKind::WheelUp
             : kind == "wheeldown" ? PlatformEventKind::WheelDown
                                   : PlatformEventKind::Close;
  } else {
    return false;
  }
  return true;
}

}  // namespace

// Lines count from 1 including blank and comment lines, so a reported number matches the file;
// entries keep file order and are not sorted. On the first malformed line the call fails with the
// entries before it still in out.
bool ParseScriptedInput(const std::string& text, std::vector<RScriptedInput>& out, std::string& error) {
  out.clear();
  std::istringstream lines(text);
  std::string line;
  for (int number = 1; std::getline(lines, line); ++number) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::istringstream in(line);
    std::vector<std::string> words;
    for (std::string w; in >> w;) words.push_back(w);
    // A first word beginning with '#' makes the line a comment; words are never empty, so [0]
    // reads a real character.
    if (words.empty() || words[0][0] == '#') continue;
    RScriptedInput entry;
    if (!ParseInputLine(words, entry)) {
      error = "line " + std::to_string(number) + ": malformed input \"" + line + "\"";
      return false;
    }
    out.push_back(entry);
  }
  return true;
}

bool ParseDebugScript(const std::string& text, std::vector<RDebugCommand>& out,
                      std::string& error) {
  out.clear();
  std::istringstream lines(text);
  std::string line;
  for (int number = 1; std::getline(lines, line); ++number) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // A line of only spaces and tabs, or whose first other character is '#', is skipped.
    const std::size_t first = line.find_first_not_of(" \t");
    if (first == std::string::npos || line[first] == '#') continue;
    // STEP, COMMAND, then the rest of the line as it stands (code and
    // expressions keep their spaces).
    std::istringstream in(line);
    std::string step;
    RDebugCommand entry;
    in >> step >> entry.command;
    in >> std::ws;
    std::getline(in, entry.args);
    entry.line = number;
    // A missing step leaves it empty and ParseInt rejects it; whether the command and its args fit
    // is left to DebugCommandValid.
    if (!ParseInt(step, entry.step) || entry.step < 1 || !DebugCommandValid(entry)) {
      error = "line " + std::to_string(number) + ": malformed debug command \"" + line + "\"";
      return false;
    }
    out.push_back(std::move(entry));
  }
  // Lines may come in any step order; the stable sort orders them by step and keeps file order
  // among commands of one step.
  std::stable_sort(out.begin(), out.end(),
                   [](const RDebugCommand& a, const RDebugCommand& b) { return a.step < b.step; });
  return true;
}

// Every output is reset first. Later flags override earlier ones, so "--help --version" ends with
// Version; repeated valued options keep their last value except --capture, which appends.
bool ParseCommandLine(const std::vector<std::string>& args, RRunnerOptions& options,
                      RunnerAction& action, bool& print_progress, std::string& error) {
  options = RRunnerOptions{};
  action = RunnerAction::Run;
  print_progress = false;
  std::size_t i = 0;
  // The value of an option: "--name VALUE" or "--name=VALUE".
  auto value_of = [&](const std::string& arg, const std::string& name, std::string& value) {
    if (arg.size() > name.size() && arg.compare(0, name.size() + 1, name + "=") == 0) {
      value = arg.substr(name.size() + 1);
      return true;
    }
    if (i + 1 >= args.size()) {
      error = "option " + name + " needs a value";
      return false;
    }
    value = args[++i];
    return true;
  };
  // Matches the name exactly or followed by '=', so "--seedx" is no --seed and ends as an unknown
  // option.
  auto is = [](const std::string& arg, const char* name) {
    const std::size_t n = std::char_traits<char>::length(name);
    return arg == name || (arg.size() > n && arg.compare(0, n, name) == 0 && arg[n] == '=');
  };

  for (; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // "--" ends the options; the next argument is the game file even when it starts with '-'.
    if (arg == "--") {
      ++i;
      break;
    }
    // The first argument that does not start with '-', or a lone "-", ends the options and becomes
    // the game file.
    if (arg.size() < 2 || arg[0] != '-') break;
    std::string value;
    if (arg == "--headless") {
      options.headless = true;
    } else if (arg == "--unthrottled") {
      options.unthrottled = true;
    } else if (arg == "--secure") {
      options.secure = true;
    } else if (arg == "--print-progress") {
      print_progress = true;
    } else if (arg == "--help" || arg == "-h") {
      action = RunnerAction::Help;
    } else if (arg == "--version") {
      action = RunnerAction::Version;
    } else if (arg == "--list-functions") {
      action = RunnerAction::ListFunctions;
    } else if (arg == "--list-variables") {
      action = RunnerAction::ListVariables;
    } else if (arg == "--list-constants") {
      action = RunnerAction::ListConstants;
    } else if (is(arg, "--max-steps")) {
      std::int64_t n = 0;
      if (!value_of(arg, "--max-steps", value)) return false;
      // The step limit may be 0 but not negative; the seed below may be any 64-bit value.
      if (!ParseInt(value, n) || n < 0) {
        error = "--max-steps needs a whole number of steps, not \"" + value + "\"";
        return false;
      }
      options.max_steps = n;
    } else if (is(arg, "--seed")) {
      std::int64_t n = 0;
      if (!value_of(arg, "--seed", value)) return false;
      if (!ParseInt(value, n)) {
        error = "--seed needs a whole number, not \"" + value + "\"";
        return false;
      }
      options.seed = n;
    } else if (is(arg, "--capture")) {
      if (!value_of(arg, "--capture", value)) return false;
      // The split is at the first colon, so "30:out:1.png" gives step 30 and file "out:1.png"; a
      // missing step, a step below 1 or an empty file fails.
      const auto colon = value.find(':');
      RCaptureRequest capture;
      if (colon == std::string::npos || !ParseInt(std::string_view(value).substr(0, colon), capture.step) ||
          capture.step < 1 || colon + 1 >= value.size()) {
        error = "--capture needs STEP:FILE, not \"" + value + "\"";
        return false;
      }
      capture.file = value.substr(colon + 1);
      options.captures.push_back(capture);
    } else if (is(arg, "--audio-capture")) {
      if (!value_of(arg, "--audio-capture", value)) return false;
      // Only this option rejects an empty value; an empty --input or --debug-script leaves the
      // name empty, which read_lines takes as no file.
      if (value.empty()) {
        error = "--audio-capture needs a file name";
        return false;
      }
      options.audio_capture = value;
    } else if (is(arg, "--debug-script")) {
      if (!value_of(arg, "--debug-script", value)) return false;
      options.debug_script = value;
    } else if (is(arg, "--input")) {
      if (!value_of(arg, "--input", value)) return false;
      options.input_file = value;
    } else {
      error = "unknown option " + arg;
      return false;
    }
  }
  if (i < args.size()) {
    options.game_file = args[i++];
    options.game_args.assign(args.begin() + static_cast<std::ptrdiff_t>(i), args.end());
  }
  // The files of lines the run replays: read whole, then parsed line by line.
  auto read_lines = [&](const std::string& file, const char* what, auto parse, auto& out) {
    if (action != RunnerAction::Run || file.empty()) return true;
    std::vector<std::uint8_t> bytes;
    if (!PlatformReadFile(file, bytes)) {
      error = std::string("cannot read the ") + what + " " + file;
      return false;
    }
    std::string message;
    if (!parse(std::string(bytes.begin(), bytes.end()), out, message)) {
      error = file + ": " + message;
      return false;
    }
    return true;
  };
  if (!read_lines(options.input_file, "input file", &ParseScriptedInput, options.inputs))
    return false;
  if (!read_lines(options.debug_script, "debug script", &ParseDebugScript, options.debug_commands))
    return false;
  return true;
}

// The statuses listed in the text are the values of kExitNormal, kExitStartFailure,
// kExitCommandLine and kExitGameFailure.
const char* RunnerUsage() {
  return "Usage: encore [OPTIONS] GAME_FILE [GAME_ARGS...]\n"
         "Runs a game file. Without GAME_FILE a window asks for one (cancelling it ends\n"
         "the program with status 2).\n"
         "\n"
         "Options:\n"
         "  --headless           no window on the screen, no audio device, no modal windows\n"
         "  --unthrottled        run steps back to back instead of at the room speed\n"
         "  --max-steps N        end the game after N steps\n"
         "  --seed N             seed the random number generator with N at every game start\n"
         "  --capture STEP:FILE  write the frame drawn at step STEP to FILE (PNG); repeatable\n"
         "  --input FILE         replay scripted input (lines of STEP KIND ARGS)\n"
         "  --audio-capture FILE write the mixed sound of the run to FILE (16-bit stereo WAV,\n"
         "                       44,100 Hz); headless runs mix 1/room speed seconds per step\n"
         "  --debug-script FILE  drive debug mode from FILE (a game saved for debugging):\n"
         "                       lines of STEP COMMAND ARGS, run just before step STEP;\n"
         "                       commands: run, pause, step, stop, restart, watch EXPR,\n"
         "                       change ROW EXPR, delete ROW, clear, load FILE, save FILE,\n"
         "                       execute CODE, speed N, global, local ID-OR-OBJECT,\n"
         "                       instances, messages, hide WINDOW, print WHAT (watches,\n"
         "                       status, global, local ID-OR-OBJECT, instances, messages)\n"
         "  --secure             run in secure mode\n"
         "  --print-progress     print the loading progress (\"progress PERCENT TEXT\")\n"
         "  --list-functions     print every built-in function and its argument count\n"
         "  --list-variables     print every built-in variable and whether it is writable\n"
         "  --list-constants     print every built-in constant and its value\n"
         "  --help, --version    print this text or the version\n"
         "\n"
         "Exit status: 0 the game ended normally, 1 start-up failure, 2 wrong command line,\n"
         "3 the game stopped after a fatal error.\n";
}
