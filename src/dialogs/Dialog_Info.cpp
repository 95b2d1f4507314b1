/*
 * Loads the game information's text from a file, places the page on the screen and runs its
 * showing through g_info_view. GameInformationShow builds one RInfoShowing from g_game_information
 * and either hands it to show_beside and returns, or asks for frames until the player closes the
 * page and then hides the view.
 */
#include "dialogs/Dialog_Info.h"

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

#include "platform/Platform_Files.h"
#include "platform/Platform_Path.h"
#include "platform/Platform_System.h"

bool GameInformationLoadFile(std::string_view file) {
  const std::string path = PlatformResolvePath(file);
  std::vector<std::uint8_t> bytes;
  if (!PlatformIsFile(path) || !PlatformReadFile(path, bytes)) return false;
  g_game_information.text.assign(bytes.begin(), bytes.end());
  return true;
}

RInfoPlace GameInformationPlace(const RGameInformationRecord& record, int screen_w, int screen_h) {
  if (record.show_inside) return {0, 0, screen_w, screen_h};
  RInfoPlace p;
  p.w = std::max(1, std::min(record.width, screen_w));
  p.h = std::max(1, std::min(record.height, screen_h));
  // A negative left centres the page: a screen 800 wide and a width of 300 give x = 250.
  p.x = record.left < 0 ? (screen_w - p.w) / 2 : record.left;
  p.y = record.top < 0 ? (screen_h - p.h) / 2 : record.top;
  return p;
}

void GameInformationShow() {
  if (!g_info_view.available()) return;
  const RGameInformationRecord& record = g_game_information;
  RInfoShowing showing;
  showing.text = ReadRichText(record.text);
  int w = 0, h = 0;
  g_info_view.screen(w, h);
  showing.place = GameInformationPlace(record, w, h);
  showing.inside = record.show_inside;
  showing.record = &record;
  if (!record.show_inside && !record.pause_game) {
    g_info_view.show_beside(std::move(showing));
    return;
  }
  // Shown inside the window or pausing the game, the call blocks here until a frame reports the
  // page closed.
  while (!g_info_view.frame(showing)) {
  }
  g_info_view.hide();
}
