// The saved-game file: the run state, the global variables and the run-time
// state of every room with its instances and tiles, as a stream of the game
// data's primitives (not compressed, not scrambled). Reading parses the whole
// file into new structures first; only a complete parse may replace the
// running game (InstallSavedGame).
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "code/Variable_Class.h"
#include "data/Room_Class.h"

class CStream;

inline constexpr std::int32_t kSavedGameVersion = 540;

// Everything a saved game restores, read but not yet in force.
struct RSavedGame {
  int room = 0;
  int transition_kind = 0;
  int score = 0;
  int lives = 0;
  double health = 0;
  int cursor_sprite = -1;
  int cursor_subimage = 0;
  bool automatic_draw = true;
  RStoredGlobals globals;
  std::vector<std::unique_ptr<CRoom>> room_states;
  std::int32_t last_instance_id = 0;
  std::int32_t last_tile_id = 0;
};

enum class SavedGameRead {
  kRead,
  kOtherVersion,  // the leading number is not 540
  kOtherGame,     // saved by a game with another id
  kDamaged,       // truncated, a count beyond the bytes left, a bad room
};

// The running game (g_run, the globals, the id counters) in the saved form.
void WriteSavedGame(CStream& stream);
// Parses a whole saved game of the game with id `game_id`. Touches nothing
// but `out`; never throws.
SavedGameRead ReadSavedGame(CStream& stream, std::int32_t game_id, RSavedGame& out);
// Puts a parsed saved game in force: the run state, the globals, the room
// states (the saved room's becomes current) and the id counters. No event runs.
void InstallSavedGame(RSavedGame&& saved);

// One room's run-time state: its settings, layers, views, active and
// deactivated instances and tiles. Reading raises StreamReadError for damaged
// data and rebuilds the room's object lists.
void WriteRoomState(CStream& stream, const CRoom& room);
void ReadRoomState(CStream& stream, CRoom& room);
