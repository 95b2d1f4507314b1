// The data structure functions: stacks, queues, lists, maps, priority queues
// and grids addressed by their ids, and ds_set_precision.
//
// Ids, positions and grid coordinates are reals rounded to the nearest
// integer (halves to even); disk centres and radii stay reals. A function
// given an id that names no container reports the non-fatal error below and
// does nothing else.
#include <exception>
#include <new>

#include "code/Code_Arguments.h"
#include "code/Code_Error.h"
#include "code/Code_Function.h"
#include "code/Code_Random.h"
#include "functions/Function_Families.h"
#include "structures/Support_Data_Structures.h"

namespace {

// The one message shared by Find and F_Destroy, so an unknown id reads the same whether the
// handler was looking a container up or removing it.
constexpr char kNoSuchStructure[] = "Data structure with index does not exist.";

// Maps each container kind to its own table, so the generic handlers below reach the right table
// from the type alone. The primary template is declared but never defined, so using a kind with no
// specialization here fails at link time instead of picking a wrong table.
template <class T>
CDS_Table<T>& TableOf();
template <>
CDS_Table<CDS_Stack>& TableOf() { return StackTable(); }
template <>
CDS_Table<CDS_Queue>& TableOf() { return QueueTable(); }
template <>
CDS_Table<CDS_List>& TableOf() { return ListTable(); }
template <>
CDS_Table<CDS_Map>& TableOf() { return MapTable(); }
template <>
CDS_Table<CDS_Priority>& TableOf() { return PriorityTable(); }
template <>
CDS_Table<CDS_Grid>& TableOf() { return GridTable(); }

// The container an id argument names, or null after reporting the error.
template <class T>
T* Find(const RValue& id) {
  // Get returning null is the only sign of an unknown id. The caller gets that null back and must
  // stop without touching the container or, in most handlers, the result.
  T* container = TableOf<T>().Get(ArgInt64(id));
  if (!container) ReportActionError(kNoSuchStructure, false);
  return container;
}

#define DS_ARGS CInstance*, CInstance*, int, RValue &result, RValue *args
// Every handler has the registered function signature. The two instance pointers and the argument
// count are unnamed because no handler here reads them. Since args is indexed without any count
// check, the arity passed to RegisterFunction for a handler must cover the highest index that
// handler reads.
#define DS_HANDLER(name) void name(CInstance*, CInstance*, int, RValue& result, RValue* args)

// --- Handlers shared by every kind -----------------------------------------

template <class T>
DS_HANDLER(F_Create) {
  (void)args;
  // Create hands back the new id as an integer, and scripts hold it as a real. Unlike the other
  // handlers, create cannot fail on a bad id, so nothing is reported here.
  result.real = static_cast<double>(TableOf<T>().Create());
}

template <class T>
DS_HANDLER(F_Destroy) {
  (void)result;
  // Destroy is asked directly rather than going through Find, because the container is removed,
  // not used. Its false return on an unknown id triggers the same report Find would give.
  if (!TableOf<T>().Destroy(ArgInt64(args[0]))) ReportActionError(kNoSuchStructure, false);
}

template <class T>
DS_HANDLER(F_Clear) {
  (void)result;
  if (T* c = Find<T>(args[0])) c->Clear();
}

// The target becomes an exact copy of the source; the copy is made aside so
// that a copy that cannot be allocated leaves the target as it was.
template <class T>
DS_HANDLER(F_Copy) {
  (void)result;
  // The target is looked up before the source. When both ids are unknown, only the target's error
  // is reported, because the handler returns before the second lookup.
  T* target = Find<T>(args[0]);
  if (!target) return;
  const T* source = Find<T>(args[1]);
  // Copying a container onto itself would only rebuild the same contents, so it returns early. An
  // unknown source leaves the target untouched after its own error report.
  if (!source || source == target) return;
  // If this copy construction throws, the exception leaves the handler before the move assignment
  // runs. Guarded then catches it, and the target is never half-written.
  T copy(*source);
  *target = std::move(copy);
}

template <class T>
DS_HANDLER(F_Size) {
  // result is written only when the id is found. Size is converted to a real, for example 3
  // elements giving 3.0.
  if (T* c = Find<T>(args[0])) result.real = static_cast<double>(c->Size());
}

template <class T>
DS_HANDLER(F_Empty) {
  // Emptiness is derived from Size rather than asked of the container, so each kind only has to
  // supply Size.
  if (T* c = Find<T>(args[0])) result.real = c->Size() == 0 ? 1.0 : 0.0;
}

template <class T>
DS_HANDLER(F_Write) {
  if (T* c = Find<T>(args[0])) result = RValue::String(RString(c->Write()));
}

// A text that is not this kind's string form leaves the container unchanged
// and reports nothing.
template <class T>
DS_HANDLER(F_Read) {
  (void)result;
  if (T* c = Find<T>(args[0])) c->Read(ArgString(args[1]));
}

// Every handler is registered through this guard: built-in functions never
// make the calling code fail, so an allocation that cannot be served leaves
// the result real 0.
template <FunctionHandler F>
void Guarded(CInstance* self, CInstance* other, int argc, RValue& result, RValue* args) {
  // Every handler runs inside this try block, so any std::exception from a container method, such
  // as a failed allocation, stops at this frame.
  try {
    F(self, other, argc, result, args);
  } catch (const std::exception&) {
    // result is reset rather than left as the failed handler set it. A partly assigned value is
    // never handed back.
    result = RValue();
  }
}

template <class T>
void RegisterCommon(const char* prefix) {
  // Each name is the kind's prefix plus a suffix; for example, "ds_stack_" with "create" gives
  // "ds_stack_create". The number after each handler is how many arguments it takes.
  const std::string p(prefix);
  RegisterFunction(p + "create", &Guarded<&F_Create<T>>, 0);
  RegisterFunction(p + "destroy", &Guarded<&F_Destroy<T>>, 1);
  RegisterFunction(p + "clear", &Guarded<&F_Clear<T>>, 1);
  RegisterFunction(p + "copy", &Guarded<&F_Copy<T>>, 2);
  RegisterFunction(p + "size", &Guarded<&F_Size<T>>, 1);
  RegisterFunction(p + "empty", &Guarded<&F_Empty<T>>, 1);
}

template <class T>
void RegisterStringForms(const char* prefix) {
  // Write and read are registered apart from RegisterCommon. The grid, which cannot use
  // RegisterCommon, still gets its string forms from here.
  const std::string p(prefix);
  RegisterFunction(p + "write", &Guarded<&F_Write<T>>, 1);
  RegisterFunction(p + "read", &Guarded<&F_Read<T>>, 2);
}

// --- Precision -------------------------------------------------------------

DS_HANDLER(F_SetPrecision) {
  (void)result;
  // The argument is passed as a real and is not rounded like ids. No container is involved, so no
  // lookup or error report happens.
  DSSetPrecision(ArgReal(args[0]));
}

// --- Stack -----------------------------------------------------------------

DS_HANDLER(F_StackPush) {
  (void)result;
  // The pushed value is passed on as the script gave it, without conversion.
  if (auto* c = Find<CDS_Stack>(args[0])) c->Push(args[1]);
}
DS_HANDLER(F_StackPop) {
  if (auto* c = Find<CDS_Stack>(args[0])) result = c->Pop();
}
DS_HANDLER(F_StackTop) {
  if (auto* c = Find<CDS_Stack>(args[0])) result = c->Top();
}

// --- Queue -----------------------------------------------------------------

DS_HANDLER(F_QueueEnqueue) {
  (void)result;
  if (auto* c = Find<CDS_Queue>(args[0])) c->Enqueue(args[1]);
}
DS_HANDLER(F_QueueDequeue) {
  if (auto* c = Find<CDS_Queue>(args[0])) result = c->Dequeue();
}
DS_HANDLER(F_QueueHead) {
  if (auto* c = Find<CDS_Queue>(args[0])) result = c->HeadValue();
}
DS_HANDLER(F_QueueTail) {
  if (auto* c = Find<CDS_Queue>(args[0])) result = c->TailValue();
}

// --- List ------------------------------------------------------------------

DS_HANDLER(F_ListAdd) {
  (void)result;
  if (auto* c = Find<CDS_List>(args[0])) c->Add(args[1]);
}
DS_HANDLER(F_ListInsert) {
  (void)result;
  // Only the position is rounded to an integer; what an out-of-range position does is left to
  // Insert.
  if (auto* c = Find<CDS_List>(args[0])) c->Insert(ArgInt64(args[1]), args[2]);
}
DS_HANDLER(F_ListReplace) {
  (void)result;
  if (auto* c = Find<CDS_List>(args[0])) c->Replace(ArgInt64(args[1]), args[2]);
}
DS_HANDLER(F_ListDelete) {
  (void)result;
  if (auto* c = Find<CDS_List>(args[0])) c->Delete(ArgInt64(args[1]));
}
DS_HANDLER(F_ListFindIndex) {
  // FindIndex's integer answer becomes a real for the script.
  if (auto* c = Find<CDS_List>(args[0])) result.real = static_cast<double>(c->FindIndex(args[1]));
}
DS_HANDLER(F_ListFindValue) {
  if (auto* c = Find<CDS_List>(args[0])) result = c->FindValue(ArgInt64(args[1]));
}
DS_HANDLER(F_ListSort) {
  (void)result;
  // The second argument is converted to a bool and handed to Sort unchanged.
  if (auto* c = Find<CDS_List>(args[0])) c->Sort(ArgBool(args[1]));
}
DS_HANDLER(F_ListShuffle) {
  (void)result;
  // Shuffle draws its random indices from RandomBelow, the same function F_GridShuffle passes.
  // Both therefore take their randomness from Code_Random.
  if (auto* c = Find<CDS_List>(args[0])) c->Shuffle(&RandomBelow);
}

// --- Map -------------------------------------------------------------------

DS_HANDLER(F_MapAdd) {
  (void)result;
  // Keys and values are passed as RValues, not rounded like ids or positions.
  if (auto* c = Find<CDS_Map>(args[0])) c->Add(args[1], args[2]);
}
DS_HANDLER(F_MapReplace) {
  (void)result;
  if (auto* c = Find<CDS_Map>(args[0])) c->Replace(args[1], args[2]);
}
DS_HANDLER(F_MapDelete) {
  (void)result;
  if (auto* c = Find<CDS_Map>(args[0])) c->Delete(args[1]);
}
DS_HANDLER(F_MapExists) {
  if (auto* c = Find<CDS_Map>(args[0])) result.real = c->Exists(args[1]) ? 1.0 : 0.0;
}
DS_HANDLER(F_MapFindValue) {
  if (auto* c = Find<CDS_Map>(args[0])) result = c->FindValue(args[1]);
}
DS_HANDLER(F_MapFindPrevious) {
  if (auto* c = Find<CDS_Map>(args[0])) result = c->FindPrevious(args[1]);
}
DS_HANDLER(F_MapFindNext) {
  if (auto* c = Find<CDS_Map>(args[0])) result = c->FindNext(args[1]);
}
DS_HANDLER(F_MapFindFirst) {
  if (auto* c = Find<CDS_Map>(args[0])) result = c->FindFirst();
}
DS_HANDLER(F_MapFindLast) {
  if (auto* c = Find<CDS_Map>(args[0])) result = c->FindLast();
}

// --- Priority queue --------------------------------------------------------

DS_HANDLER(F_PriorityAdd) {
  (void)result;
  // The value and its priority both go to Add as given, with no conversion.
  if (auto* c = Find<CDS_Priority>(args[0])) c->Add(args[1], args[2]);
}
DS_HANDLER(F_PriorityChangePriority) {
  (void)result;
  if (auto* c = Find<CDS_Priority>(args[0])) c->ChangePriority(args[1], args[2]);
}
DS_HANDLER(F_PriorityFindPriority) {
  if (auto* c = Find<CDS_Priority>(args[0])) result = c->FindPriority(args[1]);
}
DS_HANDLER(F_PriorityDeleteValue) {
  (void)result;
  if (auto* c = Find<CDS_Priority>(args[0])) c->DeleteValue(args[1]);
}
DS_HANDLER(F_PriorityDeleteMin) {
  if (auto* c = Find<CDS_Priority>(args[0])) result = c->DeleteMin();
}
DS_HANDLER(F_PriorityFindMin) {
  if (auto* c = Find<CDS_Priority>(args[0])) result = c->FindMin();
}
DS_HANDLER(F_PriorityDeleteMax) {
  if (auto* c = Find<CDS_Priority>(args[0])) result = c->DeleteMax();
}
DS_HANDLER(F_PriorityFindMax) {
  if (auto* c = Find<CDS_Priority>(args[0])) result = c->FindMax();
}

// --- Grid ------------------------------------------------------------------

// A grid that cannot be allocated gives -1 and takes no id.
DS_HANDLER(F_GridCreate) {
  // The grid is built and sized before it is given an id. If Resize fails or throws, the
  // unique_ptr frees it and no table entry is ever made. Ownership passes to the table only after
  // Resize succeeds.
  auto grid = std::make_unique<CDS_Grid>();
  if (!grid->Resize(ArgInt64(args[0]), ArgInt64(args[1]))) {
    result.real = -1.0;
    return;
  }
  result.real = static_cast<double>(GridTable().Create(std::move(grid)));
}
// A size that cannot be allocated leaves the grid as it was.
DS_HANDLER(F_GridResize) {
  (void)result;
  // Resize's bool result is not checked here, so a size that fails is not reported to the script.
  if (auto* g = Find<CDS_Grid>(args[0])) g->Resize(ArgInt64(args[1]), ArgInt64(args[2]));
}
DS_HANDLER(F_GridWidth) {
  if (auto* g = Find<CDS_Grid>(args[0])) result.real = static_cast<double>(g->Width());
}
DS_HANDLER(F_GridHeight) {
  if (auto* g = Find<CDS_Grid>(args[0])) result.real = static_cast<double>(g->Height());
}
DS_HANDLER(F_GridClear) {
  (void)result;
  if (auto* g = Find<CDS_Grid>(args[0])) g->Clear(args[1]);
}
DS_HANDLER(F_GridGet) {
  if (auto* g = Find<CDS_Grid>(args[0])) result = g->Get(ArgInt64(args[1]), ArgInt64(args[2]));
}

// One template serves all three single-cell operations. Registration picks the operation; for
// example, ds_grid_add instantiates this with GridOp::Add.
template <GridOp Op>
DS_HANDLER(F_GridCell) {
  (void)result;
  if (auto* g = Find<CDS_Grid>(args[0]))
    g->Apply(Op, ArgInt64(args[1]), ArgInt64(args[2]), args[3]);
}
// Four integer coordinates come after the id, and the value to apply is the sixth argument.
template <GridOp Op>
DS_HANDLER(F_GridRegion) {
  (void)result;
  if (auto* g = Find<CDS_Grid>(args[0]))
    g->ApplyRegion(Op, ArgInt64(args[1]), ArgInt64(args[2]), ArgInt64(args[3]), ArgInt64(args[4]),
                   args[5]);
}
template <GridOp Op>
DS_HANDLER(F_GridDisk) {
  (void)result;
  // The disk's centre and radius are read with ArgReal, so they keep their fractions, unlike cell
  // coordinates.
  if (auto* g = Find<CDS_Grid>(args[0]))
    g->ApplyDisk(Op, ArgReal(args[1]), ArgReal(args[2]), ArgReal(args[3]), args[4]);
}
template <GridOp Op>
DS_HANDLER(F_GridGridRegion) {
  (void)result;
  // Two ids are needed: the grid changed first, then the grid read from, each reported separately
  // if unknown. Six integer coordinates follow.
  auto* g = Find<CDS_Grid>(args[0]);
  if (!g) return;
  const auto* source = Find<CDS_Grid>(args[1]);
  if (!source) return;
  g->ApplyGridRegion(Op, *source, ArgInt64(args[2]), ArgInt64(args[3]), ArgInt64(args[4]),
                     ArgInt64(args[5]), ArgInt64(args[6]), ArgInt64(args[7]));
}
// The statistic comes back as a real and is stored straight into result.real.
template <GridStat Stat>
DS_HANDLER(F_GridStat) {
  if (auto* g = Find<CDS_Grid>(args[0]))
    result.real = g->RegionStat(Stat, ArgInt64(args[1]), ArgInt64(args[2]), ArgInt64(args[3]),
                                ArgInt64(args[4]));
}
template <GridStat Stat>
DS_HANDLER(F_GridDiskStat) {
  if (auto* g = Find<CDS_Grid>(args[0]))
    result.real = g->DiskStat(Stat, ArgReal(args[1]), ArgReal(args[2]), ArgReal(args[3]));
}

// Which answer a value search gives: found (1 or 0), the x or the y of the
// first matching cell (0 when none).
enum class Answer { Exists, X, Y };

// Turns a search outcome into the script's answer. For example, a match at (3, 7) gives 1, 3 or 7.
// No match gives 0 for all three, so a caller needs the Exists answer to tell a match in column 0
// from no match.
double SearchAnswer(Answer answer, bool found, std::int64_t x, std::int64_t y) {
  switch (answer) {
    case Answer::Exists: return found ? 1.0 : 0.0;
    case Answer::X: return found ? static_cast<double>(x) : 0.0;
    case Answer::Y: return found ? static_cast<double>(y) : 0.0;
  }
  // Reached only by a value outside the three enumerators.
  return 0.0;
}

template <Answer A>
DS_HANDLER(F_GridValue) {
  auto* g = Find<CDS_Grid>(args[0]);
  if (!g) return;
  // Zeroed so SearchAnswer gets defined inputs even when nothing is found.
  std::int64_t x = 0, y = 0;
  // The value searched for is the last argument, args[5], while args[1] to args[4] give the
  // region.
  const bool found = g->FindInRegion(args[5], ArgInt64(args[1]), ArgInt64(args[2]),
                                     ArgInt64(args[3]), ArgInt64(args[4]), x, y);
  result.real = SearchAnswer(A, found, x, y);
}
template <Answer A>
DS_HANDLER(F_GridValueDisk) {
  auto* g = Find<CDS_Grid>(args[0]);
  if (!g) return;
  std::int64_t x = 0, y = 0;
  // Here the searched value is args[4], after the disk's centre and radius.
  const bool found =
      g->FindInDisk(args[4], ArgReal(args[1]), ArgReal(args[2]), ArgReal(args[3]), x, y);
  result.real = SearchAnswer(A, found, x, y);
}
DS_HANDLER(F_GridShuffle) {
  (void)result;
  if (auto* g = Find<CDS_Grid>(args[0])) g->Shuffle(&RandomBelow);
}

}  // namespace

// Every handler is wrapped in Guarded before it is registered. This covers the common, per-kind
// and string-form handlers alike.
void RegisterDataStructureFunctions() {
  RegisterFunction("ds_set_precision", &Guarded<&F_SetPrecision>, 1);

  RegisterCommon<CDS_Stack>("ds_stack_");
  RegisterFunction("ds_stack_push", &Guarded<&F_StackPush>, 2);
  RegisterFunction("ds_stack_pop", &Guarded<&F_StackPop>, 1);
  RegisterFunction("ds_stack_top", &Guarded<&F_StackTop>, 1);
  RegisterStringForms<CDS_Stack>("ds_stack_");

  RegisterCommon<CDS_Queue>("ds_queue_");
  RegisterFunction("ds_queue_enqueue", &Guarded<&F_QueueEnqueue>, 2);
  RegisterFunction("ds_queue_dequeue", &Guarded<&F_QueueDequeue>, 1);
  RegisterFunction("ds_queue_head", &Guarded<&F_QueueHead>, 1);
  RegisterFunction("ds_queue_tail", &Guarded<&F_QueueTail>, 1);
  RegisterStringForms<CDS_Queue>("ds_queue_");

  RegisterCommon<CDS_List>("ds_list_");
  RegisterFunction("ds_list_add", &Guarded<&F_ListAdd>, 2);
  RegisterFunction("ds_list_insert", &Guarded<&F_ListInsert>, 3);
  RegisterFunction("ds_list_replace", &Guarded<&F_ListReplace>, 3);
  RegisterFunction("ds_list_delete", &Guarded<&F_ListDelete>, 2);
  RegisterFunction("ds_list_find_index", &Guarded<&F_ListFindIndex>, 2);
  RegisterFunction("ds_list_find_value", &Guarded<&F_ListFindValue>, 2);
  RegisterFunction("ds_list_sort", &Guarded<&F_ListSort>, 2);
  RegisterFunction("ds_list_shuffle", &Guarded<&F_ListShuffle>, 1);
  RegisterStringForms<CDS_List>("ds_list_");

  RegisterCommon<CDS_Map>("ds_map_");
  RegisterFunction("ds_map_add", &Guarded<&F_MapAdd>, 3);
  RegisterFunction("ds_map_replace", &Guarded<&F_MapReplace>, 3);
  RegisterFunction("ds_map_delete", &Guarded<&F_MapDelete>, 2);
  RegisterFunction("ds_map_exists", &Guarded<&F_MapExists>, 2);
  RegisterFunction("ds_map_find_value", &Guarded<&F_MapFindValue>, 2);
  RegisterFunction("ds_map_find_previous", &Guarded<&F_MapFindPrevious>, 2);
  RegisterFunction("ds_map_find_next", &Guarded<&F_MapFindNext>, 2);
  RegisterFunction("ds_map_find_first", &Guarded<&F_MapFindFirst>, 1);
  RegisterFunction("ds_map_find_last", &Guarded<&F_MapFindLast>, 1);
  RegisterStringForms<CDS_Map>("ds_map_");

  RegisterCommon<CDS_Priority>("ds_priority_");
  RegisterFunction("ds_priority_add", &Guarded<&F_PriorityAdd>, 3);
  RegisterFunction("ds_priority_change_priority", &Guarded<&F_PriorityChangePriority>, 3);
  RegisterFunction("ds_priority_find_priority", &Guarded<&F_PriorityFindPriority>, 2);
  RegisterFunction("ds_priority_delete_value", &Guarded<&F_PriorityDeleteValue>, 2);
  RegisterFunction("ds_priority_delete_min", &Guarded<&F_PriorityDeleteMin>, 1);
  RegisterFunction("ds_priority_find_min", &Guarded<&F_PriorityFindMin>, 1);
  RegisterFunction("ds_priority_delete_max", &Guarded<&F_PriorityDeleteMax>, 1);
  RegisterFunction("ds_priority_find_max", &Guarded<&F_PriorityFindMax>, 1);
  RegisterStringForms<CDS_Priority>("ds_priority_");

  // The grid does not go through RegisterCommon: its create takes a width and height, and its
  // clear takes a fill value. Destroy and copy still reuse the generic handlers, and grids get no
  // size or empty function.
  RegisterFunction("ds_grid_create", &Guarded<&F_GridCreate>, 2);
  RegisterFunction("ds_grid_destroy", &Guarded<&F_Destroy<CDS_Grid>>, 1);
  RegisterFunction("ds_grid_copy", &Guarded<&F_Copy<CDS_Grid>>, 2);
  RegisterFunction("ds_grid_resize", &Guarded<&F_GridResize>, 3);
  RegisterFunction("ds_grid_width", &Guarded<&F_GridWidth>, 1);
  RegisterFunction("ds_grid_height", &Guarded<&F_GridHeight>, 1);
  RegisterFunction("ds_grid_clear", &Guarded<&F_GridClear>, 2);
  RegisterFunction("ds_grid_set", &Guarded<&F_GridCell<GridOp::Set>>, 4);
  RegisterFunction("ds_grid_add", &Guarded<&F_GridCell<GridOp::Add>>, 4);
  RegisterFunction("ds_grid_multiply", &Guarded<&F_GridCell<GridOp::Multiply>>, 4);
  RegisterFunction("ds_grid_set_region", &Guarded<&F_GridRegion<GridOp::Set>>, 6);
  RegisterFunction("ds_grid_add_region", &Guarded<&F_GridRegion<GridOp::Add>>, 6);
  RegisterFunction("ds_grid_multiply_region", &Guarded<&F_GridRegion<GridOp::Multiply>>, 6);
  RegisterFunction("ds_grid_set_disk", &Guarded<&F_GridDisk<GridOp::Set>>, 5);
  RegisterFunction("ds_grid_add_disk", &Guarded<&F_GridDisk<GridOp::Add>>, 5);
  RegisterFunction("ds_grid_multiply_disk", &Guarded<&F_GridDisk<GridOp::Multiply>>, 5);
  RegisterFunction("ds_grid_set_grid_region", &Guarded<&F_GridGridRegion<GridOp::Set>>, 8);
  RegisterFunction("ds_grid_add_grid_region", &Guarded<&F_GridGridRegion<GridOp::Add>>, 8);
  RegisterFunction("ds_grid_multiply_grid_region", &Guarded<&F_GridGridRegion<GridOp::Multiply>>, 8);
  RegisterFunction("ds_grid_get", &Guarded<&F_GridGet>, 3);
  RegisterFunction("ds_grid_get_sum", &Guarded<&F_GridStat<GridStat::Sum>>, 5);
  RegisterFunction("ds_grid_get_max", &Guarded<&F_GridStat<GridStat::Max>>, 5);
  RegisterFunction("ds_grid_get_min", &Guarded<&F_GridStat<GridStat::Min>>, 5);
  RegisterFunction("ds_grid_get_mean", &Guarded<&F_GridStat<GridStat::Mean>>, 5);
  RegisterFunction("ds_grid_get_disk_sum", &Guarded<&F_GridDiskStat<GridStat::Sum>>, 4);
  RegisterFunction("ds_grid_get_disk_max", &Guarded<&F_GridDiskStat<GridStat::Max>>, 4);
  RegisterFunction("ds_grid_get_disk_min", &Guarded<&F_GridDiskStat<GridStat::Min>>, 4);
  RegisterFunction("ds_grid_get_disk_mean", &Guarded<&F_GridDiskStat<GridStat::Mean>>, 4);
  RegisterFunction("ds_grid_value_exists", &Guarded<&F_GridValue<Answer::Exists>>, 6);
  RegisterFunction("ds_grid_value_x", &Guarded<&F_GridValue<Answer::X>>, 6);
  RegisterFunction("ds_grid_value_y", &Guarded<&F_GridValue<Answer::Y>>, 6);
  RegisterFunction("ds_grid_value_disk_exists", &Guarded<&F_GridValueDisk<Answer::Exists>>, 5);
  RegisterFunction("ds_grid_value_disk_x", &Guarded<&F_GridValueDisk<Answer::X>>, 5);
  RegisterFunction("ds_grid_value_disk_y", &Guarded<&F_GridValueDisk<Answer::Y>>, 5);
  RegisterFunction("ds_grid_shuffle", &Guarded<&F_GridShuffle>, 1);
  RegisterStringForms<CDS_Grid>("ds_grid_");
}
