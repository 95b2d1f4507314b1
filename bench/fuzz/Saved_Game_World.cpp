/*
 * Prepares the game state shared by the saved-game fuzzer and its seed writer: instance lists,
 * game id, two empty rooms, fresh globals, and state for room 0 made current.
 */
#include "Saved_Game_World.h"

#include <memory>

#include "code/Variable_Class.h"
#include "data/Option_Main.h"
#include "data/Room_Class.h"
#include "run/Object_Lists.h"
#include "run/Run_Main.h"

void SetUpSavedGameWorld() {
  // Rooms hold the simulation's instances (as the program's start installs).
  g_room_instances = InstancesForRooms();
  g_instances = InstancesForCode();
  g_game_id = kSavedGameWorldId;
  AddEmptyRoom();
  AddEmptyRoom();
  ResetGlobals();
  // There are two state slots to match the two rooms, but only slot 0 gets a room here; slot 1
  // stays empty.
  g_run.room_states.resize(2);
  g_run.room_states[0] = std::make_unique<CRoom>();
  g_run.room = 0;
  g_current_room = g_run.room_states[0].get();
}
