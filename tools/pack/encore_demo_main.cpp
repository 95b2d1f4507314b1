// Builds the bundled demo game into the file named on the command line.
#include <cstdio>
#include <filesystem>

#include "pack/Pack_Game.h"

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
