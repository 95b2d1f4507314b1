// The resource functions of scripts, objects, time lines and rooms: their
// getters, the objects and time lines built or changed while the game runs
// (with code compiled by the runner's compiler), and room definitions changed
// or built at run time. A getter of a missing resource answers -1, or the
// empty string for names and texts; a setter of a missing resource does
// nothing.
#include "functions/Function_Resources.h"

#include <memory>
#include <string>

#include "code/Action_Class.h"
#include "code/Code_Arguments.h"
#include "code/Code_Error.h"
#include "code/Code_Error_Compile.h"
#include "code/Code_Function.h"
#include "data/Background_Class.h"
#include "data/Game_Sections.h"
#include "data/Object_Class.h"
#include "data/Room_Class.h"
#include "data/TimeLine_Class.h"
#include "functions/Function_Families.h"
#include "run/Event_Main.h"
#include "run/Object_Lists.h"
#include "run/Run_Main.h"

namespace {

using Args = RValue*;

// --- scripts -------------------------------------------------------------------

void F_ScriptExists(CInstance*, CInstance*, int, RValue& r, Args a) {
  // The bool from ScriptExists converts to 1.0 or 0.0 when stored in the real field.
  r.real = ScriptExists(ArgInt32(a[0]));
}

void F_ScriptName(CInstance*, CInstance*, int, RValue& r, Args a) {
  // The name lookup shares one helper with objects, time lines and rooms, each passing its own
  // store.
  ResourceNameResult(Scripts(), ArgInt32(a[0]), r);
}

void F_ScriptText(CInstance*, CInstance*, int, RValue& r, Args a) {
  const CScript* script = Scripts().Get(ArgInt32(a[0]));
  // A missing script yields an empty text.
  r.SetString(RString(script ? script->SourceText() : std::string()));
}

void F_ScriptExecute(CInstance* self, CInstance* other, int argc, RValue& r, Args a) {
  // Registered with a variable count. With no arguments the index becomes -1 and is left for the
  // existence check to reject.
  const int index = argc > 0 ? ArgInt32(a[0]) : -1;
  if (!ScriptExists(index)) {
    ReportActionError("Trying to execute non-existing script.", false);
    return;
  }
  // The script gets the arguments after its index. For example, script_execute(s, 5, 6) has argc
  // 3, so the script receives a+1 with a count of 2.
  if (CallScript(index, self, other, r, a + 1, argc - 1)) return;
  // The message is copied before the compile error is cleared, so the report uses the copy and no
  // stale error carries over to the next call.
  std::string message = CompileErrorMessage();
  ClearCompileError();
  ReportActionError(message, false);
}

// --- objects -------------------------------------------------------------------

// After an object's events or parent change: the per-event lists, and the
// object and family lists of every room state held.
void RebuildAfterObjectChange() {
  // Event lists are rebuilt first, then the object lists of each room state held, skipping empty
  // slots, and finally the current room's lists.
  BuildEventLists();
  for (auto& state : g_run.room_states)
    if (state) RebuildObjectLists(*state);
  if (g_current_room) RebuildObjectLists(*g_current_room);
}

template <auto Read>
void ObjectGet(CInstance*, CInstance*, int, RValue& r, Args a) {
  const CObject* object = GetObject(ArgInt32(a[0]));
  // Read returns a field, cast to double, so bool fields come back as 1 or 0. A missing object
  // gives -1.
  r.real = object ? static_cast<double>(Read(*object)) : -1.0;
}

template <auto Write>
void ObjectSet(CInstance*, CInstance*, int, RValue&, Args a) {
  // Write gets the raw RValue in a[1] and does its own conversion.
  if (CObject* object = GetObject(ArgInt32(a[0]))) Write(*object, a[1]);
}

void F_ObjectExists(CInstance*, CInstance*, int, RValue& r, Args a) {
  // The existence bool is stored as 1 or 0, as for scripts.
  r.real = ObjectExists(ArgInt32(a[0]));
}

void F_ObjectName(CInstance*, CInstance*, int, RValue& r, Args a) {
  ResourceNameResult(ObjectStore(), ArgInt32(a[0]), r);
}

void F_ObjectIsAncestor(CInstance*, CInstance*, int, RValue& r, Args a) {
  const int object = ArgInt32(a[0]);
  // Only the first object is checked: a missing one gives -1, otherwise IsAncestor decides 1 or 0
  // for args[1].
  r.real = ObjectExists(object) ? (IsAncestor(object, ArgInt32(a[1])) ? 1.0 : 0.0) : -1.0;
}

void F_ObjectSetParent(CInstance*, CInstance*, int, RValue&, Args a) {
  const int index = ArgInt32(a[0]);
  const int parent = ArgInt32(a[1]);
  CObject* object = GetObject(index);
  if (!object) return;
  // Any negative parent clears the link to -1, so -5 is stored as -1.
  if (parent < 0) {
    object->parent_index = -1;
  } else if (!ObjectExists(parent)) {
    ReportActionError("Setting a non-existing parent.", false);
    return;
  } else if (parent == index || IsAncestor(parent, index)) {
    ReportActionError("Creating a cycle in the parent relation.", false);
    return;
  } else {
    object->parent_index = parent;
  }
  // Reached only when the parent actually changed; every error path has already returned.
  RebuildAfterObjectChange();
}

// A new object has no events yet; the object lists grow when its first
// instance is made.
void F_ObjectAdd(CInstance*, CInstance*, int, RValue& r, Args) { r.real = AddEmptyObject(); }

void F_ObjectDelete(CInstance*, CInstance*, int, RValue&, Args a) {
  // The lists are rebuilt only after a successful delete.
  if (!DeleteObject(ArgInt32(a[0]))) {
    ReportActionError("Trying to delete non-existing object.", false);
    return;
  }
  RebuildAfterObjectChange();
}

void F_ObjectEventClear(CInstance*, CInstance*, int, RValue&, Args a) {
  CObject* object = GetObject(ArgInt32(a[0]));
  if (!object) return;
  // EventIfAny does not create events, so clearing one the object lacks changes nothing and skips
  // the rebuild.
  if (CEvent* event = object->EventIfAny(ArgInt32(a[1]), ArgInt32(a[2]))) {
    ClearEventActions(*event);
    RebuildAfterObjectChange();
  }
}

// Appends a code action holding `code` and compiles it with the context of
// its new place; a compile failure is reported as for the game's own actions.
void AddCodeAction(CEvent& event, std::string_view code, int owner, int type, int number) {
  // Must follow the append, because the context records event.Count() - 1 as the new action's
  // position; the third action gets 2. The previous context is saved and restored so the running
  // code's error context survives the compile.
  CAction& action = AppendCodeAction(event, code);
  RErrorContext saved = g_error_context;
  g_error_context = RErrorContext{owner, type, number, event.Count() - 1};
  CompileAction(action);
  g_error_context = saved;
}

void F_ObjectEventAdd(CInstance*, CInstance*, int, RValue&, Args a) {
  const int index = ArgInt32(a[0]);
  CObject* object = GetObject(index);
  if (!object) return;
  const int type = ArgInt32(a[1]);
  const int number = ArgInt32(a[2]);
  // Unlike EventIfAny, this can create the event. A null result means no code is added and nothing
  // is rebuilt.
  CEvent* event = object->GetOrCreateEvent(type, number);
  if (!event) return;
  // The error context's owner is the object index, and its type and number are the event's.
  AddCodeAction(*event, ArgString(a[3]), index, type, number);
  RebuildAfterObjectChange();
}

// --- time lines ----------------------------------------------------------------

void F_TimeLineExists(CInstance*, CInstance*, int, RValue& r, Args a) {
  // Existence is stored as 1 or 0.
  r.real = TimeLineExists(ArgInt32(a[0]));
}

void F_TimeLineName(CInstance*, CInstance*, int, RValue& r, Args a) {
  ResourceNameResult(TimeLineStore(), ArgInt32(a[0]), r);
}

void F_TimeLineAdd(CInstance*, CInstance*, int, RValue& r, Args) { r.real = AddEmptyTimeLine(); }

void F_TimeLineDelete(CInstance*, CInstance*, int, RValue&, Args a) {
  // A failed delete is reported; nothing is returned.
  if (!DeleteTimeLine(ArgInt32(a[0])))
    ReportActionError("Trying to delete non-existing timeline.", false);
}

void F_TimeLineMomentClear(CInstance*, CInstance*, int, RValue&, Args a) {
  // Removes the moment at step args[1]. A missing time line is ignored.
  if (CTimeLine* timeline = GetTimeLine(ArgInt32(a[0]))) timeline->RemoveMoment(ArgInt32(a[1]));
}

void F_TimeLineMomentAdd(CInstance*, CInstance*, int, RValue&, Args a) {
  const int index = ArgInt32(a[0]);
  CTimeLine* timeline = GetTimeLine(index);
  if (!timeline) return;
  const std::int32_t step = ArgInt32(a[1]);
  // After AddMoment, the moment is looked up again by step, and the code is appended to that
  // moment's event. The error context is filled as for objects, with kTimeLineEventType and the
  // step.
  timeline->AddMoment(step);
  CEvent* event = timeline->MomentEvent(timeline->FindMoment(step));
  if (event) AddCodeAction(*event, ArgString(a[2]), index, kTimeLineEventType, step);
}

// --- rooms ---------------------------------------------------------------------

template <auto Write>
void RoomSet(CInstance*, CInstance*, int, RValue&, Args a) {
  // The writer gets the whole argument array and reads from a[1] on, unlike ObjectSet, which hands
  // over one value.
  if (CRoom* room = GetRoom(ArgInt32(a[0]))) Write(*room, a);
}

void F_RoomExists(CInstance*, CInstance*, int, RValue& r, Args a) {
  // Existence is stored as 1 or 0.
  r.real = RoomStore().Exists(ArgInt32(a[0]));
}

void F_RoomName(CInstance*, CInstance*, int, RValue& r, Args a) {
  ResourceNameResult(RoomStore(), ArgInt32(a[0]), r);
}

void F_RoomAdd(CInstance*, CInstance*, int, RValue& r, Args) { r.real = AddEmptyRoom(); }

void F_RoomDuplicate(CInstance*, CInstance*, int, RValue& r, Args a) {
  // A negative index is reported and still returned to the script.
  const int index = DuplicateRoom(ArgInt32(a[0]));
  if (index < 0) ReportActionError("Trying to duplicate non-existing room.", false);
  r.real = index;
}

void F_RoomAssign(CInstance*, CInstance*, int, RValue&, Args a) {
  // A failed assign is reported; nothing is returned.
  if (!AssignRoom(ArgInt32(a[0]), ArgInt32(a[1])))
    ReportActionError("Error assigning a room.", false);
}

void F_RoomInstanceAdd(CInstance*, CInstance*, int, RValue& r, Args a) {
  CRoom* room = GetRoom(ArgInt32(a[0]));
  // -1 is set first, so every early return leaves -1 as the answer.
  r.real = -1;
  if (!room) return;
  // The id is taken before make, so a failed make still uses up an id.
  const int id = ++g_last_instance_id;
  // The script order is room, x, y, object, but make takes the id, then the object from a[3], then
  // x and y.
  CInstance* inst = g_room_instances.make(id, ArgInt32(a[3]), ArgReal(a[1]), ArgReal(a[2]), "");
  if (!inst) return;
  // The instance joins the room's active list before the lists are rebuilt, so the rebuild
  // includes it.
  room->active.emplace_back(inst);
  g_room_instances.rebuild_lists(*room);
  r.real = id;
}

void F_RoomInstanceClear(CInstance*, CInstance*, int, RValue&, Args a) {
  if (CRoom* room = GetRoom(ArgInt32(a[0]))) {
    // Both active and deactivated instances are removed before the lists are rebuilt.
    room->active.clear();
    room->deactivated.clear();
    g_room_instances.rebuild_lists(*room);
  }
}

// room, back, left, top, width, height, x, y, depth[, xscale, yscale, alpha]
void AddTile(Args a, bool extended, RValue& r) {
  // Starts at -1, so a missing room or background answers -1.
  r.real = -1;
  CRoom* room = GetRoom(ArgInt32(a[0]));
  if (!room) return;
  const int back = ArgInt32(a[1]);
  // A missing room is silent, but a missing background is reported.
  if (!BackgroundStore().Exists(back)) {
    ReportActionError("Background does not exist.", false);
    return;
  }
  RTile tile;
  tile.background = back;
  tile.left = ArgInt32(a[2]);
  tile.top = ArgInt32(a[3]);
  tile.width = ArgInt32(a[4]);
  tile.height = ArgInt32(a[5]);
  tile.x = ArgReal(a[6]);
  tile.y = ArgReal(a[7]);
  tile.depth = ArgReal(a[8]);
  // Scale and alpha are set only by the extended form. The plain form keeps whatever RTile starts
  // with.
  if (extended) {
    tile.xscale = ArgReal(a[9]);
    tile.yscale = ArgReal(a[10]);
    tile.alpha = ArgReal(a[11]);
  }
  // Whatever the room's AddTile returns becomes the script's result.
  r.real = room->AddTile(tile);
}

void F_RoomTileAdd(CInstance*, CInstance*, int, RValue& r, Args a) { AddTile(a, false, r); }
void F_RoomTileAddExt(CInstance*, CInstance*, int, RValue& r, Args a) { AddTile(a, true, r); }

void SetRoomBackground(CRoom& room, Args a) {
  // The layer index comes from a[1]. An index with no layer leaves the room unchanged.
  CBack* layer = room.Layer(ArgInt32(a[1]));
  if (!layer) return;
  layer->visible = ArgBool(a[2]);
  layer->foreground = ArgBool(a[3]);
  layer->background = ArgInt32(a[4]);
  layer->x = ArgReal(a[5]);
  layer->y = ArgReal(a[6]);
  layer->htiled = ArgBool(a[7]);
  layer->vtiled = ArgBool(a[8]);
  layer->hspeed = ArgReal(a[9]);
  layer->vspeed = ArgReal(a[10]);
  layer->alpha = ArgReal(a[11]);
  // Scale is reset to 1 because this call has no scale arguments.
  layer->xscale = 1;
  layer->yscale = 1;
}

void SetRoomView(CRoom& room, Args a) {
  // A view index with no view is ignored. All fourteen settings after it are read as integers.
  CView* view = room.View(ArgInt32(a[1]));
  if (!view) return;
  view->visible = ArgBool(a[2]);
  view->xview = ArgInt32(a[3]);
  view->yview = ArgInt32(a[4]);
  view->wview = ArgInt32(a[5]);
  view->hview = ArgInt32(a[6]);
  view->xport = ArgInt32(a[7]);
  view->yport = ArgInt32(a[8]);
  view->wport = ArgInt32(a[9]);
  view->hport = ArgInt32(a[10]);
  view->hborder = ArgInt32(a[11]);
  view->vborder = ArgInt32(a[12]);
  view->hspeed = ArgInt32(a[13]);
  view->vspeed = ArgInt32(a[14]);
  view->object = ArgInt32(a[15]);
}

}  // namespace

// script_execute is registered with -1 so it accepts any number of arguments.
void RegisterResourceFunctions() {
  RegisterFunction("script_exists", &F_ScriptExists, 1);
  RegisterFunction("script_name", &F_ScriptName, 1);
  RegisterFunction("script_get_name", &F_ScriptName, 1);
  RegisterFunction("script_get_text", &F_ScriptText, 1);
  RegisterFunction("script_execute", &F_ScriptExecute, -1);

  RegisterFunction("object_exists", &F_ObjectExists, 1);
  RegisterFunction("object_name", &F_ObjectName, 1);
  RegisterFunction("object_get_name", &F_ObjectName, 1);
  // Lambdas are passed as template arguments, so each getter and setter gets its own handler from
  // one body.
  RegisterFunction("object_get_sprite", &ObjectGet<[](const CObject& o) { return o.sprite_index; }>,
                   1);
  RegisterFunction("object_get_solid", &ObjectGet<[](const CObject& o) { return o.solid; }>, 1);
  RegisterFunction("object_get_visible", &ObjectGet<[](const CObject& o) { return o.visible; }>, 1);
  RegisterFunction("object_get_depth", &ObjectGet<[](const CObject& o) { return o.depth; }>, 1);
  RegisterFunction("object_get_persistent",
                   &ObjectGet<[](const CObject& o) { return o.persistent; }>, 1);
  RegisterFunction("object_get_mask", &ObjectGet<[](const CObject& o) { return o.mask_index; }>, 1);
  RegisterFunction("object_get_parent", &ObjectGet<[](const CObject& o) { return o.parent_index; }>,
                   1);
  RegisterFunction("object_is_ancestor", &F_ObjectIsAncestor, 2);
  RegisterFunction("object_set_sprite",
                   &ObjectSet<[](CObject& o, const RValue& v) { o.sprite_index = ArgInt32(v); }>,
                   2);
  RegisterFunction("object_set_solid",
                   &ObjectSet<[](CObject& o, const RValue& v) { o.solid = ArgBool(v); }>, 2);
  RegisterFunction("object_set_visible",
                   &ObjectSet<[](CObject& o, const RValue& v) { o.visible = ArgBool(v); }>, 2);
  RegisterFunction("object_set_depth",
                   &ObjectSet<[](CObject& o, const RValue& v) { o.depth = ArgInt32(v); }>, 2);
  RegisterFunction("object_set_persistent",
                   &ObjectSet<[](CObject& o, const RValue& v) { o.persistent = ArgBool(v); }>, 2);
  RegisterFunction("object_set_mask",
                   &ObjectSet<[](CObject& o, const RValue& v) { o.mask_index = ArgInt32(v); }>, 2);
  RegisterFunction("object_set_parent", &F_ObjectSetParent, 2);
  RegisterFunction("object_add", &F_ObjectAdd, 0);
  RegisterFunction("object_delete", &F_ObjectDelete, 1);
  RegisterFunction("object_event_clear", &F_ObjectEventClear, 3);
  RegisterFunction("object_event_add", &F_ObjectEventAdd, 4);

  RegisterFunction("timeline_exists", &F_TimeLineExists, 1);
  RegisterFunction("timeline_name", &F_TimeLineName, 1);
  RegisterFunction("timeline_get_name", &F_TimeLineName, 1);
  RegisterFunction("timeline_add", &F_TimeLineAdd, 0);
  RegisterFunction("timeline_delete", &F_TimeLineDelete, 1);
  RegisterFunction("timeline_moment_clear", &F_TimeLineMomentClear, 2);
  RegisterFunction("timeline_moment_add", &F_TimeLineMomentAdd, 3);

  RegisterFunction("room_exists", &F_RoomExists, 1);
  RegisterFunction("room_name", &F_RoomName, 1);
  RegisterFunction("room_get_name", &F_RoomName, 1);
  RegisterFunction("room_set_width",
                   &RoomSet<[](CRoom& room, Args a) { room.width = ArgInt32(a[1]); }>, 2);
  RegisterFunction("room_set_height",
                   &RoomSet<[](CRoom& room, Args a) { room.height = ArgInt32(a[1]); }>, 2);
  RegisterFunction(
      "room_set_caption",
      &RoomSet<[](CRoom& room, Args a) { room.caption = std::string(ArgString(a[1])); }>, 2);
  RegisterFunction("room_set_persistent",
                   &RoomSet<[](CRoom& room, Args a) { room.persistent = ArgBool(a[1]); }>, 2);
  RegisterFunction(
      "room_set_code",
      &RoomSet<[](CRoom& room, Args a) { room.creation_code = std::string(ArgString(a[1])); }>, 2);
  // One call sets both the colour and whether it is shown, three arguments in all.
  RegisterFunction("room_set_background_color", &RoomSet<[](CRoom& room, Args a) {
                     room.background_color = ArgInt32(a[1]);
                     room.show_background_color = ArgBool(a[2]);
                   }>,
                   3);
  RegisterFunction("room_set_background", &RoomSet<&SetRoomBackground>, 12);
  RegisterFunction("room_set_view", &RoomSet<&SetRoomView>, 16);
  RegisterFunction("room_set_view_enabled",
                   &RoomSet<[](CRoom& room, Args a) { room.views_enabled = ArgBool(a[1]); }>, 2);
  RegisterFunction("room_add", &F_RoomAdd, 0);
  RegisterFunction("room_duplicate", &F_RoomDuplicate, 1);
  RegisterFunction("room_assign", &F_RoomAssign, 2);
  RegisterFunction("room_instance_add", &F_RoomInstanceAdd, 4);
  RegisterFunction("room_instance_clear", &F_RoomInstanceClear, 1);
  RegisterFunction("room_tile_add", &F_RoomTileAdd, 9);
  RegisterFunction("room_tile_add_ext", &F_RoomTileAddExt, 12);
  // The writer ignores the arguments and only clears the room's tiles; a missing room is ignored.
  RegisterFunction("room_tile_clear", &RoomSet<[](CRoom& room, Args) { room.ClearTiles(); }>, 1);
}
