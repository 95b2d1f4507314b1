// Writer of included-file records for the game-file writer.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "data/Support_Stream.h"

class GameWriter;

struct PackIncludedFile {
  std::string file_name;
  std::string source_path;
  std::vector<std::uint8_t> data;
  bool has_data = true;
  bool data_stored = true;
  std::int32_t export_mode = 2;
  std::string export_folder;
  bool overwrite = false;
  bool free_after_export = true;
  bool remove_at_end = true;
};

// Version 620, the names, the flags and (when it has data and the data is
// stored) the bytes in a compressed block.
CStream IncludedFileRecord(const PackIncludedFile& file);
// Appends a file to the included-files section; returns its index.
int AddIncludedFile(GameWriter& game, const PackIncludedFile& file);
