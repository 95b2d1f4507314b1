// The high-score table: the game's ten best players, kept between runs in
// the current user's registry store under "\Software\Zelmor\Scores\<game id>"
// as the values "Rank1" to "Rank10", each scrambled with the game id. The
// table is read and written directly on every operation, without a cache.
//
// `highscore_show` shows the table in a modal window (`TScoreForm`) in which
// a new entrant types their name; drawing it goes through THighscoreView,
// which the screen side installs and tests replace.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

inline constexpr int kHighscoreRanks = 10;
inline constexpr const char* kHighscoreFormCaption = "High Scores";

// The stored form of one rank: the 16 bytes of the score (least significant
// first, sign-extended) and the name's bytes, each offset by its position
// and the game id and written as two letters.
std::string HighscoreEncode(std::uint32_t game_id, std::int32_t score, std::string_view name);
// False, with nothing set, when the text does not decode cleanly: an odd
// length, fewer than 32 letters, or a letter outside the alphabet.
bool HighscoreDecode(std::uint32_t game_id, std::string_view stored, std::int32_t& score,
                     std::string& name);

struct RHighscoreEntry {
  std::string name;
  std::int32_t score = 0;
};

// The dialog's settings, run-wide, with their defaults.
struct RHighscoreSettings {
  int background = -1;  // background resource, -1 for none
  std::int32_t back_color = 0xF0FBFF;
  std::int32_t new_color = 255, other_color = 0;
  std::string font_name = "Times New Roman";
  int font_size = 12;
  int font_style = 0;
  bool border = true;
  std::string caption = "Top Ten Players";
  std::string nobody = "<nobody>";
  std::string hint = "press <Escape> to close";
};
RHighscoreSettings& HighscoreSettings();

// Rank 1..10 as stored; a rank never stored, stored damaged, or outside
// 1..10 reads as the empty-rank name with score 0.
RHighscoreEntry HighscoreRead(int rank);
void HighscoreWrite(int rank, const RHighscoreEntry& entry);
// Inserts below every stored score that is at least as high; the rank
// taken, or -1 when the score does not enter the table.
int HighscoreInsert(std::int32_t score, std::string_view name);
// Every rank becomes "<nobody>" with 0.
void HighscoreClear();

// The dialog's state while it shows.
struct RHighscoreDialog {
  RHighscoreEntry rows[kHighscoreRanks];
  int rank = -1;  // the rank being entered, or -1
  std::string typed;
  bool first_frame = true;  // the first frame of a showing
};
// A key pressed in the dialog: Backspace drops the last typed character,
// every character of code 32 or more is appended while a rank is being
// entered; true when the key (Escape or Enter) closes the dialog.
bool HighscoreKey(RHighscoreDialog& dialog, int key, int ch);

// Inserts the score with an empty name and shows the table; the name typed
// is then stored at the new rank. Without a screen the empty name stays.
void HighscoreShow(std::int32_t score);

struct THighscoreView {
  bool (*available)() = [] { return false; };
  // Processes the window messages, draws one frame of the dialog and applies
  // the keys pressed; true when the dialog closes.
  bool (*frame)(RHighscoreDialog& dialog) = [](RHighscoreDialog&) { return true; };
  void (*hide)() = [] {};
};
inline THighscoreView g_highscore_view;

THighscoreView HighscoreOnScreen();
