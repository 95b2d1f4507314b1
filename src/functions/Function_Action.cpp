// The action library: the functions the drag-and-drop actions of objects and
// time lines call. Each reads its arguments as the action stored them and,
// where the action offers it, the relative flag of the running action
// (argument_relative): a position pair is then an offset from self and a
// value is added to the current one. The work itself is done by the families
// that own it; an action reaches their functions through the registry.
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "code/Code_Arguments.h"
#include "code/Code_Error.h"
#include "code/Code_Exec.h"
#include "code/Code_Function.h"
#include "code/Code_Operator.h"
#include "code/Code_Random.h"
#include "data/Background_Class.h"
#include "data/Option_Main.h"
#include "data/Room_Class.h"
#include "data/Sprite_Main.h"
#include "functions/Function_Families.h"
#include "functions/Function_Variables.h"
#include "graphics/Graphics_Draw.h"
#include "graphics/Room_Draw_State.h"
#include "particles/Particle_System.h"
#include "platform/Platform_Files.h"
#include "platform/Platform_Path.h"
#include "platform/Platform_Process.h"
#include "run/Event_Main.h"
#include "run/IO_Main.h"
#include "run/IO_State.h"
#include "run/Instance_Class.h"
#include "run/Object_Lists.h"
#include "run/Run_Main.h"
#include "run/Run_Resources.h"
#include "sound/Sound_Class.h"

namespace {

// The unnamed int is the argument count; each handler reads only the args slots set by its count
// in kActionFunctions, and other is passed on to the functions it calls.
#define FN(name)                                                                      \
  void name([[maybe_unused]] CInstance* self, [[maybe_unused]] CInstance* other, int, \
            [[maybe_unused]] RValue& result, [[maybe_unused]] RValue* args)

// ---- Reaching the other families -----------------------------------------------

// The registry position of another family's function, looked up once per
// call site (the registry is complete before any action runs).
#define BUILTIN(name)                                 \
  ([] {                                               \
    static const int id = BuiltinFunctionIndex(name); \
    return id;                                        \
  }())

// These overloads let Call take reals and RValues alike: a double is wrapped as a real value, and
// an RValue is returned as it is.
RValue ToValue(double v) { return RValue::Real(v); }
RValue ToValue(const RValue& v) { return v; }

// Calls built-in function `id` with self and other and these arguments.
template <class... T>
RValue Call(int id, CInstance* self, CInstance* other, const T&... values) {
  // The array has one slot more than there are values, so a call with no values still builds a
  // valid non-empty array to pass.
  RValue args[sizeof...(T) + 1] = {ToValue(values)...};
  RValue result;
  // The static id inside BUILTIN is fixed by its first lookup; an id below 0 calls nothing, and
  // Call then returns a default-constructed result.
  if (id >= 0) BuiltinFunction(id).handler(self, other, sizeof...(T), result, args);
  return result;
}

// ---- Arguments -------------------------------------------------------------------

bool Relative() { return g_argument_relative; }
// A reads argument i as a plain real, without the relative offset that X, Y and Value apply.
double A(const RValue* args, int i) { return ArgReal(args[i]); }
// A position, offset from self's when the action is relative.
double X(CInstance* self, const RValue& v) {
  // Without self there is no offset even when the action is relative; for example, relative with
  // self at x 100 and an argument of 20 gives 120.
  return ArgReal(v) + (Relative() && self ? self->x : 0);
}
double Y(CInstance* self, const RValue& v) {
  return ArgReal(v) + (Relative() && self ? self->y : 0);
}
// A new value: the argument, or the argument added to the current value.
double Value(double current, const RValue& v) {
  // For example, relative with a current value of 4 and an argument of -1 gives 3, while
  // non-relative gives -1.
  return Relative() ? current + ArgReal(v) : ArgReal(v);
}

// The comparing tests: 1 smaller, 2 larger, any other code equality.
bool Compare(double value, double against, int op) {
  // For example, Compare(3, 5, 1) is true, Compare(3, 5, 2) is false, and Compare(3, 5, 0) is
  // false; op 0 and every unknown code test equality.
  if (op == 1) return value < against;
  if (op == 2) return value > against;
  return value == against;
}

// Tests answer with the real 1 or 0 placed in result.
void Answer(RValue& result, bool yes) { result.SetReal(yes ? 1 : 0); }

// Handler for the registered actions that have no effect; it leaves result untouched.
FN(F_Nothing) {}

// ---- Movement --------------------------------------------------------------------

// Gives self the sprite; a sprite that does not exist is reported and
// changes nothing.
bool SetInstanceSprite(CInstance* self, const RValue& sprite) {
  // Callers check self before calling, so self is never null here.
  const int index = ArgInt32(sprite);
  if (!GetSprite(index)) {
    ReportActionError("Setting instance to non-existing sprite: " + std::to_string(index), false);
    return false;
  }
  self->SetSpriteIndex(index);
  return true;
}

FN(F_ActionSetSprite) {
  if (!self || !SetInstanceSprite(self, args[0])) return;
  const double scale = A(args, 1);
  // A scale of 0 or less keeps the current scales; a positive one sets both axes to it.
  if (scale > 0) {
    self->SetImageXscale(scale);
    self->SetImageYscale(scale);
  }
}

// The nine keys of a movement pattern, read from the bottom row of a keypad;
// the middle one (index 4) stops.
constexpr double kPatternDirection[9] = {225, 270, 315, 180, 0, 0, 135, 90, 45};

FN(F_ActionMove) {
  if (!self) return;
  const std::string_view pattern = ArgString(args[0]);
  // Exactly nine characters, one per key, are required; any other argument is reported and changes
  // nothing.
  if (!args[0].IsString() || pattern.size() != 9) {
    ReportActionError("Wrong argument to action_move().", false);
    return;
  }
  // A pattern with no '1' changes nothing, not even the speed; this check also guarantees that the
  // random pick below terminates.
  if (pattern.find('1') == std::string_view::npos) return;
  // The speed is set before the direction is picked, so the middle key's stop still overrides it.
  self->SetSpeed(Value(self->speed, args[1]));
  // The pick is drawn again until it lands on a '1'; for "000000001" only index 8 can be taken,
  // and the direction becomes 45.
  std::uint32_t pick = RandomBelow(9);
  while (pattern[pick] != '1') pick = RandomBelow(9);
  // The middle key zeroes both direction and speed, whatever speed the argument set.
  if (pick == 4) {
    self->SetDirection(0);
    self->SetSpeed(0);
    return;
  }
  self->SetDirection(kPatternDirection[pick]);
}

FN(F_ActionSetMotion) {
  if (!self) return;
  // When relative, the direction and speed are added as a vector by motion_add; otherwise they
  // replace the current ones.
  if (Relative()) {
    Call(BUILTIN("motion_add"), self, other, args[0], args[1]);
    return;
  }
  self->SetDirection(A(args, 0));
  self->SetSpeed(A(args, 1));
}

FN(F_ActionSetHspeed) {
  if (self) self->SetHspeed(Value(self->hspeed, args[0]));
}
FN(F_ActionSetVspeed) {
  if (self) self->SetVspeed(Value(self->vspeed, args[0]));
}
FN(F_ActionSetGravity) {
  if (!self) return;
  // Direction and strength each follow the relative flag on their own.
  self->gravity_direction = Value(self->gravity_direction, args[0]);
  self->gravity = Value(self->gravity, args[1]);
}
FN(F_ActionSetFriction) {
  if (self) self->friction = Value(self->friction, args[0]);
}
FN(F_ActionMovePoint) {
  // The target is offset by self's position when relative; the speed, args[2], never is.
  Call(BUILTIN("move_towards_point"), self, other, X(self, args[0]), Y(self, args[1]), args[2]);
}
FN(F_ActionMoveTo) {
  if (self) self->SetPosition(X(self, args[0]), Y(self, args[1]));
}
FN(F_ActionMoveStart) {
  if (self) self->SetPosition(self->xstart, self->ystart);
}
FN(F_ActionMoveRandom) { Call(BUILTIN("move_random"), self, other, args[0], args[1]); }
FN(F_ActionSnap) { Call(BUILTIN("move_snap"), self, other, args[0], args[1]); }

// An instance wraps only once it has left the room in the direction it moves,
// and is placed just outside the opposite side.
FN(F_ActionWrap) {
  // Without self or a current room there is nothing to wrap.
  if (!self || !g_current_room) return;
  // which is 0 for horizontal, 1 for vertical, and 2 for both.
  const int which = ArgInt32(args[0]);
  RSpriteShape shape;
  // Without a sprite shape the extra distance is 0, so the instance moves by exactly one room
  // width or height.
  const bool has_sprite = g_resources.sprite_shape(self->sprite_index, shape);
  if (which == 0 || which == 2) {
    const double w = has_sprite ? shape.width * self->image_xscale : 0;
    const double room = g_current_room->width;
    // Example: room width 640, sprite width 32 at scale 1, moving right at x 650 gives 650 - 640 -
    // 32 = -22, just left of the room; moving left at x -5 gives -5 + 640 + 32 = 667.
    if (self->hspeed < 0 && self->x < 0) self->SetPosition(self->x + room + w, self->y);
    if (self->hspeed > 0 && self->x >= room) self->SetPosition(self->x - room - w, self->y);
  }
  if (which == 1 || which == 2) {
    const double h = has_sprite ? shape.height * self->image_yscale : 0;
    const double room = g_current_room->height;
    if (self->vspeed < 0 && self->y < 0) self->SetPosition(self->x, self->y + room + h);
    if (self->vspeed > 0 && self->y >= room) self->SetPosition(self->x, self->y - room - h);
  }
}

FN(F_ActionReverseXdir) {
  if (self) self->SetHspeed(-self->hspeed);
}
FN(F_ActionReverseYdir) {
  if (self) self->SetVspeed(-self->vspeed);
}
FN(F_ActionMoveContact) {
  // An args[2] of 1 moves until contact with any instance; any other value stops only at solid
  // ones.
  if (ArgInt32(args[2]) == 1)
    Call(BUILTIN("move_contact_all"), self, other, args[0], args[1]);
  else
    Call(BUILTIN("move_contact_solid"), self, other, args[0], args[1]);
}
FN(F_ActionBounce) {
  // The flag is compared as a real, so only exactly 1 bounces against all instances.
  if (ArgReal(args[1]) == 1)
    Call(BUILTIN("move_bounce_all"), self, other, args[0]);
  else
    Call(BUILTIN("move_bounce_solid"), self, other, args[0]);
}
FN(F_ActionPath) { Call(BUILTIN("path_start"), self, other, args[0], args[1], args[2], args[3]); }
FN(F_ActionPathEnd) { Call(BUILTIN("path_end"), self, other); }
FN(F_ActionPathPosition) {
  if (!self) return;
  const double p = Value(self->path_position, args[0]);
  // The new position is clamped to the path's 0..1 span; for example, relative 0.8 plus 0.5 gives
  // 1.3, which is set as 1.
  self->SetPathPosition(p < 0 ? 0 : p > 1 ? 1 : p);
}
FN(F_ActionPathSpeed) {
  if (self) self->path_speed = Value(self->path_speed, args[0]);
}
FN(F_ActionLinearStep) {
  // The step's answer becomes the action's result; only the target is offset when relative, and
  // the two further arguments pass unchanged.
  result = Call(BUILTIN("mp_linear_step"), self, other, X(self, args[0]), Y(self, args[1]), args[2],
                args[3]);
}
FN(F_ActionPotentialStep) {
  result = Call(BUILTIN("mp_potential_step"), self, other, X(self, args[0]), Y(self, args[1]),
                args[2], args[3]);
}

// ---- Objects, sprites and sounds ---------------------------------------------

FN(F_ActionKillObject) { Call(BUILTIN("instance_destroy"), self, other); }
FN(F_ActionCreateObject) {
  // The object index goes last, after the possibly offset position, in instance_create's
  // arguments.
  Call(BUILTIN("instance_create"), self, other, X(self, args[1]), Y(self, args[2]), args[0]);
}

// Creates an instance and sets its motion before its create event runs.
void CreateMoving(int object, double x, double y, double speed, double direction) {
  // A missing object is reported; a missing current room silently creates nothing.
  if (!g_resources.object_exists(object)) {
    ReportActionError("Creating instance for non-existing object: " + std::to_string(object),
                      false);
    return;
  }
  if (!g_current_room) return;
  // Speed and direction are set before PerformEvent runs the create event, so that event sees the
  // motion and can still change it.
  CInstance* inst = CreateInstance(*g_current_room, object, x, y);
  inst->SetSpeed(speed);
  inst->SetDirection(direction);
  PerformEvent(inst, inst, object, ev_create, 0);
}

FN(F_ActionCreateObjectMotion) {
  CreateMoving(ArgInt32(args[0]), X(self, args[1]), Y(self, args[2]), A(args, 3), A(args, 4));
}
FN(F_ActionCreateObjectRandom) {
  bool any = false;
  // If none of the four objects exists the action ends here, which also keeps the redraw loop
  // below from running forever.
  for (int i = 0; i < 4; ++i) any = any || g_resources.object_exists(ArgInt32(args[i]));
  if (!any) return;
  // Picks are redrawn until one names an existing object, so each existing slot is equally likely;
  // with only args[0] and args[2] existing, each is taken half of the time.
  int pick = static_cast<int>(RandomBelow(4));
  while (!g_resources.object_exists(ArgInt32(args[pick]))) pick = static_cast<int>(RandomBelow(4));
  Call(BUILTIN("instance_create"), self, other, X(self, args[4]), Y(self, args[5]), args[pick]);
}
FN(F_ActionChangeObject) { Call(BUILTIN("instance_change"), self, other, args[0], args[1]); }
FN(F_ActionKillPosition) {
  Call(BUILTIN("position_destroy"), self, other, X(self, args[0]), Y(self, args[1]));
}
FN(F_ActionSpriteSet) {
  if (!self || !SetInstanceSprite(self, args[0])) return;
  // A negative frame argument keeps the current image_index; image_speed is set on every call.
  if (A(args, 1) >= 0) self->image_index = A(args, 1);
  self->image_speed = A(args, 2);
}
FN(F_ActionSpriteTransform) {
  if (!self) return;
  const int mirror = ArgInt32(args[3]);
  // mirror 1 flips horizontally, 2 vertically and 3 both, by negating the given scale; mirror 3
  // with scales 2 and 1 sets -2 and -1.
  self->SetImageXscale((mirror == 1 || mirror == 3) ? -A(args, 0) : A(args, 0));
  self->SetImageYscale((mirror == 2 || mirror == 3) ? -A(args, 1) : A(args, 1));
  self->SetImageAngle(A(args, 2));
}
FN(F_ActionSpriteColor) {
  if (!self) return;
  self->image_blend = ArgInt32(args[0]);
  self->image_alpha = A(args, 1);
}

bool SoundExists(const RValue& v) {
  // The sound family is asked through the registry with no instances passed.
  return ArgBool(Call(BUILTIN("sound_exists"), nullptr, nullptr, v));
}

FN(F_ActionSound) {
  if (!SoundExists(args[0])) {
    ReportActionError("Trying to play non-existing sound.", false);
    return;
  }
  // A true args[1] loops the sound; false plays it once.
  if (ArgBool(args[1]))
    Call(BUILTIN("sound_loop"), self, other, args[0]);
  else
    Call(BUILTIN("sound_play"), self, other, args[0]);
}
FN(F_ActionEndSound) {
  if (!SoundExists(args[0])) {
    ReportActionError("Trying to stop non-existing sound.", false);
    return;
  }
  Call(BUILTIN("sound_stop"), self, other, args[0]);
}
// The answer is whatever sound_isplaying returns.
FN(F_ActionIfSound) { result = Call(BUILTIN("sound_isplaying"), self, other, args[0]); }

// ---- Rooms, alarms, time lines and the game -----------------------------------

FN(F_ActionAnotherRoom) {
  // The transition kind is stored in the run state before room_goto is called, so the room change
  // can read it.
  g_run.transition_kind = ArgInt32(args[1]);
  Call(BUILTIN("room_goto"), self, other, args[0]);
}
FN(F_ActionCurrentRoom) {
  g_run.transition_kind = ArgInt32(args[0]);
  Call(BUILTIN("room_restart"), self, other);
}
FN(F_ActionPreviousRoom) {
  g_run.transition_kind = ArgInt32(args[0]);
  Call(BUILTIN("room_goto_previous"), self, other);
}
FN(F_ActionNextRoom) {
  g_run.transition_kind = ArgInt32(args[0]);
  Call(BUILTIN("room_goto_next"), self, other);
}
FN(F_ActionIfPreviousRoom) {
  // room_previous is asked about the current room; an answer of 0 or more means such a room
  // exists.
  Answer(result, ArgReal(Call(BUILTIN("room_previous"), self, other, double(g_run.room))) >= 0);
}
FN(F_ActionIfNextRoom) {
  Answer(result, ArgReal(Call(BUILTIN("room_next"), self, other, double(g_run.room))) >= 0);
}
FN(F_ActionSetAlarm) {
  if (!self) return;
  const int alarm = ArgInt32(args[1]);
  const int steps = ArgInt32(args[0]);
  // Relative adds only to a running alarm (0 or more); a current -1 with 30 steps sets 30, and a
  // current 10 with 30 steps sets 40.
  const int current = self->Alarm(alarm);
  self->SetAlarm(alarm, Relative() && current >= 0 ? current + steps : steps);
}
FN(F_ActionSleep) {
  // With args[1] true the room is drawn and presented first, so the screen shows the latest frame
  // during the wait.
  if (ArgBool(args[1])) {
    g_run_display.draw_room();
    g_run_display.present_frame();
  }
  const double ms = A(args, 0);
  // Waits of 0 or less are skipped, and longer ones are capped at 3.6e6 ms, which is one hour.
  if (ms > 0) g_run_clock.block_ms(static_cast<std::int64_t>(ms < 3.6e6 ? ms : 3.6e6));
}
FN(F_ActionSetTimeline) {
  if (!self) return;
  self->timeline_index = ArgInt32(args[0]);
  // The position is read as an integer through ArgInt64 and stored as a real.
  self->timeline_position = static_cast<double>(ArgInt64(args[1]));
}
FN(F_ActionSetTimelinePosition) {
  if (!self) return;
  // The result is rounded to a whole step by std::nearbyint; under the default rounding mode 2.5
  // gives 2.
  self->timeline_position = std::nearbyint(Value(self->timeline_position, args[0]));
}
FN(F_ActionEndGame) { Call(BUILTIN("game_end"), self, other); }
FN(F_ActionRestartGame) { Call(BUILTIN("game_restart"), self, other); }

// ---- Questions and control ----------------------------------------------------------

FN(F_ActionIfEmpty) {
  // The position is offset when relative; an args[2] of 0 tests against solid instances only
  // (place_free), while any other value tests against all of them (place_empty).
  const double x = X(self, args[0]), y = Y(self, args[1]);
  if (ArgInt32(args[2]) == 0)
    result = Call(BUILTIN("place_free"), self, other, x, y);
  else
    result = Call(BUILTIN("place_empty"), self, other, x, y);
}
FN(F_ActionIfCollision) {
  // Runs the emptiness test with the same arguments and answers its opposite.
  F_ActionIfEmpty(self, other, 3, result, args);
  Answer(result, !ArgBool(result));
}
// The expression's value is the answer, unchanged.
FN(F_ActionIf) { result = args[0]; }
FN(F_ActionIfNumber) {
  // The count from instance_number for object args[0] is compared with args[1] using the code in
  // args[2].
  const double n = ArgReal(Call(BUILTIN("instance_number"), self, other, args[0]));
  Answer(result, Compare(n, A(args, 1), ArgInt32(args[2])));
}
FN(F_ActionIfObject) {
  result = Call(BUILTIN("place_meeting"), self, other, X(self, args[1]), Y(self, args[2]), args[0]);
}
FN(F_ActionIfDice) {
  const double sides = A(args, 0);
  // Fewer than two sides, or NaN (which fails the test), always answers true.
  if (!(sides > 1)) {
    Answer(result, true);
    return;
  }
  const double range = std::floor(RandomReal() * sides * 1000);
  Answer(result, range < 1001);
}
FN(F_ActionIfMouse) {
  const int button = ArgInt32(args[0]);
  // Buttons 1 to 3 answer true while held or just released; any other code answers whether
  // g_input.mouse_button is 0.
  if (button >= 1 && button <= 3) {
    Answer(result, ArgBool(Call(BUILTIN("mouse_check_button"), self, other, args[0])) ||
                       ArgBool(Call(BUILTIN("mouse_check_button_released"), self, other, args[0])));
    return;
  }
  Answer(result, g_input.mouse_button == 0);
}
FN(F_ActionIfAligned) { result = Call(BUILTIN("place_snapped"), self, other, args[0], args[1]); }
FN(F_ActionExecuteScript) {
  // The script index and five arguments pass as stored, and the script's return value becomes the
  // answer.
  result = Call(BUILTIN("script_execute"), self, other, args[0], args[1], args[2], args[3], args[4],
                args[5]);
}
FN(F_ActionInherited) { Call(BUILTIN("event_inherited"), self, other); }
FN(F_ActionIfVariable) {
  const RValue &a = args[0], &b = args[1];
  // Comparing a string with a real is reported and answers false.
  if (a.IsString() != b.IsString()) {
    ReportActionError("Cannot compare arguments.", false);
    Answer(result, false);
    return;
  }
  const int op = ArgInt32(args[2]);
  if (a.IsString()) {
    // Strings are compared with std::string_view::compare, whose sign gives the order; "abc"
    // against "abd" gives a negative value, which op 1 (smaller) accepts.
    const int c = ArgString(a).compare(ArgString(b));
    Answer(result, Compare(c, 0, op));
    return;
  }
  // Reals are compared through their difference against 0; 3 against 5 gives -2, which counts as
  // smaller.
  Answer(result, Compare(a.real - b.real, 0, op));
}

// ---- Drawing -------------------------------------------------------------------------

void DrawText(CInstance* self, CInstance* other, const RValue& text, double x, double y) {
  // draw_text takes the position first, then the text.
  Call(BUILTIN("draw_text"), self, other, x, y, text);
}

// A whole number as an integer, any other real with two decimals.
FN(F_ActionDrawVariable) {
  const double x = X(self, args[1]), y = Y(self, args[2]);
  // A string is drawn as it is, with no formatting.
  if (args[0].IsString()) {
    DrawText(self, other, args[0], x, y);
    return;
  }
  const double v = args[0].real;
  char text[64];
  // For example, 7 draws "7" and 2.5 draws "2.50"; the 1e18 bound keeps the cast inside long long,
  // and NaN and infinities take the %.2f path.
  if (std::isfinite(v) && v == std::floor(v) && std::fabs(v) < 1e18)
    std::snprintf(text, sizeof text, "%lld", static_cast<long long>(v));
  else
    std::snprintf(text, sizeof text, "%.2f", v);
  DrawText(self, other, RValue::String(text), x, y);
}

void DrawCaptioned(CInstance* self, CInstance* other, const RValue* args, double value) {
  char number[32];
  // %.0f rounds to a whole number, and the caption in args[2] goes before it; "Score: " with 120
  // draws "Score: 120".
  std::snprintf(number, sizeof number, "%.0f", value);
  DrawText(self, other, RValue::String(std::string(ArgString(args[2])) + number), X(self, args[0]),
           Y(self, args[1]));
}

// Relative adds to the current score, and the sum is turned into a 32-bit integer by RealToInt32.
FN(F_ActionSetScore) { g_run.score = RealToInt32(Value(g_run.score, args[0])); }
FN(F_ActionIfScore) { Answer(result, Compare(g_run.score, A(args, 0), ArgInt32(args[1]))); }
FN(F_ActionDrawScore) { DrawCaptioned(self, other, args, g_run.score); }
// Lives are changed through SetLivesValue rather than written directly.
FN(F_ActionSetLife) { SetLivesValue(RealToInt32(Value(g_run.lives, args[0]))); }
FN(F_ActionIfLife) { Answer(result, Compare(g_run.lives, A(args, 0), ArgInt32(args[1]))); }
FN(F_ActionDrawLife) { DrawCaptioned(self, other, args, g_run.lives); }
FN(F_ActionDrawLifeImages) {
  RSpriteShape shape;
  // A missing sprite draws nothing, and nothing is reported.
  if (!g_resources.sprite_shape(ArgInt32(args[2]), shape)) return;
  const double x = X(self, args[0]), y = Y(self, args[1]);
  // Draws one copy of subimage 0 per life, each one sprite width further right; with 0 or fewer
  // lives nothing is drawn.
  for (int i = 0; i < g_run.lives; ++i)
    Call(BUILTIN("draw_sprite"), self, other, args[2], 0.0, x + double(i) * shape.width, y);
}
// SetHealthValue receives the raw value or sum; the clamping below applies only to drawing.
FN(F_ActionSetHealth) { SetHealthValue(Value(g_run.health, args[0])); }
FN(F_ActionIfHealth) { Answer(result, Compare(g_run.health, A(args, 0), ArgInt32(args[1]))); }

// The single colours of the health bar's tables, from gray (index 2 of the
// background, 3 of the bar) to aqua.
constexpr std::int64_t kHealthColours[15] = {8421504, 12632256, 16777215, 128,      32768,
                                             32896,   8388608,  8388736,  8421376,  255,
                                             65280,   65535,    16711680, 16711935, 16776960};

FN(F_ActionDrawHealth) {
  const int back = ArgInt32(args[4]), bar = ArgInt32(args[5]);
  // Background codes 2 to 16 pick a table colour; any other code gives 0.
  const std::int64_t back_colour = back >= 2 && back <= 16 ? kHealthColours[back - 2] : 0;
  // Bar colours at health 0, 50 and 100.
  std::int64_t low = 0, mid = 0, high = 0;
  // Bars 0 and 1 blend through three fixed colours; codes 3 to 17 give all three points one table
  // colour, so no blend shows; any other code leaves all three at 0.
  if (bar == 0) {
    low = 255, mid = 65535, high = 65280;
  } else if (bar == 1) {
    low = 0, mid = 8421504, high = 16777215;
  } else if (bar >= 3 && bar <= 17) {
    low = mid = high = kHealthColours[bar - 3];
  }
  // Health is clamped to 0..100; 75 blends mid into high at (75 - 50) / 50 = 0.5, and 20 blends
  // low into mid at 20 / 50 = 0.4.
  const double amount = g_run.health < 0 ? 0 : g_run.health > 100 ? 100 : g_run.health;
  const std::int64_t colour =
      amount <= 50 ? MergeColor(low, mid, amount / 50) : MergeColor(mid, high, (amount - 50) / 50);
  // Both corners are offset when relative; the background is drawn only for codes 1 and up.
  DrawHealthbar(X(self, args[0]), Y(self, args[1]), X(self, args[2]), Y(self, args[3]), amount,
                back_colour, colour, colour, 0, back >= 1, true);
}

FN(F_ActionSetCaption) {
  // Each show flag is true only when its argument is exactly 1; score_explicit is set on every
  // call.
  g_room_draw.show_score = ArgReal(args[0]) == 1;
  g_room_draw.score_explicit = true;
  // The caption texts are taken straight from the str field of their arguments.
  g_room_draw.caption_score = args[1].str;
  g_room_draw.show_lives = ArgReal(args[2]) == 1;
  g_room_draw.caption_lives = args[3].str;
  g_room_draw.show_health = ArgReal(args[4]) == 1;
  g_room_draw.caption_health = args[5].str;
}

FN(F_ActionSetCursor) {
  // The cursor sprite and the show flag go into the run state, and the window's own pointer then
  // follows the flag.
  g_run.cursor_sprite = ArgInt32(args[0]);
  g_settings.show_cursor = ArgBool(args[1]);
  // The window's pointer: the default shape (0) or none (-1).
  g_run_display.set_cursor(g_settings.show_cursor ? 0 : -1);
}

// The address goes to the desktop's opener as one argument, never through a
// shell.
FN(F_ActionWebpage) {
  // In secure mode nothing is started and the refusal is reported.
  if (SecureMode()) {
    ReportActionError("In secure mode you cannot open webpages.", false);
    return;
  }
  // The opener program and the address are two separate words.
  const std::vector<std::string> words = {PlatformOpenerProgram(), std::string(ArgString(args[0]))};
  if (!PlatformStartProgram(words, false, nullptr))
    ReportActionError("Failed to open the webpage.", false);
}

FN(F_ActionDrawSprite) {
  if (!GetSprite(ArgInt32(args[0]))) {
    ReportActionError("Trying to draw a non-existing sprite.", false);
    return;
  }
  // A negative subimage uses self's current image; any other value is rounded down, so 2.7 draws
  // subimage 2.
  const double sub = A(args, 3) < 0 && self ? self->image_index : std::floor(A(args, 3));
  Call(BUILTIN("draw_sprite"), self, other, args[0], sub, X(self, args[1]), Y(self, args[2]));
}
FN(F_ActionDrawBackground) {
  if (!GetBackground(ArgInt32(args[0]))) {
    ReportActionError("Trying to draw a non-existing background.", false);
    return;
  }
  // A true args[3] tiles the background starting from the position.
  if (ArgBool(args[3]))
    Call(BUILTIN("draw_background_tiled"), self, other, args[0], X(self, args[1]),
         Y(self, args[2]));
  else
    Call(BUILTIN("draw_background"), self, other, args[0], X(self, args[1]), Y(self, args[2]));
}
FN(F_ActionDrawText) { DrawText(self, other, args[0], X(self, args[1]), Y(self, args[2])); }
FN(F_ActionDrawTextTransformed) {
  // The position comes first, then the text, then args[3] to args[5] as given.
  Call(BUILTIN("draw_text_transformed"), self, other, X(self, args[1]), Y(self, args[2]), args[0],
       args[3], args[4], args[5]);
}

// A shape from (x1, y1) to (x2, y2), both corners offset when relative.
template <class... T>
void Shape(int id, CInstance* self, CInstance* other, const RValue* args, const T&... rest) {
  // Both corners are offset when relative; the rest of the arguments are appended unchanged.
  Call(id, self, other, X(self, args[0]), Y(self, args[1]), X(self, args[2]), Y(self, args[3]),
       rest...);
}

FN(F_ActionDrawRectangle) { Shape(BUILTIN("draw_rectangle"), self, other, args, args[4]); }
FN(F_ActionDrawGradientHor) {
  // The two colours go to the four colour arguments as first, second, second, first; the vertical
  // form passes first, first, second, second, and 0.0 always goes last.
  Shape(BUILTIN("draw_rectangle_color"), self, other, args, args[4], args[5], args[5], args[4],
        0.0);
}
FN(F_ActionDrawGradientVert) {
  Shape(BUILTIN("draw_rectangle_color"), self, other, args, args[4], args[4], args[5], args[5],
        0.0);
}
FN(F_ActionDrawEllipse) { Shape(BUILTIN("draw_ellipse"), self, other, args, args[4]); }
FN(F_ActionDrawEllipseGradient) {
  Shape(BUILTIN("draw_ellipse_color"), self, other, args, args[4], args[5], 0.0);
}
FN(F_ActionDrawLine) { Shape(BUILTIN("draw_line"), self, other, args); }
FN(F_ActionDrawArrow) { Shape(BUILTIN("draw_arrow"), self, other, args, args[4]); }
FN(F_ActionColor) { Call(BUILTIN("draw_set_color"), self, other, args[0]); }
FN(F_ActionFont) {
  Call(BUILTIN("draw_set_font"), self, other, args[0]);
  // The font is set first, then the horizontal alignment from args[1].
  Call(BUILTIN("draw_set_halign"), self, other, args[1]);
}
FN(F_ActionFullscreen) {
  const int mode = ArgInt32(args[0]);
  // Mode 1 means windowed and 2 full screen; any other mode toggles the window's current state.
  const bool full = mode == 1   ? false
                    : mode == 2 ? true
                                : !ArgBool(Call(BUILTIN("window_get_fullscreen"), self, other));
  Call(BUILTIN("window_set_fullscreen"), self, other, full ? 1.0 : 0.0);
}
FN(F_ActionSnapshot) { Call(BUILTIN("screen_save"), self, other, args[0]); }
FN(F_ActionCdPlay) { Call(BUILTIN("cd_play"), self, other, args[0], args[1]); }
FN(F_ActionCdStop) { Call(BUILTIN("cd_stop"), self, other); }
FN(F_ActionCdPause) { Call(BUILTIN("cd_pause"), self, other); }
FN(F_ActionCdResume) { Call(BUILTIN("cd_resume"), self, other); }
// A CD answer above 0.5 counts as yes.
FN(F_ActionCdPresent) { Answer(result, Call(BUILTIN("cd_present"), self, other).real > 0.5); }
FN(F_ActionCdPlaying) { Answer(result, Call(BUILTIN("cd_playing"), self, other).real > 0.5); }

// ---- Talking to the player, saved games, effects ------------------------------------

// The runner's windows clear the game's input when they close; the actions
// clear it once more so a key held over the window never reaches the game.
FN(F_ActionMessage) {
  Call(BUILTIN("show_message"), self, other, args[0]);
  ClearInput();
}
FN(F_ActionShowInfo) {
  Call(BUILTIN("show_info"), self, other);
  ClearInput();
}
FN(F_ActionShowVideo) {
  // Only the fullscreen setting changes on this path; show_video in the splash functions also sets
  // in_main, which this path leaves as it is.
  Call(BUILTIN("splash_set_fullscreen"), self, other, args[1]);
  Call(BUILTIN("splash_show_video"), self, other, args[0], args[2]);
  ClearInput();
}
FN(F_ActionIfQuestion) {
  // The question's answer counts as yes above 0.5.
  Answer(result, Call(BUILTIN("show_question"), self, other, args[0]).real > 0.5);
  ClearInput();
}
FN(F_ActionSaveGame) { Call(BUILTIN("game_save"), self, other, args[0]); }
FN(F_ActionLoadGame) { Call(BUILTIN("game_load"), self, other, args[0]); }
FN(F_ActionHighscoreClear) { Call(BUILTIN("highscore_clear"), self, other); }
FN(F_ActionEffect) {
  // An args[5] of 0 creates the effect below the instances; any other value creates it above them.
  const int id =
      ArgReal(args[5]) == 0 ? BUILTIN("effect_create_below") : BUILTIN("effect_create_above");
  Call(id, self, other, args[0], args[1], args[2], args[3], args[4]);
}

// ---- Replacing resources from files ----------------------------------------------

// The resource families replace; the actions keep the resource's own
// settings and say which of the two things is missing.
void ReportNoResource() { ReportActionError("Trying to replace non-existing resource.", false); }
bool FileToReplaceFrom(const RValue& file) {
  // The name is resolved only for the existence test; the replace call receives the name as given.
  if (PlatformIsFile(PlatformResolvePath(ArgString(file)))) return true;
  ReportActionError("File does not exist.", false);
  return false;
}

FN(F_ActionReplaceSprite) {
  const CSprite* sprite = GetSprite(ArgInt32(args[0]));
  // The resource is checked before the file, so a missing resource is the one reported even when
  // the file is also missing.
  if (!sprite) return ReportNoResource();
  if (!FileToReplaceFrom(args[1])) return;
  // The sprite's precise, transparent, smooth and preload flags and its origin are passed back, so
  // only the image changes.
  Call(BUILTIN("sprite_replace"), self, other, args[0], args[1], args[2], double(sprite->precise),
       double(sprite->transparent), double(sprite->smooth), double(sprite->preload),
       double(sprite->xorigin), double(sprite->yorigin));
}
FN(F_ActionReplaceSound) {
  const CSound* sound = GetSound(ArgInt32(args[0]));
  if (!sound) return ReportNoResource();
  if (!FileToReplaceFrom(args[1])) return;
  Call(BUILTIN("sound_replace"), self, other, args[0], args[1], double(sound->kind),
       double(sound->preload));
}
FN(F_ActionReplaceBackground) {
  const CBackground* back = GetBackground(ArgInt32(args[0]));
  if (!back) return ReportNoResource();
  if (!FileToReplaceFrom(args[1])) return;
  Call(BUILTIN("background_replace"), self, other, args[0], args[1], double(back->transparent),
       double(back->smooth), double(back->preload));
}

// ---- The high-score table ------------------------------------------------------------

// A font as a font argument of an action describes it: "name,size,bold,
// italic" (the name may stand in quotes; bold and italic are 0 or 1).
// Parts that are missing or unreadable keep the table's own font, Times New
// Roman 12, normal.
struct RFontDescription {
  // These defaults remain for every part that is missing or unreadable.
  std::string name = "Times New Roman";
  double size = 12;
  double style = 0;
};

RFontDescription ReadFontDescription(std::string_view text) {
  RFontDescription font;
  std::vector<std::string_view> parts;
  // Splits on every comma; a text with no comma makes one part, so parts[0] exists even for an
  // empty text.
  for (std::size_t start = 0;;) {
    const std::size_t comma = text.find(',', start);
    // With no comma the length is npos, which takes the rest of the text.
    parts.push_back(text.substr(start, comma == std::string_view::npos ? comma : comma - start));
    if (comma == std::string_view::npos) break;
    start = comma + 1;
  }
  // A part that is missing, unreadable or not finite leaves out unchanged; strtod skips leading
  // spaces, so " 14" reads as 14.
  auto number = [&](std::size_t i, double& out) {
    if (i >= parts.size()) return;
    const std::string part(parts[i]);
    char* end = nullptr;
    const double v = std::strtod(part.c_str(), &end);
    if (end != part.c_str() && std::isfinite(v)) out = v;
  };
  // Spaces are trimmed first, then one pair of matching quotes is removed; " 'Arial' " gives
  // Arial, while 'Arial with no closing quote keeps its quote.
  std::string_view name = parts[0];
  while (!name.empty() && name.front() == ' ') name.remove_prefix(1);
  while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
  if (name.size() >= 2 && (name.front() == '"' || name.front() == '\'') &&
      name.back() == name.front())
    name = name.substr(1, name.size() - 2);
  // An empty name keeps Times New Roman.
  if (!name.empty()) font.name = std::string(name);
  number(1, font.size);
  double bold = 0, italic = 0;
  number(2, bold);
  number(3, italic);
  // Bold adds 1 and italic adds 2, each counting when 0.5 or more; "Arial,14,1,1" gives style 3.
  font.style = (bold >= 0.5 ? 1 : 0) + (italic >= 0.5 ? 2 : 0);
  return font;
}

FN(F_ActionHighscoreShow) {
  const RFontDescription font = ReadFontDescription(ArgString(args[4]));
  // The table font is set from the description before the table is shown.
  Call(BUILTIN("highscore_set_font"), self, other, RValue::String(font.name), font.size,
       font.style);
  // The score comes from the run state; args[1] is passed as 1 only when it is exactly 1.
  Call(BUILTIN("highscore_show_ext"), self, other, double(g_run.score), args[0],
       ArgReal(args[1]) == 1 ? 1.0 : 0.0, args[2], args[3], RValue::String(font.name), font.size);
  ClearInput();
}

// ---- The action particle system ------------------------------------------------------

// One particle system shared by every particle action, made when an action
// needs it, with 16 numbered slots for particle types and 16 for emitters of
// that system; -1 marks an empty slot. A slot number outside 0..15 makes an
// action do nothing.
constexpr int kActionSlots = 16;
using RActionSlots = std::array<int, kActionSlots>;
struct RActionParticles {
  int system = -1;
  RActionSlots types, emitters;
  // All slots start empty.
  RActionParticles() {
    types.fill(-1);
    emitters.fill(-1);
  }
};
RActionParticles g_action_particles;

// The shared system, made when it does not exist. Emitters live in their
// system, so a new system starts with every emitter slot empty.
int ActionSystem() {
  RActionParticles& p = g_action_particles;
  // A system missing for any reason is remade; its emitter slots are emptied, while type slots are
  // kept.
  if (!PartSystemExists(p.system)) {
    p.system = PartSystemCreate();
    p.emitters.fill(-1);
  }
  return p.system;
}

// The slot a slot number names, or null outside 0..15.
int* Slot(RActionSlots& slots, const RValue& number) {
  const int i = ArgInt32(number);
  // Slot numbers 16 or -1, for example, give null.
  return i >= 0 && i < kActionSlots ? &slots[std::size_t(i)] : nullptr;
}
// The particle type in a slot (-1 when empty or outside 0..15).
int SlotType(const RValue& number) {
  const int* slot = Slot(g_action_particles.types, number);
  return slot ? *slot : -1;
}
// The particle type a type action sets up: the slot's, made when the slot is
// empty; -1 for a slot number outside 0..15.
int TypeToSet(const RValue& number) {
  // ActionSystem runs first, so the shared system exists whenever a type is made.
  ActionSystem();
  int* slot = Slot(g_action_particles.types, number);
  if (!slot) return -1;
  // An empty slot gets a new type; a filled one is changed in place, so repeated actions on one
  // slot keep working on one type.
  if (*slot < 0) *slot = PartTypeCreate();
  return *slot;
}

FN(F_ActionPartsystCreate) {
  RActionParticles& p = g_action_particles;
  const int ps = ActionSystem();
  // The existing system is reused, cleared and given the depth, and every slot is emptied, so
  // later actions make new types and emitters.
  PartSystemClear(ps);
  PartSystemDepth(ps, A(args, 0));
  p.types.fill(-1);
  p.emitters.fill(-1);
}
FN(F_ActionPartsystDestroy) {
  RActionParticles& p = g_action_particles;
  // Only the emitter slots go with the system; type slots are left as they are.
  if (!PartSystemExists(p.system)) return;
  PartSystemDestroy(p.system);
  p.system = -1;
  p.emitters.fill(-1);
}
// Clears only the particles; the system is made first if it is missing.
FN(F_ActionPartsystClear) { PartParticlesClear(ActionSystem()); }

FN(F_ActionParttypeCreateOld) {
  const int t = TypeToSet(args[0]);
  if (t < 0) return;
  PartTypeShape(t, ArgInt32(args[1]));
  PartTypeSize(t, A(args, 2), A(args, 3), 0, 0);
  PartTypeColor2(t, ArgInt64(args[4]), ArgInt64(args[5]));
}
FN(F_ActionParttypeCreate) {
  const int t = TypeToSet(args[0]);
  if (t < 0) return;
  // The shape first: setting it forgets the sprite.
  PartTypeShape(t, ArgInt32(args[1]));
  PartTypeSprite(t, ArgInt32(args[2]), true, false, false);
  PartTypeSize(t, A(args, 3), A(args, 4), A(args, 5), 0);
}
FN(F_ActionParttypeColor) {
  const int t = TypeToSet(args[0]);
  if (t < 0) return;
  // Mode 0 calls PartTypeColorMix and any other mode PartTypeColor2; the alpha pair is set in both
  // cases.
  if (ArgInt32(args[1]) == 0)
    PartTypeColorMix(t, ArgInt64(args[2]), ArgInt64(args[3]));
  else
    PartTypeColor2(t, ArgInt64(args[2]), ArgInt64(args[3]));
  PartTypeAlpha2(t, A(args, 4), A(args, 5));
}
FN(F_ActionParttypeLife) {
  const int t = TypeToSet(args[0]);
  if (t >= 0) PartTypeLife(t, ArgInt32(args[1]), ArgInt32(args[2]));
}
FN(F_ActionParttypeSpeed) {
  const int t = TypeToSet(args[0]);
  if (t < 0) return;
  // The speed increment is args[5] negated; the direction range comes from args[3] and args[4].
  PartTypeSpeed(t, A(args, 1), A(args, 2), -A(args, 5), 0);
  PartTypeDirection(t, A(args, 3), A(args, 4), 0, 0);
}
FN(F_ActionParttypeGravity) {
  const int t = TypeToSet(args[0]);
  if (t >= 0) PartTypeGravity(t, A(args, 1), A(args, 2));
}
FN(F_ActionParttypeSecondary) {
  const int t = TypeToSet(args[0]);
  if (t < 0) return;
  // Step and death types are read from type slots; an empty or out-of-range slot passes -1.
  PartTypeStep(t, ArgInt32(args[2]), SlotType(args[1]));
  PartTypeDeath(t, ArgInt32(args[4]), SlotType(args[3]));
}

FN(F_ActionPartemitCreate) {
  const int ps = ActionSystem();
  int* slot = Slot(g_action_particles.emitters, args[0]);
  if (!slot) return;
  // An emitter already in the slot is reused and only its region changes; the region shape is
  // args[1].
  if (*slot < 0) *slot = PartEmitterCreate(ps);
  PartEmitterRegion(ps, *slot, A(args, 2), A(args, 3), A(args, 4), A(args, 5), ArgInt32(args[1]),
                    0);
}
// The emitter's slot is emptied with it: the system hands the emitter's
// number to the next emitter made, which must not be reached through this
// slot as well.
FN(F_ActionPartemitDestroy) {
  const int ps = ActionSystem();
  int* slot = Slot(g_action_particles.emitters, args[0]);
  // An out-of-range or empty slot does nothing.
  if (!slot || *slot < 0) return;
  PartEmitterDestroy(ps, *slot);
  *slot = -1;
}

// The emitter of a burst or stream: its slot's, or -1 (reported when the
// slot is empty) when there is none to use.
int EmitterToUse(const RValue& number) {
  ActionSystem();
  const int* slot = Slot(g_action_particles.emitters, number);
  if (!slot) return -1;
  // Only an in-range empty slot is reported; its -1 is returned, and the caller then skips the
  // emission.
  if (*slot < 0) ReportActionError("The particle emitter must first be created.", false);
  return *slot;
}
FN(F_ActionPartemitBurst) {
  const int emitter = EmitterToUse(args[0]);
  // The particle type comes from its slot, or -1 when that slot is empty.
  if (emitter >= 0)
    PartEmitterBurst(g_action_particles.system, emitter, SlotType(args[1]), ArgInt32(args[2]));
}
FN(F_ActionPartemitStream) {
  const int emitter = EmitterToUse(args[0]);
  if (emitter >= 0)
    PartEmitterStream(g_action_particles.system, emitter, SlotType(args[1]), ArgInt32(args[2]));
}

struct RActionFunction {
  const char* name;
  FunctionHandler handler;
  int argc;
};

// The table handed to the registry; each count is the number of args slots its handler reads
// (action_draw_health reads args[0] to args[5]), and the F_Nothing rows register names that do
// nothing.
constexpr RActionFunction kActionFunctions[] = {
    {"action_path_old", &F_Nothing, 3},
    {"action_draw_font", &F_Nothing, 1},
    {"action_draw_font_old", &F_Nothing, 6},
    {"action_fill_color", &F_Nothing, 1},
    {"action_line_color", &F_Nothing, 1},
    {"action_highscore", &F_Nothing, 0},
    // Movement.
    {"action_set_sprite", &F_ActionSetSprite, 2},
    {"action_move", &F_ActionMove, 2},
    {"action_set_motion", &F_ActionSetMotion, 2},
    {"action_set_hspeed", &F_ActionSetHspeed, 1},
    {"action_set_vspeed", &F_ActionSetVspeed, 1},
    {"action_set_gravity", &F_ActionSetGravity, 2},
    {"action_set_friction", &F_ActionSetFriction, 1},
    {"action_move_point", &F_ActionMovePoint, 3},
    {"action_move_to", &F_ActionMoveTo, 2},
    {"action_move_start", &F_ActionMoveStart, 0},
    {"action_move_random", &F_ActionMoveRandom, 2},
    {"action_snap", &F_ActionSnap, 2},
    {"action_wrap", &F_ActionWrap, 1},
    {"action_reverse_xdir", &F_ActionReverseXdir, 0},
    {"action_reverse_ydir", &F_ActionReverseYdir, 0},
    {"action_move_contact", &F_ActionMoveContact, 3},
    {"action_bounce", &F_ActionBounce, 2},
    {"action_path", &F_ActionPath, 4},
    {"action_path_end", &F_ActionPathEnd, 0},
    {"action_path_position", &F_ActionPathPosition, 1},
    {"action_path_speed", &F_ActionPathSpeed, 1},
    {"action_linear_step", &F_ActionLinearStep, 4},
    {"action_potential_step", &F_ActionPotentialStep, 4},
    // Objects, sprites, sounds, rooms, timing and the game.
    {"action_kill_object", &F_ActionKillObject, 0},
    {"action_create_object", &F_ActionCreateObject, 3},
    {"action_create_object_motion", &F_ActionCreateObjectMotion, 5},
    {"action_create_object_random", &F_ActionCreateObjectRandom, 6},
    {"action_change_object", &F_ActionChangeObject, 2},
    {"action_kill_position", &F_ActionKillPosition, 2},
    {"action_sprite_set", &F_ActionSpriteSet, 3},
    {"action_sprite_transform", &F_ActionSpriteTransform, 4},
    {"action_sprite_color", &F_ActionSpriteColor, 2},
    {"action_sound", &F_ActionSound, 2},
    {"action_end_sound", &F_ActionEndSound, 2},
    {"action_if_sound", &F_ActionIfSound, 1},
    {"action_another_room", &F_ActionAnotherRoom, 2},
    {"action_current_room", &F_ActionCurrentRoom, 1},
    {"action_previous_room", &F_ActionPreviousRoom, 1},
    {"action_next_room", &F_ActionNextRoom, 1},
    {"action_if_previous_room", &F_ActionIfPreviousRoom, 0},
    {"action_if_next_room", &F_ActionIfNextRoom, 0},
    {"action_set_alarm", &F_ActionSetAlarm, 2},
    {"action_sleep", &F_ActionSleep, 2},
    {"action_set_timeline", &F_ActionSetTimeline, 2},
    {"action_set_timeline_position", &F_ActionSetTimelinePosition, 1},
    {"action_message", &F_ActionMessage, 1},
    {"action_show_info", &F_ActionShowInfo, 0},
    {"action_show_video", &F_ActionShowVideo, 3},
    {"action_end_game", &F_ActionEndGame, 0},
    {"action_restart_game", &F_ActionRestartGame, 0},
    {"action_save_game", &F_ActionSaveGame, 1},
    {"action_load_game", &F_ActionLoadGame, 1},
    {"action_replace_sprite", &F_ActionReplaceSprite, 3},
    {"action_replace_sound", &F_ActionReplaceSound, 2},
    {"action_replace_background", &F_ActionReplaceBackground, 2},
    // Questions and control.
    {"action_if_empty", &F_ActionIfEmpty, 3},
    {"action_if_collision", &F_ActionIfCollision, 3},
    {"action_if", &F_ActionIf, 1},
    {"action_if_number", &F_ActionIfNumber, 3},
    {"action_if_object", &F_ActionIfObject, 3},
    {"action_if_question", &F_ActionIfQuestion, 1},
    {"action_if_dice", &F_ActionIfDice, 1},
    {"action_if_mouse", &F_ActionIfMouse, 1},
    {"action_if_aligned", &F_ActionIfAligned, 2},
    {"action_execute_script", &F_ActionExecuteScript, 6},
    {"action_inherited", &F_ActionInherited, 0},
    {"action_if_variable", &F_ActionIfVariable, 3},
    {"action_draw_variable", &F_ActionDrawVariable, 3},
    // Score, lives and health.
    {"action_set_score", &F_ActionSetScore, 1},
    {"action_if_score", &F_ActionIfScore, 2},
    {"action_draw_score", &F_ActionDrawScore, 3},
    {"action_highscore_show", &F_ActionHighscoreShow, 5},
    {"action_highscore_clear", &F_ActionHighscoreClear, 0},
    {"action_set_life", &F_ActionSetLife, 1},
    {"action_if_life", &F_ActionIfLife, 2},
    {"action_draw_life", &F_ActionDrawLife, 3},
    {"action_draw_life_images", &F_ActionDrawLifeImages, 3},
    {"action_set_health", &F_ActionSetHealth, 1},
    {"action_if_health", &F_ActionIfHealth, 2},
    {"action_draw_health", &F_ActionDrawHealth, 6},
    {"action_set_caption", &F_ActionSetCaption, 6},
    // Particles.
    {"action_partsyst_create", &F_ActionPartsystCreate, 1},
    {"action_partsyst_destroy", &F_ActionPartsystDestroy, 0},
    {"action_partsyst_clear", &F_ActionPartsystClear, 0},
    {"action_parttype_create_old", &F_ActionParttypeCreateOld, 6},
    {"action_parttype_create", &F_ActionParttypeCreate, 6},
    {"action_parttype_color", &F_ActionParttypeColor, 6},
    {"action_parttype_life", &F_ActionParttypeLife, 3},
    {"action_parttype_speed", &F_ActionParttypeSpeed, 6},
    {"action_parttype_gravity", &F_ActionParttypeGravity, 3},
    {"action_parttype_secondary", &F_ActionParttypeSecondary, 5},
    {"action_partemit_create", &F_ActionPartemitCreate, 6},
    {"action_partemit_destroy", &F_ActionPartemitDestroy, 1},
    {"action_partemit_burst", &F_ActionPartemitBurst, 3},
    {"action_partemit_stream", &F_ActionPartemitStream, 3},
    // The extra group.
    {"action_cd_play", &F_ActionCdPlay, 2},
    {"action_cd_stop", &F_ActionCdStop, 0},
    {"action_cd_pause", &F_ActionCdPause, 0},
    {"action_cd_resume", &F_ActionCdResume, 0},
    {"action_cd_present", &F_ActionCdPresent, 0},
    {"action_cd_playing", &F_ActionCdPlaying, 0},
    {"action_set_cursor", &F_ActionSetCursor, 2},
    {"action_webpage", &F_ActionWebpage, 1},
    // Drawing.
    {"action_draw_sprite", &F_ActionDrawSprite, 4},
    {"action_draw_background", &F_ActionDrawBackground, 4},
    {"action_draw_text", &F_ActionDrawText, 3},
    {"action_draw_text_transformed", &F_ActionDrawTextTransformed, 6},
    {"action_draw_rectangle", &F_ActionDrawRectangle, 5},
    {"action_draw_gradient_hor", &F_ActionDrawGradientHor, 6},
    {"action_draw_gradient_vert", &F_ActionDrawGradientVert, 6},
    {"action_draw_ellipse", &F_ActionDrawEllipse, 5},
    {"action_draw_ellipse_gradient", &F_ActionDrawEllipseGradient, 6},
    {"action_draw_line", &F_ActionDrawLine, 4},
    {"action_draw_arrow", &F_ActionDrawArrow, 5},
    {"action_color", &F_ActionColor, 1},
    {"action_font", &F_ActionFont, 2},
    {"action_fullscreen", &F_ActionFullscreen, 1},
    {"action_snapshot", &F_ActionSnapshot, 1},
    {"action_effect", &F_ActionEffect, 6},
};

}  // namespace

// This must run before any action executes, because each BUILTIN call site keeps the id from its
// first lookup.
void RegisterActionFunctions() {
  for (const RActionFunction& f : kActionFunctions) RegisterFunction(f.name, f.handler, f.argc);
}
