/*
 * Gathers small system services: thread and process niceness from a priority level, the local
 * clock with milliseconds, dates and times in the environment's regional form, and the main
 * window's native handle. Regional forms share one time locale built on first use; the other
 * functions keep no state.
 */
#include "platform/Platform_Program.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <locale.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/time.h>
#include <unistd.h>

#include <ctime>

#include "platform/Platform_Window.h"

// Levels -3 to 3 map to niceness values, where a lower value means more CPU time. Levels 2 and 3
// also lower the whole process. Lowering niceness usually needs privileges, so those calls may
// fail; the results are ignored.
void PlatformSetProgramPriority(int level) {
  // Linux keeps a niceness per thread: the process id names the main
  // thread's group leader, the thread id the calling thread.
  const auto tid = static_cast<id_t>(syscall(SYS_gettid));
  const auto pid = static_cast<id_t>(getpid());
  switch (level) {
    case -3:
      (void)setpriority(PRIO_PROCESS, pid, 19);
      (void)setpriority(PRIO_PROCESS, tid, 19);
      break;
    case -2: (void)setpriority(PRIO_PROCESS, tid, 10); break;
    case -1: (void)setpriority(PRIO_PROCESS, tid, 5); break;
    case 1: (void)setpriority(PRIO_PROCESS, tid, -5); break;
    case 2:
      (void)setpriority(PRIO_PROCESS, pid, -10);
      (void)setpriority(PRIO_PROCESS, tid, -15);
      break;
    case 3:
      (void)setpriority(PRIO_PROCESS, pid, -15);
      (void)setpriority(PRIO_PROCESS, tid, -20);
      break;
    default: break;
  }
}

RPlatformLocalTime PlatformLocalTime() {
  timeval now{};
  gettimeofday(&now, nullptr);
  std::tm local{};
  const std::time_t seconds = now.tv_sec;
  localtime_r(&seconds, &local);
  RPlatformLocalTime t;
  t.year = local.tm_year + 1900;
  t.month = local.tm_mon + 1;
  t.day = local.tm_mday;
  t.hour = local.tm_hour;
  t.minute = local.tm_min;
  // localtime_r can report a seconds value of 60.
  t.second = local.tm_sec > 59 ? 59 : local.tm_sec;  // a leap second
  // Microseconds are cut down to whole milliseconds: 999999 gives 999.
  t.millisecond = static_cast<int>(now.tv_usec / 1000);
  return t;
}

namespace {

// strftime in the environment's time locale, leaving the program's own
// locale (and with it the number forms) untouched.
std::string RegionalForm(const char* format, const std::tm& parts) {
  // Built once. The empty name takes the time locale from the environment, and "C" is the fallback
  // when that fails.
  static locale_t regional = [] {
    locale_t l = newlocale(LC_TIME_MASK, "", static_cast<locale_t>(nullptr));
    return l ? l : newlocale(LC_TIME_MASK, "C", static_cast<locale_t>(nullptr));
  }();
  char buffer[256];
  // strftime_l returns 0 when the result does not fit, which gives an empty string.
  const std::size_t n = regional ? strftime_l(buffer, sizeof buffer, format, &parts, regional) : 0;
  return std::string(buffer, n);
}

}  // namespace

std::string PlatformRegionalDate(int year, int month, int day) {
  std::tm parts{};
  parts.tm_year = year - 1900;
  parts.tm_mon = month - 1;
  parts.tm_mday = day;
  return RegionalForm("%x", parts);
}

std::string PlatformRegionalTime(int hour, int minute, int second) {
  std::tm parts{};
  parts.tm_hour = hour;
  parts.tm_min = minute;
  parts.tm_sec = second;
  // A day of 0 is not valid in a zeroed tm, so it is set to 1 before formatting the time.
  parts.tm_mday = 1;
  return RegionalForm("%X", parts);
}

std::uint64_t PlatformMainWindowHandle() {
  SDL_Window* window = PlatformMainWindow();
  if (!window) return 0;
#if defined(SDL_VIDEO_DRIVER_X11)
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(window, &info) == SDL_TRUE && info.subsystem == SDL_SYSWM_X11)
    return static_cast<std::uint64_t>(info.info.x11.window);
#endif
  return SDL_GetWindowID(window);
}
