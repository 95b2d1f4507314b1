/*
 * Builds a version-620 record describing an included file and appends it, with an empty name, to
 * the writer's included-files section. The file's bytes go into a compressed block only when both
 * has_data and data_stored are set.
 */
#include "pack/Pack_Included.h"

#include "pack/Pack_Game.h"

CStream IncludedFileRecord(const PackIncludedFile& file) {
  CStream record;
  record.WriteInt(620);
  record.WriteString(file.file_name);
  record.WriteString(file.source_path);
  record.WriteBool(file.has_data);
  // The byte count is written before the flags, whether or not the bytes follow.
  record.WriteInt(static_cast<std::int32_t>(file.data.size()));
  record.WriteBool(file.data_stored);
  if (file.has_data && file.data_stored)
    record.WriteCompressedBlock(file.data.data(), file.data.size());
  record.WriteInt(file.export_mode);
  record.WriteString(file.export_folder);
  record.WriteBool(file.overwrite);
  record.WriteBool(file.free_after_export);
  record.WriteBool(file.remove_at_end);
  return record;
}

int AddIncludedFile(GameWriter& game, const PackIncludedFile& file) {
  return game.AddRecord(GameSection::IncludedFiles, std::string(), IncludedFileRecord(file));
}
