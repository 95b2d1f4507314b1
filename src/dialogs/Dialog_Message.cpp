/*
 * Provides the message window's helpers (line breaks, strict integers, button shortcuts, font
 * settings, layout and key mapping) and TMessageForm, which runs the window. ShowMessage stores
 * the text, captions and shortcuts, then prints the text when no screen is available or enters
 * Run. Run feeds each frame from g_message_form_view to Handle until a button, key or close ends
 * it. GetString wraps ShowMessage with the input line visible and only the middle button, and
 * returns input_.
 */
#include "dialogs/Dialog_Message.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>

#include "graphics/Graphics_Text.h"

std::string MessageLineBreaks(std::string_view text) {
  std::string out = ConvertHashes(text);
  // Carriage returns left after ConvertHashes become '\n' as well.
  std::replace(out.begin(), out.end(), '\r', '\n');
  return out;
}

bool MessageInteger(std::string_view text, std::int32_t& out) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  if (!text.empty() && text.front() == '+') {
    text.remove_prefix(1);
    if (!text.empty() && text.front() == '-') return false;
  }
  if (text.empty()) return false;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), out);
  // The whole text must be used and fit in 32 bits: "12a" and values out of range both fail.
  return error == std::errc() && end == text.data() + text.size();
}

char ButtonShortcut(std::string_view caption) {
  // The last '&' counts: "Save && &Quit" gives 'Q', and a trailing '&' gives no shortcut.
  const std::size_t amp = caption.rfind('&');
  if (amp == std::string_view::npos || amp + 1 >= caption.size()) return 0;
  return caption[amp + 1];
}

void ApplyMessageFont(RMessageFont& font, std::string_view name, double size, double color,
                      double style) {
  if (!name.empty()) font.name = std::string(name);
  if (size >= 0 && std::isfinite(size)) font.size = int(std::min(size, 1000.0));
  // Colours wrap to 24 bits: 16777217 becomes 1.
  if (color >= 0 && std::isfinite(color)) font.color = std::int32_t(std::fmod(color, 16777216.0));
  // Only whole styles 0 to 3 are taken; any other value leaves the style unchanged.
  if (style >= 0 && style <= 3 && style == std::floor(style)) font.style = int(style);
}

int MessageLabelWidth(const RMessageSettings& s, const RMessageMeasures& m) {
  const int client_w = s.width >= 1 ? s.width : m.picture_width;
  return std::max(0, client_w - 48);
}

RMessageLayout LayoutMessage(const RMessageSettings& s, const RMessageMeasures& m,
                             bool input_visible) {
  RMessageLayout l;
  const int w = s.width >= 1 ? s.width : m.picture_width;
  // 48 is 16 above the label, 16 between label and buttons and 16 below: label 40 and buttons 25
  // give 129.
  int h = m.label_height + m.button_height + 48;
  if (input_visible) h += m.input_height + 16;
  if (s.height >= 1) h = s.height;
  l.window = {s.left >= 0 ? s.left : (m.screen_width - w) / 2,
              s.top >= 0 ? s.top : (m.screen_height - h) / 2, w, h};
  l.label = {24, 16, w - 48, m.label_height};
  const int button_y = h - 16 - m.button_height;
  l.buttons[0] = {24, button_y, m.button_width, m.button_height};
  l.buttons[1] = {(w - m.button_width) / 2, button_y, m.button_width, m.button_height};
  l.buttons[2] = {w - 24 - m.button_width, button_y, m.button_width, m.button_height};
  l.input = {24, button_y - 16 - m.input_height, w - 48, m.input_height};
  return l;
}

int MessageKeyResult(const RMessageKey& key, const char (&shortcuts)[3], bool input_visible) {
  if (key.key == kMessageKeyEscape) return 0;
  if (key.key == kMessageKeyEnter) return 1;
  // Escape and Enter still work with the input line showing, but no other key closes the window
  // then.
  if (input_visible) return -1;
  if (key.key == kMessageKeySpace && !key.alt) return 1;
  const auto upper = [](int c) { return std::toupper(static_cast<unsigned char>(c)); };
  for (int i = 0; i < 3; ++i) {
    if (!shortcuts[i]) continue;
    const int s = upper(shortcuts[i]);
    // With Alt the key code is compared with the upper-case shortcut; otherwise the typed
    // character is, case ignored.
    if (key.alt ? key.key == s : (key.ch && upper(key.ch) == s)) return i + 1;
  }
  return -1;
}

bool TMessageForm::Handle(const RMessageFrame& frame) {
  // Clicks on hidden buttons are ignored; a click is checked before keys, and closing the window
  // only after both.
  if (frame.clicked >= 1 && frame.clicked <= 3 && ButtonVisible(frame.clicked - 1)) {
    result_ = frame.clicked;
    return true;
  }
  for (const RMessageKey& key : frame.keys) {
    const int r = MessageKeyResult(key, shortcuts_, input_visible_);
    if (r >= 0) {
      result_ = r;
      return true;
    }
  }
  if (frame.closed) {
    result_ = 0;
    return true;
  }
  return false;
}

int TMessageForm::Run() {
  result_ = 0;
  first_frame_ = true;
  for (;;) {
    RMessageFrame frame;
    g_message_form_view.frame(*this, frame);
    first_frame_ = false;
    if (Handle(frame)) break;
  }
  g_message_form_view.hide();
  return result_;
}

int TMessageForm::ShowMessage(std::string_view text, std::string_view b1, std::string_view b2,
                              std::string_view b3) {
  text_ = MessageLineBreaks(text);
  const std::string_view captions[3] = {b1, b2, b3};
  for (int i = 0; i < 3; ++i) {
    captions_[i] = std::string(captions[i]);
    shortcuts_[i] = ButtonShortcut(captions[i]);
  }
  if (!g_message_form_view.available()) {
    // Nothing waits for a player: the text goes to standard output and the
    // window counts as closed with Escape.
    std::fwrite(text_.data(), 1, text_.size(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
    // Without a window the result is 0, the same as Escape.
    return result_ = 0;
  }
  return Run();
}

std::string TMessageForm::GetString(std::string_view question, std::string_view answer) {
  input_ = std::string(answer);
  input_visible_ = true;
  ShowMessage(question, "", "OK", "");
  input_visible_ = false;
  return input_;
}

TMessageForm& MessageForm() {
  static TMessageForm form;
  return form;
}
