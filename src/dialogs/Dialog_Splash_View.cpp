// Splash screens on the screen: the panel covers the game window (or stands
// in a box of the splash size over it), the picture stretched into its place
// or the text written on white, until the splash ends.
#include <algorithm>
#include <cstdio>
#include <vector>

#include "code/Code_Error.h"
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

void NotPausing() {
  static bool told = false;
  if (!told)
    std::fputs(
        "encore: splash screens are shown pausing the game: a splash window beside the running "
        "game is not supported yet.\n",
        stderr);
  told = true;
}

// The longest video sound played (longer tracks are cut): ten minutes.
constexpr double kMaxVideoSound = 600;

void Show(ESplashKind kind, const std::string& path, int delay_ms, bool loop) {
  const RSplashSettings& s = SplashSettings();
  if (!s.in_main && !s.interrupt) NotPausing();
  int screen_w = 0, screen_h = 0;
  PlatformDialogScreenSize(screen_w, screen_h);

  RDialogSplash splash;
  splash.background = Opaque(s.color);
  RRichText text;
  std::vector<RDialogParagraph> paragraphs;
  CVideoReader video;
  std::vector<std::int16_t> sound;
  int track = -1;  // the video's sound through the sound engine, -1 for none
  std::vector<std::uint32_t> frame;
  double frame_time = 0;
  bool have_frame = false;
  if (kind != ESplashKind::Text) {
    int w = 0, h = 0;
    if (kind == ESplashKind::Video) {
      if (!video.Open(path)) {
        ReportError("The video " + path + " cannot be played.", false);
        return;
      }
      if (video.HasSound() && SoundEngineReady() && PlatformVideoSound(path, sound, kMaxVideoSound))
        track = -2;  // played with the first frame
      w = video.Width();
      h = video.Height();
      have_frame = video.NextFrame(frame, frame_time);
    } else if (!PlatformDialogPictureLoad(path, w, h)) {
      PlatformDialogEnd();
      ReportError("The picture " + path + " cannot be read.", false);
      return;
    }
    const RSplashPlace panel = Panel(s, screen_w, screen_h, w, h);
    splash.x = panel.x;
    splash.y = panel.y;
    splash.w = panel.w;
    splash.h = panel.h;
    const bool adapted = s.adapt && !s.in_main && !s.fullscreen;
    const RSplashPlace place = adapted ? RSplashPlace{0, 0, panel.w, panel.h}
                                       : SplashPlace(s.scale, w, h, panel.w, panel.h);
    splash.picture = true;
    splash.px = place.x;
    splash.py = place.y;
    splash.pw = place.w;
    splash.ph = place.h;
  } else {
    std::vector<std::uint8_t> bytes;
    PlatformReadFile(path, bytes);
    text =
        ReadRichText(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    paragraphs = RichTextPage(text);
    const RSplashPlace panel = Panel(s, screen_w, screen_h, 0, 0);
    splash.x = panel.x;
    splash.y = panel.y;
    splash.w = panel.w;
    splash.h = panel.h;
  }

  const std::int64_t end =
      delay_ms > 0 ? PlatformMicroseconds() + std::int64_t(delay_ms) * 1000 : 0;
  std::int64_t video_start = PlatformMicroseconds();
  for (bool ended = false; !ended;) {
    if (kind == ESplashKind::Video) {
      // Every frame that is due goes to the picture; the video's end ends
      // the splash or, looping, starts it again.
      const double now = double(PlatformMicroseconds() - video_start) / 1e6;
      bool shown = false;
      while (have_frame && frame_time <= now) {
        if (track == -2) track = SoundTrackPlay(sound);
        shown = true;
        PlatformDialogPictureSet(video.Width(), video.Height(), frame.data());
        have_frame = video.NextFrame(frame, frame_time);
      }
      if (!have_frame && !shown) {
        if (!loop || !video.Rewind()) break;
        video_start = PlatformMicroseconds();
        have_frame = video.NextFrame(frame, frame_time);
        if (!have_frame) break;
        SoundTrackRestart(track);
      }
    }
    std::vector<RDialogKey> keys;
    int result;
    if (kind != ESplashKind::Text) {
      result = PlatformDialogSplashFrame(splash, keys);
    } else {
      RDialogPage page;
      page.framed = false;
      page.x = splash.x;
      page.y = splash.y;
      page.w = splash.w;
      page.h = splash.h;
      page.paragraphs = &paragraphs;
      result = PlatformDialogPageFrame(page, keys);
    }
    DisplayRepresent(&PlatformDialogDraw, nullptr);
    ended = result == kDialogClosed || (end && PlatformMicroseconds() >= end);
    for (const RDialogKey& k : keys)
      ended = ended || SplashKeyEnds(k.key == kDialogMouseKey, k.key);
  }
  SoundTrackEnd(track);
  PlatformDialogEnd();
  DisplayRepresent();
}

}  // namespace

TSplashView SplashOnScreen() {
  return TSplashView{.available = &PlatformDialogAvailable, .show = &Show};
}
