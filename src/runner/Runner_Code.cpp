#include "runner/Runner_Code.h"

#include "code/Code_Error.h"
#include "code/Code_Function.h"
#include "code/Variable_Class.h"
#include "data/Option_Main.h"
#include "data/Option_Run.h"
#include "functions/Function_Files.h"

void ApplyCodeSettings() {
  SetShowErrors(g_settings.show_errors);
  SetLogErrors(g_settings.log_errors);
  SetAbortOnErrors(g_settings.abort_on_errors);
  SetUninitialisedAsZero(g_settings.uninitialised_zero);
  // The stored flag, or --secure for this run; never the game data.
  SetSecureMode(g_options.secure || StoredSecureMode());
}
