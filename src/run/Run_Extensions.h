// The extension packages' initialisation and finalisation functions, run at
// every game start (after the library initialisation code) and game end.
#pragma once

// A failure has reported its fatal error. The defaults: no packages.
struct RunExtensions {
  bool (*initialize)() = [] { return true; };
  bool (*finalize)() = [] { return true; };
};
inline RunExtensions g_run_extensions;
