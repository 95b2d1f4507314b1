// Pop-up menus and the colour chooser on the screen, drawn inside the game
// window over the last frame of the game.
#include "dialogs/Dialog_Menu.h"
#include "graphics/Graphics_D3D.h"
#include "platform/Platform_Dialog.h"
#include "platform/Platform_Display.h"

namespace {

void MenuFrame(TPopupMenu& menu, RMenuFrame& out) {
  std::vector<RMenuBoxItem> items;
  for (const RMenuItem& item : menu.Items()) {
    // An empty item is drawn as a blank line, unlike a separator.
    const std::string_view label = item.number >= 0 && item.label.empty()
                                       ? std::string_view(" ")
                                       : std::string_view(item.label);
    items.push_back({label, item.letter});
  }
  std::vector<RDialogKey> keys;
  // The platform draws the box at the menu's place with its lit item, fills keys and the hovered
  // index, and returns a clicked item's index (0 or more), kMenuDismissed, or another value for
  // neither.
  const int r = PlatformMenuBoxFrame({menu.X(), menu.Y(), &items, menu.Lit()}, keys, out.hovered);
  DisplayRepresent(&PlatformDialogDraw, nullptr);
  if (r == kMenuDismissed) out.dismissed = true;
  if (r >= 0) out.clicked = r;
  for (const RDialogKey& k : keys) {
    // Keys with a code go to keys and pure characters (key 0) go to chars, which Handle matches
    // against the item letters.
    if (k.key > 0) out.keys.push_back(k.key);
    if (k.key == 0 && k.ch) out.chars.push_back(k.ch);
  }
}

void ColorFrame(TColorDialog& dialog, RColorFrame& out) {
  bool picked = false, typed = false;
  const int r =
      PlatformColorBoxFrame({"Color", dialog.FirstFrame()}, dialog.rgb, dialog.hex, picked, typed);
  DisplayRepresent(&PlatformDialogDraw, nullptr);
  // A typed edit in the same frame wins over a picker move, so the picker follows the line instead
  // of overwriting it.
  if (typed)
    dialog.Typed();
  else if (picked)
    dialog.Picked();
  if (r >= 0) out.answer = r;
}

}  // namespace

TMenuView MenuOnScreen() {
  return TMenuView{
      .available = &PlatformDialogAvailable,
      .menu_frame = &MenuFrame,
      .color_frame = &ColorFrame,
      .mouse = &PlatformDialogMouse,
      .window_place =
          [](int& x, int& y) {
            // The client area's corner on the screen, which ShowAtScreen subtracts to turn screen
            // coordinates into window ones.
            const RWindowRect client = PlatformWindowClient();
            x = client.x;
            y = client.y;
          },
      .hide =
          [] {
            PlatformDialogEnd();
            DisplayRepresent();
          },
  };
}
