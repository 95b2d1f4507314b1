/*
 * Runs the game: the loop times steps on the run clock, runs each step's phases in a fixed order,
 * and between steps carries out the request held in g_run.pending_room, which is a room change,
 * restart, load, end or stop. Each phase and each request runs inside Guarded, so an escaping
 * StepAbort or library exception abandons only that piece. Room start and end keep room_states,
 * one slot per room index, and the carried list that moves persistent instances into the next
 * room. The step checks Pending between its event phases, so a request made by game code skips the
 * phases still to come.
 */
#include "run/Run_Main.h"

#include <algorithm>
#include <cmath>
#include <exception>

#include "code/Action_Class.h"
#include "code/Code_Abort.h"
#include "code/Code_Error.h"
#include "code/Code_Random.h"
#include "code/Variable_Class.h"
#include "data/Game_Sections.h"
#include "data/Option_Main.h"
#include "data/Option_Run.h"
#include "network/Network_Play.h"
#include "platform/Platform_System.h"
#include "platform/Platform_Window.h"
#include "run/Event_Main.h"
#include "run/IO_Main.h"
#include "run/IO_State.h"
#include "run/Object_Lists.h"
#include "run/Run_Command.h"
#include "run/Run_Debug.h"
#include "run/Run_Extensions.h"
#include "run/Run_Handle_Collision.h"
#include "run/Run_Handle_Others.h"
#include "run/Run_Resources.h"
#include "sound/Sound_Main.h"

// Converts block_ms's milliseconds to the platform's microsecond sleep.
RunClock g_run_clock = {
    &PlatformClockStart,
    &PlatformClockNow,
    [](std::int64_t ms) { PlatformSleepMicroseconds(ms * 1000); },
    &PlatformProcessMessages,
};

namespace {

constexpr int kKeyEscape = 27;
constexpr int kCursorDefault = 0, kCursorNone = -1;
// One second in the clock's microseconds.
constexpr std::int64_t kSecond = 1000000;

bool Pending() { return g_run.pending_room != kNoRequest; }

// Special keys, at most one per step, each only when its setting is on.
void HandleSpecialKeys() {
  const int key = g_input.keyboard_lastkey;
  const RGameSettings& s = g_settings;
  // A key counts only when its setting is on; any other key is left in keyboard_lastkey.
  const bool handled = (key == 112 && s.key_f1) || (key == kKeyEscape && s.key_esc) ||
                       (key == 115 && s.key_f4) || ((key == 116 || key == 117) && s.key_f5_f6) ||
                       (key == 120 && s.key_f9);
  if (!handled) return;
  // Clearing the key consumes it, so it is handled once.
  g_input.keyboard_lastkey = 0;
  // Escape only requests the end; it is carried out between steps.
  if (key == kKeyEscape)
    g_run.pending_room = kRequestEnd;
  else
    HandleSpecialKey(key);
}

void RunTimeLines(CRoom& room) {
  const int count = static_cast<int>(room.active.size());
  // The count is taken before the walk, so instances created by moments wait for the next step;
  // the second bound stops the walk if the list shrinks.
  for (int i = 0; i < count && i < static_cast<int>(room.active.size()); ++i) {
    if (Pending()) return;
    CInstance* inst = room.active[i].get();
    const int tl = inst->timeline_index;
    if (inst->destroyed || !g_resources.timeline_exists(tl)) continue;
    const int first = g_resources.timeline_first_at_or_after(tl, inst->timeline_position);
    inst->timeline_position += inst->timeline_speed;
    const int end = g_resources.timeline_first_at_or_after(tl, inst->timeline_position);
    // Runs moments from the first at or after the old position up to, but not including, the first
    // at or after the new one. Example: moments at 0, 5 and 10, position 4, speed 2: indices 1..1
    // run, only the moment at 5. A negative speed makes end < first, and nothing runs.
    for (int m = first; m < end; ++m) PerformMoment(inst, tl, m);
  }
}

// Alarms count down only for instances whose object has (or inherits) an
// event for that alarm.
void RunAlarms(CRoom& room) {
  for (int a = 0; a < kAlarmCount; ++a) {
    const int objects = static_cast<int>(EventObjects(ev_alarm, a).size());
    for (int k = 0; k < objects; ++k) {
      const std::vector<int>& listed = EventObjects(ev_alarm, a);
      // The list is fetched again and k checked against its size, rather than trusting the count
      // taken before events ran.
      if (k >= static_cast<int>(listed.size()) || Pending()) return;
      const int object = listed[k];
      const int count = ObjectListCount(room, object);
      for (int i = 0; i < count; ++i) {
        if (Pending()) return;
        CInstance* inst = ObjectListAt(room, object, i);
        if (!inst) break;
        if (inst->destroyed || inst->alarm[a] < 0) continue;
        // Example: an alarm of 2 becomes 1, then 0 and fires, then -1 and stops, unless the event
        // sets it again.
        if (--inst->alarm[a] == 0) PerformEventOf(inst, inst, ev_alarm, a);
      }
    }
  }
}

void RunMotion(CRoom& room) {
  const int count = static_cast<int>(room.active.size());
  for (int i = 0; i < count && i < static_cast<int>(room.active.size()); ++i) {
    CInstance* inst = room.active[i].get();
    // Friction and gravity change the speeds before the path step and the move, so this step's
    // move already uses them.
    inst->ApplyFrictionAndGravity();
    if (inst->AdvancePath()) PerformEventOf(inst, inst, ev_other, ev_end_of_path);
    inst->SetPosition(inst->x + inst->hspeed, inst->y + inst->vspeed);
  }
}

void RunAnimation(CRoom& room) {
  const int count = static_cast<int>(room.active.size());
  for (int i = 0; i < count && i < static_cast<int>(room.active.size()); ++i) {
    CInstance* inst = room.active[i].get();
    inst->image_index += inst->image_speed;
    const int images = inst->ImageNumber();
    // Wraps by one image count. Example: 3 images, index 2.5, speed 1: 3.5 floors to 3 >= 3, so
    // the index becomes 0.5 and the animation end event runs.
    if (std::floor(inst->image_index) >= images) {
      inst->image_index -= images;
      PerformEventOf(inst, inst, ev_other, ev_animation_end);
    }
  }
}

// Compiles and runs creation code; a compile error is reported (non-fatal)
// under `what` and the code is skipped.
void RunCreationCode(const std::string& code, CInstance* self, const char* what) {
  std::string error;
  if (!g_resources.run_code(code, self, self, error))
    ReportError(std::string("COMPILATION ERROR in ") + what + "\r" + error, false);
}

// Runs one piece of the loop (a step, a room change, game start or end). A
// fault that escapes game code (StepAbort) or a library failure abandons the
// rest of that piece silently, and the loop goes on.
template <typename F>
void Guarded(F&& piece) {
  try {
    piece();
  } catch (const StepAbort&) {
  } catch (const std::exception&) {
  }
}

// Carries out the pending request; false when the game has ended.
bool CarryOutPending() {
  // An error that asked to stop overrides whatever request was pending.
  if (ErrorStopRequested()) g_run.pending_room = kRequestStop;
  const int request = g_run.pending_room;
  if (request == kRequestEnd || request == kRequestStop) {
    // End and stop only clear running; the caller runs GameEnd.
    g_run.running = false;
    return false;
  }
  if (request == kRequestLoad) {
    Guarded([] { LoadPending(); });
  } else if (request == kRequestRestart) {
    // Each part is guarded separately, so a failure in the end still lets the start run.
    Guarded([] { GameEnd(); });
    Guarded([] { GameStart(); });
  } else if (request != kNoRequest) {
    // Any other value is taken as a room index.
    Guarded([request] { GotoRoom(request); });
  }
  return true;
}

// The sound of one step: 1/room speed seconds.
void StepSound() {
  // Room speed 30 gives 1/30 s; a speed below 1 counts as 1.
  if (const CRoom* room = g_current_room) SoundAfterStep(1.0 / std::max(1, room->speed));
}

// Network play: what arrived during the step is received, without waiting.
void StepNetwork() { MplayService(); }

// After the step budget of the run options, or when the process was asked
// to end (SIGINT, SIGTERM), the game ends as by game_end.
void EndAfterMaxSteps() {
  ++g_run.steps_run;
  // A negative max_steps means no budget. Example: max_steps 3 requests the end after the third
  // step.
  if ((g_options.max_steps >= 0 && g_run.steps_run >= g_options.max_steps) ||
      PlatformEndSignalled())
    g_run.pending_room = kRequestEnd;
}

}  // namespace

bool StartOrResume() {
  // Only the first call resets steps_run and starts the game; later calls resume a paused loop.
  if (!g_run.running) {
    g_run.running = true;
    g_run.steps_run = 0;
    Guarded([] { GameStart(); });
  }
  g_run.running = true;
  g_run.paused = false;
  RunLoop();
  // The loop returns both on pause and on end; only end, shown by running false, gets GameEnd.
  if (!g_run.running) Guarded([] { GameEnd(); });
  return !ErrorStopRequested();
}

void Pause() {
  if (g_run.running && !g_run.paused) g_run.paused = true;
}

void SingleStep() {
  // Only while paused; messages are processed before and after so the window stays responsive.
  if (!g_run.running || !g_run.paused) return;
  g_run_clock.process_messages();
  Guarded([] { DoStep(); });
  Guarded([] { StepSound(); });
  Guarded([] { StepNetwork(); });
  // A single step counts like any step of the loop (--max-steps, the
  // scripted input and the debug script's step numbers).
  EndAfterMaxSteps();
  if (!Pending() && g_run.automatic_draw) g_run_display.present_frame();
  // A false result means end or stop, which needs its GameEnd here because no loop is running.
  if (!CarryOutPending()) Guarded([] { GameEnd(); });
  g_run_clock.process_messages();
}

void Stop() {
  // While paused the loop has already returned, so the game end runs here. Otherwise, clearing
  // running makes the loop exit after its current step, and StartOrResume runs GameEnd.
  if (g_run.paused) Guarded([] { GameEnd(); });
  g_run.running = false;
  g_run.paused = false;
}

void RestartFromDebug() {
  g_run.pending_room = kRequestRestart;
  // When paused, resuming lets the loop's first CarryOutPending restart; otherwise the running
  // loop carries it out after its step.
  if (g_run.paused) StartOrResume();
}

void RunSleep(std::int64_t us) {
  if (us <= 0) return;
  const std::int64_t begin = g_run_clock.now();
  // Blocks for all but about a millisecond, then spins. Example: 16600 us blocks (16600-1000)/1000
  // = 15 ms and spins the remaining ~1.6 ms. Waits below 2000 us only spin.
  if (us >= 2000) g_run_clock.block_ms((us - 1000) / 1000);
  for (;;) {
    const std::int64_t now = g_run_clock.now();
    // A clock that moved back ends the wait instead of spinning on.
    if (now - begin >= us || now < begin) return;
    g_run_clock.process_messages();
  }
}

void RunLoop() {
  // A request pending on entry is carried out first; an end or stop returns before any step.
  if (!CarryOutPending()) return;
  // A budget of zero steps ends the game before its first step.
  if (g_options.max_steps == 0) {
    g_run.pending_room = kRequestEnd;
    CarryOutPending();
    return;
  }
  g_run_clock.start();
  std::int64_t last = g_run_clock.now();
  std::int64_t second_start = last;
  std::int64_t count = 0;
  g_run.fps = 0;
  g_run_clock.process_messages();
  g_run_debug.between_steps();
  while (g_run.running && !g_run.paused) {
    Guarded([] { DoStep(); });
    Guarded([] { StepSound(); });
    Guarded([] { StepNetwork(); });
    EndAfterMaxSteps();
    std::int64_t now = g_run_clock.now();
    // A clock that went backwards resets last, so elapsed time is never negative.
    if (now < last) last = now;
    std::int64_t wait = 0;
    if (CRoom* room = g_current_room) {
      if (room->speed < 1) room->speed = 1;
      // Room speed 30 gives 33333 us per step. If 10000 us passed since the last wait ended, the
      // wait is 23333; the wait is clamped to 0..1 s. A speed below 1 is written back as 1.
      wait = std::clamp<std::int64_t>(kSecond / room->speed - (now - last), 0, kSecond);
    }
    if (g_options.unthrottled) wait = 0;
    RunSleep(wait);
    // last is when the wait was meant to end, so an overshoot shortens the next wait.
    last = now + wait;
    if (last < second_start) second_start = last;
    // When last enters a new whole second, the steps counted so far become fps.
    if (last / kSecond > second_start / kSecond) {
      g_run.fps = static_cast<int>(count);
      count = 0;
      second_start = last;
    }
    ++count;
    if (!Pending() && g_run.automatic_draw) g_run_display.present_frame();
    if (!CarryOutPending()) return;
    g_run_clock.process_messages();
    g_run_debug.between_steps();
  }
}

void DoStep() {
  // Numbered from 1 because steps_run is incremented only after the step.
  ApplyScriptedInput(g_run.steps_run + 1);
  if (StepFrozen()) return;
  HandleSpecialKeys();
  CRoom* current = g_current_room;
  if (!current) return;
  CRoom& room = *current;
  // Every active instance's position and path position are recorded before any event of the step.
  for (const InstancePtr& inst : room.active) {
    inst->xprevious = inst->x;
    inst->yprevious = inst->y;
    inst->path_positionprevious = inst->path_position;
  }
  DispatchListed(ev_step, ev_step_begin);
  if (Pending()) return;
  RunTimeLines(room);
  if (Pending()) return;
  RunAlarms(room);
  if (Pending()) return;
  KeyboardEvents();
  if (Pending()) return;
  JoystickEvents();
  if (Pending()) return;
  MouseEvents();
  if (Pending()) return;
  DispatchListed(ev_step, ev_step_normal);
  if (Pending()) return;
  RunMotion(room);
  OutsideEvents();
  if (Pending()) return;
  HandleCollisions();
  if (Pending()) return;
  DispatchListed(ev_step, ev_step_end);
  if (Pending()) return;
  // From here on no Pending check stops the step: particles, removal of destroyed instances,
  // drawing, layer scrolling and animation always run.
  g_run_particles.update_all();
  RemoveDestroyed(room);
  if (g_run.automatic_draw) g_run_display.draw_room();
  room.ScrollLayers();
  RunAnimation(room);
  ++g_run.cursor_subimage;
  g_run_debug.after_step();
  ClearStepInput();
}

void GameStart() {
  BuildEventLists();
  ResetGlobals();
  g_run.score = 0;
  g_run.lives = -1;
  g_run.cursor_sprite = -1;
  g_run.cursor_subimage = 0;
  g_run.transition_kind = 0;
  RandomSeedForGameStart();
  g_resources.run_library_init();
  // A failed extension initialisation leaves the game with no room started.
  if (!g_run_extensions.initialize()) return;
  // The pointer over the game window as the game settings ask.
  g_run_display.set_cursor(g_settings.show_cursor ? kCursorDefault : kCursorNone);
  g_run.room_states.clear();
  // One empty slot per room; a negative count gives none.
  g_run.room_states.resize(static_cast<std::size_t>(std::max(0, RoomStore().Count())));
  g_run.carried.clear();
  RoomStart(FirstRoom(), true);
}

void RoomStart(int index, bool game_start) {
  // The request being carried out is cleared here.
  g_run.pending_room = kNoRequest;
  ClearInput();
  g_run_particles.clear_effects();
  // A negative index becomes 0, and the slot vector grows to fit any index.
  if (index < 0) index = 0;
  if (g_run.room_states.size() <= static_cast<std::size_t>(index))
    g_run.room_states.resize(static_cast<std::size_t>(index) + 1);
  g_run.room = index;
  std::unique_ptr<CRoom>& slot = g_run.room_states[index];
  // A non-null slot is a persistent room left earlier; it keeps its instances and skips creation
  // code and create events.
  const bool revisited = slot != nullptr;
  if (!revisited) {
    slot = std::make_unique<CRoom>();
    if (const CRoom* definition = GetRoom(index)) slot->CopyFrom(*definition);
  }
  CRoom& room = *slot;
  g_current_room = &room;
  g_run_display.size_window(game_start);

  // Carried instances replace the room's instances with the same id.
  const int own = static_cast<int>(room.active.size());
  for (const InstancePtr& carried : g_run.carried) {
    for (const InstancePtr& inst : room.active)
      if (inst->id == carried->id) inst->destroyed = true;
    CreateInstanceCopy(room, *carried);
  }
  if (!revisited) {
    for (int i = 0; i < own && i < static_cast<int>(room.active.size()); ++i) {
      CInstance* inst = room.active[i].get();
      if (inst->destroyed) continue;
      if (!inst->creation_code.empty())
        RunCreationCode(inst->creation_code, inst, "initialization code for instance");
      PerformEvent(inst, inst, inst->object_index, ev_create, 0);
    }
  }
  g_run.carried.clear();
  if (game_start) PerformEventForAll(ev_other, ev_game_start);
  // Room creation code runs only on a first visit, with a scratch instance as self.
  if (!revisited && !room.creation_code.empty()) {
    InstancePtr scratch = MakeScratchInstance();
    RunCreationCode(room.creation_code, scratch.get(), "room script");
  }
  PerformEventForAll(ev_other, ev_room_start);
  // The transition kind resets only when the first frame is drawn.
  if (!Pending() && g_run.automatic_draw) {
    g_run_display.room_start_draw();
    g_run.transition_kind = 0;
  } else {
    // No first frame: a transition captured at the room end cannot play,
    // and its surface must not keep receiving every later frame.
    g_run_display.drop_transition();
  }
}

void RoomEnd(bool game_ending) {
  CRoom* current = g_current_room;
  if (!current) return;
  CRoom& room = *current;
  // The last frame is captured before any room-end event runs.
  g_run_display.capture_transition(g_run.transition_kind);
  RemoveDestroyed(room);
  // The request is set aside so the end events run with none pending, then restored; a request
  // made by those events is replaced by the saved one.
  const int saved = g_run.pending_room;
  g_run.pending_room = kNoRequest;
  PerformEventForAll(ev_other, ev_room_end);
  if (game_ending) PerformEventForAll(ev_other, ev_game_end);
  g_run.pending_room = saved;

  for (const InstancePtr& inst : room.active) {
    if (inst->destroyed || !inst->persistent) continue;
    // Each live persistent instance is copied into carried and the original is marked destroyed.
    g_run.carried.emplace_back(g_room_instances.copy(*inst));
    inst->destroyed = true;
  }
  // A non-persistent room's state is freed, so its next visit starts from the definition; a
  // persistent room stays current here.
  if (!room.persistent) {
    g_current_room = nullptr;
    if (static_cast<std::size_t>(g_run.room) < g_run.room_states.size())
      g_run.room_states[g_run.room].reset();
  }
}

void GameEnd() {
  RoomEnd(true);
  g_current_room = nullptr;
  g_run.room_states.clear();
  g_run.carried.clear();
  // The default cursor returns only when finalisation succeeds.
  if (g_run_extensions.finalize()) g_run_display.set_cursor(kCursorDefault);
}

void GotoRoom(int index) {
  RoomEnd(false);
  RoomStart(index, false);
}

void GotoRoomRequest(int room) {
  g_run.pending_room = room;
  // pending_room holds the room even when the index is bad, until the stop request replaces it.
  if (!RoomStore().Exists(room)) {
    ReportActionError("Unexisting room number: " + std::to_string(room), true);
    g_run.pending_room = kRequestStop;
  }
}

void LoadPending() {
  g_run.pending_room = kNoRequest;
  ClearInput();
  LoadGame(g_run.pending_load);
}
