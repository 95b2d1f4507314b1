// The file dialog on the screen: the browser drawn inside the game window
// over the last frame of the game.
#include "dialogs/Dialog_File.h"
#include "graphics/Graphics_D3D.h"
#include "platform/Platform_Dialog.h"

namespace {

// Copies the dialog's state into plain name lists for the platform file box, which edits the name
// line in place through Name(). Because Enter puts folders first, the first folder_count entries
// are the folders.
void Frame(TFileDialog& dialog, RFileDialogFrame& out) {
  std::vector<std::string> entries, filters;
  int folders = 0;
  for (const RFileEntry& e : dialog.Entries()) {
    entries.push_back(e.name);
    folders += e.folder;
  }
  for (const RFileFilter& f : dialog.Filters()) filters.push_back(f.name);
  RFileBoxDraw box;
  box.caption = dialog.Caption();
  box.folder = dialog.Folder();
  box.entries = &entries;
  box.folder_count = folders;
  box.selected = dialog.Selected();
  box.name_line = dialog.Kind() != FileDialogKind::Folder;
  box.filters = &filters;
  box.filter = dialog.FilterIndex();
  // A folder dialog has no name line, and its accept button reads "OK".
  box.accept = dialog.Kind() == FileDialogKind::Open   ? "Open"
               : dialog.Kind() == FileDialogKind::Save ? "Save"
                                                       : "OK";
  box.note = dialog.Note();
  box.focus_name = dialog.FirstFrame();
  const RFileBoxResult r = PlatformFileBoxFrame(box, dialog.Name());
  DisplayRepresent(&PlatformDialogDraw, nullptr);
  // The index is copied for every action; Handle uses it only for Open, Select and Filter.
  out.index = r.index;
  switch (r.action) {
    case FileBoxAction::None:
      out.action = FileDialogAction::None;
      break;
    case FileBoxAction::Accept:
      out.action = FileDialogAction::Accept;
      break;
    case FileBoxAction::Cancel:
      out.action = FileDialogAction::Cancel;
      break;
    case FileBoxAction::Up:
      out.action = FileDialogAction::Up;
      break;
    case FileBoxAction::Open:
      out.action = FileDialogAction::Open;
      break;
    case FileBoxAction::Select:
      out.action = FileDialogAction::Select;
      break;
    case FileBoxAction::Filter:
      out.action = FileDialogAction::Filter;
      break;
  }
}

}  // namespace

TFileDialogView FileDialogOnScreen() {
  return TFileDialogView{
      .available = &PlatformDialogAvailable,
      .frame = &Frame,
      .hide =
          [] {
            // Ends the platform dialog, then presents the display again.
            PlatformDialogEnd();
            DisplayRepresent();
          },
  };
}
