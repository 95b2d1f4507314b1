/*
 * Builds a shell command that enters a fresh mkdtemp folder, runs the encore binary there headless
 * and unthrottled with the offscreen SDL video driver, and sends its output into stdout.txt and
 * stderr.txt, which the constructor then reads back. The destructor removes the folder along with
 * everything the game wrote. CreateCodeGame makes the one-object, one-room game that most tests
 * use.
 */
#include "Game_Run.h"

#include <stdlib.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "pack/Pack_Game.h"
#include "pack/Pack_Object.h"
#include "pack/Pack_Room.h"

namespace {

std::string Quote(const std::string& s) {
  std::string out = "'";
  // Single-quotes the text for sh; an embedded quote becomes '\'', so it's turns into 'it'\''s'.
  for (char c : s) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

}  // namespace

GameWriter CreateCodeGame(const std::string& code, int game_id) {
  GameWriter game;
  game.game_id = game_id;
  PackObject object;
  PackObjectEvent create;
  create.actions.push_back(PackCodeAction(code));
  object.events.push_back(create);
  AddObject(game, "obj_main", object);
  PackRoom room;
  // Object index 0 is the only object added above.
  room.instances.push_back({0, 0, 0, 100001, ""});
  AddRoom(game, "room0", room);
  return game;
}

RGameRun::RGameRun(const GameWriter& game, const std::vector<std::string>& options,
                   const std::vector<std::string>& game_args) {
  char tmpl[] = "/tmp/encore_game_XXXXXX";
  folder_ = mkdtemp(tmpl);
  game.WriteFile(folder_ + "/game.exe");
  std::string command = "cd " + Quote(folder_) + " && SDL_VIDEODRIVER=offscreen " +
                        Quote(ENCORE_BINARY) + " --headless --unthrottled";
  for (const std::string& option : options) command += " " + Quote(option);
  command += " game.exe";
  for (const std::string& arg : game_args) command += " " + Quote(arg);
  command += " > stdout.txt 2> stderr.txt";
  const int raw = std::system(command.c_str());
  // The status is -1 when the shell did not exit normally, for example after a signal.
  status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  out = ReadFile("stdout.txt");
  err = ReadFile("stderr.txt");
}

RGameRun::~RGameRun() {
  std::error_code ec;
  std::filesystem::remove_all(folder_, ec);
}

std::string RGameRun::ReadFile(const std::string& name) const {
  std::ifstream in(folder_ + "/" + name, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

bool RGameRun::FileExists(const std::string& name) const {
  return std::filesystem::exists(folder_ + "/" + name);
}
