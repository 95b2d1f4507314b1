// The compiler's error channel: turns a message and a character position in
// a piece of game code into a text naming the line and column. Compile errors
// and run-time faults of game code both go through it. The first message of
// a failure wins: while one is formed, further messages are ignored.
#pragma once

#include <string>
#include <string_view>

class CCode;

// Forms the message for `code` (its source text and whether it is an
// expression) unless one is already formed. A null code keeps the message as
// it is.
void CompileError(const CCode* code, int position, std::string_view message);
// The same for a plain text that is not held by a CCode.
void CompileErrorInText(std::string_view text, bool expression, int position,
                        std::string_view message);

// The full text of an error at `position` (1-based, clamped into the text):
//   program:    "Error in code at line L:" CR "   " line-text CR CR "at position C: " message
//   expression: "Error in expression:" text CR " position C: " message
// Lines are counted at CR only, so after a CR LF line end the column counts
// the LF too and the line text starts with it.
std::string FormatCompileError(std::string_view text, bool expression, int position,
                               std::string_view message);

bool CompileErrorFormed();
const std::string& CompileErrorMessage();
// Clears the formed flag and the message (start of a compile phase, of an
// execution, and after a report).
void ClearCompileError();

// Whether the channel may hold a flag or a message: set by whatever writes
// to it, reset by ClearCompileError, so that code run very often (a script
// call) clears the channel only when there is something to clear.
inline bool g_compile_error_written = false;
inline void ClearCompileErrorIfWritten() {
  if (g_compile_error_written) ClearCompileError();
}
// Puts `prefix` in front of the formed message (nested script calls stack
// their names this way).
void PrefixCompileError(std::string_view prefix);
