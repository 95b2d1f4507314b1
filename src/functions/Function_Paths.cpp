// The path resource functions: looking at paths, changing their points and
// settings, and adding, copying and deleting paths while the game runs.
#include <string>

#include "code/Code_Arguments.h"
#include "code/Code_Error.h"
#include "code/Code_Function.h"
#include "data/Path_Class.h"
#include "functions/Function_Families.h"

namespace {

// Same handler shape as the other function families. Self, result and args may go unused.
#define FN(name)                                                                                \
  void name([[maybe_unused]] CInstance* self, CInstance*, int, [[maybe_unused]] RValue& result, \
            [[maybe_unused]] RValue* args)

// Reads the path index from argument i, which defaults to the first. GetPath gives null for a
// missing path, and every handler below tests for that.
CPath* PathArg(const RValue* args, int i = 0) { return GetPath(ArgInt32(args[i])); }

// Getters: -1 for a missing path.
template <double (*Get)(const CPath&)>
FN(F_PathGet) {
  const CPath* p = PathArg(args);
  // A missing path gives -1. Otherwise the bound getter reads the path, so one body serves length,
  // kind, closed, precision and number.
  result.SetReal(p ? Get(*p) : -1);
}
double Length(const CPath& p) { return p.Length(); }
double Kind(const CPath& p) { return p.Kind(); }
// The closed flag is turned into 1 or 0 so it fits the double-returning getter shape.
double Closed(const CPath& p) { return p.Closed() ? 1 : 0; }
double Precision(const CPath& p) { return p.Precision(); }
// path_get_number reports the path's point count.
double Number(const CPath& p) { return p.Count(); }

// Control point n: x, y or speed; -1 for a missing path.
template <double RPathPoint::*Field>
FN(F_PathGetPoint) {
  const CPath* p = PathArg(args);
  // The point index comes from args[1]. Field is a pointer to a member of RPathPoint, so
  // &RPathPoint::y yields that point's y.
  result.SetReal(p ? p->Point(ArgInt32(args[1])).*Field : -1);
}

// The position at a fraction of the length: x, y or speed.
template <double RPathPoint::*Field>
FN(F_PathGetAt) {
  const CPath* p = PathArg(args);
  // args[1] is the fraction of the path, read as a real. PositionAt returns a whole RPathPoint,
  // and Field picks one coordinate from it.
  result.SetReal(p ? p->PositionAt(ArgReal(args[1])).*Field : -1);
}

FN(F_PathExists) { result.SetReal(PathExists(ArgInt32(args[0])) ? 1 : 0); }
FN(F_PathName) {
  const int i = ArgInt32(args[0]);
  // Existence is checked before asking the store for the name, so a missing index gives an empty
  // string instead of reaching Name.
  result.SetString(RString(PathExists(i) ? PathStore().Name(i) : std::string()));
}

FN(F_PathSetKind) {
  // The setters and point edits below quietly ignore a missing path. Only add, duplicate, assign,
  // append and delete report errors.
  if (CPath* p = PathArg(args)) p->SetKind(ArgInt32(args[1]));
}
FN(F_PathSetClosed) {
  if (CPath* p = PathArg(args)) p->SetClosed(ArgBool(args[1]));
}
FN(F_PathSetPrecision) {
  if (CPath* p = PathArg(args)) p->SetPrecision(ArgInt32(args[1]));
}

// Returns the index of the new, empty path.
FN(F_PathAdd) { result.SetReal(AddEmptyPath()); }
FN(F_PathDuplicate) {
  const int i = DuplicatePath(ArgInt32(args[0]));
  // A negative index means the source did not exist. It is reported and still returned, so the
  // script sees the negative value.
  if (i < 0) ReportActionError("Trying to duplicate non-existing path.", false);
  result.SetReal(i);
}
FN(F_PathAssign) {
  // The two indices are passed in script order, and success becomes 1 or 0.
  const bool done = AssignPath(ArgInt32(args[0]), ArgInt32(args[1]));
  if (!done) ReportActionError("Error assigning a path.", false);
  result.SetReal(done ? 1 : 0);
}
FN(F_PathAppend) {
  CPath* p = PathArg(args);
  const CPath* q = PathArg(args, 1);
  // The target is checked before the source, so when both are missing only the first message
  // appears. Neither failure sets a result.
  if (!p) {
    ReportActionError("Appending to non-existing path.", false);
    return;
  }
  if (!q) {
    ReportActionError("Appending a non-existing path.", false);
    return;
  }
  p->Append(*q);
}
FN(F_PathDelete) {
  // The delete succeeds or is reported; nothing is returned.
  if (!DeletePath(ArgInt32(args[0])))
    ReportActionError("Trying to delete non-existing path.", false);
}

FN(F_PathAddPoint) {
  // The new point's x, y and speed come from args[1] to args[3].
  if (CPath* p = PathArg(args)) p->AddPoint(ArgReal(args[1]), ArgReal(args[2]), ArgReal(args[3]));
}
FN(F_PathInsertPoint) {
  // The position is args[1], followed by x, y and speed, five arguments in all.
  if (CPath* p = PathArg(args))
    p->InsertPoint(ArgInt32(args[1]), ArgReal(args[2]), ArgReal(args[3]), ArgReal(args[4]));
}
FN(F_PathChangePoint) {
  // This has the same layout as insert, but the point at args[1] is changed in place.
  if (CPath* p = PathArg(args))
    p->ChangePoint(ArgInt32(args[1]), ArgReal(args[2]), ArgReal(args[3]), ArgReal(args[4]));
}
FN(F_PathDeletePoint) {
  if (CPath* p = PathArg(args)) p->DeletePoint(ArgInt32(args[1]));
}

// Bound to a CPath member that takes no arguments. Clear_points, reverse, mirror and flip all use
// this one body.
template <void (CPath::*Op)()>
FN(F_PathOp) {
  if (CPath* p = PathArg(args)) (p->*Op)();
}
FN(F_PathRotate) {
  // The angle is read as a real from args[1].
  if (CPath* p = PathArg(args)) p->Rotate(ArgReal(args[1]));
}
FN(F_PathScale) {
  // Both scale factors are reals, x before y. Shift below takes its two offsets the same way.
  if (CPath* p = PathArg(args)) p->Scale(ArgReal(args[1]), ArgReal(args[2]));
}
FN(F_PathShift) {
  if (CPath* p = PathArg(args)) p->Shift(ArgReal(args[1]), ArgReal(args[2]));
}

}  // namespace

// path_name and path_get_name are two script names for the same handler.
void RegisterPathFunctions() {
  RegisterFunction("path_exists", &F_PathExists, 1);
  RegisterFunction("path_name", &F_PathName, 1);
  RegisterFunction("path_get_name", &F_PathName, 1);
  RegisterFunction("path_get_length", &F_PathGet<&Length>, 1);
  RegisterFunction("path_get_kind", &F_PathGet<&Kind>, 1);
  RegisterFunction("path_get_closed", &F_PathGet<&Closed>, 1);
  RegisterFunction("path_get_precision", &F_PathGet<&Precision>, 1);
  RegisterFunction("path_get_number", &F_PathGet<&Number>, 1);
  RegisterFunction("path_get_point_x", &F_PathGetPoint<&RPathPoint::x>, 2);
  RegisterFunction("path_get_point_y", &F_PathGetPoint<&RPathPoint::y>, 2);
  RegisterFunction("path_get_point_speed", &F_PathGetPoint<&RPathPoint::speed>, 2);
  RegisterFunction("path_get_x", &F_PathGetAt<&RPathPoint::x>, 2);
  RegisterFunction("path_get_y", &F_PathGetAt<&RPathPoint::y>, 2);
  RegisterFunction("path_get_speed", &F_PathGetAt<&RPathPoint::speed>, 2);
  RegisterFunction("path_set_kind", &F_PathSetKind, 2);
  RegisterFunction("path_set_closed", &F_PathSetClosed, 2);
  RegisterFunction("path_set_precision", &F_PathSetPrecision, 2);
  RegisterFunction("path_add", &F_PathAdd, 0);
  RegisterFunction("path_duplicate", &F_PathDuplicate, 1);
  RegisterFunction("path_assign", &F_PathAssign, 2);
  RegisterFunction("path_append", &F_PathAppend, 2);
  RegisterFunction("path_delete", &F_PathDelete, 1);
  RegisterFunction("path_add_point", &F_PathAddPoint, 4);
  RegisterFunction("path_insert_point", &F_PathInsertPoint, 5);
  RegisterFunction("path_change_point", &F_PathChangePoint, 5);
  RegisterFunction("path_delete_point", &F_PathDeletePoint, 2);
  RegisterFunction("path_clear_points", &F_PathOp<&CPath::ClearPoints>, 1);
  RegisterFunction("path_reverse", &F_PathOp<&CPath::Reverse>, 1);
  RegisterFunction("path_mirror", &F_PathOp<&CPath::Mirror>, 1);
  RegisterFunction("path_flip", &F_PathOp<&CPath::Flip>, 1);
  RegisterFunction("path_rotate", &F_PathRotate, 2);
  RegisterFunction("path_scale", &F_PathScale, 3);
  RegisterFunction("path_shift", &F_PathShift, 3);
}
