// The error window's behaviour without a screen: the memo's layout, what
// each button does in the modal loop, and the error channel's use of it.
#include <gtest/gtest.h>

#include "code/Code_Error.h"
#include "dialogs/Dialog_Error.h"

namespace {

// A screen that plays back the player's actions, one per frame, and notes
// what each frame showed.
struct ScriptedScreen {
  // When this is false, the view reports no window and ShowError runs no loop.
  static inline bool available = true;
  // The player's actions, played back in order; next indexes the one to return on the next frame.
  static inline std::vector<EErrorFormAction> actions;
  static inline std::size_t next = 0;
  // For each frame: whether Ignore was shown, whether the memo scrolled to its end, and how many
  // memo lines there were.
  struct Seen {
    bool ignore_visible, scroll_to_end;
    std::size_t memo_lines;
  };
  static inline std::vector<Seen> frames;
  static inline std::vector<std::string> clipboard;
  // Counts calls to the view's hide hook.
  static inline int hidden = 0;
};

class ErrorFormTest : public ::testing::Test {
 protected:
  // Saves the global view and installs hooks that play back and record through ScriptedScreen.
  // Test bodies call SetUp again to reset between cases.
  void SetUp() override {
    saved_ = g_error_form_view;
    ScriptedScreen::available = true;
    ScriptedScreen::actions.clear();
    ScriptedScreen::next = 0;
    ScriptedScreen::frames.clear();
    ScriptedScreen::clipboard.clear();
    ScriptedScreen::hidden = 0;
    g_error_form_view.available = [] { return ScriptedScreen::available; };
    g_error_form_view.frame = [](const TErrorForm& f) {
      ScriptedScreen::frames.push_back({f.IgnoreVisible(), f.ScrollToEnd(), f.Memo().size()});
      // A script that runs out closes the window, so no test can hang.
      if (ScriptedScreen::next >= ScriptedScreen::actions.size()) return EErrorFormAction::Close;
      return ScriptedScreen::actions[ScriptedScreen::next++];
    };
    g_error_form_view.hide = [] { ++ScriptedScreen::hidden; };
    g_error_form_view.set_clipboard = [](const std::string& t) {
      ScriptedScreen::clipboard.push_back(t);
    };
    // Each run starts from an empty memo.
    form_ = TErrorForm();
  }
  // Restores the saved view and puts the error settings the tests change back to their defaults.
  void TearDown() override {
    g_error_form_view = saved_;
    SetShowErrors(true);
    SetAbortOnErrors(false);
    ResetErrorState();
  }
  TErrorFormView saved_;
  TErrorForm form_;
};

// The rule line of 43 underscores that comes before each message in the memo.
const std::string kRule(43, '_');

TEST_F(ErrorFormTest, MemoKeepsEveryErrorSplitAtCarriageReturns) {
  // Each message adds a blank line and the rule, then its text split at "\r\n", with empty pieces
  // kept.
  form_.AddMessage("ERROR in\r\naction number 1\r\n\r\nboom");
  form_.AddMessage("second");
  EXPECT_EQ(form_.Memo(), (std::vector<std::string>{"", kRule, "ERROR in", "action number 1", "",
                                                    "boom", "", kRule, "second"}));
  // MemoText joins the lines with "\n" and adds a final newline.
  EXPECT_EQ(form_.MemoText(),
            "\n" + kRule + "\nERROR in\naction number 1\n\nboom\n\n" + kRule + "\nsecond\n");
}

TEST_F(ErrorFormTest, ButtonsInTheModalLoop) {
  using A = EErrorFormAction;
  struct Case {
    const char* name;
    bool fatal;
    std::vector<A> actions;
    bool aborted;
    std::size_t frames;
  } cases[] = {
      {"ignore continues", false, {A::None, A::Ignore}, false, 2},
      {"abort ends", false, {A::Abort}, true, 1},
      {"closing the window ends", false, {A::None, A::Close}, true, 2},
      {"a fatal error has no Ignore", true, {A::Ignore, A::Abort}, true, 2},
      {"copy and clear keep the window open", false, {A::Copy, A::Clear, A::Ignore}, false, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // SetUp resets the screen and the form before each case, because the fixture's own SetUp ran
    // only once.
    SetUp();
    ScriptedScreen::actions = c.actions;
    // ShowError returns true when the run ends by Abort or Close. A fatal error ignores Ignore, so
    // that case needs a second frame to abort.
    EXPECT_EQ(form_.ShowError("oops", c.fatal), c.aborted);
    ASSERT_EQ(ScriptedScreen::frames.size(), c.frames);
    // The window is hidden once per ShowError, whatever the outcome.
    EXPECT_EQ(ScriptedScreen::hidden, 1);
    for (std::size_t i = 0; i < c.frames; ++i) {
      EXPECT_EQ(ScriptedScreen::frames[i].ignore_visible, !c.fatal);
      // Only the first frame scrolls to the end.
      EXPECT_EQ(ScriptedScreen::frames[i].scroll_to_end, i == 0);
    }
  }
}

TEST_F(ErrorFormTest, CopyHandsTheMemoToTheClipboardAndClearEmptiesIt) {
  using A = EErrorFormAction;
  ScriptedScreen::actions = {A::Ignore};
  form_.ShowError("first", false);
  ScriptedScreen::actions = {A::Copy, A::Clear, A::None, A::Ignore};
  ScriptedScreen::next = 0;
  ScriptedScreen::frames.clear();
  EXPECT_FALSE(form_.ShowError("second", false));
  ASSERT_EQ(ScriptedScreen::clipboard.size(), 1u);
  // Copy hands over the whole memo, including the earlier "first" error.
  EXPECT_EQ(ScriptedScreen::clipboard[0],
            "\n" + kRule + "\nfirst\n\n" + kRule + "\nsecond\n");  // the history of the run
  // Frame 1 shows the six lines after Copy; frame 2 comes after Clear and shows none.
  EXPECT_EQ(ScriptedScreen::frames[1].memo_lines, 6u);
  EXPECT_EQ(ScriptedScreen::frames[2].memo_lines, 0u);  // cleared while shown
  EXPECT_TRUE(form_.Memo().empty());
  ScriptedScreen::actions = {A::Ignore};
  ScriptedScreen::next = 0;
  form_.ShowError("third", false);
  // A message after Clear starts a fresh three-line memo.
  EXPECT_EQ(form_.Memo(), (std::vector<std::string>{"", kRule, "third"}));
}

TEST_F(ErrorFormTest, WithoutAWindowNothingIsShownOrKept) {
  ScriptedScreen::available = false;
  // With no window, even a fatal error returns false and no memo is kept.
  EXPECT_FALSE(form_.ShowError("fatal one", true));
  EXPECT_TRUE(ScriptedScreen::frames.empty());
  EXPECT_EQ(ScriptedScreen::hidden, 0);
  EXPECT_TRUE(form_.Memo().empty());
}

// The error channel shows the program's window: Abort (or closing it)
// turns a non-fatal error into a stop, Ignore lets the game go on.
TEST_F(ErrorFormTest, ErrorChannelStopsTheGameOnlyWhenThePlayerAborts) {
  using A = EErrorFormAction;
  struct Case {
    A choice;
    bool stops;
  } cases[] = {{A::Ignore, false}, {A::Abort, true}, {A::Close, true}};
  // Captures stderr so that anything the error channel prints there stays out of the test output.
  testing::internal::CaptureStderr();
  for (const Case& c : cases) {
    SetUp();
    ResetErrorState();
    SetShowErrors(true);
    const std::size_t before = ErrorForm().Memo().size();
    ScriptedScreen::actions = {c.choice};
    ReportError("not fatal", false);
    EXPECT_EQ(ErrorStopRequested(), c.stops);
    EXPECT_EQ(ScriptedScreen::frames.size(), 1u);
    // Each reported error adds three lines to the global form's memo: a blank line, the rule and
    // the message.
    EXPECT_EQ(ErrorForm().Memo().size(), before + 3);
  }
  // Not displayed: no window, and a non-fatal error goes on.
  SetUp();
  ResetErrorState();
  // With display off, no frame is shown and a non-fatal error requests no stop.
  SetShowErrors(false);
  ReportError("unseen", false);
  EXPECT_TRUE(ScriptedScreen::frames.empty());
  EXPECT_FALSE(ErrorStopRequested());
  testing::internal::GetCapturedStderr();
}

}  // namespace
