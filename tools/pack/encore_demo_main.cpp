// Builds the bundled demo game into the file named on the command line.
#include <cstdio>
#include <filesystem>

#include "pack/Pack_Game.h"
#include "pack/Pack_Object.h"
#include "pack/Pack_Room.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: encore-demo OUTPUT_FILE\n", stderr);
    return 2;
  }
  GameWriter game;
  game.stub = "#!/bin/sh\nexec encore \"$0\" \"$@\"\n";
  game.game_id = 20261215;
  game.game_information.caption = "Encore demo";
  game.game_information.text = "{\\rtf1 The Encore demo game.}";
  game.settings.constants = {{"demo_speed", "30"}};

  // One object that greets from its create event, placed once in one room.
  PackObject hello;
  PackObjectEvent create;  // the create event: type 0, number 0
  create.actions.push_back(PackCodeAction("show_debug_message(\"Hello from the Encore demo\");"));
  hello.events.push_back(create);
  const int object = AddObject(game, "obj_hello", hello);
  PackRoom room;
  room.caption = "Encore demo";
  room.speed = 30;
  PackInstance instance;
  instance.x = 320;
  instance.y = 240;
  instance.object = object;
  instance.id = 100001;
  room.instances.push_back(instance);
  game.room_order = {AddRoom(game, "room_demo", room)};
  game.last_instance_id = 100001;
  if (!game.WriteFile(argv[1])) {
    std::fprintf(stderr, "encore-demo: cannot write %s\n", argv[1]);
    return 1;
  }
  // The launcher at the front makes the file runnable by itself.
  std::error_code ignored;
  std::filesystem::permissions(argv[1], std::filesystem::perms::owner_exec | std::filesystem::perms::group_exec |
                                            std::filesystem::perms::others_exec,
                               std::filesystem::perm_options::add, ignored);
  return 0;
}
