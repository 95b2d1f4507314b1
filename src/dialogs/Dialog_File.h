// The file, save and folder dialogs: a browser over the real file system
// drawn inside the game window. The player walks the folders, picks a file
// (filtered by the game's masks) or types its name, and the dialog answers
// with the full name, or an empty string when cancelled. The runner's own
// open-game dialog is the same browser.
//
// The behaviour (filters, listing, walking, what an answer is) lives here;
// drawing and reading the player's keys and clicks go through
// TFileDialogView, which the screen side installs and tests replace.
#pragma once

#include <string>
#include <string_view>
#include <vector>

// One entry of a filter: a name shown to the player and the masks ('*' and
// '?' wildcards, letter case ignored) of the files it lists.
struct RFileFilter {
  std::string name;
  std::vector<std::string> masks;
};
// Reads a filter written "Name|*.ext;*.ext2|Name 2|*.*": pairs of a name and
// its masks separated by ';'. A name without masks, and an empty filter,
// list every file.
std::vector<RFileFilter> ParseFileFilter(std::string_view filter);
bool FileFilterMatches(const RFileFilter& filter, std::string_view name);

enum class FileDialogKind { Open, Save, Folder };

// What the dialog is asked: its kind, caption, the folder it starts in
// (empty: the current folder), the initial name, the filter, the folder the
// player may not leave (empty: none) and the extension added to a name
// typed without one (".exe"; empty: none).
struct RFileRequest {
  FileDialogKind kind = FileDialogKind::Open;
  std::string caption;
  std::string folder;
  std::string name;
  std::string filter;
  std::string root;
  std::string default_ext;
};

struct RFileEntry {
  std::string name;
  bool folder = false;
};

// What the player did during one frame.
enum class FileDialogAction { None, Accept, Cancel, Up, Open, Select, Filter };
struct RFileDialogFrame {
  FileDialogAction action = FileDialogAction::None;
  int index = -1;  // the entry (Open, Select) or the filter (Filter)
};

class TFileDialog;

// The screen side of the dialog.
struct TFileDialogView {
  bool (*available)() = [] { return false; };
  // Processes the window messages, draws one frame and tells what the
  // player did; the name line is edited in place.
  void (*frame)(TFileDialog& dialog, RFileDialogFrame& out) =
      [](TFileDialog&, RFileDialogFrame& out) { out.action = FileDialogAction::Cancel; };
  void (*hide)() = [] {};
};
inline TFileDialogView g_file_dialog_view;

class TFileDialog {
 public:
  // Shows the dialog modally; the chosen full name, or "" when the player
  // cancels. Without a screen nothing is shown and the answer is "".
  std::string Show(const RFileRequest& request);

  // Sets the dialog up as Show does, without showing it.
  void Begin(const RFileRequest& request);
  // Acts on one frame; true when the dialog closes (Result() holds the
  // answer).
  bool Handle(const RFileDialogFrame& frame);
  const std::string& Result() const { return result_; }

  // What the screen side draws.
  FileDialogKind Kind() const { return kind_; }
  const std::string& Caption() const { return caption_; }
  const std::string& Folder() const { return folder_; }
  const std::vector<RFileEntry>& Entries() const { return entries_; }
  int Selected() const { return selected_; }
  const std::vector<RFileFilter>& Filters() const { return filters_; }
  int FilterIndex() const { return filter_; }
  std::string& Name() { return name_; }
  // A line telling why the last answer was refused ("" for none).
  const std::string& Note() const { return note_; }
  bool FirstFrame() const { return first_frame_; }

 private:
  void Enter(const std::string& folder);
  bool AcceptName();
  bool Finish(std::string answer);

  FileDialogKind kind_ = FileDialogKind::Open;
  std::string caption_, folder_, root_, default_ext_, name_, note_, result_;
  std::vector<RFileFilter> filters_;
  int filter_ = 0;
  std::vector<RFileEntry> entries_;
  int selected_ = -1;
  bool first_frame_ = false;
};

// The program's one file dialog.
TFileDialog& FileDialog();

// The dialog drawn inside the game window (installed by the program's start).
TFileDialogView FileDialogOnScreen();
