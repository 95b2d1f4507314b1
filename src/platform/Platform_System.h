// System services of the platform layer that need no window: priority,
// the microsecond clock, files, the environment, the temporary folder and
// plain message boxes.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

enum class PlatformPriority { Normal, AboveNormal, Highest };
// Raises the process's niceness and the main thread's as the level asks. The
// system may refuse (an unprivileged user cannot raise priority); a refusal
// is ignored.
void PlatformSetPriority(PlatformPriority level);

// Microseconds on a steady clock, from an arbitrary origin.
std::int64_t PlatformMicroseconds();
void PlatformSleepMicroseconds(std::int64_t us);

// Reads a whole file; false when it cannot be opened or read.
bool PlatformReadFile(const std::string& path, std::vector<std::uint8_t>& bytes);
// Writes a whole file (created or truncated); false on any failure.
bool PlatformWriteFile(const std::string& path, const std::uint8_t* data, std::size_t n);
bool PlatformFileExists(const std::string& path);
// The whole value of an environment variable; empty when unset.
std::string PlatformGetEnv(const char* name);

// Makes a fresh folder base/prefix + six unpredictable characters, owner-only,
// atomically (never reusing an existing folder). Empty on failure.
std::string PlatformMakeTempFolder(const std::string& base, std::string_view prefix);
// Removes a folder and everything in it. Symbolic links are removed as links,
// never followed, so nothing outside the folder is touched. False when
// something could not be removed.
bool PlatformRemoveTree(const std::string& folder);

// A plain message box with an OK button, or standard error only when there is
// no screen (headless). The message always goes to standard error as well.
void PlatformShowMessage(std::string_view caption, std::string_view text, bool headless);

// SIGINT and SIGTERM become a request to end the game (the game end events
// and the shutdown run, and the temporary folder is removed); a second
// signal ends the process at once, as it would have without this.
void PlatformCatchEndSignals();
// Whether such a signal has arrived.
bool PlatformEndSignalled();

// The process's own executable file, and the last part of a path.
std::string PlatformProgramPath();
std::string PlatformBaseName(std::string_view path);
