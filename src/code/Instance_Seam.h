// The seam between game code and the instances of the running room.
// Game code (variables, the interpreter, `with`) reaches instances only
// through this table; the simulation installs the real functions at program
// start. The defaults describe a world without instances, so the language can
// be used and tested on its own.
#pragma once

class CInstance;
class CVariableList;

struct InstanceSeam {
  // The user variables of an instance (never null for a live instance).
  CVariableList* (*variables)(CInstance* inst) = [](CInstance*) -> CVariableList* { return nullptr; };
  int (*id)(CInstance* inst) = [](CInstance*) { return 0; };
  int (*object_index)(CInstance* inst) = [](CInstance*) { return -1; };
  bool (*destroyed)(CInstance* inst) = [](CInstance*) { return true; };
  // The room's active list, read by position; callers take the count once
  // and re-check it on every pass (the list may shrink while they walk it).
  int (*active_count)() = [] { return 0; };
  CInstance* (*active_at)(int i) = [](int) -> CInstance* { return nullptr; };
  // The family list of an object (its instances and its descendants').
  int (*family_count)(int object) = [](int) { return 0; };
  CInstance* (*family_at)(int object, int i) = [](int, int) -> CInstance* { return nullptr; };
  // The active instance with this id (destroyed or not), or null.
  CInstance* (*find_by_id)(int id) = [](int) -> CInstance* { return nullptr; };
  // A fresh instance that belongs to no room (for evaluating game constants).
  CInstance* (*make_temporary)() = []() -> CInstance* { return nullptr; };
  void (*free_temporary)(CInstance* inst) = [](CInstance*) {};
  // Whether a room change, game end, restart, load or stop is pending: every
  // action list and `with` loop stops as soon as one is.
  bool (*request_pending)() = [] { return false; };
};

// The program's start installs the simulation's instances here.
inline InstanceSeam g_instances;
