// The steps of the start and the end that belong to later layers. The runner
// calls them in a fixed order; each layer installs its own at program start
// (at namespace scope: `static const bool installed = (g_runner_hooks.x = &F, true);`).
// Every default is a do-nothing success, so a game runs as far as the layers
// that exist allow.
#pragma once

struct RunnerHooks {
  // Preparation, in order; false fails the start with the step's message.
  bool (*export_included_files)() = [] { return true; };
  bool (*prepare_extensions)() = [] { return true; };
  bool (*define_constants)() = [] { return true; };
  bool (*compile_scripts)() = [] { return true; };
  bool (*compile_timeline_actions)() = [] { return true; };
  bool (*compile_object_actions)() = [] { return true; };
  // Opens the sound system (its own failures report themselves and do not
  // stop the start), sets the master volume to 1.0 and prepares every sound.
  bool (*prepare_sounds)() = [] { return true; };
  // Window, display mode and drawing device from the settings; a failure has
  // already told the player.
  bool (*apply_display_settings)() = [] { return true; };
  // Keyboard, mouse, wheel and close handlers; clears the input state and
  // resets the key map.
  void (*install_input)() = [] {};
  // In debug mode shows the debug window; otherwise it is never used.
  void (*show_debug_window)(bool debug) = [](bool) {};
  // The main loop. Returns when the game has ended (in debug mode possibly
  // earlier, when paused): true after a normal end, false when a fatal error
  // stopped the game.
  bool (*start_or_resume)() = [] { return true; };
  // Whether the game is still running (debug mode polls it to find the end).
  bool (*is_running)() = [] { return false; };
  // The end, in order.
  void (*release_device)() = [] {};
  void (*close_sound)() = [] {};
  void (*remove_included_files)() = [] {};
};

inline RunnerHooks g_runner_hooks;
