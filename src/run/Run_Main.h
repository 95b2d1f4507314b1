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

// What the main loop asks of the drawing layer above it: the room's frame
// and its presentation, the moments of room start and end that belong to
// drawing, and the window services of the special keys and the game start.
// The program's start installs the drawing layer's functions; the defaults
// draw nothing, so the simulation runs on its own in tests.
struct RunDisplay {
  void (*draw_room)() = [] {};
  void (*present_frame)() = [] {};
  // Room start: size the region and window for the room (and show the
  // window at game start); draw the first frame.
  void (*size_window)(bool game_start) = [](bool) {};
  void (*room_start_draw)() = [] {};
  // Room end: the old room's last frame kept for the transition of that
  // kind; room start without a first frame: the kept frame let go.
  void (*capture_transition)(int kind) = [](int) {};
  void (*drop_transition)() = [] {};
  // F4: between full screen and a window.
  void (*toggle_fullscreen)() = [] {};
  // F9: the whole render area to a bitmap file; a failed write is ignored.
  void (*save_screenshot)(const std::string& file) = [](const std::string&) {};
  // The pointer over the game window (0 the default shape, -1 none).
  void (*set_cursor)(int shape) = [](int) {};
  // The mouse at client pixel (cx, cy) in room coordinates (through the
  // region and the views).
  void (*mouse_to_room)(int cx, int cy, int& rx, int& ry) = [](int cx, int cy, int& rx, int& ry) {
    rx = cx;
    ry = cy;
  };
};
inline RunDisplay g_run_display;

// What the main loop asks of the particle layer above it: every step, after
// the end-step events, the systems that update automatically are updated;
// every room start empties the effects' systems. The defaults have no
// systems to update or empty.
struct RunParticles {
  void (*update_all)() = [] {};
  void (*clear_effects)() = [] {};
};
inline RunParticles g_run_particles;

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
