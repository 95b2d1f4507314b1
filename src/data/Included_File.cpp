/*
 * Keeps the game's included files in section order. LoadIncludedFiles fills the list, and
 * ExportIncludedFile picks a target from the export mode and writes through Write. Write records
 * each configured target it writes in the file's written list. RemoveIncludedFile deletes only the
 * paths in that list, so removal affects only what an earlier export of this run recorded. The
 * index functions and IncludedFile look up the same list.
 */
#include "data/Included_File.h"

#include <memory>

#include "platform/Platform_Files.h"
#include "platform/Platform_Path.h"
#include "platform/Platform_System.h"
#include "platform/Platform_Temp.h"

namespace {

// The list owns each file, and pointers from IncludedFile stay valid until the next load clears
// it.
std::vector<std::unique_ptr<CDataFile>> g_files;

bool HasFolderPart(std::string_view name) {
  // Either separator counts as a folder part.
  return name.find_first_of("/\\") != std::string_view::npos;
}

// The name with '\' turned into '/'.
// The bytes to `target` unless it exists and overwrite is off; a configured
// target is remembered for removal.
bool Write(CDataFile& file, const std::string& target, bool remember) {
  if (!file.has_data || target.empty()) return false;
  if (PlatformFileExists(target) && !file.overwrite) return false;
  const std::size_t slash = target.rfind('/');
  // Parent folders are made first. A slash at position 0, as in "/a", makes nothing.
  if (slash != std::string::npos && slash > 0) PlatformCreateDirectories(target.substr(0, slash));
  if (!PlatformWriteFileAtomic(
          target,
          std::string_view(reinterpret_cast<const char*>(file.data.data()), file.data.size())))
    return false;
  if (!remember) return true;
  // A target is not recorded twice, so removal deletes it only once.
  for (const std::string& path : file.written)
    if (path == target) return true;
  file.written.push_back(target);
  return true;
}

}  // namespace

CDataFile::~CDataFile() = default;

bool CDataFile::Read(CStream& stream) {
  if (stream.ReadInt() != kIncludedFilesVersion) return false;
  file_name = stream.ReadString();
  source_path = stream.ReadString();
  has_data = stream.ReadBool();
  size = stream.ReadInt();
  data_stored = stream.ReadBool();
  data.clear();
  // The bytes are read only when the record says it has data and that data is stored.
  if (has_data && data_stored) data = std::move(stream.ReadCompressedBlock().Bytes());
  // Recorded as holding data without the bytes: nothing to write.
  if (!data_stored) has_data = false;
  export_mode = stream.ReadInt();
  export_folder = stream.ReadString();
  overwrite = stream.ReadBool();
  free_after_export = stream.ReadBool();
  remove_at_end = stream.ReadBool();
  // The record has been read to its end even when the name is refused, so the stream is positioned
  // past it.
  return IsPlainRelativePath(file_name);
}

bool LoadIncludedFiles(CStream& stream) {
  g_files.clear();
  if (stream.ReadInt() != kIncludedFilesVersion) return false;
  const std::int32_t count = stream.ReadCount(4);
  for (std::int32_t i = 0; i < count; ++i) {
    auto file = std::make_unique<CDataFile>();
    if (!file->Read(stream)) {
      // A failing record empties the list, including the files read before it.
      g_files.clear();
      return false;
    }
    g_files.push_back(std::move(file));
  }
  return true;
}

int IncludedFileCount() { return static_cast<int>(g_files.size()); }

int IncludedFileIndex(std::string_view name) {
  for (std::size_t i = 0; i < g_files.size(); ++i)
    if (g_files[i]->file_name == name) return static_cast<int>(i);
  return -1;
}

CDataFile* IncludedFile(int index) {
  if (index < 0 || index >= IncludedFileCount()) return nullptr;
  return g_files[static_cast<std::size_t>(index)].get();
}

bool ExportIncludedFile(CDataFile& file, bool secure, IncludedErrorSink report) {
  if (!file.has_data) return false;
  // Mode 0 succeeds without writing, but only for a file that still has its bytes.
  if (file.export_mode == INCLUDED_NO_EXPORT) return true;
  if (secure && HasFolderPart(file.file_name)) {
    report("In secure mode you cannot export a data file to " + file.file_name);
    return false;
  }
  std::string target;
  switch (file.export_mode) {
    case INCLUDED_TEMP_FOLDER:
      if (TempFolder().empty()) return false;
      target = TempFolder() + "/" + SlashedPath(file.file_name);
      break;
    case INCLUDED_WORKING_FOLDER:
      target = PlatformResolvePath(file.file_name);
      break;
    case INCLUDED_GIVEN_FOLDER: {
      if (secure) {
        report("In secure mode you cannot export a data file to an indicated directory.");
        return false;
      }
      // No folder would make the name absolute ("/" + name): nothing is
      // written.
      if (file.export_folder.empty()) return false;
      const std::string folder = PlatformResolvePath(file.export_folder);
      PlatformCreateDirectories(folder);
      // The target is joined from the unresolved folder and name, then resolved.
      target = PlatformResolvePath(file.export_folder + "/" + file.file_name);
      break;
    }
    default:
      return false;
  }
  const bool written = Write(file, target, true);
  // The bytes are freed even when the write failed, so a later export of this file fails.
  if (file.free_after_export) FreeIncludedFileData(file);
  return written;
}

bool ExportIncludedFileTo(CDataFile& file, const std::string& path) {
  // The path is not recorded, so RemoveIncludedFile never deletes it.
  return Write(file, path, false);
}

void FreeIncludedFileData(CDataFile& file) {
  file.has_data = false;
  // Assigning an empty vector releases the memory.
  file.data = {};
}

bool RemoveIncludedFile(CDataFile& file, bool secure) {
  if (!file.remove_at_end) return true;
  if (secure && HasFolderPart(file.file_name)) return false;
  if (file.export_mode == INCLUDED_NO_EXPORT) return true;
  bool ok = true;
  // The deletion comes before && ok, so every path is tried even after one fails.
  for (const std::string& path : file.written) ok = PlatformDeleteRegularFile(path) && ok;
  // The list is cleared, so a second removal deletes nothing.
  file.written.clear();
  return ok;
}

void ExportAllIncludedFiles(bool secure, IncludedErrorSink report) {
  for (auto& file : g_files) (void)ExportIncludedFile(*file, secure, report);
}

void RemoveAllIncludedFiles(bool secure) {
  for (auto& file : g_files) (void)RemoveIncludedFile(*file, secure);
}
