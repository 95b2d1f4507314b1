// The file, save and folder dialogs without a screen: filters, what the
// browser lists, walking the folders and what each kind answers.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "dialogs/Dialog_File.h"
#include "support/Encore_Process.h"

namespace {

// Each case pairs a filter string with the names and masks it should give. Name and mask segments
// alternate between '|' signs, and masks within a segment split on ';' with the space after it
// dropped. An empty or name-only string still gives one filter with no masks, and a trailing '|'
// adds no empty filter.
TEST(FileFilter, NamesAndMasks) {
  const struct {
    const char* filter;
    std::vector<std::pair<std::string, std::vector<std::string>>> want;
  } cases[] = {
      {"Text|*.txt", {{"Text", {"*.txt"}}}},
      {"Pictures|*.png; *.bmp|All|*.*", {{"Pictures", {"*.png", "*.bmp"}}, {"All", {"*.*"}}}},
      {"", {{"", {}}}},
      {"Odd", {{"Odd", {}}}},
      {"Text|*.txt|", {{"Text", {"*.txt"}}}},
  };
  for (const auto& c : cases) {
    const std::vector<RFileFilter> got = ParseFileFilter(c.filter);
    ASSERT_EQ(got.size(), c.want.size()) << c.filter;
    for (std::size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(got[i].name, c.want[i].first) << c.filter;
      EXPECT_EQ(got[i].masks, c.want[i].second) << c.filter;
    }
  }
  // Matching ignores case ("A.TXT" fits "*.txt"). A mask must cover the whole name, so "c.txt.png"
  // fails. "*.*" also takes a name with no dot, and a filter with no masks takes anything.
  const RFileFilter text{"Text", {"*.txt", "*.log"}}, all{"All", {"*.*"}}, none{"", {}};
  EXPECT_TRUE(FileFilterMatches(text, "A.TXT"));
  EXPECT_TRUE(FileFilterMatches(text, "b.log"));
  EXPECT_FALSE(FileFilterMatches(text, "c.txt.png"));
  EXPECT_TRUE(FileFilterMatches(all, "README"));
  EXPECT_TRUE(FileFilterMatches(none, "anything"));
}

// Each test gets a fresh scratch tree: two visible files, a dot-prefixed file, and sub holding
// in.txt and deeper. TearDown removes it all, so every listing starts the same.
class FileDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = encore_test::MakeScratchFolder();
    std::filesystem::create_directories(root_ + "/sub/deeper");
    for (const char* name : {"x.txt", "y.png", ".hidden.txt", "sub/in.txt"})
      std::ofstream(root_ + "/" + name) << "x";
  }
  void TearDown() override { std::filesystem::remove_all(root_); }

  static std::vector<std::string> Names(const TFileDialog& d) {
    std::vector<std::string> out;
    // The trailing '/' lets one vector comparison check both the order and which entries are
    // folders.
    for (const RFileEntry& e : d.Entries()) out.push_back(e.folder ? e.name + "/" : e.name);
    return out;
  }
  // The returned bool is true only when the dialog has finished with an answer. Index defaults to
  // -1 for actions that name no entry.
  static bool Act(TFileDialog& d, FileDialogAction action, int index = -1) {
    return d.Handle({action, index});
  }
  std::string root_;
  TFileDialog d_;
};

TEST_F(FileDialogTest, ListsFoldersThenFilteredFilesAndWalks) {
  // The start folder is left empty, so the full path in the fourth field supplies both Folder and
  // Name.
  d_.Begin({FileDialogKind::Open, "Open", "", root_ + "/x.txt", "Text|*.txt|All|*.*", "", ""});
  EXPECT_EQ(d_.Folder(), root_);
  EXPECT_EQ(d_.Name(), "x.txt");
  // Under the first filter, Text, folders come first and then matching files only. ".hidden.txt"
  // is left out although it matches, and y.png is filtered away.
  EXPECT_EQ(Names(d_), (std::vector<std::string>{"sub/", "x.txt"}));
  // Index 1 picks the All filter, which brings y.png back; the dialog stays open.
  EXPECT_FALSE(Act(d_, FileDialogAction::Filter, 1));
  EXPECT_EQ(Names(d_), (std::vector<std::string>{"sub/", "x.txt", "y.png"}));
  EXPECT_FALSE(Act(d_, FileDialogAction::Open, 0));
  EXPECT_EQ(d_.Folder(), root_ + "/sub");
  EXPECT_EQ(Names(d_), (std::vector<std::string>{"deeper/", "in.txt"}));
  // After Up the indices are sub/ = 0, x.txt = 1, y.png = 2, because the All filter is still
  // chosen.
  EXPECT_FALSE(Act(d_, FileDialogAction::Up));
  EXPECT_EQ(d_.Folder(), root_);
  // A click on a file puts its name on the line; a double click answers.
  EXPECT_FALSE(Act(d_, FileDialogAction::Select, 2));
  EXPECT_EQ(d_.Name(), "y.png");
  EXPECT_TRUE(Act(d_, FileDialogAction::Open, 2));
  EXPECT_EQ(d_.Result(), root_ + "/y.png");
}

TEST_F(FileDialogTest, WhatATypedNameAnswers) {
  // An Open name without an extension gets the default one when that file exists. A typed folder
  // name moves into it instead of closing. A path with ".." is normalised. Save accepts a new
  // file, but not one inside a missing folder.
  const struct {
    FileDialogKind kind;
    const char* typed;
    const char* ext;
    bool closes;
    std::string result;  // the answer, or the folder shown afterwards
  } cases[] = {
      {FileDialogKind::Open, "x.txt", "", true, root_ + "/x.txt"},
      {FileDialogKind::Open, "x", ".txt", true, root_ + "/x.txt"},
      {FileDialogKind::Open, "none.txt", "", false, root_},
      {FileDialogKind::Open, "sub", "", false, root_ + "/sub"},
      {FileDialogKind::Open, "sub/../sub/in.txt", "", true, root_ + "/sub/in.txt"},
      {FileDialogKind::Save, "new.txt", "", true, root_ + "/new.txt"},
      {FileDialogKind::Save, "new", ".sav", true, root_ + "/new.sav"},
      {FileDialogKind::Save, "missing/new.txt", "", false, root_},
  };
  for (const auto& c : cases) {
    // The dialog is reused, so each Begin must clear the previous case's folder and answer. The
    // typed name is written straight into the name line before Accept.
    d_.Begin({c.kind, "", root_, "", "", "", c.ext});
    d_.Name() = c.typed;
    EXPECT_EQ(Act(d_, FileDialogAction::Accept), c.closes) << c.typed;
    EXPECT_EQ(c.closes ? d_.Result() : d_.Folder(), c.result) << c.typed;
    // A folder name also fails to close but leaves root_, and a Save case is another kind, so only
    // a missing Open file is checked for the note.
    if (!c.closes && c.kind == FileDialogKind::Open && d_.Folder() == root_) {
      EXPECT_EQ(d_.Note(), "File not found.");
    }
  }
  d_.Begin({FileDialogKind::Open, "", root_, "x.txt", "", "", ""});
  // Cancel also finishes but answers empty, even with a file name given to Begin.
  EXPECT_TRUE(Act(d_, FileDialogAction::Cancel));
  EXPECT_EQ(d_.Result(), "");
}

TEST_F(FileDialogTest, FolderBrowserStaysUnderItsRoot) {
  // The sixth field roots the browser. It lists only folders, and Up at that root stays put rather
  // than climbing to root_.
  d_.Begin({FileDialogKind::Folder, "Pick", "", "", "", root_ + "/sub", ""});
  EXPECT_EQ(d_.Folder(), root_ + "/sub");
  EXPECT_EQ(Names(d_), (std::vector<std::string>{"deeper/"}));  // folders only
  EXPECT_FALSE(Act(d_, FileDialogAction::Up));
  EXPECT_EQ(d_.Folder(), root_ + "/sub");
  EXPECT_FALSE(Act(d_, FileDialogAction::Open, 0));
  // Accept answers with the folder being shown, here deeper after the Open above.
  EXPECT_TRUE(Act(d_, FileDialogAction::Accept));
  EXPECT_EQ(d_.Result(), root_ + "/sub/deeper");
  // A start folder that does not exist falls back to the current folder.
  d_.Begin({FileDialogKind::Folder, "", root_ + "/nothing", "", "", "", ""});
  EXPECT_EQ(d_.Folder(), std::filesystem::current_path().string());
}

TEST_F(FileDialogTest, ShowRunsFramesUntilAnAnswer) {
  // The view is a global set of hooks, so it is saved here and restored at the end. The hooks
  // capture nothing, so they count in statics that are reset first.
  const TFileDialogView saved = g_file_dialog_view;
  static int frames = 0, hidden = 0;
  frames = hidden = 0;
  g_file_dialog_view.available = [] { return true; };
  // The first frame types a relative name and takes no action; the second accepts. Show therefore
  // runs two frames, joins the name to root_ and hides once.
  g_file_dialog_view.frame = [](TFileDialog& d, RFileDialogFrame& out) {
    if (++frames == 1) d.Name() = "sub/in.txt";
    out.action = frames == 1 ? FileDialogAction::None : FileDialogAction::Accept;
  };
  g_file_dialog_view.hide = [] { ++hidden; };
  EXPECT_EQ(FileDialog().Show({FileDialogKind::Open, "", root_, "", "", "", ""}),
            root_ + "/sub/in.txt");
  EXPECT_EQ(frames, 2);
  EXPECT_EQ(hidden, 1);
  // Without a screen Show answers empty despite the start file; frames staying at 2 proves no
  // frame ran.
  g_file_dialog_view.available = [] { return false; };
  EXPECT_EQ(FileDialog().Show({FileDialogKind::Open, "", root_, "x.txt", "", "", ""}), "");
  EXPECT_EQ(frames, 2);
  g_file_dialog_view = saved;
}

}  // namespace
