/*
 * Builds an extension-package record. It holds version 700 and the names, then nested records for
 * each file, its functions and its constants, each opened by its own 700. Last comes a raw block:
 * the seed, then the compressed contents of each file not of kind 3, all scrambled with the
 * package's seed. AddExtensionPackage stores the record with no name.
 */
#include "pack/Pack_Extension.h"

#include "pack/Pack_Game.h"

CStream ExtensionPackageRecord(const PackExtensionPackage& package) {
  CStream record;
  record.WriteInt(700);
  record.WriteString(package.name);
  record.WriteString(package.folder_name);
  record.WriteInt(static_cast<std::int32_t>(package.files.size()));
  for (const PackExtensionFile& file : package.files) {
    record.WriteInt(700);
    record.WriteString(file.file_name);
    record.WriteInt(file.kind);
    record.WriteString(file.init_name);
    record.WriteString(file.final_name);
    record.WriteInt(static_cast<std::int32_t>(file.functions.size()));
    for (const PackExtensionFunction& f : file.functions) {
      record.WriteInt(700);
      record.WriteString(f.name);
      record.WriteString(f.external_name);
      record.WriteInt(f.convention);
      record.WriteInt(f.id);
      record.WriteInt(f.argc);
      // All 17 argument types are written whatever argc says. For example, argc 2 still writes 17
      // ints.
      for (std::int32_t type : f.argument_types) record.WriteInt(type);
      record.WriteInt(f.result_type);
    }
    record.WriteInt(static_cast<std::int32_t>(file.constants.size()));
    for (const auto& [name, value] : file.constants) {
      record.WriteInt(700);
      record.WriteString(name);
      record.WriteString(value);
    }
  }
  CStream block;
  // The seed is written as the block's first int, before ScrambleFlat runs over the block.
  block.WriteInt(static_cast<std::int32_t>(package.seed));
  for (const PackExtensionFile& file : package.files)
    if (file.kind != 3) block.WriteCompressedBlock(file.contents.data(), file.contents.size());
  ScrambleFlat(block, package.seed, 5, 0);
  record.WriteRawBlock(block);
  return record;
}

int AddExtensionPackage(GameWriter& game, const PackExtensionPackage& package) {
  // ExtensionPackages is a counted section in WriteSections, so the empty name and the present
  // flag are never written.
  return game.AddRecord(GameSection::ExtensionPackages, std::string(),
                        ExtensionPackageRecord(package));
}
