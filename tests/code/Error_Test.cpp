// The run-time error channel: context texts, standard error, the log file,
// error_last/error_occurred, abort on all errors and the stopping state.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "code/Code_Error.h"
#include "data/Resource_Store.h"

namespace {

// Reads the whole file as raw bytes, keeping \r\n pairs as written.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// Counts the calls to the stop hook installed in SetUp.
int g_stop_calls = 0;
int g_window_calls = 0;
// Records the fatal flag from the window hook's latest call; g_window_aborts is what that hook
// answers.
bool g_window_fatal = false;
bool g_window_aborts = false;

// Runs each test in a fresh working folder with the settings at their
// defaults, a clean error state, and object and time-line stores whose
// resources are named "obj<i>" and "tl<i>".
class ErrorChannel : public ::testing::Test {
 protected:
  void SetUp() override {
    old_dir_ = std::filesystem::current_path();
    // mkdtemp fills in the XXXXXX and creates the folder, so each test writes game_errors.log into
    // its own empty folder.
    char tmpl[] = "/tmp/encore_error_XXXXXX";
    dir_ = mkdtemp(tmpl);
    std::filesystem::current_path(dir_);
    // The hooks and context are saved here and put back in TearDown, so tests cannot leak them
    // into one another.
    saved_hooks_ = g_error_hooks;
    saved_context_ = g_error_context;
    g_error_context = {};
    for (int i = 0; i < 6; ++i) {
      // Indices 0 to 5 are named obj0 to obj5 and tl0 to tl5; an index outside that range, like
      // collision object 9, prints as <undefined>.
      objects_.Set(i, "obj" + std::to_string(i), std::make_unique<int>(i));
      timelines_.Set(i, "tl" + std::to_string(i), std::make_unique<int>(i));
    }
    g_error_hooks.stop_game = [] { ++g_stop_calls; };
    g_stop_calls = 0;
    g_window_calls = 0;
    SetShowErrors(true);
    SetLogErrors(false);
    SetAbortOnErrors(false);
    ResetErrorState();
  }
  // Leaves the folder before removing it.
  void TearDown() override {
    std::filesystem::current_path(old_dir_);
    std::filesystem::remove_all(dir_);
    g_error_hooks = saved_hooks_;
    g_error_context = saved_context_;
    SetShowErrors(true);
    SetLogErrors(false);
    SetAbortOnErrors(false);
    ResetErrorState();
  }
  std::filesystem::path old_dir_;
  std::string dir_;
  ErrorChannelHooks saved_hooks_;
  CResourceStore<int> objects_{ResourceKind::Object};
  CResourceStore<int> timelines_{ResourceKind::TimeLine};
  RErrorContext saved_context_;
};

TEST_F(ErrorChannel, ContextTextNamesObjectEventAndAction) {
  // Fields are object, event type, event number and action index; the action index is zero-based
  // but printed one-based, so 1 reads as action number 2.
  g_error_context = {3, 2, 7, 1};
  EXPECT_EQ(ActionErrorText("boom", false),
            "ERROR in\r\naction number 2\r\nof Alarm Event for alarm 7\r\nfor object obj3:\r\n\r\n"
            "boom");
  g_error_context = {5, kTimeLineEventType, 40, 0};
  // The fatal flag only changes the heading to FATAL ERROR; a time line context names the time
  // step and the time line instead of an event and object.
  EXPECT_EQ(ActionErrorText("boom", true),
            "FATAL ERROR in\r\naction number 1\r\nat time step 40\r\nof time line tl5:\r\n\r\nboom");
}

TEST_F(ErrorChannel, EventNames) {
  const struct {
    int type, number;
    const char* name;
  } cases[] = {
      {0, 0, "Create Event"},
      {1, 0, "Destroy Event"},
      {3, 0, " Step Event"},
      {3, 1, "Begin Step Event"},
      {3, 2, "End Step Event"},
      {3, 5, "<unknown> Step Event"},
      {4, 2, "Collision Event with object obj2"},
      {4, 9, "Collision Event with object <undefined>"},
      {5, 37, "Keyboard Event for <Left> Key"},
      {5, 65, "Keyboard Event for A-key Key"},
      {5, 48, "Keyboard Event for 0-key Key"},
      {9, 100, "Key Press Event for Keypad 4 Key"},
      {10, 123, "Key Release Event for F12 Key"},
      {10, 186, "Key Release Event for <unknown> Key"},
      {6, 3, "Mouse Event for No Button"},
      {6, 12, "Mouse Event for <unknown>"},
      {6, 19, "Mouse Event for Joystick 1 Down"},
      {6, 28, "Mouse Event for Joystick 1 Button 8"},
      {6, 36, "Mouse Event for Joystick 2 Button 1"},
      {6, 58, "Mouse Event for Glob Middle Released"},
      {6, 61, "Mouse Event for Mouse Wheel Down"},
      {7, 9, "Other Event: No More Health"},
      {7, 25, "Other Event: User Defined 15"},
      {7, 30, "Other Event: Close Button"},
      {7, 47, "Other Event: Outside View 7"},
      {7, 50, "Other Event: Boundary View 0"},
      {7, 26, "Other Event: <unknown>"},
      {8, 0, "Draw Event"},
      {11, 0, "<Unknown Event>"},
  };
  for (const auto& c : cases) EXPECT_EQ(EventName(c.type, c.number), c.name);
}

TEST_F(ErrorChannel, ReportGoesToStandardErrorAndRecordsTheError) {
  testing::internal::CaptureStderr();
  // Standard error gets each \r\n, lone \r or \n as \n plus a closing blank line, while ErrorLast
  // keeps the text as it was given.
  ReportError("line one\r\nline two\rline three\nend", false);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "line one\nline two\nline three\nend\n\n");
  EXPECT_TRUE(ErrorOccurred());
  EXPECT_EQ(ErrorLast().view(), "line one\r\nline two\rline three\nend");
  EXPECT_FALSE(ErrorStopRequested());
  EXPECT_EQ(g_stop_calls, 0);
  EXPECT_FALSE(std::filesystem::exists("game_errors.log")) << "logging is off by default";
  SetErrorOccurred(false);
  EXPECT_FALSE(ErrorOccurred());
}

TEST_F(ErrorChannel, LogIsRewrittenByTheFirstReportThenAppended) {
  { std::ofstream("game_errors.log") << "from an earlier run"; }
  SetLogErrors(true);
  testing::internal::CaptureStderr();
  ReportError("first\r\nerror", false);
  ReportActionError("second", false);
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(ReadFile("game_errors.log"),
            "first\r\nerror\r\n\r\n\r\n" + ActionErrorText("second", false) + "\r\n\r\n\r\n");
}

TEST_F(ErrorChannel, FatalErrorStopsTheGameAndSilencesLaterReports) {
  testing::internal::CaptureStderr();
  ReportError("fatal one", true);
  // Once a stop is requested, the later report prints nothing and does not replace ErrorLast.
  ReportError("after the stop", false);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "fatal one\n\n");
  EXPECT_TRUE(ErrorStopRequested());
  EXPECT_EQ(g_stop_calls, 1);
  EXPECT_EQ(ErrorLast().view(), "fatal one");
  // Clears the stop request.
  ResetErrorState();
  EXPECT_FALSE(ErrorStopRequested());
}

TEST_F(ErrorChannel, AbortOnAllErrorsMakesEveryErrorFatal) {
  SetAbortOnErrors(true);
  testing::internal::CaptureStderr();
  // With this setting on, even a non-fatal action error stops the game through the hook.
  ReportActionError("minor", false);
  testing::internal::GetCapturedStderr();
  EXPECT_TRUE(ErrorStopRequested());
  EXPECT_EQ(g_stop_calls, 1);
}

TEST_F(ErrorChannel, WindowDecidesUnlessErrorsAreHidden) {
  // The hook's return value decides: true turns the error fatal and stops the game.
  g_error_hooks.show_window = [](std::string_view, bool fatal) {
    ++g_window_calls;
    g_window_fatal = fatal;
    return g_window_aborts;
  };
  testing::internal::CaptureStderr();
  g_window_aborts = false;
  ReportError("ignored", false);
  EXPECT_EQ(g_window_calls, 1);
  EXPECT_FALSE(g_window_fatal);
  EXPECT_FALSE(ErrorStopRequested());

  // With showing off the window is skipped entirely, but the error is still recorded.
  SetShowErrors(false);
  ReportError("unseen", false);
  EXPECT_EQ(g_window_calls, 1);
  EXPECT_EQ(ErrorLast().view(), "unseen");

  SetShowErrors(true);
  g_window_aborts = true;
  ReportError("aborted", false);
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(g_window_calls, 2);
  EXPECT_TRUE(ErrorStopRequested()) << "Abort turns the error fatal";
}

}  // namespace
