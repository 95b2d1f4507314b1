// The game information on the screen: the page drawn inside the game window,
// over the whole window or in a framed box, over the last frame of the game.
#include "dialogs/Dialog_Info.h"
#include "graphics/Graphics_D3D.h"
#include "graphics/Graphics_Draw.h"
#include "platform/Platform_Dialog.h"

namespace {

// A game colour as an opaque device colour.
std::uint32_t Opaque(std::int32_t color) { return DrawDeviceColor(color, 1.0); }

bool Frame(const RInfoShowing& showing) {
  const std::vector<RDialogParagraph> paragraphs = RichTextPage(showing.text);
  RDialogPage page;
  page.caption = showing.record->caption;
  page.framed = !showing.inside && showing.record->show_border;
  page.x = showing.place.x;
  page.y = showing.place.y;
  page.w = showing.place.w;
  page.h = showing.place.h;
  page.background = Opaque(showing.record->background_color);
  page.paragraphs = &paragraphs;
  std::vector<RDialogKey> keys;
  const int result = PlatformDialogPageFrame(page, keys);
  DisplayRepresent(&PlatformDialogDraw, nullptr);
  if (result == kDialogClosed) return true;
  for (const RDialogKey& k : keys)
    if (k.key == 27) return true;
  return false;
}

}  // namespace

TInfoView InfoOnScreen() {
  return TInfoView{
      .available = &PlatformDialogAvailable,
      .screen = &PlatformDialogScreenSize,
      .frame = &Frame,
      .hide =
          [] {
            PlatformDialogEnd();
            DisplayRepresent();
          },
  };
}
