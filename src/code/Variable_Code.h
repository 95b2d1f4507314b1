// The built-in variables whose state lives in the game-code layer. They are
// appended by the one routine that registers every built-in variable in its
// fixed order (functions/Function_Variables), at their positions there.
#pragma once

// argument_relative, argument, argument0 .. argument15.
void RegisterArgumentVariables();
// event_type, event_number, event_object, event_action, secure_mode,
// error_occurred, error_last.
void RegisterCodeStateVariables();
