// The registry: a store of named values under key paths, kept in one SQLite
// database per user ($XDG_DATA_HOME/encore/registry.sqlite3, with
// ~/.local/share when XDG_DATA_HOME is unset). Key paths and value names are
// kept as strings exactly as the game gives them (never turned into file
// paths) and match without regard to ASCII letter case; the backslashes at
// either end of a key path do not count. Values are typed: strings, and
// reals as doubles. Every write is one transaction, and the database waits
// for another program (another game running at once) instead of failing.
//
// Reading never creates the database: without one every value is missing.
// The first write makes the folder and the database.
#pragma once

#include <string>
#include <string_view>

// The four roots a key path may live under.
enum class RegistryRoot { CurrentUser = 0, LocalMachine = 1, ClassesRoot = 2, Users = 3 };

struct RRegistryValue {
  enum class Kind { Missing, String, Real } kind = Kind::Missing;
  std::string text;  // for strings
  double real = 0;   // for reals
};

// The value, or Kind::Missing when it is not stored or the store cannot be
// read (PlatformRegistryError then says why).
RRegistryValue PlatformRegistryRead(RegistryRoot root, std::string_view key, std::string_view name);
// Stores a value, replacing the one of the same name; false on failure, with
// the reason in PlatformRegistryError.
bool PlatformRegistryWrite(RegistryRoot root, std::string_view key, std::string_view name,
                           const RRegistryValue& value);
// The last failure's reason ("" after a success).
const std::string& PlatformRegistryError();

// The database file in use.
std::string PlatformRegistryPath();
// Uses another database file from now on (tests), or the default one again
// for an empty path; closes the one open. `read_only` opens it as a store
// the user may read but not write.
void PlatformRegistryUse(const std::string& path, bool read_only = false);
