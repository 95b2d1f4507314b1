// Writes the seed corpora of the fuzz targets with the project's own
// writers: FOLDER/TARGET/NAME for the game file, the data-structure strings,
// the high-score values, the project reader, the compiler, the INI reader,
// the packets and the rich text. The saved games' seeds come from
// saved_game_seeds.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "code/Variable_Value.h"
#include "data/Support_Stream.h"
#include "dialogs/Dialog_Highscore.h"
#include "network/Network_Packet.h"
#include "pack/Pack_Game.h"
#include "pack/Pack_Object.h"
#include "pack/Pack_Room.h"
#include "pack/Pack_Script.h"
#include "structures/Support_Data_Structures.h"

namespace {

// Set from argv[1] in main before any seed is written; every seed path lies under it.
std::filesystem::path g_root;

// Creates FOLDER/target as needed and writes the bytes in binary mode, replacing any file of the
// same name.
void Seed(const char* target, const std::string& name, std::string_view bytes) {
  const std::filesystem::path dir = g_root / target;
  std::filesystem::create_directories(dir);
  std::ofstream(dir / name, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
}

void SeedBytes(const char* target, const std::string& name, const std::vector<std::uint8_t>& b) {
  Seed(target, name, std::string_view(reinterpret_cast<const char*>(b.data()), b.size()));
}

// A game of one object whose create and step events run `code`, one room.
GameWriter CodeGame(const std::string& code, const PackRoom& room_in = PackRoom()) {
  GameWriter game;
  PackObject object;
  object.events.resize(1);
  object.events[0].actions.push_back(PackCodeAction(code));
  PackObjectEvent step;
  // Type 3 is the same event number Run_Bench uses for its step event.
  step.type = 3;
  step.actions.push_back(
      PackCodeAction("x += 1; if (x > 34) instance_destroy(); else instance_create(x, y, obj_a);"));
  object.events.push_back(step);
  AddObject(game, "obj_a", object);
  AddScript(game, "scr_a", "return argument0 * 2;");
  PackRoom room = room_in;
  // The creation code calls the script with 3, so y becomes 6 through a script call with an
  // argument.
  room.instances.push_back({32, 32, 0, 100001, "y = scr_a(3);"});
  AddRoom(game, "room_a", room);
  return game;
}

void GameSeeds() {
  SeedBytes("game_file", "empty_room", CodeGame("").BuildContainer());
  SeedBytes("game_file", "code",
            CodeGame("var l; l = ds_list_create(); ds_list_add(l, 1); ds_list_add(l, \"a\"); s = "
                     "ds_list_write(l);"
                     " ds_list_destroy(l); draw_text(0, 0, s);"
                     " show_debug_message(s);")
                .BuildContainer());
  // View 0 has a 320 x 240 port, and view 1 is placed beside it at xport 320.
  PackRoom views;
  views.views_enabled = true;
  views.views[0].visible = true;
  views.views[0].wport = 320, views.views[0].hport = 240;
  views.views[1].visible = true;
  views.views[1].xport = 320;
  SeedBytes("game_file", "views", CodeGame("view_angle[0] = 30;", views).BuildContainer());
  GameWriter scaled = CodeGame("window_set_region_scale(2, true);");
  scaled.settings.scaling = 200;
  SeedBytes("game_file", "scaled", scaled.BuildContainer());
  // A scaling setting beyond any display once overflowed the window's
  // placement at room start.
  GameWriter outsized = CodeGame("");
  outsized.settings.scaling = 2113929316;
  SeedBytes("game_file", "crash_outsized_scaling", outsized.BuildContainer());
}

// Each container mixes real and string values, so both value kinds appear in the written strings.
void DataStructureSeeds() {
  CDS_Stack stack;
  stack.Push(RValue::Real(1.5));
  stack.Push(RValue::String(RString("top")));
  Seed("data_structure", "stack", stack.Write());
  CDS_List list;
  list.Add(RValue::Real(3));
  list.Add(RValue::String(RString("x")));
  Seed("data_structure", "list", list.Write());
  CDS_Map map;
  map.Add(RValue::String(RString("key")), RValue::Real(2));
  map.Add(RValue::Real(7), RValue::String(RString("seven")));
  Seed("data_structure", "map", map.Write());
  CDS_Priority priority;
  priority.Add(RValue::String(RString("low")), RValue::Real(1));
  priority.Add(RValue::Real(9), RValue::Real(5));
  Seed("data_structure", "priority", priority.Write());
  CDS_Queue queue;
  queue.Enqueue(RValue::Real(4));
  Seed("data_structure", "queue", queue.Write());
  CDS_Grid grid;
  // A 3 x 2 grid with one string cell at (1, 1); the other cells keep their initial values.
  grid.Resize(3, 2);
  grid.Apply(GridOp::Set, 1, 1, RValue::String(RString("cell")));
  Seed("data_structure", "grid", grid.Write());
}

void OtherSeeds() {
  // Game ids 0 and 4000123 are the two ids the high-score fuzzer decodes under, so these seeds
  // decode there; the second adds a negative score and an empty name.
  Seed("highscore", "anna", HighscoreEncode(0, 1200, "Anna"));
  Seed("highscore", "negative", HighscoreEncode(4000123, -5, ""));
  Seed("project", "minimal",
       R"({"objects": [{"name": "obj_hello", "sprite": "spr_ball",
  "events": [{"type": "create", "code": "show_debug_message(greeting());"}]}],
 "sprites": [{"name": "spr_ball", "image": "ball.png"}],
 "scripts": ["greeting"],
 "rooms": [{"name": "room_hello", "caption": "Hello",
            "instances": [{"object": "obj_hello", "x": 320, "y": 240}]}]}
)");
  // The instance names an object that no object list defines.
  Seed("project", "bad_reference", R"({"rooms": [{"instances": [{"object": "nothing"}]}]})");
  Seed("compiler", "statements",
       "var i, s; s = 0; for (i = 0; i < 10; i += 1) { s += i * 2; }\n"
       "with (obj_a) { x = other.y; } switch (s) { case 1: exit; default: s = -s; }\n"
       "a[2, 3] = \"text\"; while (s > 0) s -= 1; do { s += 1 } until (s >= 3);\n");
  Seed("compiler", "expression", "x + 32 * (y - 1) div 3 mod 2 == !b && c ^^ d | $ff");
  Seed("ini", "sections", "[Main]\nname=Anna\nscore=12\n\n; note\n[Other]\nkey = value\n");
  // EncodePacket returns the bytes used, and the resize trims the buffer to that length.
  std::vector<std::uint8_t> packet(kPacketMaxSize);
  packet.resize(EncodePacket(kPacketMessage, 3, RValue::String(RString("hello")), packet.data()));
  SeedBytes("packet", "message", packet);
  // The earlier resize shrank the buffer, so it is grown back to full size before the second
  // encode.
  packet.resize(kPacketMaxSize);
  packet.resize(EncodePacket(kPacketData, 12, RValue::Real(2.5), packet.data()));
  SeedBytes("packet", "data", packet);
  Seed("rich_text", "plain",
       "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}{\\colortbl;\\red255\\green0"
       "\\blue0;}\\f0\\fs24 Hello \\b bold\\b0 \\cf1 red\\par next}");
}

}  // namespace

int main(int argc, char** argv) {
  // Exactly one argument, the output folder, is required; anything else exits with status 2.
  if (argc != 2) {
    std::fprintf(stderr, "usage: fuzz_seeds FOLDER\n");
    return 2;
  }
  g_root = argv[1];
  GameSeeds();
  DataStructureSeeds();
  OtherSeeds();
  return 0;
}
