// Variables of game code: the variable record, the variable list of one
// owner (an instance, the global store, the locals of one execution), the
// global store with its globalvar marks, the table that turns variable names
// into identifiers, and access to instance variables through designators.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "code/Variable_Value.h"

class CInstance;
class CStream;

// Variable identifiers: 0..9999 name built-in variables (registry
// positions), 100000 + n the user variable n of the name table.
inline constexpr int kMaxBuiltinVariableId = 9999;
inline constexpr int kUserVariableBase = 100000;

// Arrays: each index lies in 0..31999; [i, j] flattens to i * 32000 + j.
// Flattened index 0 is the plain value (a, a[0] and a[0,0] are one slot).
inline constexpr int kArrayDimension = 32000;
inline constexpr int FlattenIndex(int i, int j) { return i * kArrayDimension + j; }

// Instance designators (the owner named before a dot, by `with`, or by an
// action's applies-to). 0..99999 are object indices, 100000 and up ids.
enum : int {
  TARGET_SELF = -1,
  TARGET_OTHER = -2,
  TARGET_ALL = -3,
  TARGET_NOONE = -4,
  TARGET_GLOBAL = -5,
  TARGET_UNSPECIFIED = -6,  // a bare variable name
  TARGET_LOCAL = -7,
};
inline constexpr int kFirstInstanceId = 100000;

// Stored-form markers.
inline constexpr std::int32_t kVariableListVersion = 440;
inline constexpr std::int32_t kGlobalStoreVersion = 700;

// The game setting that makes reading a never-set variable give real 0
// instead of failing. Start-up applies it from the game settings.
inline bool g_uninitialised_as_zero = false;
inline void SetUninitialisedAsZero(bool on) { g_uninitialised_as_zero = on; }
inline bool UninitialisedAsZero() { return g_uninitialised_as_zero; }

// One variable of one owner: the plain value and, created on demand, the
// rows of its array (row r holds the cells [r, 0], [r, 1], ...).
struct RVariable {
  int id = 0;
  RValue value;
  std::vector<std::vector<RValue>> array;
};

// The variables of one owner, in order of creation. Lookup scans from the
// newest record; records are never removed one by one.
class CVariableList {
 public:
  void Clear();
  // Clears, then copies every record of source with its rows and cells.
  void Assign(const CVariableList& source);
  // Appends a record (plain value real 0, no rows) unless the id exists.
  void Declare(int id);
  // Writes a slot, creating the record, rows and cells as needed.
  void SetValue(int id, int index, const RValue& value);
  // Reads a slot; false when the record, row or cell is missing (unless the
  // uninitialised-as-zero setting is on: then real 0 and true).
  bool GetValue(int id, int index, RValue& out) const;
  // The slot if it exists, else null; never applies the zero setting.
  const RValue* Find(int id, int index) const;
  // The plain value of a record, or null. `hint` is the position where the
  // record was last found: checked first, and updated after a search.
  const RValue* FindPlain(int id, std::int32_t& hint) const {
    const auto n = static_cast<std::size_t>(hint);
    if (hint >= 0 && n < ids_.size() && ids_[n] == id) return &vars_[n].value;
    const int i = IndexOf(id);
    if (i < 0) return nullptr;
    hint = i;
    return &vars_[static_cast<std::size_t>(i)].value;
  }
  RValue* FindPlain(int id, std::int32_t& hint) {
    return const_cast<RValue*>(static_cast<const CVariableList*>(this)->FindPlain(id, hint));
  }

  // Stored form: 440, count, then per variable its id, plain value, number
  // of rows and each row's cell count and cells.
  void WriteTo(CStream& stream) const;
  // Clears, then reads a stored list. A leading number other than 440 is
  // damaged data: false, the list left empty and nothing more read, so that
  // the read that holds the list fails as well. Damaged data past it raises
  // the stream's StreamReadError and leaves the list empty.
  [[nodiscard]] bool ReadFrom(CStream& stream);

  int Count() const { return static_cast<int>(vars_.size()); }
  const RVariable& At(int i) const { return vars_[static_cast<std::size_t>(i)]; }
  // The record with this id, or null.
  const RVariable* FindVariable(int id) const;

 private:
  int IndexOf(int id) const {
    for (int i = static_cast<int>(ids_.size()) - 1; i >= 0; --i)
      if (ids_[static_cast<std::size_t>(i)] == id) return i;
    return -1;
  }
  std::vector<int> ids_;  // ids_[i] == vars_[i].id, scanned without touching the records
  std::vector<RVariable> vars_;
};

// Stored form of one value: integer kind, double real, string.
void WriteValue(CStream& stream, const RValue& value);
// Raises StreamReadError for damaged data (a kind other than 0 or 1).
RValue ReadValue(CStream& stream);

// --- The global store ------------------------------------------------------

// A new, empty global list; every globalvar mark false.
void ResetGlobals();
// Marks the id as declared by globalvar and declares it in the global list.
void DeclareGlobal(int id);
inline constexpr std::size_t kInitialGlobalMarks = 10000;
// The globalvar marks, one per user identifier (index id - 100000). Read
// inline, as every bare variable name asks; changed only by the functions
// below.
inline std::vector<std::uint8_t> g_globalvar_marks =
    std::vector<std::uint8_t>(kInitialGlobalMarks, 0);
// Whether globalvar declared this id (false below 100000 and past the marks).
inline bool IsDeclaredGlobal(int id) {
  if (id < kUserVariableBase) return false;
  const auto n = static_cast<std::size_t>(id - kUserVariableBase);
  return n < g_globalvar_marks.size() && g_globalvar_marks[n] != 0;
}
void SetGlobal(int id, int index, const RValue& value);
bool GetGlobal(int id, int index, RValue& out);
CVariableList& GlobalVariables();
// Stored form: 700, the global list, the number of marks, the marks.
void SaveGlobals(CStream& stream);
// False, having read nothing more and changed nothing, when the leading
// number is not 700 or the list inside is of another version; damaged data
// raises StreamReadError and changes nothing.
[[nodiscard]] bool LoadGlobals(CStream& stream);
// The global store as read, before it replaces the running one.
struct RStoredGlobals {
  CVariableList list;
  std::vector<std::uint8_t> marks;
};
// LoadGlobals in two halves: ReadGlobals parses into `out` only (the same
// results and errors), InstallGlobals then replaces the global store.
[[nodiscard]] bool ReadGlobals(CStream& stream, RStoredGlobals& out);
void InstallGlobals(RStoredGlobals&& stored);

// --- Variable names ----------------------------------------------------------

// The identifier of a name: a built-in variable first, then the name table
// (exact, case-sensitive), appending the name when absent.
int VariableIdOf(std::string_view name);
// The built-in name, the table name, "<unknown built-in variable>" for an id
// below 100000 outside the registry, "<unknown variable>" otherwise.
std::string VariableNameOf(int id);
// The number of names in the table.
int VariableNameCount();

// --- Instance variables --------------------------------------------------------

// Ids up to 9999: the built-in variable's getter; otherwise the instance's
// own list (GetValue).
bool GetInstanceVariable(CInstance* inst, int id, int index, RValue& out);
// Ids up to 9999: the setter when the variable is writable, else failure;
// otherwise SetValue on the instance's list (success).
bool SetInstanceVariable(CInstance* inst, int id, int index, const RValue& value);
// Through a designator that is `all`, another negative value, an object
// index or an instance id (the interpreter handles self, other, global,
// local, noone and a bare name itself).
bool GetByTarget(int target, int id, int index, RValue& out);
bool SetByTarget(int target, int id, int index, const RValue& value);
