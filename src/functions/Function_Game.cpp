// Room and game requests and the event functions. Requests only set the
// pending request; the main loop carries them out between steps.
#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>

#include "code/Code_Arguments.h"
#include "code/Code_Error.h"
#include "code/Code_Function.h"
#include "functions/Function_Families.h"
#include "run/Event_Main.h"
#include "run/Run_Command.h"
#include "run/Run_Main.h"
#include "run/Run_Resources.h"

namespace {

bool RoomExists(int index) { return RoomStore().Exists(index); }

// room_goto only records the target through GotoRoomRequest and returns; the room changes when the
// main loop acts on the pending request between steps.
void F_RoomGoto(CInstance*, CInstance*, int, RValue&, RValue* args) {
  GotoRoomRequest(ArgInt32(args[0]));
}

void F_RoomGotoPrevious(CInstance*, CInstance*, int, RValue&, RValue*) {
  // The first room has no predecessor. Here the handler reports an action error with true as its
  // second argument and stores kRequestStop as the pending request, in place of a room change.
  if (g_run.room == FirstRoom()) {
    ReportActionError("Moving to previous room before the first room.", true);
    g_run.pending_room = kRequestStop;
    return;
  }
  // Otherwise the handler requests the room just before the current one in room order.
  GotoRoomRequest(PreviousRoom(g_run.room));
}

void F_RoomGotoNext(CInstance*, CInstance*, int, RValue&, RValue*) {
  // This mirrors room_goto_previous. From the last room it reports the error and stores
  // kRequestStop in place of a next room.
  if (g_run.room == LastRoom()) {
    ReportActionError("Moving to next room after the last room.", true);
    g_run.pending_room = kRequestStop;
    return;
  }
  GotoRoomRequest(NextRoom(g_run.room));
}

void F_RoomPrevious(CInstance*, CInstance*, int, RValue& result, RValue* args) {
  const int room = ArgInt32(args[0]);
  // The handler returns -1 for an index RoomStore does not hold and for the first room. For
  // example, room_previous(FirstRoom()) gives -1. Unlike room_goto_previous, it reports nothing
  // and requests nothing.
  result.real = RoomExists(room) && room != FirstRoom() ? PreviousRoom(room) : -1;
}

void F_RoomNext(CInstance*, CInstance*, int, RValue& result, RValue* args) {
  const int room = ArgInt32(args[0]);
  result.real = RoomExists(room) && room != LastRoom() ? NextRoom(room) : -1;
}

// A restart is a goto request for the room already running.
void F_RoomRestart(CInstance*, CInstance*, int, RValue&, RValue*) { GotoRoomRequest(g_run.room); }

// game_end and game_restart only store a request code for the loop to act on.
void F_GameEnd(CInstance*, CInstance*, int, RValue&, RValue*) { g_run.pending_room = kRequestEnd; }

void F_GameRestart(CInstance*, CInstance*, int, RValue&, RValue*) {
  g_run.pending_room = kRequestRestart;
}

// The load happens after the step, between steps (the loop's pending load).
void F_GameLoad(CInstance*, CInstance*, int, RValue&, RValue* args) {
  // The file name is stored before the request code, so the loop finds both when it handles
  // kRequestLoad.
  g_run.pending_load = std::string(ArgString(args[0]));
  g_run.pending_room = kRequestLoad;
}

void F_GameSave(CInstance*, CInstance*, int, RValue&, RValue* args) {
  // Saving runs at once inside the call, unlike loading, which waits for the loop.
  SaveGame(std::string(ArgString(args[0])), true);
}

// Milliseconds, processing window messages while waiting.
void F_Sleep(CInstance*, CInstance*, int, RValue&, RValue* args) {
  // kLongest is the largest millisecond count whose product with 1000 still fits in int64, so the
  // clamp keeps the conversion to microseconds from overflowing. Negative values become 0. For
  // example, sleep(250) calls RunSleep(250000).
  constexpr std::int64_t kLongest = std::numeric_limits<std::int64_t>::max() / 1000;
  RunSleep(std::clamp<std::int64_t>(ArgInt64(args[0]), 0, kLongest) * 1000);
}

void F_EventInherited(CInstance* self, CInstance* other, int, RValue&, RValue*) {
  // g_error_context holds the object, event type and event number now running. The handler runs
  // that same event for the object's parent, with unchanged self and other. It does nothing when
  // the object or its parent does not exist.
  const int object = g_error_context.object;
  if (!g_resources.object_exists(object)) return;
  const int parent = g_resources.object_parent(object);
  if (!g_resources.object_exists(parent)) return;
  PerformEvent(self, other, parent, g_error_context.event_type, g_error_context.event_number);
}

void F_EventPerform(CInstance* self, CInstance* other, int, RValue&, RValue* args) {
  PerformEventOf(self, other, ArgInt32(args[0]), ArgInt32(args[1]));
}

void F_EventUser(CInstance* self, CInstance* other, int, RValue&, RValue* args) {
  // The argument is an offset from ev_user0 within the other events. For example, event_user(2)
  // performs event number ev_user0 + 2.
  PerformEventOf(self, other, ev_other, ArgInt32(args[0]) + ev_user0);
}

void F_EventPerformObject(CInstance* self, CInstance* other, int, RValue&, RValue* args) {
  // This skips PerformEventOf and passes an explicit object, type and number straight to
  // PerformEvent.
  PerformEvent(self, other, ArgInt32(args[0]), ArgInt32(args[1]), ArgInt32(args[2]));
}

}  // namespace

// Each name is registered with the argument count its handler reads by position.
void RegisterGameFunctions() {
  RegisterFunction("room_goto", &F_RoomGoto, 1);
  RegisterFunction("room_goto_previous", &F_RoomGotoPrevious, 0);
  RegisterFunction("room_goto_next", &F_RoomGotoNext, 0);
  RegisterFunction("room_previous", &F_RoomPrevious, 1);
  RegisterFunction("room_next", &F_RoomNext, 1);
  RegisterFunction("room_restart", &F_RoomRestart, 0);
  RegisterFunction("game_end", &F_GameEnd, 0);
  RegisterFunction("game_restart", &F_GameRestart, 0);
  RegisterFunction("event_inherited", &F_EventInherited, 0);
  RegisterFunction("event_perform", &F_EventPerform, 2);
  RegisterFunction("event_user", &F_EventUser, 1);
  RegisterFunction("event_perform_object", &F_EventPerformObject, 3);
  RegisterFunction("game_load", &F_GameLoad, 1);
  RegisterFunction("game_save", &F_GameSave, 1);
  RegisterFunction("sleep", &F_Sleep, 1);
}
