// Runs a game built with the game-file writer through the encore program,
// headless and unthrottled, in a fresh working folder, and keeps what it
// printed, its exit status and the folder's files for the test to read.
#pragma once

#include <string>
#include <vector>

class GameWriter;

// A game of one room whose only instance runs `code` in its create event.
GameWriter CreateCodeGame(const std::string& code, int game_id = 1);

class RGameRun {
 public:
  // Writes the game as "game.exe" into a fresh folder and runs
  // `encore --headless --unthrottled <options> game.exe <game_args>` there.
  explicit RGameRun(const GameWriter& game,
                    const std::vector<std::string>& options = {"--max-steps", "1"},
                    const std::vector<std::string>& game_args = {});
  ~RGameRun();
  RGameRun(const RGameRun&) = delete;
  RGameRun& operator=(const RGameRun&) = delete;

  int status = -1;  // the exit status
  std::string out;  // standard output
  std::string err;  // standard error
  const std::string& folder() const { return folder_; }
  // A file of the working folder; empty when it does not exist.
  std::string ReadFile(const std::string& name) const;
  bool FileExists(const std::string& name) const;

 private:
  std::string folder_;
};
