// Writer of extension-package records for the game-file writer.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "data/Support_Stream.h"

class GameWriter;

struct PackExtensionFunction {
  std::string name;
  std::string external_name;
  std::int32_t convention = 12;  // the C convention
  std::int32_t id = 0;
  std::int32_t argc = 0;
  std::array<std::int32_t, 17> argument_types = {2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2};
  std::int32_t result_type = 2;
};

struct PackExtensionFile {
  std::string file_name;
  std::int32_t kind = 4;  // 1 native library, 2 language functions, 3 empty, 4 other
  std::string init_name;
  std::string final_name;
  std::vector<PackExtensionFunction> functions;
  std::vector<std::pair<std::string, std::string>> constants;
  std::vector<std::uint8_t> contents;  // not written for kind 3
};

struct PackExtensionPackage {
  std::string name;
  std::string folder_name;
  std::vector<PackExtensionFile> files;
  std::uint32_t seed = 4242;  // scrambles the files' contents
};

// Version 700, names, the file records, then the raw block of contents.
CStream ExtensionPackageRecord(const PackExtensionPackage& package);
// Appends a package to the extension-packages section; returns its index.
int AddExtensionPackage(GameWriter& game, const PackExtensionPackage& package);
