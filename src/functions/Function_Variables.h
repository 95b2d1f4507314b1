// The global built-in variables, and changes of the run-wide values that
// more than one family makes: the variables lives and health and the actions
// that set them share these.
#pragma once

// Appends the global variables (room .. error_last) after the instance
// variables; called only from RegisterBuiltinVariables.
void RegisterGlobalVariables();

// Stores lives; going from above 0 to 0 or below performs the no-more-lives
// event for every instance.
void SetLivesValue(int lives);
// Stores health; going from above 0 to 0 or below performs the no-more-health
// event for every instance.
void SetHealthValue(double health);
