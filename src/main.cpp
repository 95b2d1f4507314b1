// The encore program: parses the command line, then runs the game file.
#include <cstdio>
#include <string>
#include <vector>

#include "code/Code_Constant.h"
#include "code/Code_Function.h"
#include "code/Variable_BuiltIn.h"
#include "platform/Platform_Window.h"
#include "runner/Runner.h"
#include "runner/Runner_Load.h"
#include "runner/Runner_Options.h"
#include "runner/Runner_Wiring.h"

namespace {

void ListVariables() {
  for (int i = 0; i < BuiltinVariableCount(); ++i) {
    const RBuiltinVariable& v = BuiltinVariableAt(i);
    std::printf("%s\t%s\n", v.name.c_str(), v.writable ? "rw" : "ro");
  }
}

}  // namespace

int main(int argc, char** argv) {
  WireProgram();
  std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + (argc > 0 ? argc : 0));
  RRunnerOptions options;
  RunnerAction action = RunnerAction::Run;
  bool print_progress = false;
  std::string error;
  if (!ParseCommandLine(args, options, action, print_progress, error)) {
    std::fprintf(stderr, "encore: %s\nTry 'encore --help' for more information.\n", error.c_str());
    return kExitCommandLine;
  }
  switch (action) {
    case RunnerAction::Help: std::fputs(RunnerUsage(), stdout); return kExitNormal;
    case RunnerAction::Version: std::puts("encore 0.1.0"); return kExitNormal;
    case RunnerAction::ListFunctions: ListFunctions(stdout); return kExitNormal;
    case RunnerAction::ListVariables: ListVariables(); return kExitNormal;
    case RunnerAction::ListConstants: ListConstants(stdout); return kExitNormal;
    case RunnerAction::Run: break;
  }
  if (options.game_file.empty() && options.headless) {
    // Nobody could answer the open-game dialog.
    std::fputs("encore: no game file given\n", stderr);
    std::fputs(RunnerUsage(), stderr);
    return kExitCommandLine;
  }
  g_options = options;
  g_print_load_progress = print_progress;
  if (!PlatformInitVideo(g_options.headless)) {
    std::fputs("encore: cannot start the video system; try --headless\n", stderr);
    return kExitStartFailure;
  }
  // Without a game file the player chooses one; cancelling ends the program
  // without a message.
  if (g_options.game_file.empty() && !ChooseGameFile(g_options.game_file)) return kExitCommandLine;
  // The video system is left to the end of the process: shutting it down
  // unloads driver libraries whose caches then show up as foreign leaks.
  return RunProgram();
}
