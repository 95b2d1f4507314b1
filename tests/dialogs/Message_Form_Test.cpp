// The message window's behaviour without a screen: line breaks, shortcuts,
// the keys that close it, its layout and the modal loop's results.
#include <gtest/gtest.h>

#include "data/Bitmap_Class.h"
#include "dialogs/Dialog_Message.h"
#include "dialogs/Dialog_Picture.h"
#include "platform/Platform_Dialog.h"

namespace {

TEST(MessageText, HashesBreakLinesUnlessEscaped) {
  EXPECT_EQ(MessageLineBreaks("a#b\\#c"), "a\nb#c");
  EXPECT_EQ(MessageLineBreaks("##"), "\n\n");
  EXPECT_EQ(MessageLineBreaks("plain \\ text"), "plain \\ text");
}

TEST(MessageText, ShortcutIsTheLetterAfterTheLastAmpersand) {
  const struct {
    const char* caption;
    char shortcut;
    const char* label;
  } cases[] = {
      {"&Retry", 'R', "Retry"}, {"No", 0, "No"}, {"A&b&c", 'c', "Abc"},
      {"end&", 0, "end&"},      {"", 0, ""},     {"Save && &Quit", 'Q', "Save & Quit"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ButtonShortcut(c.caption), c.shortcut) << c.caption;
    EXPECT_EQ(PlatformDialogLabel(c.caption), c.label) << c.caption;
  }
}

// The window shows game text (Windows-1252) in UTF-8 and gives typed text
// back in the game's code page, so an answer keeps its accented letters.
TEST(MessageText, GameTextRoundTripsThroughTheWindows) {
  const struct {
    const char* game;
    const char* shown;
  } cases[] = {
      {"caf\xE9", "caf\xC3\xA9"},                  // Latin-1 letter
      {"\x80 \x99", "\xE2\x82\xAC \xE2\x84\xA2"},  // euro and trade mark signs
      {"\x81", "\xC2\x81"},                        // a code without a character keeps its code
      {"plain", "plain"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(PlatformDialogText(c.game), c.shown) << c.game;
    EXPECT_EQ(PlatformDialogGameText(c.shown), c.game) << c.game;
  }
  // Typed characters the code page lacks, and broken UTF-8, become '?'.
  EXPECT_EQ(PlatformDialogGameText("\xCE\xA9x\xFF"), "?x?");
}

TEST(MessageText, IntegerAnswers) {
  const struct {
    const char* text;
    bool ok;
    std::int32_t value;
  } cases[] = {{"12", true, 12},         {" -7", true, -7},
               {"+3", true, 3},          {"12a", false, 0},
               {"", false, 0},           {"1.5", false, 0},
               {"2147483648", false, 0}, {"-2147483648", true, INT32_MIN},
               {"12 ", false, 0},        {"+-1", false, 0}};
  for (const auto& c : cases) {
    std::int32_t v = 0;
    EXPECT_EQ(MessageInteger(c.text, v), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(v, c.value) << c.text;
    }
  }
}

TEST(MessageKeys, EscapeEnterSpaceAndShortcuts) {
  const char shortcuts[3] = {'Y', 0, 'r'};  // "&Yes", "", "&retry"
  const struct {
    RMessageKey key;
    bool input;
    int result;
  } cases[] = {
      {{27, 0, false}, false, 0},   {{13, 0, false}, false, 1},
      {{32, 0, false}, false, 1},   {{27, 0, false}, true, 0},
      {{13, 0, false}, true, 1},    {{32, 0, false}, true, -1},
      {{0, 'r', false}, false, 3},  {{0, 'R', false}, false, 3},
      {{0, 'y', false}, false, 1},  {{0, 'r', false}, true, -1},
      {{0, 'x', false}, false, -1}, {{'R', 0, true}, false, 3},
      {{'Y', 0, true}, false, 1},   {{'X', 0, true}, false, -1},
      {{'R', 0, false}, false, -1},  // a key press without its character does not count
  };
  for (const auto& c : cases)
    EXPECT_EQ(MessageKeyResult(c.key, shortcuts, c.input), c.result)
        << c.key.key << " " << c.key.ch << " alt " << c.key.alt << " input " << c.input;
}

TEST(MessageLayout, AutomaticAndFixedSizes) {
  RMessageSettings s;
  RMessageMeasures m;
  m.label_height = 13;
  m.screen_width = 640;
  m.screen_height = 480;
  RMessageLayout l = LayoutMessage(s, m, false);
  EXPECT_EQ(l.window.w, 348);
  EXPECT_EQ(l.window.h, 13 + 24 + 48);
  EXPECT_EQ(l.window.x, (640 - 348) / 2);
  EXPECT_EQ(l.window.y, (480 - 85) / 2);
  EXPECT_EQ(l.label.x, 24);
  EXPECT_EQ(l.label.y, 16);
  EXPECT_EQ(l.label.w, 300);
  EXPECT_EQ(l.buttons[0].x, 24);
  EXPECT_EQ(l.buttons[1].x, (348 - 80) / 2);
  EXPECT_EQ(l.buttons[2].x, 348 - 24 - 80);
  EXPECT_EQ(l.buttons[0].y + l.buttons[0].h, l.window.h - 16);

  l = LayoutMessage(s, m, true);
  EXPECT_EQ(l.window.h, 13 + 24 + 48 + 21 + 16);
  EXPECT_EQ(l.input.x, 24);
  EXPECT_EQ(l.input.w, 300);
  EXPECT_EQ(l.input.y + l.input.h, l.buttons[0].y - 16);

  s.width = 500;
  s.height = 200;
  s.left = 10;
  s.top = 0;
  l = LayoutMessage(s, m, true);
  EXPECT_EQ(l.window.x, 10);
  EXPECT_EQ(l.window.y, 0);
  EXPECT_EQ(l.window.w, 500);
  EXPECT_EQ(l.window.h, 200);
  EXPECT_EQ(l.buttons[2].x, 500 - 24 - 80);
  EXPECT_EQ(MessageLabelWidth(s, m), 452);

  s.width = s.height = 0;  // message_size(0, 0): automatic again
  l = LayoutMessage(s, m, false);
  EXPECT_EQ(l.window.w, 348);
  EXPECT_EQ(l.window.h, 85);
}

TEST(MessageFont, KeepsWhatTheArgumentsLeaveOut) {
  RMessageFont f;
  ApplyMessageFont(f, "Courier New", 10, 255, 3);
  EXPECT_EQ(f.name, "Courier New");
  EXPECT_EQ(f.size, 10);
  EXPECT_EQ(f.color, 255);
  EXPECT_EQ(f.style, 3);
  ApplyMessageFont(f, "", -1, -1, 7);
  EXPECT_EQ(f.name, "Courier New");
  EXPECT_EQ(f.size, 10);
  EXPECT_EQ(f.color, 255);
  EXPECT_EQ(f.style, 3);
}

TEST(MessagePictures, BottomLeftColourIsSeeThroughWhenTransparent) {
  CBitmap32 b(2, 2, 0x10FF0000u);  // red, nearly transparent as stored
  b.At(1, 0) = 0x8000FF00u;        // one green pixel
  const std::vector<std::uint32_t> opaque = DialogPicturePixels(b, false);
  EXPECT_EQ(opaque,
            (std::vector<std::uint32_t>{0xFFFF0000u, 0xFF00FF00u, 0xFFFF0000u, 0xFFFF0000u}));
  const std::vector<std::uint32_t> keyed = DialogPicturePixels(b, true);
  EXPECT_EQ(keyed, (std::vector<std::uint32_t>{0, 0xFF00FF00u, 0, 0}));
  EXPECT_TRUE(DialogPicturePixels(CBitmap32(), true).empty());
}

// A screen that plays back one frame per entry and notes what it showed.
struct Scripted {
  static inline bool available = true;
  static inline std::vector<RMessageFrame> frames;
  static inline std::size_t next = 0;
  static inline std::vector<std::string> typed;  // the input line after each frame
  static inline int hidden = 0;
  static inline bool shown_input = false;
};

class MessageFormTest : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = g_message_form_view;
    Scripted::available = true;
    Scripted::frames.clear();
    Scripted::next = 0;
    Scripted::typed.clear();
    Scripted::hidden = 0;
    g_message_form_view.available = [] { return Scripted::available; };
    g_message_form_view.frame = [](TMessageForm& form, RMessageFrame& out) {
      Scripted::shown_input = form.InputVisible();
      if (Scripted::next < Scripted::typed.size()) form.Input() = Scripted::typed[Scripted::next];
      // A script that runs out closes the window, so no test can hang.
      if (Scripted::next >= Scripted::frames.size()) {
        out.closed = true;
        return;
      }
      out = Scripted::frames[Scripted::next++];
    };
    g_message_form_view.hide = [] { ++Scripted::hidden; };
  }
  void TearDown() override { g_message_form_view = saved_; }
  TMessageFormView saved_;
  TMessageForm form_;
};

RMessageFrame Key(int key, int ch = 0, bool alt = false) {
  RMessageFrame f;
  f.keys.push_back({key, ch, alt});
  return f;
}
RMessageFrame Click(int button) {
  RMessageFrame f;
  f.clicked = button;
  return f;
}

TEST_F(MessageFormTest, ResultsOfClicksKeysAndClosing) {
  // Enter gives 1 even with the first caption empty; a click on a hidden
  // button does nothing; the window is hidden once per showing.
  Scripted::frames = {Click(1), RMessageFrame{}, Key(13)};
  EXPECT_EQ(form_.ShowMessage("t", "", "OK", ""), 1);
  EXPECT_EQ(Scripted::next, 3u);
  EXPECT_EQ(Scripted::hidden, 1);

  Scripted::next = 0;
  Scripted::frames = {Click(3)};
  EXPECT_EQ(form_.ShowMessage("t", "A", "B", "C"), 3);

  Scripted::next = 0;
  Scripted::frames = {Key(0, 'r'), Key(27)};
  EXPECT_EQ(form_.ShowMessage("t", "Abort", "", "&Retry"), 3);

  Scripted::next = 0;
  Scripted::frames = {};
  EXPECT_EQ(form_.ShowMessage("t", "Yes", "", "No"), 0);  // the window closed
}

TEST_F(MessageFormTest, InputKeepsTheTypedTextWhateverClosesIt) {
  Scripted::frames = {Key(0, 'q'), Key(32), Key(27)};  // letters and Space type text
  Scripted::typed = {"12", "12a", "12a "};
  EXPECT_EQ(form_.GetString("How many?", "7"), "12a ");
  EXPECT_TRUE(Scripted::shown_input);
  EXPECT_FALSE(form_.InputVisible());
}

TEST_F(MessageFormTest, WithoutAScreenTheTextGoesToOutput) {
  Scripted::available = false;
  testing::internal::CaptureStdout();
  EXPECT_EQ(form_.ShowMessage("one#two", "Yes", "", "No"), 0);
  EXPECT_EQ(form_.GetString("name?", "player"), "player");
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "one\ntwo\nname?\n");
  EXPECT_EQ(Scripted::next, 0u);
}

}  // namespace
