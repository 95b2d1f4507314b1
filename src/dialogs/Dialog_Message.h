// The message window (`TMessageForm`): a text, up to three buttons and, when
// a text is asked for, an input line. Games use it for messages, yes/no
// questions, three-button questions and text or number input, and may
// restyle it. The window is modal: the game waits until the player answers.
//
// The window's behaviour (layout, keys, shortcuts, results) lives here;
// drawing it and reading the player's keys and clicks go through
// TMessageFormView, which the screen side installs and tests replace.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "graphics/Graphics_D3D.h"

inline constexpr int kMessageDesignWidth = 348, kMessageDesignHeight = 129;
inline constexpr int kMessageButtonWidth = 80, kMessageButtonHeight = 24;  // default pictures
inline constexpr int kMessageInputHeight = 21;
inline constexpr std::int32_t kMessageInputColor = 3947580;  // blue-green-red

// The text with every "#" a line feed, except "\#", which becomes "#".
std::string MessageLineBreaks(std::string_view text);
// An answer read as a whole number (`get_integer`): optional leading
// blanks, a sign and decimal digits that fit 32 bits; false for anything
// else.
bool MessageInteger(std::string_view text, std::int32_t& out);
// The character after the caption's last "&", or 0.
char ButtonShortcut(std::string_view caption);

// A font setting: name, size in points, colour (blue-green-red) and style
// (0 normal, 1 bold, 2 italic, 3 bold italic).
struct RMessageFont {
  std::string name = "Arial";
  int size = 8;
  std::int32_t color = 0xFFFFFF;
  int style = 0;
};
// Applies (name, size, colour, style) as the font functions do: an empty
// name, a negative size or colour, or a style outside 0..3 keeps the current
// value.
void ApplyMessageFont(RMessageFont& font, std::string_view name, double size, double color,
                      double style);

// The run-wide style and layout settings of the window.
struct RMessageSettings {
  int background = -1;     // background resource, -1 for the built-in picture
  int button_sprite = -1;  // sprite resource, -1 for the built-in pictures
  RMessageFont text_font, button_font{"Arial", 8, 0xFFFFFF, 1}, input_font;
  std::int32_t mouse_color = 0xFFFFFF;
  std::int32_t input_color = kMessageInputColor;
  int alpha = 255;
  int left = -1, top = -1, width = -1, height = -1;
  bool framed = false;
  std::string caption;
};

// Where everything stands, in pixels of the screen the window shows on.
struct RMessageLayout {
  RRect32 window;  // the client area on the screen
  RRect32 label;   // relative to the client area, like the rest
  RRect32 buttons[3];
  RRect32 input;
};

// The sizes the layout depends on besides the settings.
struct RMessageMeasures {
  int picture_width = kMessageDesignWidth;  // the background picture's width
  int label_height = 0;                     // the wrapped text's height
  int button_width = kMessageButtonWidth, button_height = kMessageButtonHeight;
  int input_height = kMessageInputHeight;
  int screen_width = 0, screen_height = 0;
};

// The label's width for a client width (24 pixels of margin either side).
int MessageLabelWidth(const RMessageSettings& s, const RMessageMeasures& m);
RMessageLayout LayoutMessage(const RMessageSettings& s, const RMessageMeasures& m,
                             bool input_visible);

// One key the player pressed while the window showed: its virtual-key code,
// the character it typed (0 for none), and whether Alt was held.
struct RMessageKey {
  int key = 0;
  int ch = 0;
  bool alt = false;
};
inline constexpr int kMessageKeyEscape = 27, kMessageKeyEnter = 13, kMessageKeySpace = 32;

// The result a key gives (0 to 3), or -1 when it does not close the window.
int MessageKeyResult(const RMessageKey& key, const char (&shortcuts)[3], bool input_visible);

class TMessageForm;

// What the player did during one frame of the window.
struct RMessageFrame {
  int clicked = 0;      // button 1..3 clicked, 0 for none
  bool closed = false;  // the game window's close button
  std::vector<RMessageKey> keys;
};

// The screen side of the window.
struct TMessageFormView {
  // Whether the window can be shown now (a game window on the screen).
  bool (*available)() = [] { return false; };
  // Processes the window messages, draws one frame and tells what the
  // player did; the input line's text is edited in place.
  void (*frame)(TMessageForm& form, RMessageFrame& out) = [](TMessageForm&, RMessageFrame& out) {
    out.closed = true;
  };
  void (*hide)() = [] {};
};
inline TMessageFormView g_message_form_view;

class TMessageForm {
 public:
  RMessageSettings settings;

  // Shows the text with the three captions (an empty caption hides its
  // button) and returns the result: the button's number, 1 for Enter or
  // Space, 0 for Escape. Without a screen the window is not shown: the text
  // goes to standard output and the result is 0.
  int ShowMessage(std::string_view text, std::string_view b1, std::string_view b2,
                  std::string_view b3);
  // Asks for a text with the default answer; returns the answer (the
  // default without a screen).
  std::string GetString(std::string_view question, std::string_view answer);

  // What the screen side draws.
  const std::string& Text() const { return text_; }
  const std::string& Caption(int button) const { return captions_[button]; }
  bool ButtonVisible(int button) const { return !captions_[button].empty(); }
  bool InputVisible() const { return input_visible_; }
  std::string& Input() { return input_; }
  // True on the first frame of a showing: the input line is all selected.
  bool FirstFrame() const { return first_frame_; }

  // Acts on one frame; true when the window closes.
  bool Handle(const RMessageFrame& frame);
  int Result() const { return result_; }

 private:
  int Run();
  std::string text_;
  std::string captions_[3];
  char shortcuts_[3] = {0, 0, 0};
  std::string input_;
  bool input_visible_ = false;
  bool first_frame_ = false;
  int result_ = 0;
};

// The program's one message window.
TMessageForm& MessageForm();

// The window drawn inside the game window (installed by the program's start).
TMessageFormView MessageFormOnScreen();
