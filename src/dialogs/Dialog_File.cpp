/*
 * Runs a file, save or folder browser as a state machine over the real file system. Begin parses
 * the filter, resolves the root and the start folder, and lists that folder. Each frame's action
 * then goes to Handle, which may relist through Enter or try the name line through AcceptName.
 * Finish stores the answer and ends Show's loop. folder_, entries_, selected_ and name_ are shared
 * state: Enter resets the listing and selection, and Select and Open write name_ for AcceptName to
 * read.
 */
#include "dialogs/Dialog_File.h"

#include <filesystem>
#include <system_error>

#include "platform/Platform_Files.h"
#include "platform/Platform_Path.h"

namespace fs = std::filesystem;

namespace {

// Always returns at least one part; repeated or trailing separators give empty parts, so "a||b"
// gives "a", "", "b".
std::vector<std::string> Split(std::string_view text, char at) {
  std::vector<std::string> parts;
  for (;;) {
    const std::size_t end = text.find(at);
    parts.emplace_back(text.substr(0, end));
    if (end == std::string_view::npos) return parts;
    text.remove_prefix(end + 1);
  }
}

// An absolute name without "." or ".." parts and without a trailing '/'
// (but "/" itself).
std::string Normal(const fs::path& path) {
  std::error_code error;
  // A relative name is taken against the current folder; the error_code overload of current_path
  // keeps a failed lookup from throwing.
  fs::path full = path.is_absolute() ? path : fs::current_path(error) / path;
  std::string out = full.lexically_normal().string();
  while (out.size() > 1 && out.back() == '/') out.pop_back();
  return out;
}

// True when `path` is `folder` or lies inside it.
bool Inside(const std::string& path, const std::string& folder) {
  if (folder.empty() || folder == "/") return true;
  // The character after the prefix must be '/', so "/a/bc" does not count as inside "/a/b".
  return path.compare(0, folder.size(), folder) == 0 &&
         (path.size() == folder.size() || path[folder.size()] == '/');
}

std::string Join(const std::string& folder, std::string_view name) {
  // This avoids a double slash at the root: "/" joined with "x" gives "/x".
  return folder == "/" ? "/" + std::string(name) : folder + "/" + std::string(name);
}

bool HasExtension(std::string_view name) {
  const std::size_t slash = name.rfind('/');
  const std::size_t dot = name.rfind('.');
  // Only a dot in the last part counts, so "dir.v/file" has no extension.
  return dot != std::string_view::npos && (slash == std::string_view::npos || dot > slash);
}

}  // namespace

std::vector<RFileFilter> ParseFileFilter(std::string_view filter) {
  std::vector<RFileFilter> out;
  if (!filter.empty()) {
    const std::vector<std::string> parts = Split(filter, '|');
    // The parts come in name and masks pairs, so the index steps by two. An odd last part is a
    // name without masks, which lists every file.
    for (std::size_t i = 0; i < parts.size(); i += 2) {
      RFileFilter f;
      f.name = parts[i];
      if (i + 1 < parts.size())
        for (std::string& mask : Split(parts[i + 1], ';')) {
          while (!mask.empty() && mask.front() == ' ') mask.erase(mask.begin());
          while (!mask.empty() && mask.back() == ' ') mask.pop_back();
          // Spaces around each mask are trimmed and empty masks are dropped, so "*.a; ;*.b" gives
          // two masks.
          if (!mask.empty()) f.masks.push_back(std::move(mask));
        }
      // A trailing "|" leaves an empty pair behind: not an entry.
      if (!f.name.empty() || !f.masks.empty()) out.push_back(std::move(f));
    }
  }
  // There is always at least one filter, so index 0 used by Begin and Enter is in range.
  if (out.empty()) out.push_back({"", {}});
  return out;
}

bool FileFilterMatches(const RFileFilter& filter, std::string_view name) {
  if (filter.masks.empty()) return true;
  for (const std::string& mask : filter.masks)
    if (mask == "*.*" || PlatformWildcardMatch(mask, name)) return true;
  return false;
}

void TFileDialog::Begin(const RFileRequest& request) {
  kind_ = request.kind;
  caption_ = request.caption;
  default_ext_ = request.default_ext;
  filters_ = ParseFileFilter(request.filter);
  filter_ = 0;
  note_.clear();
  result_.clear();
  root_ = request.root.empty() ? std::string() : Normal(PlatformResolvePath(request.root));
  // A root that is not an existing folder is dropped, and the dialog is then unbounded.
  if (!root_.empty() && !PlatformIsDirectory(root_)) root_.clear();

  std::string start =
      request.folder.empty() ? Normal(".") : Normal(PlatformResolvePath(request.folder));
  name_.clear();
  if (kind_ != FileDialogKind::Folder && !request.name.empty()) {
    // A name with a folder part starts the dialog in that folder.
    const fs::path named(PlatformResolvePath(request.name));
    name_ = named.filename().string();
    if (named.has_parent_path()) {
      // The name's folder part is taken against the start folder; when that folder does not exist,
      // the start folder stays.
      const std::string parent = Normal(fs::path(start) / named.parent_path());
      if (PlatformIsDirectory(parent)) start = parent;
    }
  }
  if (!PlatformIsDirectory(start)) start = Normal(".");
  // This keeps the first listing within the root.
  if (!root_.empty() && !Inside(start, root_)) start = root_;
  Enter(start);
}

void TFileDialog::Enter(const std::string& folder) {
  folder_ = folder;
  entries_.clear();
  selected_ = -1;
  const RFileFilter& filter = filters_[std::size_t(filter_)];
  std::vector<RFileEntry> files;
  // Folders and matching files are collected separately and files are appended last, so every
  // folder comes before every file. The filter applies only to files, and a folder dialog lists no
  // files.
  for (const std::string& name : PlatformFindFiles(Join(folder_, "*"), kFileDirectory)) {
    if (name == "." || name == "..") continue;
    if (PlatformIsDirectory(Join(folder_, name)))
      entries_.push_back({name, true});
    else if (kind_ != FileDialogKind::Folder && FileFilterMatches(filter, name))
      files.push_back({name, false});
  }
  for (RFileEntry& f : files) entries_.push_back(std::move(f));
}

bool TFileDialog::Finish(std::string answer) {
  result_ = std::move(answer);
  return true;
}

// The name line answers: a folder is entered, a file the kind allows is the
// answer, anything else is refused with a note.
bool TFileDialog::AcceptName() {
  if (name_.empty()) {
    // With an empty name line, Accept enters the selected folder if there is one and otherwise
    // does nothing.
    if (selected_ >= 0 && entries_[std::size_t(selected_)].folder)
      Enter(Join(folder_, entries_[std::size_t(selected_)].name));
    return false;
  }
  const fs::path typed(name_);
  // A typed name may be absolute or relative to the shown folder. If it names a folder, that
  // folder is entered (only within the root) and the line is cleared.
  const std::string path = Normal(typed.is_absolute() ? typed : fs::path(folder_) / typed);
  if (PlatformIsDirectory(path)) {
    if (root_.empty() || Inside(path, root_)) Enter(path);
    name_.clear();
    return false;
  }
  // For example, with ".sav" as the default extension in /home/u, an Open of "game" answers
  // /home/u/game if that file exists, else /home/u/game.sav; a Save answers /home/u/game.sav.
  const bool add_ext = !default_ext_.empty() && !HasExtension(name_);
  if (kind_ == FileDialogKind::Open) {
    if (PlatformIsFile(path)) return Finish(path);
    if (add_ext && PlatformIsFile(path + default_ext_)) return Finish(path + default_ext_);
    note_ = "File not found.";
    return false;
  }
  // A save answer need not exist yet; only its folder must.
  if (!PlatformIsDirectory(fs::path(path).parent_path().string())) {
    note_ = "Folder not found.";
    return false;
  }
  return Finish(add_ext ? path + default_ext_ : path);
}

bool TFileDialog::Handle(const RFileDialogFrame& frame) {
  // The index comes from the view, so it is bounds-checked before Open or Select use it.
  const bool valid = frame.index >= 0 && frame.index < int(entries_.size());
  switch (frame.action) {
    case FileDialogAction::None:
      return false;
    case FileDialogAction::Cancel:
      return Finish("");
    case FileDialogAction::Accept:
      note_.clear();
      // A folder dialog answers with the shown folder, whatever is selected.
      if (kind_ == FileDialogKind::Folder) return Finish(folder_);
      return AcceptName();
    case FileDialogAction::Up: {
      // At the file-system root the parent is the same folder, so Up stops there.
      const std::string parent = Normal(fs::path(folder_).parent_path());
      if (parent != folder_ && (root_.empty() || Inside(parent, root_))) Enter(parent);
      return false;
    }
    case FileDialogAction::Select:
      if (!valid) return false;
      selected_ = frame.index;
      if (!entries_[std::size_t(selected_)].folder) name_ = entries_[std::size_t(selected_)].name;
      return false;
    case FileDialogAction::Open: {
      if (!valid) return false;
      const RFileEntry entry = entries_[std::size_t(frame.index)];
      if (entry.folder) {
        Enter(Join(folder_, entry.name));
        return false;
      }
      // Opening a file acts like selecting it and then pressing Accept.
      name_ = entry.name;
      note_.clear();
      return AcceptName();
    }
    case FileDialogAction::Filter:
      // Choosing a different filter relists the current folder; choosing the current one does
      // nothing.
      if (frame.index >= 0 && frame.index < int(filters_.size()) && frame.index != filter_) {
        filter_ = frame.index;
        Enter(folder_);
      }
      return false;
  }
  return false;
}

std::string TFileDialog::Show(const RFileRequest& request) {
  if (!g_file_dialog_view.available()) return "";
  Begin(request);
  // The view gives focus to the name line only on this first frame.
  first_frame_ = true;
  for (;;) {
    RFileDialogFrame frame;
    g_file_dialog_view.frame(*this, frame);
    first_frame_ = false;
    if (Handle(frame)) break;
  }
  g_file_dialog_view.hide();
  // The result is empty after a Cancel, because Cancel finishes with "".
  return result_;
}

TFileDialog& FileDialog() {
  static TFileDialog dialog;
  return dialog;
}
