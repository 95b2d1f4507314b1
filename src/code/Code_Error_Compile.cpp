/*
 * Keeps the one pending compile-or-run error message in a function-local static. The first message
 * formed wins, and later ones are ignored until ClearCompileError. FormatCompileError turns a
 * character position into a line, a column and the text of that line. Each writer also sets
 * g_compile_error_written, so ClearCompileErrorIfWritten can skip the clear when nothing was
 * written.
 */
#include "code/Code_Error_Compile.h"

#include "code/Code_Main.h"

namespace {

struct CompileErrorState {
  bool formed = false;
  std::string message;
};

CompileErrorState& State() {
  static CompileErrorState state;
  return state;
}

}  // namespace

std::string FormatCompileError(std::string_view text, bool expression, int position,
                               std::string_view message) {
  const int length = static_cast<int>(text.size());
  // The position is clamped into 1..length. With empty text the position stays 1, and the `i <
  // length` test keeps the loop from reading past the end.
  if (position > length) position = length;
  if (position < 1) position = 1;
  int line = 1;
  int column = 0;
  int line_start = 0;  // 0-based index just after the last CR before the position
  for (int i = 0; i < position; ++i) {
    if (i < length && text[i] == '\r') {
      ++line;
      column = 0;
      if (i < position - 1) line_start = i + 1;
    } else {
      ++column;
    }
  }
  std::string out;
  if (expression) {
    out.reserve(text.size() + message.size() + 40);
    out += "Error in expression:";
    out += text;
    out += "\r position ";
    out += std::to_string(column);
  } else {
    std::size_t line_end = text.find('\r', static_cast<std::size_t>(line_start));
    if (line_end == std::string_view::npos) line_end = text.size();
    std::string_view line_text = text.substr(line_start, line_end - line_start);
    out.reserve(line_text.size() + message.size() + 60);
    out += "Error in code at line ";
    out += std::to_string(line);
    out += ":\r   ";
    out += line_text;
    out += "\r\rat position ";
    out += std::to_string(column);
  }
  out += ": ";
  out += message;
  return out;
}

void CompileErrorInText(std::string_view text, bool expression, int position,
                        std::string_view message) {
  CompileErrorState& state = State();
  // The first message wins until ClearCompileError.
  if (state.formed) return;
  g_compile_error_written = true;
  state.formed = true;
  state.message = FormatCompileError(text, expression, position, message);
}

void CompileError(const CCode* code, int position, std::string_view message) {
  CompileErrorState& state = State();
  if (state.formed) return;
  if (!code) {
    g_compile_error_written = true;
    state.formed = true;
    // Without a code there is no text to locate the position in, so the message is kept
    // unformatted.
    state.message = message;
    return;
  }
  CompileErrorInText(code->SourceText(), code->IsExpression(), position, message);
}

bool CompileErrorFormed() { return State().formed; }

const std::string& CompileErrorMessage() { return State().message; }

void ClearCompileError() {
  CompileErrorState& state = State();
  state.formed = false;
  state.message.clear();
  g_compile_error_written = false;
}

void PrefixCompileError(std::string_view prefix) {
  std::string& message = State().message;
  // Prepends whether or not a message is formed, and sets the flag so that the next
  // ClearCompileErrorIfWritten clears it.
  g_compile_error_written = true;
  message.insert(0, prefix);
}
