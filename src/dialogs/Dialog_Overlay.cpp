/*
 * Keeps the one window showing beside the game in g_shown and hooks it into the display, so every
 * presented frame first runs Prepare. Prepare calls the window's frame function and ends the
 * window once it returns false. Showing a window always ends the previous one first, and the input
 * callbacks end a window only when it is of their kind.
 */
#include "dialogs/Dialog_Overlay.h"

#include "dialogs/Dialog_Splash.h"
#include "graphics/Graphics_D3D.h"
#include "platform/Platform_Dialog.h"

namespace {

ROverlay g_shown;  // frame is null while nothing shows

void Prepare() {
  if (g_shown.frame && !g_shown.frame()) OverlayEnd();
}

bool Showing(EOverlayKind kind) { return g_shown.frame && g_shown.kind == kind; }

}  // namespace

void OverlayShow(const ROverlay& overlay) {
  OverlayEnd();
  if (!overlay.frame) return;
  g_shown = overlay;
  DisplaySetOverlay(&Prepare, &PlatformDialogDraw);
}

bool OverlayShown(EOverlayKind kind) { return Showing(kind); }

void OverlayEnd() {
  if (!g_shown.frame) return;
  // The end function is copied out and g_shown cleared before it runs, so a nested OverlayEnd call
  // finds nothing showing and returns; end runs once.
  void (*end)() = g_shown.end;
  g_shown = {};
  DisplaySetOverlay(nullptr, nullptr);
  if (end) end();
  PlatformDialogEnd();
}

InputOverlays OverlayInput() {
  return InputOverlays{
      .info_shown = [] { return Showing(EOverlayKind::Info); },
      .close_info =
          [] {
            if (Showing(EOverlayKind::Info)) OverlayEnd();
          },
      .splash_showing = [] { return Showing(EOverlayKind::Splash); },
      .splash_key =
          [](int key) {
            // A key of 0 always ends a splash; any other key ends it only when SplashKeyEnds
            // allows it.
            if (Showing(EOverlayKind::Splash) && (key == 0 || SplashKeyEnds(false, key)))
              OverlayEnd();
          },
      .splash_click =
          [] {
            if (Showing(EOverlayKind::Splash) && SplashKeyEnds(true, 0)) OverlayEnd();
          },
      .end_splash =
          [] {
            if (Showing(EOverlayKind::Splash)) OverlayEnd();
          },
  };
}
