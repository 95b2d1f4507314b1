// File names that come from game code or game data. Games written for
// Windows name files with '\' and without regard to letter case; every such
// name passes through PlatformResolvePath before a file is opened, written
// or looked for. Names the runner makes itself (its log, screenshots), paths
// given on the command line, and the plain names from game data that are
// written into the run's own temporary folder do not.
#pragma once

#include <string>
#include <string_view>

// The name with every '\' turned into '/'. When that name exists it is the
// answer (one lookup). Otherwise each component in turn is looked up in the
// folder the components before it resolved to: the exact entry when it
// exists, else the entry that matches it ignoring ASCII letter case (the
// first in byte order when several do). From the first component that
// matches nothing on, the rest keeps its spelling, so a file about to be
// created lands in the resolved folder under the name as given. "." and
// ".." stay as they are; absolute and relative names both work (relative to
// the current folder). Reads the file system only; keeps no state.
std::string PlatformResolvePath(std::string_view name);

// ASCII letter case only: names from games compare this way wherever the
// runner matches them (files, INI sections and keys, wildcard masks).
inline char PlatformAsciiLower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}
inline bool PlatformEqualIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (PlatformAsciiLower(a[i]) != PlatformAsciiLower(b[i])) return false;
  return true;
}
