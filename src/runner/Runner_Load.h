// The loading window: the loading picture (the game's own or the built-in
// one), the progress bar and, in debug mode, a text line; shown while the
// game data loads and the game is prepared. Never shown in headless mode.
#pragma once

#include <string>
#include <string_view>

void ShowLoadForm(bool debug);
// Fills the bar to percent and shows text, then processes pending window
// messages so the window repaints.
void ShowLoadProgress(int percent, std::string_view text);
void CloseLoadForm();

// Observers of the progress, for tests and for --print-progress (which
// writes "progress PERCENT TEXT" lines to standard output).
inline void (*g_load_progress_observer)(int percent, std::string_view text) = nullptr;
inline bool g_print_load_progress = false;

// The filled part of a bar of bar_width pixels at percent, rounded to the
// nearest pixel with halves to even.
int LoadBarFill(int percent, int bar_width);

// The built-in loading picture's size.
inline constexpr int kLoadPictureWidth = 332;
inline constexpr int kLoadPictureHeight = 92;
