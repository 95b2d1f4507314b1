// Included files: files a game carries with it, written to disk at start
// (or when a script asks) and removed again when the game ends. A file is
// removed only where this run wrote it, and only while it is still a regular
// file there, so a player's own file of the same name is never deleted.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "data/Support_Stream.h"

inline constexpr std::int32_t kIncludedFilesVersion = 620;

enum IncludedExportMode : std::int32_t {
  INCLUDED_NO_EXPORT = 0,
  INCLUDED_TEMP_FOLDER = 1,
  INCLUDED_WORKING_FOLDER = 2,
  INCLUDED_GIVEN_FOLDER = 3,
};

class CDataFile {
 public:
  CDataFile() = default;
  virtual ~CDataFile();

  // Reads a record: version 620, names, flags and the bytes. False on another
  // version or a file name that is not a plain relative path; damaged data
  // raises StreamReadError.
  bool Read(CStream& stream);

  std::string file_name;  // may hold a relative folder part
  std::string source_path;
  bool has_data = false;
  std::int32_t size = 0;
  bool data_stored = false;
  std::vector<std::uint8_t> data;
  std::int32_t export_mode = INCLUDED_WORKING_FOLDER;
  std::string export_folder;
  bool overwrite = false;
  bool free_after_export = true;
  bool remove_at_end = true;
  // The paths this run wrote the file to, for removal at the end.
  std::vector<std::string> written;
};

// The section: version 620, a count, then the records. False on a wrong
// version or a failing record (the store is then empty).
bool LoadIncludedFiles(CStream& stream);
int IncludedFileCount();
// The first file whose name equals `name` exactly, or -1.
int IncludedFileIndex(std::string_view name);
// The file at an index, or null.
CDataFile* IncludedFile(int index);

// Refusals in secure mode are reported through this sink (the run-time error
// channel of the layer that calls).
using IncludedErrorSink = void (*)(std::string_view message);

// Writes the file to its configured place (mode 1 the temporary folder, 2
// the working folder, 3 the export folder, made with its parents); mode 0
// succeeds without writing. An existing target is kept unless overwrite is
// set. With free after export the bytes are dropped afterwards. In secure
// mode a name with a folder part, and mode 3, are refused with a message.
bool ExportIncludedFile(CDataFile& file, bool secure, IncludedErrorSink report);
// Writes the file to the given path (already resolved).
bool ExportIncludedFileTo(CDataFile& file, const std::string& path);
void FreeIncludedFileData(CDataFile& file);
// Deletes what this run wrote of the file, when it is marked for removal at
// the end: each written path that is still a regular file. True when nothing
// was left to delete or every deletion succeeded.
bool RemoveIncludedFile(CDataFile& file, bool secure);
// Every file in order, at start and at the end; results are ignored.
void ExportAllIncludedFiles(bool secure, IncludedErrorSink report);
void RemoveAllIncludedFiles(bool secure);
