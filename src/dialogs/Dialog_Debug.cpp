/*
 * Implements the debug window's logic: run controls that call the main loop only when the run
 * state allows it, a list of watch expressions compiled and evaluated on each refresh, and
 * information windows whose lines are rebuilt from the current room and variables. Each evaluation
 * runs on a fresh scratch instance and clears the compile error afterwards. Refresh recomputes the
 * status texts and every watch but refills only visible windows. DebugFormCreate makes the single
 * form and installs hooks so the main loop refreshes it after each step and routes debug messages
 * to the messages window, which collects them even while hidden.
 */
#include "dialogs/Dialog_Debug.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sstream>
#include <utility>

#include "code/Code_Error_Compile.h"
#include "code/Code_Exec.h"
#include "code/Code_Format.h"
#include "code/Code_Main.h"
#include "code/Variable_BuiltIn.h"
#include "code/Variable_Class.h"
#include "data/Option_Main.h"
#include "data/Resource_Store.h"
#include "dialogs/Dialog_Message.h"
#include "platform/Platform_System.h"
#include "run/IO_State.h"
#include "run/Instance_Class.h"
#include "run/Object_Lists.h"
#include "run/Run_Debug.h"
#include "run/Run_Handle_Collision.h"
#include "run/Run_Main.h"

using namespace debug_text;

namespace {

// Tolerance under which a double counts as whole in NearWhole.
constexpr double kNear = 1e-12;
constexpr std::size_t kNameWidth = 20;

bool NearWhole(double v) { return std::fabs(v - std::round(v)) <= kNear; }

// name + ":" padded with spaces to 20 characters, then the value; zero bytes
// are dropped.
std::string NameLine(std::string_view name, std::string_view value) {
  std::string line(name);
  line += ':';
  // Example: name "x" gives "x:" plus 18 spaces before the value; a name of 19 or more characters
  // gets no padding and the value follows the colon directly.
  if (line.size() < kNameWidth) line.append(kNameWidth - line.size(), ' ');
  line += value;
  std::erase(line, '\0');
  return line;
}

// The separator line placed between groups in the information windows.
const std::string kUnderscores(32, '_');

// The value of a built-in variable read through its getter (an empty text
// when the name is not a built-in variable or cannot be read).
std::string BuiltinText(CInstance* inst, std::string_view name) {
  const RBuiltinVariable* v = FindBuiltinVariable(BuiltinVariableIndex(name));
  RValue value;
  // A name that is not a built-in, a variable without a getter, or a failed read all give the same
  // empty text.
  if (!v || !v->getter || !v->getter(inst, 0, value)) return {};
  return DebugValueText(value);
}

void AddBuiltinLines(std::vector<std::string>& lines, CInstance* inst,
                     std::initializer_list<std::string_view> names) {
  for (std::string_view name : names) lines.push_back(NameLine(name, BuiltinText(inst, name)));
}

// Lines come out in the list's own order, one per variable.
void AddVariableLines(std::vector<std::string>& lines, const CVariableList& list) {
  for (int i = 0; i < list.Count(); ++i) {
    const RVariable& v = list.At(i);
    lines.push_back(NameLine(VariableNameOf(v.id), DebugValueText(v.value)));
  }
}

// The id of the last live instance whose shape holds the mouse, else "".
std::string MouseId() {
  const CRoom* room = g_current_room;
  if (!room) return {};
  // Scanning from the back makes the last instance in the active list the one reported when
  // several overlap the mouse.
  for (auto it = room->active.rbegin(); it != room->active.rend(); ++it) {
    const CInstance* inst = it->get();
    if (!inst->destroyed && CollidesPoint(inst, true, g_input.mouse_x, g_input.mouse_y))
      return std::to_string(inst->id);
  }
  return {};
}

RDebugInfoWindow& Made(std::unique_ptr<RDebugInfoWindow>& window, std::string_view title) {
  // The window is made on first use; its title is set only then.
  if (!window) {
    window = std::make_unique<RDebugInfoWindow>();
    window->title = std::string(title);
  }
  return *window;
}

// At most one debug form exists; DebugFormCreate fills it and DebugForm hands it out.
std::unique_ptr<TDebugForm> g_debug_form;

}  // namespace

std::string DebugValueText(const RValue& value) {
  // Strings are shown as they are, without quotes.
  if (value.IsString()) return std::string(value.str.view());
  const double v = value.real;
  if (!std::isfinite(v)) return FormatRealFixed(v, 18, 0);
  // Non-finite values and values within 1e-12 of a whole number get 0 decimals.
  if (NearWhole(v)) return FormatRealFixed(std::round(v), 18, 0);
  int decimals = 2;
  // Decimals grow by two until v times the matching power of 100 is near whole, up to 10: for
  // 0.125, v*100 = 12.5 is not whole but v*10000 = 1250 is, so 4 decimals are asked for.
  for (double scale = 100; decimals < 10 && !NearWhole(v * scale); scale *= 100) decimals += 2;
  return FormatRealFixed(v, 18, decimals);
}

// --- The main loop's controls -------------------------------------------------

void TDebugForm::Run() {
  // Each control acts only in a fitting state (resuming or stepping only when paused, pausing only
  // when running), so a click in the wrong state does nothing.
  if (g_run.running && g_run.paused) StartOrResume();
}

void TDebugForm::Pause() {
  if (g_run.running && !g_run.paused) ::Pause();
}

void TDebugForm::Step() {
  if (g_run.running && g_run.paused) SingleStep();
}

void TDebugForm::Stop() {
  if (g_run.running) ::Stop();
}

void TDebugForm::Restart() {
  if (g_run.running) RestartFromDebug();
}

// --- Watches ------------------------------------------------------------------------

void TDebugForm::AddWatch(std::string_view expression) {
  // Empty expressions are never stored, so no watch row is ever blank.
  if (expression.empty()) return;
  watches_.push_back({std::string(expression), {}});
  Refresh();
}

void TDebugForm::ChangeWatch(int row, std::string_view expression) {
  // Row == count stands for the empty last row: changing it adds a new watch. An empty expression
  // leaves an existing row as it was rather than deleting it.
  if (row < 0 || row > static_cast<int>(watches_.size())) return;
  if (row == static_cast<int>(watches_.size())) return AddWatch(expression);
  if (expression.empty()) return;
  watches_[static_cast<std::size_t>(row)].expression = std::string(expression);
  Refresh();
}

void TDebugForm::DeleteWatch(int row) {
  if (row < 0 || row >= static_cast<int>(watches_.size())) return;
  watches_.erase(watches_.begin() + row);
  Refresh();
}

void TDebugForm::ClearWatches() {
  watches_.clear();
  Refresh();
}

bool TDebugForm::LoadWatches(const std::string& file) {
  // Loaded watches are appended to the ones already present; a trailing CR is stripped so files
  // with CRLF line ends load the same.
  std::vector<std::uint8_t> bytes;
  if (!PlatformReadFile(file, bytes)) return false;
  std::istringstream text(std::string(bytes.begin(), bytes.end()));
  for (std::string line; std::getline(text, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // An empty line would look like the empty last row: it is left out.
    if (!line.empty()) watches_.push_back({std::move(line), {}});
  }
  Refresh();
  return true;
}

bool TDebugForm::SaveWatches(const std::string& file) const {
  std::string text;
  // Every expression, the last included, ends with CRLF, which LoadWatches strips back off.
  for (const RDebugWatch& w : watches_) text += w.expression + "\r\n";
  return PlatformWriteFile(file, reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
}

// --- Code, speed and the information windows ----------------------------------------

bool TDebugForm::ExecuteCode(std::string_view code) {
  // True is returned once the code compiles, whatever the evaluation then does; the result is
  // discarded.
  CCode program(code, false);
  if (!program.Compile()) {
    ClearCompileError();
    return false;
  }
  InstancePtr temporary = MakeScratchInstance();
  RValue result;
  Evaluate(temporary.get(), temporary.get(), &program, result);
  ClearCompileError();
  return true;
}

void TDebugForm::SetSpeed(std::string_view answer) {
  std::int32_t speed = 0;
  // An answer that is not an integer, or the absence of a room, leaves the speed unchanged.
  if (!MessageInteger(answer, speed)) return;
  if (CRoom* room = g_current_room) room->speed = speed;
}

void TDebugForm::ShowGlobal() {
  Made(global_, kGlobalTitle).visible = true;
  Refresh();
}

RDebugInfoWindow* TDebugForm::ShowLocal(std::string_view answer) {
  RDebugInfoWindow* window = nullptr;
  // A hidden local window is reused before a new one is made; once kMaxLocalWindows exist and all
  // are visible, null is returned.
  for (const auto& local : locals_)
    if (!local->visible) {
      window = local.get();
      break;
    }
  if (!window) {
    if (static_cast<int>(locals_.size()) >= kMaxLocalWindows) return nullptr;
    locals_.push_back(std::make_unique<RDebugInfoWindow>());
    window = locals_.back().get();
  }
  window->title = std::string(kLocalTitle) + std::string(answer);
  std::int32_t id = 0;
  // An integer answer selects an instance by id; any other text selects by object name with an id
  // of -1.
  if (MessageInteger(answer, id)) {
    window->instance_id = id;
    window->object_name = std::string(kNoName);
  } else {
    window->instance_id = -1;
    window->object_name = std::string(answer);
  }
  window->visible = true;
  Refresh();
  return window;
}

void TDebugForm::ShowInstances() {
  Made(instances_, kInstancesTitle).visible = true;
  Refresh();
}

// Messages are not recomputed, so showing them needs no Refresh.
void TDebugForm::ShowMessages() { Made(messages_, kMessagesTitle).visible = true; }

void TDebugForm::AddMessage(std::string_view text) {
  RDebugInfoWindow& window = Made(messages_, kMessagesTitle);
  window.lines.emplace_back(text);
  // An empty line follows each message to separate it from the next.
  window.lines.emplace_back();
}

RDebugInfoWindow* TDebugForm::LocalTitled(std::string_view title) const {
  // The first window with that exact title is returned when several share it.
  for (const auto& local : locals_)
    if (local->title == title) return local.get();
  return nullptr;
}

// --- Refresh ------------------------------------------------------------------------------

void TDebugForm::RefreshStatus() {
  const CRoom* room = g_current_room;
  fps_text_ = std::to_string(g_run.fps) + " fps";
  instances_text_ = std::to_string(room ? room->active.size() : 0) + " inst";
  mouse_text_ = "mouse id: " + MouseId();
}

void TDebugForm::Refresh() {
  RefreshStatus();
  // Watches are evaluated on every refresh, even when no window is visible; a watch that does not
  // compile shows kCompileError instead of a value.
  for (RDebugWatch& watch : watches_) {
    CCode code(watch.expression, true);
    if (!code.Compile()) {
      ClearCompileError();
      watch.value = std::string(kCompileError);
      continue;
    }
    InstancePtr temporary = MakeScratchInstance();
    RValue value;
    Evaluate(temporary.get(), temporary.get(), &code, value);
    ClearCompileError();
    watch.value = DebugValueText(value);
  }
  // Hidden windows keep their old lines until they are shown and refreshed again.
  if (global_ && global_->visible) FillGlobal(*global_);
  for (const auto& local : locals_)
    if (local->visible) FillLocal(*local);
  if (instances_ && instances_->visible) FillInstances(*instances_);
}

void TDebugForm::FillGlobal(RDebugInfoWindow& window) const {
  // Built-ins are read through a scratch instance; the global list comes last, after the
  // separators.
  InstancePtr temporary = MakeScratchInstance();
  CInstance* inst = temporary.get();
  std::vector<std::string>& lines = window.lines;
  lines.clear();
  AddBuiltinLines(lines, inst,
                  {"mouse_x", "mouse_y", "mouse_button", "mouse_lastbutton", "keyboard_key",
                   "keyboard_lastkey", "keyboard_lastchar", "keyboard_string"});
  lines.push_back(kUnderscores);
  AddBuiltinLines(lines, inst,
                  {"score", "lives", "health", "room", "room_width", "room_height", "room_speed",
                   "room_persistent", "cursor_sprite"});
  lines.push_back(kUnderscores);
  AddBuiltinLines(lines, inst,
                  {"working_directory", "temp_directory", "program_directory", "secure_mode",
                   "error_occurred", "error_last"});
  lines.push_back(kUnderscores);
  AddVariableLines(lines, GlobalVariables());
}

void TDebugForm::FillLocal(RDebugInfoWindow& window) const {
  std::vector<std::string>& lines = window.lines;
  lines.clear();
  CInstance* found = nullptr;
  if (const CRoom* room = g_current_room)
    for (const InstancePtr& inst : room->active) {
      if (inst->destroyed) continue;
      // The first live instance whose id or object name matches is shown; none matching gives the
      // single kNoInstance line.
      if (inst->id == window.instance_id ||
          ResourceName(ResourceKind::Object, inst->object_index) == window.object_name) {
        found = inst.get();
        break;
      }
    }
  if (!found) {
    lines.emplace_back(kNoInstance);
    return;
  }
  AddBuiltinLines(lines, found,
                  {"x", "y", "direction", "speed", "hspeed", "vspeed", "friction", "gravity",
                   "gravity_direction"});
  lines.push_back(kUnderscores);
  AddBuiltinLines(
      lines, found,
      {"id", "object_index", "sprite_index", "image_index", "image_single", "image_speed",
       "image_scale", "mask_index", "solid", "visible", "persistent", "depth"});
  lines.push_back(kUnderscores);
  AddBuiltinLines(lines, found, {"path_index", "path_position", "path_orientation", "path_scale"});
  lines.push_back(kUnderscores);
  // An instance without a locals list shows only the built-in groups.
  if (found->locals) AddVariableLines(lines, *found->locals);
}

void TDebugForm::FillInstances(RDebugInfoWindow& window) const {
  std::vector<std::string>& lines = window.lines;
  lines.clear();
  lines.emplace_back("   Id     Object Name    Sprite Name");
  lines.emplace_back(36, '_');
  const CRoom* room = g_current_room;
  if (!room) return;
  for (const InstancePtr& inst : room->active) {
    if (inst->destroyed) continue;
    const std::string& object = ResourceName(ResourceKind::Object, inst->object_index);
    const std::string& sprite = ResourceName(ResourceKind::Sprite, inst->sprite_index);
    // The first snprintf only measures; the second writes into a string of that length. Passing
    // size + 1 lets the terminating zero fall in the string's own terminator slot, so all n
    // characters are kept. %14s sets a minimum width, so longer names are not cut.
    const int n =
        std::snprintf(nullptr, 0, "%6d %14s %14s", inst->id, object.c_str(), sprite.c_str());
    std::string line(static_cast<std::size_t>(std::max(n, 0)), ' ');
    std::snprintf(line.data(), line.size() + 1, "%6d %14s %14s", inst->id, object.c_str(),
                  sprite.c_str());
    lines.push_back(std::move(line));
  }
}

// --- The window in the program ----------------------------------------------------------------

void DebugFormCreate() {
  // A second call is a no-op, so the hooks are installed once.
  if (g_debug_form) return;
  g_debug_form = std::make_unique<TDebugForm>();
  // The hooks reach the form through g_debug_form, which is set on the line above and so is live
  // whenever the main loop calls them.
  g_run_debug = RunDebug{
      .between_steps =
          [] {
            DebugRunScript();
            DebugViewTick();
          },
      .after_step = [] { g_debug_form->Refresh(); },
      .message = [](std::string_view text) { g_debug_form->AddMessage(text); },
  };
}

TDebugForm* DebugForm() { return g_debug_form.get(); }
