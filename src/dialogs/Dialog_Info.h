// The game information: the page of formatted text the game's author wrote,
// shown by F1 and `show_info`, and replaced from a file by `load_info`. The
// record (g_game_information) says how it shows: inside the game window
// while the game is frozen, or in a window of its own over the game.
#pragma once

#include <string>
#include <string_view>

#include "data/Game_Sections.h"
#include "dialogs/Dialog_RichText.h"

// Loads a rich-text or plain text file as the game information's text;
// false when the file does not exist or cannot be read.
bool GameInformationLoadFile(std::string_view file);

// Where the page shows on a screen of the given size: the record's size cut
// to the screen, and centred where the record's left or top is negative;
// inside the game window, the whole window.
struct RInfoPlace {
  int x = 0, y = 0, w = 0, h = 0;
};
RInfoPlace GameInformationPlace(const RGameInformationRecord& record, int screen_w, int screen_h);

// Shows the page until the player closes it (Escape or the close button);
// a page in a window of its own that does not pause the game shows beside
// it and the call returns at once. Nothing is shown without a screen.
void GameInformationShow();

// One showing of the page, as the screen side draws it.
struct RInfoShowing {
  RRichText text;
  RInfoPlace place;
  bool inside = false;  // covers the game window, no frame
  const RGameInformationRecord* record = nullptr;
};

struct TInfoView {
  bool (*available)() = [] { return false; };
  // The screen's size.
  void (*screen)(int& w, int& h) = [](int& w, int& h) { w = h = 0; };
  // Processes the window messages and draws one frame; true when the player
  // closed the page.
  bool (*frame)(const RInfoShowing& showing) = [](const RInfoShowing&) { return true; };
  void (*hide)() = [] {};
  // Shows the page beside the running game and returns at once.
  void (*show_beside)(RInfoShowing showing) = [](RInfoShowing) {};
};
inline TInfoView g_info_view;

TInfoView InfoOnScreen();
