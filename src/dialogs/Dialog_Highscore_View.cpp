// The high-score dialog on the screen: the ten rows, the new entry in its
// colour with the name being typed, and the closing hint, drawn inside the
// game window over the last frame of the game.
#include "dialogs/Dialog_Highscore.h"
#include "dialogs/Dialog_Picture.h"
#include "graphics/Graphics_D3D.h"
#include "graphics/Graphics_Draw.h"
#include "platform/Platform_Dialog.h"

namespace {

// A game colour as an opaque device colour.
std::uint32_t Opaque(std::int32_t color) { return DrawDeviceColor(color, 1.0); }

constexpr int kWidth = 360, kHeight = 330;
constexpr int kBackgroundSlot = 1;
bool g_background = false;

bool Frame(RHighscoreDialog& dialog) {
  const RHighscoreSettings& s = HighscoreSettings();
  // The background picture, stretched over the table, in place of the
  // background colour; put into its slot on the first frame.
  if (dialog.first_frame)
    g_background =
        s.background >= 0 && DialogBackgroundToSlot(kBackgroundSlot, s.background, false);
  // Each row: the rank and the name, and the score against the right edge,
  // in the table's font.
  std::vector<std::string> lines, scores;
  for (int i = 0; i < kHighscoreRanks; ++i) {
    const bool entering = i + 1 == dialog.rank;
    const std::string name = entering ? dialog.typed + "|" : dialog.rows[i].name;
    lines.push_back(std::to_string(i + 1) + ". " + PlatformDialogText(name));
    scores.push_back(std::to_string(dialog.rows[i].score));
  }
  lines.emplace_back();
  lines.push_back(PlatformDialogText(s.hint));

  std::vector<RDialogKey> keys;
  RDialogLayout layout;
  const std::string caption = PlatformDialogText(s.caption);
  layout.caption = caption;
  layout.width = kWidth;
  layout.height = kHeight;
  layout.lines = &lines;
  layout.right = &scores;
  layout.font = PlatformDialogFont(s.font_name, s.font_size, (s.font_style & 1) != 0,
                                   (s.font_style & 2) != 0);
  layout.text_background = Opaque(s.back_color);
  if (g_background) layout.text_background_image = kBackgroundSlot;
  layout.text_color = Opaque(s.other_color);
  layout.highlight_line = dialog.rank - 1;
  layout.highlight_color = Opaque(s.new_color);
  layout.keys = &keys;
  const int pressed = PlatformDialogFrame(layout);
  DisplayRepresent(&PlatformDialogDraw, nullptr);
  if (pressed == kDialogClosed) return true;
  for (const RDialogKey& k : keys)
    if (HighscoreKey(dialog, k.key, k.ch)) return true;
  return false;
}

}  // namespace

THighscoreView HighscoreOnScreen() {
  return THighscoreView{
      .available = &PlatformDialogAvailable,
      .frame = &Frame,
      .hide =
          [] {
            PlatformDialogEnd();
            DisplayRepresent();
          },
  };
}
