// What the file, registry and program functions share (Function_Files.cpp,
// Function_System.cpp).
#pragma once

#include <string_view>

// Secure mode lets a game write, delete or start things only by names in the
// current folder: a name holding either separator is refused.
inline bool HasPathSeparator(std::string_view name) {
  return name.find_first_of("\\/") != std::string_view::npos;
}

// The secure-mode flag as the registry keeps it for this user: set only when
// both of its boolean values are stored as true. Reading it never creates the
// registry's database.
bool StoredSecureMode();

// The lenient number reader of ini_read_real: "1,5" reads as 1.5, "2e-3" as
// 0.002, "12abc" as 12, "" as 0.
double LenientNumber(std::string_view text);
