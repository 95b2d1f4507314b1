// Writes the seed corpus of the saved-game fuzzer with the runner's own
// writer: a few game states, one file each, into the folder named first.
#include <cstdio>
#include <fstream>
#include <string>

#include "Saved_Game_World.h"
#include "code/Variable_Class.h"
#include "data/Support_Stream.h"
#include "run/Instance_Class.h"
#include "run/Object_Lists.h"
#include "run/Run_Main.h"
#include "run/Run_Saved_Game.h"

namespace {

void Save(const std::string& folder, const std::string& name) {
  CStream out;
  WriteSavedGame(out);
  std::ofstream(folder + "/" + name, std::ios::binary)
      .write(reinterpret_cast<const char*>(out.Data()), static_cast<std::streamsize>(out.Size()));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: saved_game_seeds FOLDER\n");
    return 2;
  }
  const std::string folder = argv[1];
  SetUpSavedGameWorld();
  // Few globalvar marks keep the seeds small.
  RStoredGlobals globals;
  globals.marks.assign(4, 0);
  InstallGlobals(std::move(globals));
  Save(folder, "empty.sav");
  CRoom& room = *g_current_room;
  CInstance* a = CreateInstance(room, 0, 10, 20);
  a->locals->SetValue(100001, 0, RValue::Real(3));
  a->locals->SetValue(100002, 32001, RValue::String(RString("text")));
  a->creation_code = "x = 1;";
  CreateInstance(room, 1, 30, 40)->deactivated = true;
  ApplyDeactivation(room);
  room.AddTile(RTile{});
  SetGlobal(100003, 2, RValue::String(RString("global")));
  DeclareGlobal(100004);
  g_run.score = 5;
  Save(folder, "instances.sav");
  g_run.room_states[1] = std::make_unique<CRoom>();
  CreateInstance(*g_run.room_states[1], 0, 1, 1)->persistent = true;
  g_run.room_states[1]->persistent = true;
  Save(folder, "two_rooms.sav");
  return 0;
}
