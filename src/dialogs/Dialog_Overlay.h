// The runner's windows shown beside the running game: the game information
// when it does not pause the game, and splash screens that do not interrupt
// it. Such a window is drawn over every frame the game presents and, while
// it shows, has the game's keys and clicks (Escape and the game window's
// close button end it); the game goes on stepping behind it. One shows at a
// time: showing another ends the first.
#pragma once

#include "run/IO_Main.h"

enum class EOverlayKind { Info, Splash };

struct ROverlay {
  EOverlayKind kind = EOverlayKind::Info;
  // Draws one frame (leaving the window messages to the game); false when
  // the window has ended by itself (its delay, the video's end).
  bool (*frame)() = nullptr;
  // Lets the window go; called once when it ends for any reason.
  void (*end)() = nullptr;
};

void OverlayShow(const ROverlay& overlay);
bool OverlayShown(EOverlayKind kind);
// Ends the window showing (of any kind), if any.
void OverlayEnd();

// What input asks of these windows (installed by the program's start).
InputOverlays OverlayInput();
