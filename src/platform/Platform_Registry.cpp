/*
 * Keeps one lazily opened SQLite connection in a function-local state that every call shares, and
 * maps each registry value to one row of registry_values keyed by root, trimmed key path and name.
 * Reads open only an existing file. Writes create the folder and file if needed, then replace the
 * row inside an IMMEDIATE transaction. Every failure records its reason in the shared error string
 * and closes the connection, so the next call opens afresh. PlatformRegistryUse switches files by
 * closing first and clearing the error.
 */
#include "platform/Platform_Registry.h"

#include <sqlite3.h>
#include <sys/stat.h>

#include "platform/Platform_Files.h"
#include "platform/Platform_System.h"

namespace {

// How long a write waits for another program holding the database.
constexpr int kBusyTimeoutMs = 5000;

// Process-wide connection and settings; db stays null until Open succeeds and goes back to null on
// every failure through Fail.
struct RRegistryState {
  sqlite3* db = nullptr;
  std::string path;  // empty: the default place
  bool read_only = false;
  std::string error;
};

// A function-local static, built on first use, so no other file's static initialisation can reach
// it before it exists.
RRegistryState& State() {
  static RRegistryState state;
  return state;
}

void Close() {
  if (State().db) sqlite3_close(State().db);
  State().db = nullptr;
}

// Records the reason and drops the connection, then returns false so a caller can return its
// result directly, as PlatformRegistryWrite does.
bool Fail(const std::string& what) {
  State().error = what;
  Close();
  return false;
}

// The message is read from the connection while building the argument, before Fail closes the
// handle it belongs to.
bool FailWithDb(const char* what) {
  return Fail(std::string(what) + ": " + (State().db ? sqlite3_errmsg(State().db) : "no database"));
}

// The key path without the backslashes at either end.
std::string_view KeyPath(std::string_view key) {
  while (!key.empty() && key.front() == '\\') key.remove_prefix(1);
  while (!key.empty() && key.back() == '\\') key.remove_suffix(1);
  // Example: `\A\B\` becomes `A\B`, and a key made only of backslashes becomes empty; inner
  // backslashes are kept.
  return key;
}

// The open database; opening makes the folder and the database only when
// `create` is set. Null without a database or on failure (the error then set).
sqlite3* Open(bool create) {
  RRegistryState& state = State();
  // An open connection is reused whatever `create` is; only failures and PlatformRegistryUse close
  // it.
  if (state.db) return state.db;
  const std::string path = PlatformRegistryPath();
  // A missing file on a read returns null with no error set, which the read reports as a missing
  // value.
  if (!create && !PlatformIsFile(path)) return nullptr;
  if (create && !state.read_only) {
    const std::size_t slash = path.rfind('/');
    // `slash > 0` skips a path whose only slash is the leading one, such as "/registry.sqlite3",
    // where there is no folder to make.
    if (slash != std::string::npos && slash > 0) {
      const std::string folder = path.substr(0, slash);
      if (!PlatformCreateDirectories(folder)) {
        Fail("cannot make the folder " + folder);
        return nullptr;
      }
    }
  }
  const int mode =
      state.read_only ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
  // SQLite can hand back a handle even when opening fails; FailWithDb reads its message and Close
  // releases it. FULLMUTEX serialises use of the shared connection across threads.
  if (sqlite3_open_v2(path.c_str(), &state.db, mode | SQLITE_OPEN_FULLMUTEX, nullptr) !=
      SQLITE_OK) {
    FailWithDb(("cannot open " + path).c_str());
    return nullptr;
  }
  // Calls that find the file locked retry for up to this long before failing with a busy error.
  sqlite3_busy_timeout(state.db, kBusyTimeoutMs);
  const char* schema =
      "CREATE TABLE IF NOT EXISTS registry_values ("
      " root INTEGER NOT NULL,"
      " key TEXT NOT NULL COLLATE NOCASE,"
      " name TEXT NOT NULL COLLATE NOCASE,"
      " text TEXT,"
      " real REAL,"
      " PRIMARY KEY (root, key, name))";
  // Runs on every open; IF NOT EXISTS leaves an existing table and its rows as they are. NOCASE
  // gives the ASCII case-insensitive match, and the primary key makes INSERT OR REPLACE overwrite
  // a same-named value.
  if (sqlite3_exec(state.db, schema, nullptr, nullptr, nullptr) != SQLITE_OK) {
    FailWithDb(("cannot use " + path).c_str());
    return nullptr;
  }
  return state.db;
}

// Binds parameters 1 to 3 as root, trimmed key and name. SQLITE_TRANSIENT makes SQLite copy the
// views, which need not be NUL-terminated and need not outlive the call.
bool BindKey(sqlite3_stmt* stmt, RegistryRoot root, std::string_view key, std::string_view name) {
  const std::string_view path = KeyPath(key);
  return sqlite3_bind_int(stmt, 1, static_cast<int>(root)) == SQLITE_OK &&
         sqlite3_bind_text(stmt, 2, path.data(), static_cast<int>(path.size()), SQLITE_TRANSIENT) ==
             SQLITE_OK &&
         sqlite3_bind_text(stmt, 3, name.data(), static_cast<int>(name.size()), SQLITE_TRANSIENT) ==
             SQLITE_OK;
}

// Statements are finalized on every path out.
struct RStatement {
  sqlite3_stmt* stmt = nullptr;
  // sqlite3_finalize on a null statement does nothing, so a failed prepare is covered too.
  ~RStatement() { sqlite3_finalize(stmt); }
};

}  // namespace

// An explicit path wins. XDG_DATA_HOME counts only when it is absolute; a relative or empty value
// falls back to $HOME/.local/share.
std::string PlatformRegistryPath() {
  if (!State().path.empty()) return State().path;
  std::string base = PlatformGetEnv("XDG_DATA_HOME");
  if (base.empty() || base.front() != '/') base = PlatformGetEnv("HOME") + "/.local/share";
  return base + "/encore/registry.sqlite3";
}

void PlatformRegistryUse(const std::string& path, bool read_only) {
  // Closing first means the next call opens the new file in the new mode.
  Close();
  State().path = path;
  State().read_only = read_only;
  State().error.clear();
}

const std::string& PlatformRegistryError() { return State().error; }

RRegistryValue PlatformRegistryRead(RegistryRoot root, std::string_view key,
                                    std::string_view name) {
  RRegistryValue value;
  // Cleared up front so the error afterwards describes this call only.
  State().error.clear();
  sqlite3* db = Open(false);
  if (!db) return value;
  RStatement query;
  if (sqlite3_prepare_v2(
          db, "SELECT text, real FROM registry_values WHERE root = ?1 AND key = ?2 AND name = ?3",
          -1, &query.stmt, nullptr) != SQLITE_OK ||
      !BindKey(query.stmt, root, key, name)) {
    FailWithDb("cannot read the registry");
    return value;
  }
  // The primary key allows at most one matching row.
  const int step = sqlite3_step(query.stmt);
  if (step == SQLITE_ROW) {
    // A text column is read as a string; any other column type, NULL included, is read as the real
    // from column 1.
    if (sqlite3_column_type(query.stmt, 0) == SQLITE_TEXT) {
      value.kind = RRegistryValue::Kind::String;
      const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(query.stmt, 0));
      // The length comes from sqlite3_column_bytes, so embedded NUL bytes are kept; the text is
      // fetched before its byte count.
      value.text.assign(text ? text : "",
                        static_cast<std::size_t>(sqlite3_column_bytes(query.stmt, 0)));
    } else {
      value.kind = RRegistryValue::Kind::Real;
      value.real = sqlite3_column_double(query.stmt, 1);
    }
  } else if (step != SQLITE_DONE) {
    FailWithDb("cannot read the registry");
  }
  return value;
}

bool PlatformRegistryWrite(RegistryRoot root, std::string_view key, std::string_view name,
                           const RRegistryValue& value) {
  State().error.clear();
  sqlite3* db = Open(true);
  if (!db) return false;
  // IMMEDIATE takes the write lock at once, so any wait for another program happens here under the
  // busy timeout rather than partway through the change.
  if (sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK)
    return FailWithDb("cannot write the registry");
  bool ok;
  {
    // Scoped so the statement is finalized before the transaction is committed or rolled back.
    RStatement insert;
    ok = sqlite3_prepare_v2(db,
                            "INSERT OR REPLACE INTO registry_values (root, key, name, text, real)"
                            " VALUES (?1, ?2, ?3, ?4, ?5)",
                            -1, &insert.stmt, nullptr) == SQLITE_OK &&
         BindKey(insert.stmt, root, key, name);
    // A string is stored with a NULL real. Any other kind, Missing included, is stored as a real
    // with NULL text.
    if (ok && value.kind == RRegistryValue::Kind::String)
      ok = sqlite3_bind_text(insert.stmt, 4, value.text.data(), static_cast<int>(value.text.size()),
                             SQLITE_TRANSIENT) == SQLITE_OK &&
           sqlite3_bind_null(insert.stmt, 5) == SQLITE_OK;
    else if (ok)
      ok = sqlite3_bind_null(insert.stmt, 4) == SQLITE_OK &&
           sqlite3_bind_double(insert.stmt, 5, value.real) == SQLITE_OK;
    ok = ok && sqlite3_step(insert.stmt) == SQLITE_DONE;
  }
  // The tests' failing disk (g_platform_write_fail_after): the store is full
  // when the change would be committed.
  const bool disk_full = ok && g_platform_write_fail_after >= 0;
  if (ok && !disk_full && sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK)
    return true;
  // The reason is captured before ROLLBACK, which could replace the connection's message.
  const std::string reason = disk_full ? sqlite3_errstr(SQLITE_FULL) : sqlite3_errmsg(db);
  sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
  return Fail(reason);
}
