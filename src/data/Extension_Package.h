// Extension packages: bundles of files that add functions and constants to
// the game's language, as functions of a native library or as functions
// written in the game's language. Reading a package unpacks its files into
// its folder inside the run's temporary folder; the functions are made ready
// and called by the functions layer (functions/Function_Extensions).
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "data/Support_Stream.h"

inline constexpr std::int32_t kExtensionVersion = 700;

enum ExtensionFileKind : std::int32_t {
  EXTENSION_NATIVE = 1,    // a native library
  EXTENSION_LANGUAGE = 2,  // functions in the game's language
  EXTENSION_EMPTY = 3,     // a file without contents for the runner
  EXTENSION_OTHER = 4,
};

// Argument and result types of extension functions.
inline constexpr std::int32_t kExtensionString = 1;
inline constexpr std::int32_t kExtensionReal = 2;
// The calling convention value that selects the C convention.
inline constexpr std::int32_t kExtensionCdecl = 12;

struct CExtensionFunction {
  std::string name;           // as called from game code
  std::string external_name;  // in the library, or after "#define"
  std::int32_t convention = 0;
  std::int32_t id = 0;    // unique over the game's packages
  std::int32_t argc = 0;  // -1: any number
  std::array<std::int32_t, 17> argument_types{};
  std::int32_t result_type = kExtensionReal;
  std::string code;  // the source of a language function
};

struct CExtensionConstant {
  std::string name;
  std::string value;
};

struct CExtensionFile {
  std::string file_name;
  std::int32_t kind = EXTENSION_OTHER;
  std::string init_name;
  std::string final_name;
  std::vector<CExtensionFunction> functions;
  std::vector<CExtensionConstant> constants;
};

class CExtensionPackage {
 public:
  CExtensionPackage();
  virtual ~CExtensionPackage();

  // Reads the package and unpacks its files. False on a wrong version, a
  // folder or file name that is not a plain relative name, a function id
  // that is negative or too large to become a function identifier, or a
  // file that cannot be written; damaged data raises StreamReadError.
  bool Read(CStream& stream);
  // The record alone, checked as Read checks it: the contents of each file
  // (empty for a file without contents) instead of files on disk.
  bool ReadRecord(CStream& stream, std::vector<std::vector<std::uint8_t>>& contents);
  // Temporary folder + "/" + folder name.
  std::string FolderPath() const;

  std::string name;
  std::string folder_name;
  std::vector<CExtensionFile> files;
};

// The section: version 700, a count, then the packages. False when a package
// fails (the store is then empty).
bool LoadExtensionPackages(CStream& stream);
const std::vector<std::unique_ptr<CExtensionPackage>>& ExtensionPackages();
// Fills the code of a language file's functions from its text: each
// "#define name" line starts the code of the functions whose external name
// is that name, up to the next "#define" line.
void ParseLanguageFile(CExtensionFile& file, std::string_view text);
