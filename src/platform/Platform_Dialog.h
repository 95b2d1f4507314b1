// The game's own windows drawn inside the game window: a modal window with a
// caption, a read-only text box and a row of buttons, laid out and drawn by
// an immediate-mode interface over the drawing device. The caller runs the
// modal loop: each PlatformDialogFrame processes the window messages and
// lays the window out once; PlatformDialogDraw then draws it over the
// presented game image (as the device's present overlay).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct RDialogButton {
  // The caption; '&' marks the letter that presses the button with Alt.
  std::string_view caption;
  std::string_view hint;  // shown when the pointer rests on the button
  bool visible = true;
};

// A key pressed in the window: its virtual-key code (0 for a typed
// character alone), the character typed (0 for none) and whether Alt was
// held.
inline constexpr int kDialogMouseKey = -1;  // the key of a mouse button pressed
struct RDialogKey {
  int key = 0;
  int ch = 0;
  bool alt = false;
};

struct RDialogLayout {
  std::string_view caption;
  int width = 0, height = 0;  // client pixels, cut to the game window
  // The text box's lines (UTF-8), in a fixed-pitch font or in the font
  // given (PlatformDialogFont); a line may have a second text, drawn
  // against the box's right edge.
  const std::vector<std::string>* lines = nullptr;
  const std::vector<std::string>* right = nullptr;
  int font = -1;
  // Scrolls the text box to its end on this frame.
  bool scroll_to_end = false;
  const RDialogButton* buttons = nullptr;
  int button_count = 0;
  int default_button = -1;  // pressed by Enter
  // The text box's colours (0xAARRGGBB), and a picture slot stretched over
  // it in place of the background colour (-1 for none).
  std::uint32_t text_background = 0xFFFFFFFF, text_color = 0xFF000000;
  int text_background_image = -1;
  // One line of the text box drawn in its own colour, or -1.
  int highlight_line = -1;
  std::uint32_t highlight_color = 0;
  // When set, the keys pressed are added here instead of pressing buttons.
  std::vector<RDialogKey>* keys = nullptr;
};

// What the player did in one frame.
inline constexpr int kDialogNothing = -1;
inline constexpr int kDialogClosed = -2;  // the window's close button

// The windows' fonts: a typeface by name, point size and style, rendered
// by the font engine as font_add renders it (a name the system does not
// know gives its default face). The number to give the drawing calls, or
// -1 for the windows' built-in font when no face can be loaded. Numbers
// stay valid for the run.
int PlatformDialogFont(const std::string& name, int size, bool bold, bool italic);
// Game text (Windows-1252) as the windows take it (UTF-8), and back;
// characters the code page lacks come back as '?'.
std::string PlatformDialogText(std::string_view game_text);
std::string PlatformDialogGameText(std::string_view utf8);

// A caption as drawn: each '&' marks the next letter and is not shown ("&&"
// shows one '&').
std::string PlatformDialogLabel(std::string_view caption);

// Whether a window can be shown now: a visible game window with the drawing
// device on it. Never in headless mode.
bool PlatformDialogAvailable();
// Processes the window messages and lays the window out; the index of the
// button pressed, kDialogNothing or kDialogClosed. Waits a little when
// nothing happens, so a modal loop does not keep the processor busy.
int PlatformDialogFrame(const RDialogLayout& layout);
// Draws the window laid out by the last frame through the drawing device,
// in window pixels (the device's present overlay; the context is unused).
void PlatformDialogDraw(void* context);
// The modal loop is over: the interface's state is dropped.
void PlatformDialogEnd();

// The message window: a borderless (or captioned) box at a given place with
// a wrapped text, up to three picture-less buttons and an input line. The
// caller lays it out; every position is in game-window pixels, every colour
// 0xAARRGGBB; the text, the labels and the input line hold game text.
struct RMessageBoxButton {
  std::string_view label;          // as drawn, without '&' marks
  int x = 0, y = 0, w = 0, h = 0;  // relative to the box
  bool visible = false;
};
struct RMessageBoxDraw {
  int x = 0, y = 0, w = 0, h = 0;
  // The fonts (PlatformDialogFont) of the text, the buttons and the input
  // line; -1 for the built-in one.
  int text_font = -1, button_font = -1, input_font = -1;
  bool framed = false;
  std::string_view caption;
  std::uint32_t background = 0xFF000000;
  int background_image = -1;  // a picture slot stretched over the box instead, or -1
  float alpha = 1;
  std::string_view text;
  int text_x = 0, text_y = 0, text_w = 0;
  std::uint32_t text_color = 0xFFFFFFFF;
  RMessageBoxButton buttons[3];
  std::uint32_t button_color = 0xFFFFFFFF, mouse_color = 0xFFFFFFFF;
  // The buttons' picture slots (normal, pointer over, pressed), or -1 for
  // buttons of the interface's own look.
  int button_images[3] = {-1, -1, -1};
  bool input_visible = false;
  int input_x = 0, input_y = 0, input_w = 0, input_h = 0;
  std::uint32_t input_background = 0xFF3C3C3C, input_color = 0xFFFFFFFF;
  bool select_input = false;  // puts the keyboard on the input line, all selected
};
// Processes the window messages and lays the box out; the index of the
// button clicked (0..2) or kDialogNothing, or kDialogClosed for the game
// window's close button. The keys pressed are added to `keys`; the input
// line's text is edited in place.
int PlatformMessageBoxFrame(const RMessageBoxDraw& box, std::string& input,
                            std::vector<RDialogKey>& keys);
// The height of the game text wrapped at the width in a font of the
// windows; 0 when no window can be shown.
int PlatformDialogTextHeight(std::string_view text, int wrap_width, int font = -1);
// The game window's client size.
void PlatformDialogScreenSize(int& width, int& height);

// A page of formatted text in a box with scroll bars: the game information.
// Paragraphs are wrapped at the box's width; each span has its colour and
// may be underlined.
struct RDialogSpan {
  std::string_view text;  // UTF-8; a line feed breaks the line
  std::uint32_t color = 0xFF000000;
  bool underline = false;
  int font = -1;  // PlatformDialogFont, or -1 for the built-in font
};
struct RDialogParagraph {
  int align = 0;  // 0 left, 1 centred, 2 right
  std::vector<RDialogSpan> spans;
};
struct RDialogPage {
  std::string_view caption;
  bool framed = true;
  int x = 0, y = 0, w = 0, h = 0;  // the client area in game-window pixels
  std::uint32_t background = 0xFFFFFFFF;
  const std::vector<RDialogParagraph>* paragraphs = nullptr;
  // Shown beside the running game: the window messages are left to the
  // game (no keys are added) and the pointer keeps the game's shape.
  bool beside = false;
};
// Processes the window messages and lays the page out; kDialogClosed for
// the game window's close button (or the box's), else kDialogNothing. The
// keys pressed are added to `keys`.
int PlatformDialogPageFrame(const RDialogPage& page, std::vector<RDialogKey>& keys);

// The splash screens' picture, kept by the windows until PlatformDialogEnd:
// loaded from a picture file (false when it cannot be read), or replaced by
// pixels (0xAARRGGBB, rows top down: video frames).
bool PlatformDialogPictureLoad(const std::string& path, int& width, int& height);
bool PlatformDialogPictureSet(int width, int height, const std::uint32_t* pixels);
// The windows' other pictures, kept likewise: the splash picture is slot 0;
// the message window's background and button pictures and the high-score
// table's background use the others (0xAARRGGBB pixels, rows top down).
inline constexpr int kDialogImageSlots = 6;
bool PlatformDialogImageSet(int slot, int width, int height, const std::uint32_t* pixels);
// Whether a slot holds a picture (the windows' state may have been dropped
// since it was set).
bool PlatformDialogImageHeld(int slot);
// A panel in one colour over the game window, with the picture stretched
// into a place of it. Processes the window messages; kDialogClosed for the
// game window's close button, else kDialogNothing; the keys and mouse
// buttons pressed are added to `keys`.
struct RDialogSplash {
  int x = 0, y = 0, w = 0, h = 0;  // the panel in game-window pixels
  std::uint32_t background = 0xFF000000;
  bool picture = false;
  int px = 0, py = 0, pw = 0, ph = 0;  // the picture, relative to the panel
  bool beside = false;                 // as for RDialogPage
};
int PlatformDialogSplashFrame(const RDialogSplash& splash, std::vector<RDialogKey>& keys);

// A file browser: the folder's entries in a list (folders first), a name
// line, a choice of filters and two buttons. Every position is worked out
// here, in the middle of the game window.
struct RFileBoxDraw {
  std::string_view caption;
  std::string_view folder;                            // shown above the list
  const std::vector<std::string>* entries = nullptr;  // the list's labels
  int folder_count = 0;                               // the first entries are folders
  int selected = -1;
  bool name_line = true;  // false for the folder browser
  const std::vector<std::string>* filters = nullptr;
  int filter = 0;
  std::string_view accept;  // the accepting button's caption
  std::string_view note;    // a line under the name ("" for none)
  bool focus_name = false;  // puts the keyboard on the name line
};
// What the player did: the kinds below, with the entry or filter concerned.
enum class FileBoxAction { None, Accept, Cancel, Up, Open, Select, Filter };
struct RFileBoxResult {
  FileBoxAction action = FileBoxAction::None;
  int index = -1;
};
// Processes the window messages and lays the browser out; the name line is
// edited in place. Enter accepts, Escape and the game window's close button
// cancel, Backspace on an empty name goes up a folder.
RFileBoxResult PlatformFileBoxFrame(const RFileBoxDraw& box, std::string& name);

// A pop-up menu at a place of the game window: items (an empty label is a
// separator), one of them lit, each with its letter underlined (an index
// into its label, or -1). The index of the item clicked, kMenuDismissed for
// a click beside the menu or the game window's close button, else
// kDialogNothing; the keys pressed are added to `keys`.
inline constexpr int kMenuDismissed = -3;
struct RMenuBoxItem {
  std::string_view label;
  int letter = -1;
};
struct RMenuBoxDraw {
  int x = 0, y = 0;  // the menu's top left corner in game-window pixels
  const std::vector<RMenuBoxItem>* items = nullptr;
  int lit = -1;
};
int PlatformMenuBoxFrame(const RMenuBoxDraw& menu, std::vector<RDialogKey>& keys, int& hovered);
// The pointer's place in the game window.
void PlatformDialogMouse(int& x, int& y);

// A colour chooser: a picker over red, green and blue (0..1) and a line
// holding the colour as six hexadecimal digits, red first. 0 for OK (or
// Enter), 1 for Cancel (or Escape, or the game window's close button),
// else kDialogNothing; `picked` tells that the picker moved the colour and
// `typed` that the hexadecimal line was edited.
struct RColorBoxDraw {
  std::string_view caption;
  bool focus_hex = false;
};
int PlatformColorBoxFrame(const RColorBoxDraw& box, float (&rgb)[3], std::string& hex, bool& picked,
                          bool& typed);

// Puts text on the system clipboard.
void PlatformSetClipboardText(std::string_view text);
// Whether the system clipboard holds text, and that text (empty when none).
bool PlatformClipboardHasText();
std::string PlatformGetClipboardText();
