// The global built-in variables of the simulation (the run state, the current
// room's settings, backgrounds and views, input, caption, time), registered
// in the order that gives each its identifier; the game-code layer supplies
// the script arguments, the event being run and the error state.
#include "functions/Function_Variables.h"

#include <chrono>
#include <ctime>
#include <filesystem>
#include <string>
#include <type_traits>
#include <utility>

#include "code/Code_Error.h"
#include "code/Variable_BuiltIn.h"
#include "code/Variable_Code.h"
#include "data/Background_Class.h"
#include "data/Option_Main.h"
#include "data/Room_Class.h"
#include "graphics/Room_Draw_State.h"
#include "platform/Platform_System.h"
#include "platform/Platform_Temp.h"
#include "run/Event_Main.h"
#include "run/IO_State.h"
#include "run/Instance_Class.h"
#include "run/Object_Lists.h"
#include "run/Run_Main.h"
#include "run/Variable_Instance.h"

namespace {

// Registers with a setter and the writable flag set; Ro below passes no setter and false, so
// script writes to those names have nowhere to go.
void Rw(const char* name, VariableGetter get, VariableSetter set) {
  RegisterBuiltinVariable(name, get, set, true);
}
void Ro(const char* name, VariableGetter get) { RegisterBuiltinVariable(name, get, nullptr, false); }

// The helpers always return true, so a getter can fill its result and report success in one return
// expression.
bool Real(RValue& out, double v) {
  out.SetReal(v);
  return true;
}
bool String(RValue& out, RString s) {
  out.SetString(std::move(s));
  return true;
}

// --- The run state -----------------------------------------------------------

bool SetRoom(CInstance*, int, const RValue& value) {
  // The setter does not store g_run.room itself; it hands the value, through VariableInt, to
  // GotoRoomRequest.
  GotoRoomRequest(VariableInt(value));
  return true;
}

bool SetLives(CInstance*, int, const RValue& value) {
  // Goes through SetLivesValue, so a script assignment fires the no-more-lives event just as the
  // actions that change lives do.
  SetLivesValue(VariableInt(value));
  return true;
}
bool SetHealth(CInstance*, int, const RValue& value) {
  // Unlike lives, health keeps the raw real with no integer conversion.
  SetHealthValue(value.real);
  return true;
}

bool SetTransitionSteps(CInstance*, int, const RValue& value) {
  const int steps = VariableInt(value);
  // Anything below 1 is stored as 1; for example, 0 or -5 both store 1.
  g_room_draw.transition_steps = steps < 1 ? 1 : steps;
  return true;
}

// The folder of the executable without a trailing separator.
std::string ProgramDirectory() {
  // The executable's path minus its last component; the loop below strips any separators still
  // left at the end, so a program in a root folder such as "/" gives an empty string.
  std::string folder = std::filesystem::path(PlatformProgramPath()).parent_path().string();
  while (!folder.empty() && (folder.back() == '/' || folder.back() == '\\')) folder.pop_back();
  return folder;
}

std::string WorkingDirectory() {
  // The non-throwing overload: if the current path cannot be read, the variable reads as an empty
  // string instead of raising an exception.
  std::error_code error;
  const std::filesystem::path folder = std::filesystem::current_path(error);
  return error ? std::string() : folder.string();
}

// --- The current room --------------------------------------------------------

// Without a current room the room's variables read 0 (or "") and writes are
// ignored.
CRoom* Room() { return g_current_room; }

bool GetInstanceCount(CInstance*, int, RValue& out) {
  return Real(out, Room() ? static_cast<double>(Room()->active.size()) : 0.0);
}
// The id at a position of the active list (destroyed instances included, as
// instance_count counts them); noone outside the list.
bool GetInstanceId(CInstance*, int index, RValue& out) {
  // index is the array index written after the variable name in script; negative or past-the-end
  // positions both give TARGET_NOONE.
  const CRoom* room = Room();
  if (!room || index < 0 || static_cast<std::size_t>(index) >= room->active.size())
    return Real(out, TARGET_NOONE);
  return Real(out, room->active[static_cast<std::size_t>(index)]->id);
}

bool SetRoomCaption(CInstance*, int, const RValue& value) {
  // With no current room the text is dropped, yet the assignment still reports success.
  if (CRoom* room = Room()) room->caption = value.str.str();
  return true;
}

// A speed that rounds to 0 or less is refused: the error goes through the
// plain channel and the assignment fails.
bool SetRoomSpeed(CInstance*, int, const RValue& value) {
  const int speed = VariableInt(value);
  // The check comes before the room lookup, so a bad speed is refused even when there is no
  // current room.
  if (speed <= 0) {
    ReportError("Trying to set the room speed to a value <= 0.", false);
    return false;
  }
  if (CRoom* room = Room()) room->speed = speed;
  return true;
}

// Plain room fields, by member.
template <int CRoom::*F>
bool GetRoomInt(CInstance*, int, RValue& out) {
  return Real(out, Room() ? Room()->*F : 0);
}
template <int CRoom::*F>
bool SetRoomInt(CInstance*, int, const RValue& value) {
  if (CRoom* room = Room()) room->*F = VariableInt(value);
  return true;
}
template <bool CRoom::*F>
bool GetRoomBool(CInstance*, int, RValue& out) {
  // Short-circuits, so with no room the field is never read and the result is 0.
  return Real(out, Room() && Room()->*F ? 1.0 : 0.0);
}
template <bool CRoom::*F>
bool SetRoomBool(CInstance*, int, const RValue& value) {
  if (CRoom* room = Room()) room->*F = VariableBool(value);
  return true;
}

// Background layers and views: arrays over the room's eight of each.
template <class T, T* (CRoom::*Element)(int), int N>
T* ElementOf(int index) {
  CRoom* room = Room();
  // The script index goes through VariableElement with the element count N before the room's
  // accessor picks the layer or view.
  return room ? (room->*Element)(VariableElement(index, N)) : nullptr;
}
// N is kRoomLayers for backgrounds and kRoomViews for views.
CBack* LayerOf(int index) { return ElementOf<CBack, &CRoom::Layer, kRoomLayers>(index); }
CView* ViewOf(int index) { return ElementOf<CView, &CRoom::View, kRoomViews>(index); }

template <class T, T* (*Of)(int), class V, V T::*F>
bool GetField(CInstance*, int index, RValue& out) {
  const T* element = Of(index);
  // Every field type is read out as a double, so a bool field reads as 1 or 0.
  return Real(out, element ? static_cast<double>(element->*F) : 0.0);
}
template <class T, T* (*Of)(int), class V, V T::*F>
bool SetField(CInstance*, int index, const RValue& value) {
  if (T* element = Of(index)) {
    // The conversion is chosen by the field's type at compile time: bool fields go through
    // VariableBool and int fields through VariableInt, while double fields take value.real
    // unchanged. For example, background_x = 2.7 stores 2.7, but view_xview = 2.7 is converted by
    // VariableInt.
    if constexpr (std::is_same_v<V, bool>)
      element->*F = VariableBool(value);
    else if constexpr (std::is_same_v<V, int>)
      element->*F = VariableInt(value);
    else
      element->*F = value.real;
  }
  return true;
}

template <class V, V CBack::*F>
void Background(const char* name) {
  // Building the getter and setter from the same field pointer keeps each pair reading and writing
  // the same member.
  Rw(name, &GetField<CBack, &LayerOf, V, F>, &SetField<CBack, &LayerOf, V, F>);
}
template <class V, V CView::*F>
void View(const char* name) {
  Rw(name, &GetField<CView, &ViewOf, V, F>, &SetField<CView, &ViewOf, V, F>);
}

// The size of the layer's background resource; 0 when there is none.
template <int CBackground::*F>
bool GetBackgroundSize(CInstance*, int index, RValue& out) {
  const CBack* layer = LayerOf(index);
  // layer->background is the layer's resource index; when GetBackground finds no resource for it,
  // or there is no layer, the size reads 0.
  const CBackground* background = layer ? GetBackground(layer->background) : nullptr;
  return Real(out, background ? background->*F : 0);
}

// --- Input -------------------------------------------------------------------

// The keys accept 0..255 and the buttons 1..3; other values are ignored.
template <int RInputState::*F, int Low, int High>
bool SetInputInt(CInstance*, int, const RValue& value) {
  const int v = VariableInt(value);
  // The setter still returns true, so an out-of-range value is dropped silently rather than
  // failing the assignment.
  if (v >= Low && v <= High) g_input.*F = v;
  return true;
}
template <int RInputState::*F>
bool GetInputInt(CInstance*, int, RValue& out) {
  return Real(out, g_input.*F);
}

bool GetLastChar(CInstance*, int, RValue& out) {
  // Always a one-character string built from the stored byte, even when that byte is '\0'.
  return String(out, RString(std::string_view(&g_input.keyboard_lastchar, 1)));
}
// Takes the first character; an empty string changes nothing.
bool SetLastChar(CInstance*, int, const RValue& value) {
  if (!value.str.empty()) g_input.keyboard_lastchar = value.str[0];
  return true;
}

// --- Drawing state -------------------------------------------------------------

template <bool RRoomDrawState::*F>
bool GetDrawBool(CInstance*, int, RValue& out) {
  return Real(out, g_room_draw.*F ? 1.0 : 0.0);
}
template <bool RRoomDrawState::*F>
bool SetDrawBool(CInstance*, int, const RValue& value) {
  g_room_draw.*F = VariableBool(value);
  // Only show_score marks score_explicit; writes to show_lives and show_health leave it unchanged.
  if (F == &RRoomDrawState::show_score) g_room_draw.score_explicit = true;
  return true;
}
template <RString RRoomDrawState::*F>
bool GetDrawString(CInstance*, int, RValue& out) {
  return String(out, g_room_draw.*F);
}
template <RString RRoomDrawState::*F>
bool SetDrawString(CInstance*, int, const RValue& value) {
  g_room_draw.*F = value.str;
  return true;
}

// --- Time ----------------------------------------------------------------------

// Milliseconds on the steady clock, which counts from the system's start.
bool GetCurrentTime(CInstance*, int, RValue& out) {
  const auto since_start = std::chrono::steady_clock::now().time_since_epoch();
  // Whole milliseconds as a double; the difference between two reads gives the elapsed time.
  return Real(out, static_cast<double>(
                       std::chrono::duration_cast<std::chrono::milliseconds>(since_start).count()));
}

// One field of the local date and time.
template <int std::tm::*F, int Add>
bool GetDateField(CInstance*, int, RValue& out) {
  // Each read samples the clock anew, so reading current_minute and then current_second separately
  // can straddle a minute boundary.
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  // Add turns the std::tm conventions into script values. tm_year counts years since 1900, so 1900
  // is added to give the full year. tm_mon runs 0..11 and becomes 1..12. tm_wday runs 0..6 from
  // Sunday and becomes 1..7.
  return Real(out, local.*F + Add);
}

}  // namespace

void RegisterGlobalVariables() {
  // The argument variables come first and the code-state variables last (at the end of this
  // function); both calls are part of the registration order.
  RegisterArgumentVariables();

  Rw("room", [](CInstance*, int, RValue& out) { return Real(out, g_run.room); }, &SetRoom);
  // room_first and room_last are read-only and are computed on each read.
  Ro("room_first", [](CInstance*, int, RValue& out) { return Real(out, FirstRoom()); });
  Ro("room_last", [](CInstance*, int, RValue& out) { return Real(out, LastRoom()); });
  // transition_kind stores any integer without a range check.
  Rw("transition_kind", [](CInstance*, int, RValue& out) { return Real(out, g_run.transition_kind); },
     [](CInstance*, int, const RValue& v) {
       g_run.transition_kind = VariableInt(v);
       return true;
     });
  Rw("transition_steps",
     [](CInstance*, int, RValue& out) { return Real(out, g_room_draw.transition_steps); },
     &SetTransitionSteps);
  Rw("score", [](CInstance*, int, RValue& out) { return Real(out, g_run.score); },
     [](CInstance*, int, const RValue& v) {
       g_run.score = VariableInt(v);
       return true;
     });
  Rw("lives", [](CInstance*, int, RValue& out) { return Real(out, g_run.lives); }, &SetLives);
  Rw("health", [](CInstance*, int, RValue& out) { return Real(out, g_run.health); }, &SetHealth);
  Ro("game_id", [](CInstance*, int, RValue& out) { return Real(out, g_game_id); });
  // The three folder variables are recomputed on every read rather than cached.
  Ro("working_directory", [](CInstance*, int, RValue& out) { return String(out, WorkingDirectory()); });
  Ro("temp_directory", [](CInstance*, int, RValue& out) { return String(out, TempFolder()); });
  Ro("program_directory", [](CInstance*, int, RValue& out) { return String(out, ProgramDirectory()); });
  Ro("instance_count", &GetInstanceCount);
  Ro("instance_id", &GetInstanceId);

  Ro("room_width", &GetRoomInt<&CRoom::width>);
  Ro("room_height", &GetRoomInt<&CRoom::height>);
  Rw("room_caption",
     [](CInstance*, int, RValue& out) { return String(out, Room() ? RString(Room()->caption) : RString()); },
     &SetRoomCaption);
  // The getter is the generic room integer; only the setter is specific, because it refuses speeds
  // of 0 or below.
  Rw("room_speed", &GetRoomInt<&CRoom::speed>, &SetRoomSpeed);
  Rw("room_persistent", &GetRoomBool<&CRoom::persistent>, &SetRoomBool<&CRoom::persistent>);
  Rw("background_color", &GetRoomInt<&CRoom::background_color>, &SetRoomInt<&CRoom::background_color>);
  Rw("background_showcolor", &GetRoomBool<&CRoom::show_background_color>,
     &SetRoomBool<&CRoom::show_background_color>);

  Background<bool, &CBack::visible>("background_visible");
  Background<bool, &CBack::foreground>("background_foreground");
  Background<int, &CBack::background>("background_index");
  Background<double, &CBack::x>("background_x");
  Background<double, &CBack::y>("background_y");
  // The two size variables come from the background resource rather than the layer, so they have
  // no setter.
  Ro("background_width", &GetBackgroundSize<&CBackground::width>);
  Ro("background_height", &GetBackgroundSize<&CBackground::height>);
  Background<bool, &CBack::htiled>("background_htiled");
  Background<bool, &CBack::vtiled>("background_vtiled");
  Background<double, &CBack::xscale>("background_xscale");
  Background<double, &CBack::yscale>("background_yscale");
  Background<double, &CBack::hspeed>("background_hspeed");
  Background<double, &CBack::vspeed>("background_vspeed");
  Background<double, &CBack::alpha>("background_alpha");
  Background<int, &CBack::blend>("background_blend");

  // views_enabled is one room-wide flag, not indexed per view like the view_ variables that
  // follow.
  Rw("view_enabled", &GetRoomBool<&CRoom::views_enabled>, &SetRoomBool<&CRoom::views_enabled>);
  Ro("view_current", [](CInstance*, int, RValue& out) { return Real(out, g_room_draw.view_current); });
  View<bool, &CView::visible>("view_visible");
  View<int, &CView::xview>("view_xview");
  View<int, &CView::yview>("view_yview");
  View<int, &CView::wview>("view_wview");
  View<int, &CView::hview>("view_hview");
  View<int, &CView::xport>("view_xport");
  View<int, &CView::yport>("view_yport");
  View<int, &CView::wport>("view_wport");
  View<int, &CView::hport>("view_hport");
  View<double, &CView::angle>("view_angle");
  View<int, &CView::hborder>("view_hborder");
  View<int, &CView::vborder>("view_vborder");
  View<int, &CView::hspeed>("view_hspeed");
  View<int, &CView::vspeed>("view_vspeed");
  View<int, &CView::object>("view_object");

  // The mouse position is read-only; the button and key variables below are writable within their
  // ranges.
  Ro("mouse_x", &GetInputInt<&RInputState::mouse_x>);
  Ro("mouse_y", &GetInputInt<&RInputState::mouse_y>);
  Rw("mouse_button", &GetInputInt<&RInputState::mouse_button>,
     &SetInputInt<&RInputState::mouse_button, 1, 3>);
  Rw("mouse_lastbutton", &GetInputInt<&RInputState::mouse_lastbutton>,
     &SetInputInt<&RInputState::mouse_lastbutton, 1, 3>);
  Rw("keyboard_key", &GetInputInt<&RInputState::keyboard_key>,
     &SetInputInt<&RInputState::keyboard_key, 0, 255>);
  Rw("keyboard_lastkey", &GetInputInt<&RInputState::keyboard_lastkey>,
     &SetInputInt<&RInputState::keyboard_lastkey, 0, 255>);
  Rw("keyboard_lastchar", &GetLastChar, &SetLastChar);
  Rw("keyboard_string", [](CInstance*, int, RValue& out) { return String(out, g_input.keyboard_string); },
     [](CInstance*, int, const RValue& v) {
       // Stored through str(), the conversion the room caption setter also uses.
       g_input.keyboard_string = v.str.str();
       return true;
     });
  Rw("cursor_sprite", [](CInstance*, int, RValue& out) { return Real(out, g_run.cursor_sprite); },
     [](CInstance*, int, const RValue& v) {
       g_run.cursor_sprite = VariableInt(v);
       return true;
     });

  Rw("show_score", &GetDrawBool<&RRoomDrawState::show_score>, &SetDrawBool<&RRoomDrawState::show_score>);
  Rw("show_lives", &GetDrawBool<&RRoomDrawState::show_lives>, &SetDrawBool<&RRoomDrawState::show_lives>);
  Rw("show_health", &GetDrawBool<&RRoomDrawState::show_health>,
     &SetDrawBool<&RRoomDrawState::show_health>);
  Rw("caption_score", &GetDrawString<&RRoomDrawState::caption_score>,
     &SetDrawString<&RRoomDrawState::caption_score>);
  Rw("caption_lives", &GetDrawString<&RRoomDrawState::caption_lives>,
     &SetDrawString<&RRoomDrawState::caption_lives>);
  Rw("caption_health", &GetDrawString<&RRoomDrawState::caption_health>,
     &SetDrawString<&RRoomDrawState::caption_health>);

  Ro("fps", [](CInstance*, int, RValue& out) { return Real(out, g_run.fps); });
  Ro("current_time", &GetCurrentTime);
  Ro("current_year", &GetDateField<&std::tm::tm_year, 1900>);
  Ro("current_month", &GetDateField<&std::tm::tm_mon, 1>);
  Ro("current_day", &GetDateField<&std::tm::tm_mday, 0>);
  Ro("current_weekday", &GetDateField<&std::tm::tm_wday, 1>);
  Ro("current_hour", &GetDateField<&std::tm::tm_hour, 0>);
  Ro("current_minute", &GetDateField<&std::tm::tm_min, 0>);
  Ro("current_second", &GetDateField<&std::tm::tm_sec, 0>);

  RegisterCodeStateVariables();
}

// A further change between values of 0 or below performs nothing: the event
// marks the moment the last life (or the last health) is lost.
void SetLivesValue(int lives) {
  // The old value is kept so that only a crossing from above 0 counts. For example, 1 to 0 fires
  // the event, 0 to -1 does not, and 3 to 0 fires it again. The new value is stored before the
  // event runs, so handlers already see it.
  const int old = g_run.lives;
  g_run.lives = lives;
  if (old > 0 && lives <= 0) PerformEventForAll(ev_other, ev_no_more_lives);
}

void SetHealthValue(double health) {
  const double old = g_run.health;
  g_run.health = health;
  // Written as !(health > 0) rather than health <= 0, so a NaN stored over a positive health also
  // counts as reaching zero and fires the event.
  if (old > 0 && !(health > 0)) PerformEventForAll(ev_other, ev_no_more_health);
}
