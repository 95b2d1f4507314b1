#include "platform/Platform_System.h"

#include <SDL.h>
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <thread>

namespace {
volatile sig_atomic_t g_end_signalled = 0;

void OnEndSignal(int) { g_end_signalled = 1; }
}  // namespace

void PlatformCatchEndSignals() {
  struct sigaction action {};
  action.sa_handler = &OnEndSignal;
  sigemptyset(&action.sa_mask);
  // The handler gives way to the default action after one signal, so a game
  // that never reaches the end of its step can still be stopped.
  action.sa_flags = SA_RESETHAND | SA_RESTART;
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
}

bool PlatformEndSignalled() { return g_end_signalled != 0; }

void PlatformSetPriority(PlatformPriority level) {
  // Linux keeps a niceness per thread: the process id names the main
  // thread's group leader, the thread id the calling thread.
  const auto tid = static_cast<id_t>(syscall(SYS_gettid));
  switch (level) {
    case PlatformPriority::Normal: break;
    case PlatformPriority::AboveNormal: (void)setpriority(PRIO_PROCESS, tid, -5); break;
    case PlatformPriority::Highest:
      (void)setpriority(PRIO_PROCESS, static_cast<id_t>(getpid()), -10);
      (void)setpriority(PRIO_PROCESS, tid, -15);
      break;
  }
}

std::int64_t PlatformMicroseconds() {
  using namespace std::chrono;
  return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
}

void PlatformSleepMicroseconds(std::int64_t us) {
  if (us > 0) std::this_thread::sleep_for(std::chrono::microseconds(us));
}

bool PlatformReadFile(const std::string& path, std::vector<std::uint8_t>& bytes) {
  bytes.clear();
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st {};
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    return false;
  }
  std::uint8_t buffer[64 * 1024];
  for (;;) {
    const ssize_t got = read(fd, buffer, sizeof buffer);
    if (got < 0) {
      if (errno == EINTR) continue;
      close(fd);
      bytes.clear();
      return false;
    }
    if (got == 0) break;
    bytes.insert(bytes.end(), buffer, buffer + got);
  }
  close(fd);
  return true;
}

bool PlatformWriteFile(const std::string& path, const std::uint8_t* data, std::size_t n) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  const bool ok = (n == 0 || std::fwrite(data, 1, n, f) == n);
  return std::fclose(f) == 0 && ok;
}

bool PlatformFileExists(const std::string& path) {
  struct stat st {};
  return lstat(path.c_str(), &st) == 0;
}

std::string PlatformGetEnv(const char* name) {
  const char* value = std::getenv(name);
  return value ? std::string(value) : std::string();
}

std::string PlatformMakeTempFolder(const std::string& base, std::string_view prefix) {
  if (base.empty()) return {};
  std::string pattern = base;
  while (pattern.size() > 1 && pattern.back() == '/') pattern.pop_back();
  if (pattern != "/") pattern += '/';
  pattern += prefix;
  pattern += "XXXXXX";
  std::vector<char> buffer(pattern.begin(), pattern.end());
  buffer.push_back('\0');
  // mkdtemp makes the folder with mode 0700 and fails rather than reuse one.
  if (!mkdtemp(buffer.data())) return {};
  return std::string(buffer.data());
}

namespace {

// Empties the folder open at dir_fd; every entry is handled relative to that
// descriptor, so a link or a rename elsewhere cannot lead the removal out.
bool RemoveContents(int dir_fd) {
  DIR* dir = fdopendir(dir_fd);
  if (!dir) {
    close(dir_fd);
    return false;
  }
  bool ok = true;
  std::vector<std::string> names;
  while (dirent* entry = readdir(dir)) {
    const std::string name = entry->d_name;
    if (name != "." && name != "..") names.push_back(name);
  }
  for (const std::string& name : names) {
    struct stat st {};
    if (fstatat(dirfd(dir), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
      ok = false;
      continue;
    }
    if (S_ISDIR(st.st_mode)) {
      const int child = openat(dirfd(dir), name.c_str(),
                               O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
      if (child < 0 || !RemoveContents(child)) ok = false;
      if (unlinkat(dirfd(dir), name.c_str(), AT_REMOVEDIR) != 0) ok = false;
    } else if (unlinkat(dirfd(dir), name.c_str(), 0) != 0) {
      ok = false;
    }
  }
  closedir(dir);
  return ok;
}

}  // namespace

bool PlatformRemoveTree(const std::string& folder) {
  if (folder.empty()) return false;
  const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) {
    // A link in the folder's place is removed as a link.
    struct stat st {};
    if (lstat(folder.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) return unlink(folder.c_str()) == 0;
    return false;
  }
  const bool ok = RemoveContents(fd);
  return rmdir(folder.c_str()) == 0 && ok;
}

void PlatformShowMessage(std::string_view caption, std::string_view text, bool headless) {
  std::fprintf(stderr, "%.*s\n", static_cast<int>(text.size()), text.data());
  std::fflush(stderr);
  if (headless) return;
  const std::string c(caption), t(text);
  // Without a usable display the box cannot be shown; the text is on
  // standard error already.
  (void)SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_INFORMATION, c.c_str(), t.c_str(), nullptr);
}

std::string PlatformProgramPath() {
  char buffer[PATH_MAX];
  const ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
  if (n <= 0) return {};
  return std::string(buffer, static_cast<std::size_t>(n));
}

std::string PlatformBaseName(std::string_view path) {
  const auto slash = path.find_last_of('/');
  return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}
