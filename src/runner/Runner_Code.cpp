#include "runner/Runner_Code.h"

#include "code/Code_Error.h"
#include "code/Code_Function.h"
#include "code/Variable_Class.h"
#include "data/Option_Main.h"
#include "data/Option_Run.h"

void ApplyCodeSettings() {
  SetShowErrors(g_settings.show_errors);
  SetLogErrors(g_settings.log_errors);
  SetAbortOnErrors(g_settings.abort_on_errors);
  SetUninitialisedAsZero(g_settings.uninitialised_zero);
  SetSecureMode(g_options.secure);
}
