// The game information on the screen: the page drawn inside the game window,
// over the whole window or in a framed box, over the last frame of the game.
#include <utility>

#include "dialogs/Dialog_Info.h"
#include "dialogs/Dialog_Overlay.h"
#include "graphics/Graphics_D3D.h"
#include "graphics/Graphics_Draw.h"
#include "platform/Platform_Dialog.h"

namespace {

// A game colour as an opaque device colour.
std::uint32_t Opaque(std::int32_t color) { return DrawDeviceColor(color, 1.0); }

// One frame of the page; true when the player closed it.
bool Frame(const RInfoShowing& showing, bool beside) {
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
  page.beside = beside;
  std::vector<RDialogKey> keys;
  const int result = PlatformDialogPageFrame(page, keys);
  if (!beside) DisplayRepresent(&PlatformDialogDraw, nullptr);
  if (result == kDialogClosed) return true;
  for (const RDialogKey& k : keys)
    if (k.key == 27) return true;
  return false;
}

// The page shown beside the running game, while it shows.
RInfoShowing* g_beside = nullptr;

void EndBeside() {
  delete g_beside;
  g_beside = nullptr;
}

void ShowBeside(RInfoShowing showing) {
  OverlayEnd();
  g_beside = new RInfoShowing(std::move(showing));
  OverlayShow({EOverlayKind::Info, [] { return g_beside && !Frame(*g_beside, true); }, &EndBeside});
}

}  // namespace

TInfoView InfoOnScreen() {
  return TInfoView{
      .available = &PlatformDialogAvailable,
      .screen = &PlatformDialogScreenSize,
      .frame = [](const RInfoShowing& showing) { return Frame(showing, false); },
      .hide =
          [] {
            PlatformDialogEnd();
            DisplayRepresent();
          },
      .show_beside = &ShowBeside,
  };
}
