// The built-in variables whose state lives in the game-code layer, in two
// groups that take their places in the registry's fixed order: the script
// arguments (at the head of the global variables) and the running event,
// error state and secure mode (at their tail).
#pragma once

void RegisterArgumentVariables();
void RegisterErrorContextVariables();
