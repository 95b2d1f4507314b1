// The window and event service: the video system, the game's main window,
// the loading window's surface, the message pump with its key and mouse
// messages (keys as the virtual-key numbers games know), and the clock's
// wait. Headless runs use SDL's off-screen video driver: windows exist but
// nothing appears on a screen.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct SDL_Window;

// Starts video and events; headless selects the off-screen driver. False
// when no video driver can be started.
bool PlatformInitVideo(bool headless);
void PlatformQuitVideo();
bool PlatformHeadless();
bool PlatformVideoReady();

// The screen's size (headless: 1920 x 1080).
void PlatformScreenSize(int& width, int& height);

// The game's main window, made hidden on first use (null without video).
SDL_Window* PlatformMainWindow();
void PlatformShowMainWindow(bool visible);

// Window messages, translated.
enum class PlatformEventKind {
  KeyDown,     // key: virtual-key number
  KeyUp,       // key: virtual-key number
  Char,        // key: the character typed (one byte; 8 backspace, 13 enter, 27 escape)
  MouseMove,   // x, y: client-area pixels
  MouseDown,   // button: 1 left, 2 right, 3 middle
  MouseUp,     // button
  WheelUp,
  WheelDown,
  Close,       // the window's close button
  FocusGained,
  FocusLost,
  Resized,     // x, y: new client size
};
struct RPlatformEvent {
  PlatformEventKind kind = PlatformEventKind::Close;
  int key = 0;
  int button = 0;
  int x = 0, y = 0;
};
using PlatformEventHandler = void (*)(const RPlatformEvent& event);
// The one receiver of window messages (the input layer installs it); the
// default drops them.
void PlatformSetEventHandler(PlatformEventHandler handler);
// A window of the runner's own beside the game window takes its messages
// (an SDL_Event) out of the pump: the filter returns true for those it took.
void PlatformSetEventFilter(bool (*filter)(const void* sdl_event));
// Processes pending window messages, handing each to the receiver.
void PlatformProcessMessages();
// Sends a message to the receiver as if the window had received it.
void PlatformPostEvent(const RPlatformEvent& event);
// Queues a message that the next processing of window messages delivers, as
// a key the system itself generated would arrive.
void PlatformQueueEvent(const RPlatformEvent& event);
// Whether the virtual key is down as far as the delivered key messages tell
// (0..255; false outside).
bool PlatformKeyIsDown(int vk);

// The virtual-key number of an SDL key code; 0 for keys games cannot see.
int PlatformVirtualKey(std::int32_t sdl_keycode);

// The clock: Start sets its origin, Now gives microseconds since then, Wait
// sleeps that long while window messages keep being processed.
void PlatformClockStart();
std::int64_t PlatformClockNow();
void PlatformWait(std::int64_t microseconds);

// A plain borderless window showing 32-bit pixels (0xAARRGGBB rows), for
// the loading window. Null in headless mode or without video.
struct RPlatformPicture;
RPlatformPicture* PlatformOpenPictureWindow(int width, int height, int alpha,
                                            bool use_transparent_color, std::uint32_t transparent);
void PlatformUpdatePictureWindow(RPlatformPicture* window, const std::uint32_t* pixels);
void PlatformClosePictureWindow(RPlatformPicture* window);

// Decodes a BMP file into 0xAARRGGBB pixels (alpha 255); false when it is
// not a picture.
bool PlatformDecodeBmp(const std::vector<std::uint8_t>& bytes, int& width, int& height,
                       std::vector<std::uint32_t>& pixels);
