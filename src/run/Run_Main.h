// The main loop: the run state, game start and end, room start and end, the
// step with its phases in their fixed order, the timing of steps and the
// requests (room change, end, restart, load) carried out between steps.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "data/Room_Class.h"

// Values of pending_room besides a room index.
inline constexpr int kNoRequest = -1;
inline constexpr int kRequestEnd = -100;
inline constexpr int kRequestRestart = -200;
inline constexpr int kRequestLoad = -300;
inline constexpr int kRequestStop = -400;  // stop after an error

struct RRunState {
  bool running = false;
  bool paused = false;
  int pending_room = kNoRequest;
  std::string pending_load;  // the file game_load named
  int room = 0;
  // One slot per room index: the room's run-time state while it is current
  // or, for a persistent room, after it was left.
  std::vector<std::unique_ptr<CRoom>> room_states;
  // Persistent instances taken from the room being left.
  std::vector<InstancePtr> carried;
  int fps = 0;
  int cursor_subimage = 0;
  bool automatic_draw = true;  // not reset by a restart
  int score = 0;
  int lives = -1;
  double health = 100;
  int transition_kind = 0;
  int cursor_sprite = -1;
  std::int64_t steps_run = 0;  // every step the loop started (for --max-steps)
};
inline RRunState g_run;

// The clock the loop times steps with: microseconds, a blocking sleep, and
// the processing of window messages. Tests install a simulated clock.
struct RunClock {
  void (*start)();
  std::int64_t (*now)();
  void (*block_ms)(std::int64_t milliseconds);
  void (*process_messages)();
};
extern RunClock g_run_clock;

// The phases of a step and the moments of room start and end that belong to
// other parts of the simulation and to drawing. Each defaults to nothing.
struct RunStepHooks {
  // The whole step is skipped (game information or a splash screen showing,
  // or the game frozen while its window has no focus).
  bool (*skip_step)();
  // keyboard_lastkey, and consuming it (set to 0) once a special key is handled.
  int (*last_key)();
  void (*consume_last_key)();
  // Special keys other than Escape: F1 game information, F4 full screen,
  // F5/F6 save and load, F9 screenshot.
  void (*special_key)(int key);
  void (*keyboard_events)();
  void (*joystick_events)();
  void (*mouse_events)();
  // Follows the instance's path one step; true when it reached the end.
  bool (*advance_path)(CInstance* inst);
  void (*outside_events)();
  void (*collision_events)();
  void (*update_particles)();
  void (*draw_room)();
  void (*present_frame)();
  void (*refresh_debug)();
  // Clears the keys and buttons pressed and released in this step.
  void (*clear_step_input)();
  // Clears the whole input state (room start, load).
  void (*clear_input)();
  // Room start: clear the effect particle systems; size the window for the
  // room (and show it at game start); draw the first frame with its
  // transition.
  void (*clear_effects)();
  void (*size_window)(bool game_start);
  void (*room_start_draw)();
  // Room end: capture the frame the next room's transition starts from.
  void (*capture_transition_frame)();
  // Extension packages at game start and end; false when starting failed.
  bool (*init_extensions)();
  bool (*final_extensions)();
  // Game start: hide or show the cursor over the window. Game end: restore it.
  void (*apply_cursor)();
  void (*restore_cursor)();
  // Loads a saved game (the pending load).
  void (*load_game)(const std::string& file);
  // The very start of every step, before anything else (scripted input).
  void (*begin_step)();
  // Saves the game to a file (F5).
  void (*save_game)(const std::string& file);
  // Shows the game information (F1).
  void (*show_game_info)();
};
extern RunStepHooks g_step_hooks;

// Starts the game when it is not running, then runs the loop; when the loop
// ends the game, runs the game end. False when a fatal error stopped it.
bool StartOrResume();
// The debug window's controls: Pause hands control over after the current
// iteration; SingleStep runs one step (with its frame and request) while
// paused; Stop ends the game; RestartFromDebug requests a restart and, when
// paused, resumes.
void Pause();
void SingleStep();
void Stop();
void RestartFromDebug();
void RunLoop();
void DoStep();
void GameStart();
void GameEnd();
void RoomStart(int index, bool game_start);
void RoomEnd(bool game_ending);
void GotoRoom(int index);
// Requests a change to a room (pending_room = room); a room that does not
// exist raises the fatal error "Unexisting room number: " + room and stops
// the game after the step. Used by room_goto and its relatives and by
// writing the variable room.
void GotoRoomRequest(int room);
void LoadPending();
// Sleeps `us` microseconds on the run clock, processing window messages.
void RunSleep(std::int64_t us);
