// What the main loop and show_debug_message ask of the debug window above
// them. The program's start installs the window's functions only for a game
// saved for debugging; the defaults describe a game without that window.
#pragma once

#include <string_view>

struct RunDebug {
  // Where the loop processes window messages between steps (and while the
  // game is paused): the debug window's commands run here.
  void (*between_steps)() = [] {};
  // At the end of every step: the window's texts refreshed.
  void (*after_step)() = [] {};
  // show_debug_message's text for the messages window.
  void (*message)(std::string_view text) = [](std::string_view) {};
};
inline RunDebug g_run_debug;
