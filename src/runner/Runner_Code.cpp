#include "runner/Runner_Code.h"

#include "code/Code_Constant.h"
#include "code/Code_Error.h"
#include "code/Code_Function.h"
#include "code/Variable_Class.h"
#include "runner/Option_Main.h"
#include "runner/Runner.h"
#include "runner/Runner_Hooks.h"
#include "runner/Runner_Options.h"

void ApplyCodeSettings() {
  SetShowErrors(g_settings.show_errors);
  SetLogErrors(g_settings.log_errors);
  SetAbortOnErrors(g_settings.abort_on_errors);
  SetUninitialisedAsZero(g_settings.uninitialised_zero);
  SetSecureMode(g_options.secure);
}

namespace {

// "Preparing constants": each bad name or value shows its plain message box
// and the start stops.
bool DefineConstantsStep() {
  return DefineGameConstants(g_settings.constants,
                             [](std::string_view text) { ShowStartMessage(text); });
}

[[maybe_unused]] const bool kInstalled = (g_runner_hooks.define_constants = &DefineConstantsStep,
                                          g_runner_hooks.compile_scripts = &CompileScripts, true);

}  // namespace
