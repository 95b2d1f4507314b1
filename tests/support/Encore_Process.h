// Runs the built encore program as a child process for whole-game tests:
// arguments, extra environment, captured standard output and error, exit
// status, and a time limit after which the child is killed.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

struct REncoreRun {
  int status = -1;        // exit status; -1 when killed or crashed
  bool timed_out = false;
  std::string out, err;
};

namespace encore_test {

inline std::string ReadWhole(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// A fresh folder for one test's files, removed by the caller (or left in
// /tmp for inspection when a test fails).
inline std::string MakeScratchFolder() {
  char pattern[] = "/tmp/encore_test_XXXXXX";
  const char* made = mkdtemp(pattern);
  return made ? std::string(made) : std::string("/tmp");
}

// `while_running`, when given, is called with the child's process id each
// time the child is found still running (about every 5 ms).
inline REncoreRun RunEncore(const std::vector<std::string>& args,
                            const std::vector<std::pair<std::string, std::string>>& env = {},
                            double timeout_seconds = 60,
                            const std::function<void(pid_t)>& while_running = {}) {
  REncoreRun run;
  const std::string scratch = MakeScratchFolder();
  const std::string out_path = scratch + "/stdout", err_path = scratch + "/stderr";
  const pid_t pid = fork();
  if (pid == 0) {
    const int out = open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int err = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    dup2(out, 1);
    dup2(err, 2);
    for (const auto& [name, value] : env) setenv(name.c_str(), value.c_str(), 1);
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    std::vector<char*> argv;
    std::string program = ENCORE_BINARY;
    argv.push_back(program.data());
    std::vector<std::string> copies = args;
    for (std::string& a : copies) argv.push_back(a.data());
    argv.push_back(nullptr);
    execv(program.c_str(), argv.data());
    _exit(127);
  }
  const auto deadline = std::chrono::steady_clock::now() +
                        std::chrono::milliseconds(static_cast<long>(timeout_seconds * 1000));
  int wstatus = 0;
  for (;;) {
    const pid_t done = waitpid(pid, &wstatus, WNOHANG);
    if (done == pid) break;
    if (while_running) while_running(pid);
    if (std::chrono::steady_clock::now() > deadline) {
      kill(pid, SIGKILL);
      waitpid(pid, &wstatus, 0);
      run.timed_out = true;
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  if (!run.timed_out && WIFEXITED(wstatus)) run.status = WEXITSTATUS(wstatus);
  run.out = ReadWhole(out_path);
  run.err = ReadWhole(err_path);
  std::remove(out_path.c_str());
  std::remove(err_path.c_str());
  rmdir(scratch.c_str());
  return run;
}

}  // namespace encore_test
