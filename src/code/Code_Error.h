// The run-time error channel. Faults found by built-in functions go through
// ReportActionError, faults without an action context through ReportError.
// Every report is also written to standard error.
#pragma once

#include <string_view>

void ReportActionError(std::string_view message, bool fatal);
void ReportError(std::string_view message, bool fatal);
