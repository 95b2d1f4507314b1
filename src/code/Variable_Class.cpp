/*
 * Stores the variables of game code and reaches them by identifier. A CVariableList keeps two
 * parallel vectors, ids_ and vars_, which are appended and cleared together. It maps a flattened
 * index either to a record's plain value or to a row and column of its array, and it writes and
 * reads itself through CStream. The global store is one such list in a function-local static plus
 * g_globalvar_marks; loading parses into an RStoredGlobals before installing it. A name table
 * turns names into identifiers above the built-in range, and the instance functions send ids up to
 * 9999 to the built-in registry and all others to the instance's own list.
 */
#include "code/Variable_Class.h"

#include <unordered_map>
#include <utility>

#include "code/Instance_Seam.h"
#include "code/Variable_BuiltIn.h"
#include "data/Support_Stream.h"

// --- CVariableList -------------------------------------------------------------

void CVariableList::Clear() {
  // Both vectors are emptied together: IndexOf finds a position in ids_ and uses the same position
  // in vars_, so the two must always have the same length.
  ids_.clear();
  vars_.clear();
}

void CVariableList::Assign(const CVariableList& source) {
  if (this == &source) return;
  ids_ = source.ids_;
  vars_ = source.vars_;  // values are immutable: copying them shares nothing mutable
}

// An existing id is left untouched, value and array included; a new record starts as real 0 with
// no rows and is appended to both vectors in step.
void CVariableList::Declare(int id) {
  if (IndexOf(id) >= 0) return;
  ids_.push_back(id);
  vars_.emplace_back().id = id;
}

void CVariableList::SetValue(int id, int index, const RValue& value) {
  if (index < 0) return;  // never produced by game code; nothing to write
  int i = IndexOf(id);
  // A write to an undeclared id creates its record first, just as Declare would.
  if (i < 0) {
    i = static_cast<int>(vars_.size());
    ids_.push_back(id);
    vars_.emplace_back().id = id;
  }
  RVariable& var = vars_[static_cast<std::size_t>(i)];
  if (index == 0) {
    var.value = value;
    return;
  }
  // For example a[2,5] flattens to 64005, which is row 2, column 5. Growing fills the gap with
  // fresh real 0 values, and row 0, column 0 is only ever filler, since index 0 goes to the plain
  // value.
  const auto row = static_cast<std::size_t>(index / kArrayDimension);
  const auto column = static_cast<std::size_t>(index % kArrayDimension);
  if (var.array.size() < row + 1) var.array.resize(row + 1);
  std::vector<RValue>& cells = var.array[row];
  if (cells.size() < column + 1) cells.resize(column + 1);
  cells[column] = value;
}

const RValue* CVariableList::Find(int id, int index) const {
  const int i = IndexOf(id);
  // A missing record or a negative index gives null, and so does a row or cell that was never
  // created; GetValue turns that into failure or real 0.
  if (i < 0 || index < 0) return nullptr;
  const RVariable& var = vars_[static_cast<std::size_t>(i)];
  if (index == 0) return &var.value;
  const auto row = static_cast<std::size_t>(index / kArrayDimension);
  const auto column = static_cast<std::size_t>(index % kArrayDimension);
  if (row >= var.array.size() || column >= var.array[row].size()) return nullptr;
  return &var.array[row][column];
}

bool CVariableList::GetValue(int id, int index, RValue& out) const {
  if (const RValue* slot = Find(id, index)) {
    out = *slot;
    return true;
  }
  // With the setting on, every miss reads as real 0, including an undeclared id or a negative
  // index.
  if (!UninitialisedAsZero()) return false;
  out = RValue();
  return true;
}

const RVariable* CVariableList::FindVariable(int id) const {
  const int i = IndexOf(id);
  return i < 0 ? nullptr : &vars_[static_cast<std::size_t>(i)];
}

void WriteValue(CStream& stream, const RValue& value) {
  // Both fields are written whatever the kind, so a stored real carries an empty string and a
  // stored string carries a real of 0.
  stream.WriteInt(value.kind);
  stream.WriteDouble(value.real);
  stream.WriteString(value.str.view());
}

RValue ReadValue(CStream& stream) {
  RValue value;
  value.kind = stream.ReadInt();
  // The kind is checked before the rest is read, so no value of an unknown kind is ever built.
  if (value.kind != VALUE_REAL && value.kind != VALUE_STRING)
    throw StreamReadError("value of unknown kind");
  value.real = stream.ReadDouble();
  value.str = RString(stream.ReadString());
  return value;
}

void CVariableList::WriteTo(CStream& stream) const {
  stream.WriteInt(kVariableListVersion);
  stream.WriteInt(Count());
  for (const RVariable& var : vars_) {
    stream.WriteInt(var.id);
    WriteValue(stream, var.value);
    stream.WriteInt(static_cast<std::int32_t>(var.array.size()));
    for (const std::vector<RValue>& row : var.array) {
      stream.WriteInt(static_cast<std::int32_t>(row.size()));
      for (const RValue& cell : row) WriteValue(stream, cell);
    }
  }
}

namespace {

// Smallest stored sizes, so that counts read from damaged data can be
// checked against the bytes left before anything is sized from them.
constexpr std::size_t kStoredValueMinBytes = 4 + 8 + 4;
constexpr std::size_t kStoredVariableMinBytes = 4 + kStoredValueMinBytes + 4;
// A row stores at least its cell count, and each cell at least one stored value.
constexpr std::size_t kStoredRowMinBytes = 4;

}  // namespace

bool CVariableList::ReadFrom(CStream& stream) {
  // Clearing first means that a version mismatch returns false with the list empty and nothing
  // more read.
  Clear();
  if (stream.ReadInt() != kVariableListVersion) return false;
  // Records are built in a separate list and moved in only at the end, so a StreamReadError thrown
  // partway leaves this list empty rather than half filled.
  CVariableList read;
  const std::int32_t count = stream.ReadCount(kStoredVariableMinBytes);
  read.ids_.reserve(static_cast<std::size_t>(count));
  read.vars_.reserve(static_cast<std::size_t>(count));
  // A repeated id in the stored data keeps both records; IndexOf scans from the end, so the later
  // record is the one found.
  for (std::int32_t v = 0; v < count; ++v) {
    RVariable var;
    var.id = stream.ReadInt();
    var.value = ReadValue(stream);
    const std::int32_t rows = stream.ReadCount(kStoredRowMinBytes);
    var.array.resize(static_cast<std::size_t>(rows));
    for (std::vector<RValue>& row : var.array) {
      const std::int32_t cells = stream.ReadCount(kStoredValueMinBytes);
      row.reserve(static_cast<std::size_t>(cells));
      for (std::int32_t c = 0; c < cells; ++c) row.push_back(ReadValue(stream));
    }
    read.ids_.push_back(var.id);
    read.vars_.push_back(std::move(var));
  }
  *this = std::move(read);
  return true;
}

// --- The global store ----------------------------------------------------------

namespace {

// The marks grow past the one needed to leave room for nearby ids: id 110500 needs mark 10500, so
// the marks grow to 11500 in one step.
constexpr std::size_t kGlobalMarksGrowth = 1000;

// The global variable list; the marks live in g_globalvar_marks.
CVariableList& GlobalList() {
  static CVariableList list;
  return list;
}

}  // namespace

void ResetGlobals() {
  GlobalList().Clear();
  // The marks return to 10000 zeros, dropping any growth from DeclareGlobal or from a load.
  g_globalvar_marks.assign(kInitialGlobalMarks, 0);
}

void DeclareGlobal(int id) {
  // Only user ids carry a mark; a built-in id is declared in the list without one.
  if (id >= kUserVariableBase) {
    const auto n = static_cast<std::size_t>(id - kUserVariableBase);
    if (n >= g_globalvar_marks.size()) g_globalvar_marks.resize(n + kGlobalMarksGrowth, 0);
    g_globalvar_marks[n] = 1;
  }
  GlobalList().Declare(id);
}

void SetGlobal(int id, int index, const RValue& value) { GlobalList().SetValue(id, index, value); }

bool GetGlobal(int id, int index, RValue& out) { return GlobalList().GetValue(id, index, out); }

CVariableList& GlobalVariables() { return GlobalList(); }

void SaveGlobals(CStream& stream) {
  stream.WriteInt(kGlobalStoreVersion);
  GlobalList().WriteTo(stream);
  stream.WriteInt(static_cast<std::int32_t>(g_globalvar_marks.size()));
  for (std::uint8_t mark : g_globalvar_marks) stream.WriteBool(mark != 0);
}

bool ReadGlobals(CStream& stream, RStoredGlobals& out) {
  if (stream.ReadInt() != kGlobalStoreVersion) return false;
  // Parsing goes into a local, so `out` is assigned only once the whole store has been read; a
  // false return or a StreamReadError leaves it as it was.
  RStoredGlobals read;
  if (!read.list.ReadFrom(stream)) return false;
  // Each mark counts as at least 4 bytes when the count is checked against what remains, before
  // the vector is sized from it.
  const std::int32_t count = stream.ReadCount(4);
  read.marks.assign(static_cast<std::size_t>(count), 0);
  for (std::uint8_t& mark : read.marks) mark = stream.ReadBool() ? 1 : 0;
  out = std::move(read);
  return true;
}

void InstallGlobals(RStoredGlobals&& stored) {
  GlobalList() = std::move(stored.list);
  // The marks take their stored length, which may be under 10000; IsDeclaredGlobal and
  // DeclareGlobal both check against the actual size.
  g_globalvar_marks = std::move(stored.marks);
}

bool LoadGlobals(CStream& stream) {
  RStoredGlobals stored;
  // Reading fully before installing keeps the running store untouched when the data is rejected or
  // damaged.
  if (!ReadGlobals(stream, stored)) return false;
  InstallGlobals(std::move(stored));
  return true;
}

// --- Variable names ------------------------------------------------------------

namespace {

struct StringHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view s) const noexcept { return std::hash<std::string_view>{}(s); }
};

struct NameTable {
  std::vector<std::string> names;
  std::unordered_map<std::string, int, StringHash, std::equal_to<>> ids;  // name -> position
};

NameTable& Names() {
  static NameTable table;
  return table;
}

}  // namespace

// Built-in names take precedence over the table. Any other name, the empty one included, gets an
// id: the first new name gets 100000, the next 100001, and a repeated name returns its earlier id.
int VariableIdOf(std::string_view name) {
  const int builtin = BuiltinVariableIndex(name);
  if (builtin >= 0) return builtin;
  NameTable& t = Names();
  if (auto it = t.ids.find(name); it != t.ids.end()) return kUserVariableBase + it->second;
  const int n = static_cast<int>(t.names.size());
  t.names.emplace_back(name);
  // The map keeps its own copy of the name as its key, so growth of names, which moves its
  // strings, does not affect lookups.
  t.ids.emplace(t.names.back(), n);
  return kUserVariableBase + n;
}

std::string VariableNameOf(int id) {
  if (id < kUserVariableBase) {
    // Negative ids, and ids from the end of the registry up to 99999, get the unknown built-in
    // text.
    if (id >= 0 && id < BuiltinVariableCount()) return BuiltinVariableAt(id).name;
    return "<unknown built-in variable>";
  }
  const NameTable& t = Names();
  const auto n = static_cast<std::size_t>(id - kUserVariableBase);
  if (n < t.names.size()) return t.names[n];
  return "<unknown variable>";
}

int VariableNameCount() { return static_cast<int>(Names().names.size()); }

// --- Instance variables --------------------------------------------------------

bool GetInstanceVariable(CInstance* inst, int id, int index, RValue& out) {
  if (!inst) return false;
  // Ids up to 9999 go to the registry, where an id past its end has no entry and fails; ids from
  // 10000 to 99999 fall through to the instance's own list, like user ids.
  if (id <= kMaxBuiltinVariableId) {
    const RBuiltinVariable* entry = FindBuiltinVariable(id);
    return entry && entry->getter && entry->getter(inst, index, out);
  }
  const CVariableList* list = g_instances.variables(inst);
  if (!list) return false;
  return list->GetValue(id, index, out);
}

bool SetInstanceVariable(CInstance* inst, int id, int index, const RValue& value) {
  if (!inst) return false;
  if (id <= kMaxBuiltinVariableId) {
    const RBuiltinVariable* entry = FindBuiltinVariable(id);
    // The write needs both the writable flag and a setter; if either is missing it fails without
    // calling anything.
    return entry && entry->writable && entry->setter && entry->setter(inst, index, value);
  }
  CVariableList* list = g_instances.variables(inst);
  if (!list) return false;
  list->SetValue(id, index, value);
  return true;
}

namespace {

// The first instance of a list that is not destroyed, or null.
template <class Count, class At>
CInstance* FirstLiving(Count count, At at) {
  const int n = count();
  // n caps the loop at the size seen on entry, and count() is asked again on each pass, so the
  // loop stops early if the list has shrunk.
  for (int i = 0; i < n && i < count(); ++i) {
    CInstance* inst = at(i);
    if (inst && !g_instances.destroyed(inst)) return inst;
  }
  return nullptr;
}

// Writes the variable of every living instance of a list, in order; the
// count is taken once and re-checked each pass as the list may shrink.
template <class Count, class At>
bool SetEveryLiving(Count count, At at, int id, int index, const RValue& value) {
  // result ends as the outcome of the last living instance written, and stays true when there is
  // none.
  bool result = true;
  const int n = count();
  for (int i = 0; i < n && i < count(); ++i) {
    CInstance* inst = at(i);
    if (inst && !g_instances.destroyed(inst)) result = SetInstanceVariable(inst, id, index, value);
  }
  return result;
}

}  // namespace

bool GetByTarget(int target, int id, int index, RValue& out) {
  CInstance* inst = nullptr;
  if (target == TARGET_ALL) {
    inst = FirstLiving(g_instances.active_count, g_instances.active_at);
  } else if (target < 0) {
    return false;
  } else if (target >= kFirstInstanceId) {
    inst = g_instances.find_by_id(target);
    if (inst && g_instances.destroyed(inst)) inst = nullptr;
  } else {
    // An object index reads from the first living instance of its family; target 3, for example,
    // asks family_at(3, i) for i counting up from 0.
    inst = FirstLiving([target] { return g_instances.family_count(target); },
                       [target](int i) { return g_instances.family_at(target, i); });
  }
  return inst && GetInstanceVariable(inst, id, index, out);
}

bool SetByTarget(int target, int id, int index, const RValue& value) {
  if (target == TARGET_ALL)
    return SetEveryLiving(g_instances.active_count, g_instances.active_at, id, index, value);
  // Designators below zero other than all fail here.
  if (target < 0) return false;
  if (target >= kFirstInstanceId) {
    CInstance* inst = g_instances.find_by_id(target);
    if (!inst || g_instances.destroyed(inst)) return true;  // silently skipped
    return SetInstanceVariable(inst, id, index, value);
  }
  // An object index writes every living instance of its family; a family with no living instance
  // reports success.
  return SetEveryLiving([target] { return g_instances.family_count(target); },
                        [target](int i) { return g_instances.family_at(target, i); }, id, index,
                        value);
}
