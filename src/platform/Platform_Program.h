// Services game code asks of the system while it runs: the program's
// priority, the local calendar date and time with their regional written
// forms, and the main window's system handle.
#pragma once

#include <cstdint>
#include <string>

// -3 idle, -2 lowest, -1 below normal, 0 normal, 1 above normal, 2 highest,
// 3 time-critical (any other value normal) for the process and the calling
// thread. The system may refuse (an unprivileged user cannot raise
// priority); a refusal is ignored.
void PlatformSetProgramPriority(int level);

// The local calendar date and time now: year, month 1..12, day 1..31, hour,
// minute, second and millisecond.
struct RPlatformLocalTime {
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, millisecond = 0;
};
RPlatformLocalTime PlatformLocalTime();
// A date and a time of day written in the user's regional forms (the C
// library's locale for times, from the environment, read once): the short
// date form and the long time form.
std::string PlatformRegionalDate(int year, int month, int day);
std::string PlatformRegionalTime(int hour, int minute, int second);

// The system's handle of the main window: the X11 window number when the
// window lives on X11, otherwise the video system's own window number; 0
// without a window.
std::uint64_t PlatformMainWindowHandle();
