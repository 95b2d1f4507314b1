// Splash screens on the screen: the panel covers the game window (or stands
// in a box of the splash size over it), the picture stretched into its place
// or the text written on white, until the splash ends.
#include <algorithm>
#include <memory>
#include <vector>

#include "code/Code_Error.h"
#include "dialogs/Dialog_Overlay.h"
#include "dialogs/Dialog_RichText.h"
#include "dialogs/Dialog_Splash.h"
#include "graphics/Graphics_D3D.h"
#include "graphics/Graphics_Draw.h"
#include "platform/Platform_Dialog.h"
#include "platform/Platform_System.h"
#include "platform/Platform_Video.h"
#include "sound/Sound_Main.h"

namespace {

// A game colour as an opaque device colour.
std::uint32_t Opaque(std::int32_t color) { return DrawDeviceColor(color, 1.0); }

// The panel: the whole game window in it or full screen, else a box of the
// splash size (or the picture's, with adapt) centred over it.
RSplashPlace Panel(const RSplashSettings& s, int screen_w, int screen_h, int picture_w,
                   int picture_h) {
  if (s.in_main || s.fullscreen) return {0, 0, screen_w, screen_h};
  const bool adapt = s.adapt && picture_w > 0 && picture_h > 0;
  const int w = std::min(screen_w, adapt ? picture_w : s.width);
  const int h = std::min(screen_h, adapt ? picture_h : s.height);
  return {(screen_w - w) / 2, (screen_h - h) / 2, w, h};
}

// The longest video sound played (longer tracks are cut): ten minutes.
constexpr double kMaxVideoSound = 600;

// One splash from its start to its end: shown frame by frame, either by a
// loop that waits for it or beside the running game.
class CSplashRun {
 public:
  // Prepares the splash; false (with the error reported) when the file
  // cannot be shown.
  bool Begin(ESplashKind kind, const std::string& path, int delay_ms, bool loop);
  // One frame: the video's due frames, the timer, and (unless beside the
  // game, where the game's input ends it) the player's keys and clicks;
  // false when the splash has ended.
  bool Frame(bool beside);
  // Lets the sound go (the pictures go with the windows' state).
  void Finish() {
    SoundTrackEnd(track_);
    track_ = -1;
  }

 private:
  ESplashKind kind_ = ESplashKind::Image;
  std::string path_;
  bool loop_ = false;
  RDialogSplash splash_;
  RRichText text_;
  std::vector<RDialogParagraph> paragraphs_;
  CVideoReader video_;
  std::vector<std::int16_t> sound_;
  int track_ = -1;  // the video's sound through the sound engine, -1 for none
  std::vector<std::uint32_t> frame_;
  double frame_time_ = 0;
  bool have_frame_ = false;
  std::int64_t end_ = 0, video_start_ = 0;
};

bool CSplashRun::Begin(ESplashKind kind, const std::string& path, int delay_ms, bool loop) {
  const RSplashSettings& s = SplashSettings();
  kind_ = kind;
  path_ = path;
  loop_ = loop;
  int screen_w = 0, screen_h = 0;
  PlatformDialogScreenSize(screen_w, screen_h);
  splash_.background = Opaque(s.color);
  if (kind != ESplashKind::Text) {
    int w = 0, h = 0;
    if (kind == ESplashKind::Video) {
      if (!video_.Open(path)) {
        ReportError("The video " + path + " cannot be played.", false);
        return false;
      }
      if (video_.HasSound() && SoundEngineReady() &&
          PlatformVideoSound(path, sound_, kMaxVideoSound))
        track_ = -2;  // played with the first frame
      w = video_.Width();
      h = video_.Height();
      have_frame_ = video_.NextFrame(frame_, frame_time_);
    } else if (!PlatformDialogPictureLoad(path, w, h)) {
      PlatformDialogEnd();
      ReportError("The picture " + path + " cannot be read.", false);
      return false;
    }
    const RSplashPlace panel = Panel(s, screen_w, screen_h, w, h);
    splash_.x = panel.x;
    splash_.y = panel.y;
    splash_.w = panel.w;
    splash_.h = panel.h;
    const bool adapted = s.adapt && !s.in_main && !s.fullscreen;
    const RSplashPlace place = adapted ? RSplashPlace{0, 0, panel.w, panel.h}
                                       : SplashPlace(s.scale, w, h, panel.w, panel.h);
    splash_.picture = true;
    splash_.px = place.x;
    splash_.py = place.y;
    splash_.pw = place.w;
    splash_.ph = place.h;
  } else {
    std::vector<std::uint8_t> bytes;
    PlatformReadFile(path, bytes);
    text_ =
        ReadRichText(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    paragraphs_ = RichTextPage(text_);
    const RSplashPlace panel = Panel(s, screen_w, screen_h, 0, 0);
    splash_.x = panel.x;
    splash_.y = panel.y;
    splash_.w = panel.w;
    splash_.h = panel.h;
  }
  end_ = delay_ms > 0 ? PlatformMicroseconds() + std::int64_t(delay_ms) * 1000 : 0;
  video_start_ = PlatformMicroseconds();
  return true;
}

bool CSplashRun::Frame(bool beside) {
  if (kind_ == ESplashKind::Video) {
    // Every frame that is due goes to the picture; the video's end ends
    // the splash or, looping, starts it again.
    const double now = double(PlatformMicroseconds() - video_start_) / 1e6;
    bool shown = false;
    while (have_frame_ && frame_time_ <= now) {
      if (track_ == -2) track_ = SoundTrackPlay(sound_);
      shown = true;
      PlatformDialogPictureSet(video_.Width(), video_.Height(), frame_.data());
      have_frame_ = video_.NextFrame(frame_, frame_time_);
    }
    if (!have_frame_ && !shown) {
      if (!loop_ || !video_.Rewind()) return false;
      video_start_ = PlatformMicroseconds();
      have_frame_ = video_.NextFrame(frame_, frame_time_);
      if (!have_frame_) return false;
      SoundTrackRestart(track_);
    }
  } else if (kind_ == ESplashKind::Image && !PlatformDialogImageHeld(0)) {
    // Another of the runner's windows showed meanwhile and took the
    // windows' pictures with it.
    int w = 0, h = 0;
    if (!PlatformDialogPictureLoad(path_, w, h)) return false;
  }
  std::vector<RDialogKey> keys;
  int result;
  if (kind_ != ESplashKind::Text) {
    splash_.beside = beside;
    result = PlatformDialogSplashFrame(splash_, keys);
  } else {
    RDialogPage page;
    page.framed = false;
    page.beside = beside;
    page.x = splash_.x;
    page.y = splash_.y;
    page.w = splash_.w;
    page.h = splash_.h;
    page.paragraphs = &paragraphs_;
    result = PlatformDialogPageFrame(page, keys);
  }
  if (result == kDialogClosed || (end_ && PlatformMicroseconds() >= end_)) return false;
  for (const RDialogKey& k : keys)
    if (SplashKeyEnds(k.key == kDialogMouseKey, k.key)) return false;
  return true;
}

// The splash shown beside the running game, while it shows.
CSplashRun* g_beside = nullptr;

void EndBeside() {
  if (!g_beside) return;
  g_beside->Finish();
  delete g_beside;
  g_beside = nullptr;
}

void Show(ESplashKind kind, const std::string& path, int delay_ms, bool loop) {
  const RSplashSettings& s = SplashSettings();
  if (!s.in_main && !s.interrupt) {
    // Shown and left: the game goes on, and the splash ends by its rules
    // from the game's frames and input.
    OverlayEnd();
    auto run = std::make_unique<CSplashRun>();
    if (!run->Begin(kind, path, delay_ms, loop)) return;
    g_beside = run.release();
    OverlayShow(
        {EOverlayKind::Splash, [] { return g_beside && g_beside->Frame(true); }, &EndBeside});
    return;
  }
  CSplashRun run;
  if (!run.Begin(kind, path, delay_ms, loop)) return;
  for (;;) {
    const bool going = run.Frame(false);
    DisplayRepresent(&PlatformDialogDraw, nullptr);
    if (!going) break;
  }
  run.Finish();
  PlatformDialogEnd();
  DisplayRepresent();
}

}  // namespace

TSplashView SplashOnScreen() {
  return TSplashView{.available = &PlatformDialogAvailable, .show = &Show};
}
