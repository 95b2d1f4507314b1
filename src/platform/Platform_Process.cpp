/*
 * Splits command lines into words and starts programs with posix_spawnp, without a shell. A
 * program started without waiting is kept in a list and reaped at the start of the next
 * PlatformStartProgram call once it has ended. With waiting, the caller's pump runs between polls
 * so the game stays responsive.
 */
#include "platform/Platform_Process.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/Platform_System.h"

extern char** environ;

namespace {

// Programs started without waiting; reaped when they have ended so that
// none stays behind as a zombie.
std::vector<pid_t>& Running() {
  static std::vector<pid_t> running;
  return running;
}

void ReapEnded() {
  std::vector<pid_t>& running = Running();
  for (std::size_t i = 0; i < running.size();) {
    // A non-zero waitpid result means the child ended or cannot be waited for; either way it
    // leaves the list. The last entry is swapped in, so i does not advance.
    if (waitpid(running[i], nullptr, WNOHANG) != 0) {
      running[i] = running.back();
      running.pop_back();
    } else {
      ++i;
    }
  }
}

}  // namespace

std::vector<std::string> PlatformSplitCommandLine(std::string_view line) {
  std::vector<std::string> words;
  std::string word;
  bool in_word = false, quoted = false;
  for (std::size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    // For the input a "b c" \"d this gives the words a, "b c" and "d (with a literal quote).
    if (c == '\\' && i + 1 < line.size() && line[i + 1] == '"') {
      word += '"';
      in_word = true;
      ++i;
    } else if (c == '"') {
      quoted = !quoted;
      // Marking a word here means a pair of quotes with nothing between them still gives an empty
      // word.
      in_word = true;
    } else if (!quoted && (c == ' ' || c == '\t' || c == '\r' || c == '\n')) {
      if (in_word) words.push_back(word);
      word.clear();
      in_word = false;
    } else {
      word += c;
      in_word = true;
    }
  }
  if (in_word) words.push_back(word);
  return words;
}

bool PlatformStartProgram(const std::vector<std::string>& argv, bool wait, void (*pump)()) {
  ReapEnded();
  if (argv.empty() || argv[0].empty()) return false;
  std::vector<char*> args;
  // posix_spawnp wants non-const char pointers, so the words are copied into strings this call
  // owns.
  std::vector<std::string> copies = argv;
  for (std::string& word : copies) args.push_back(word.data());
  args.push_back(nullptr);
  pid_t pid = 0;
  if (posix_spawnp(&pid, args[0], nullptr, nullptr, args.data(), environ) != 0) return false;
  if (!wait) {
    Running().push_back(pid);
    return true;
  }
  for (;;) {
    const pid_t done = waitpid(pid, nullptr, WNOHANG);
    // An error from waitpid also ends the wait, so a child that cannot be waited for does not loop
    // forever.
    if (done == pid || done < 0) return true;
    if (pump) pump();
    PlatformSleepMicroseconds(50000);
  }
}

std::string PlatformOpenerProgram() {
  std::string opener = PlatformGetEnv("ENCORE_OPENER");
  return opener.empty() ? std::string("xdg-open") : opener;
}
