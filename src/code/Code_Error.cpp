#include "code/Code_Error.h"

#include <cstdio>
#include <string>

namespace {

// Writes a report to standard error: each CR, LF or CR LF becomes one line
// feed, followed by an empty line.
void WriteToStandardError(std::string_view message) {
  std::string out;
  out.reserve(message.size() + 2);
  for (std::size_t i = 0; i < message.size(); ++i) {
    char c = message[i];
    if (c == '\r') {
      out += '\n';
      if (i + 1 < message.size() && message[i + 1] == '\n') ++i;
    } else {
      out += c;
    }
  }
  out += "\n\n";
  std::fwrite(out.data(), 1, out.size(), stderr);
  std::fflush(stderr);
}

}  // namespace

void ReportActionError(std::string_view message, bool /*fatal*/) { WriteToStandardError(message); }

void ReportError(std::string_view message, bool /*fatal*/) { WriteToStandardError(message); }
