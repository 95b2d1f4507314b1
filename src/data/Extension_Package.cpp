/*
 * Reads extension packages from the game data into a global list and unpacks their files into
 * per-package folders of the temporary folder. LoadExtensionPackages checks the section version
 * and reads each package; Read calls ReadRecord, which reads the package, file, function and
 * constant records, validates names and ids, then unscrambles a trailing block and inflates each
 * file's contents from it. Read writes native and other files to disk and hands language files to
 * ParseLanguageFile, which fills their functions' code instead of writing them.
 */
#include "data/Extension_Package.h"

#include <cstdlib>
#include <limits>

#include "platform/Platform_Files.h"
#include "platform/Platform_System.h"
#include "platform/Platform_Temp.h"

namespace {

// Cleared at the start of each load and again when any package fails.
std::vector<std::unique_ptr<CExtensionPackage>> g_packages;

// Identifiers of extension functions are 500000 + id.
constexpr std::int64_t kExtensionIdBase = 500000;

std::string Trim(std::string_view s) {
  const auto blank = [](char c) {
    return c == ' ' || c == '\t' || static_cast<unsigned char>(c) < 32;
  };
  while (!s.empty() && blank(s.front())) s.remove_prefix(1);
  while (!s.empty() && blank(s.back())) s.remove_suffix(1);
  return std::string(s);
}

bool ReadFunction(CStream& stream, CExtensionFunction& f) {
  if (stream.ReadInt() != kExtensionVersion) return false;
  f.name = stream.ReadString();
  f.external_name = stream.ReadString();
  f.convention = stream.ReadInt();
  f.id = stream.ReadInt();
  f.argc = stream.ReadInt();
  for (auto& type : f.argument_types) type = stream.ReadInt();
  f.result_type = stream.ReadInt();
  // Any result type other than string is taken as real.
  if (f.result_type != kExtensionString && f.result_type != kExtensionReal)
    f.result_type = kExtensionReal;
  return true;
}

bool ReadConstant(CStream& stream, CExtensionConstant& c) {
  if (stream.ReadInt() != kExtensionVersion) return false;
  c.name = stream.ReadString();
  c.value = stream.ReadString();
  return true;
}

// A file record. The nested readers' results do not fail the file; ids and
// names are checked by the package.
bool ReadFile(CStream& stream, CExtensionFile& file) {
  if (stream.ReadInt() != kExtensionVersion) return false;
  file.file_name = stream.ReadString();
  file.kind = stream.ReadInt();
  file.init_name = stream.ReadString();
  file.final_name = stream.ReadString();
  const std::int32_t functions = stream.ReadCount(4);
  file.functions.resize(static_cast<std::size_t>(functions));
  for (auto& f : file.functions) (void)ReadFunction(stream, f);
  const std::int32_t constants = stream.ReadCount(4);
  file.constants.resize(static_cast<std::size_t>(constants));
  for (auto& c : file.constants) (void)ReadConstant(stream, c);
  return true;
}

}  // namespace

// ReadRecord overwrites this name with the stored one.
CExtensionPackage::CExtensionPackage() : folder_name("temp" + std::to_string(std::rand() % 999)) {}
CExtensionPackage::~CExtensionPackage() = default;

std::string CExtensionPackage::FolderPath() const {
  return TempFolder() + "/" + SlashedPath(folder_name);
}

bool CExtensionPackage::ReadRecord(CStream& stream,
                                   std::vector<std::vector<std::uint8_t>>& contents) {
  // Both outputs are reset first, so nothing from an earlier read survives a failure.
  files.clear();
  contents.clear();
  if (stream.ReadInt() != kExtensionVersion) return false;
  name = stream.ReadString();
  folder_name = stream.ReadString();
  const std::int32_t count = stream.ReadCount(4);
  files.resize(static_cast<std::size_t>(count));
  for (auto& file : files)
    if (!ReadFile(stream, file)) return false;
  // Names from the data become paths in the temporary folder only when
  // they stay inside it.
  if (!IsPlainRelativePath(folder_name)) return false;
  for (auto& file : files) {
    if (file.kind != EXTENSION_EMPTY && !IsPlainRelativePath(file.file_name)) return false;
    for (auto& f : file.functions) {
      // Checked in 64 bits: id 0 becomes identifier 500000, and any id above the int32 maximum
      // minus 500000 is rejected.
      if (f.id < 0 || kExtensionIdBase + f.id > std::numeric_limits<std::int32_t>::max())
        return false;
      f.name = Trim(f.name);
      f.external_name = Trim(f.external_name);
      // A function without an external name is matched by its own name.
      if (f.external_name.empty()) f.external_name = f.name;
      // With more than four arguments every argument type is treated as real.
      if (f.argc > 4) f.argument_types.fill(kExtensionReal);
    }
  }
  CStream block = stream.ReadRawBlock();
  block.Seek(0);
  // The block is read from its start: its first int is the seed, passed to UnscrambleFlat with the
  // position after that int plus one.
  const auto seed = static_cast<std::uint32_t>(block.ReadInt());
  UnscrambleFlat(block, seed, static_cast<std::int64_t>(block.Position()) + 1, 0);
  contents.resize(files.size());
  // Files of the empty kind have no compressed block, so only the others consume one; the empty
  // kind's entry stays empty.
  for (std::size_t i = 0; i < files.size(); ++i)
    if (files[i].kind != EXTENSION_EMPTY)
      contents[i] = std::move(block.ReadCompressedBlock().Bytes());
  return true;
}

bool CExtensionPackage::Read(CStream& stream) {
  std::vector<std::vector<std::uint8_t>> contents;
  if (!ReadRecord(stream, contents)) return false;
  // Without a temporary folder there is nowhere to unpack, so the package fails.
  if (TempFolder().empty()) return false;
  const std::string folder = FolderPath();
  if (!PlatformCreateDirectories(folder)) return false;
  for (std::size_t i = 0; i < files.size(); ++i) {
    CExtensionFile& file = files[i];
    const std::vector<std::uint8_t>& bytes = contents[i];
    if (file.kind == EXTENSION_EMPTY) continue;
    if (file.kind == EXTENSION_LANGUAGE) {
      // A language file's text is parsed into its functions and never written to disk.
      ParseLanguageFile(
          file, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
      continue;
    }
    const std::string path = folder + "/" + SlashedPath(file.file_name);
    const std::size_t slash = path.rfind('/');
    // The file's own subfolders are made first so a nested file name can be written.
    PlatformCreateDirectories(path.substr(0, slash));
    if (!PlatformWriteFile(path, bytes.data(), bytes.size())) return false;
  }
  return true;
}

void ParseLanguageFile(CExtensionFile& file, std::string_view text) {
  for (auto& f : file.functions) f.code.clear();
  // Lines break at carriage returns and line feeds are dropped, so CR LF and a lone CR end a line
  // but a lone LF does not.
  std::vector<std::string> lines(1);
  for (char c : text) {
    if (c == '\r')
      lines.emplace_back();
    else if (c != '\n')
      lines.back() += c;
  }
  const auto is_define = [](const std::string& line) { return line.rfind("#define", 0) == 0; };
  std::size_t i = 0;
  while (i < lines.size() && !is_define(lines[i])) ++i;
  while (i < lines.size()) {
    // substr(7) drops the "#define" itself; the trimmed rest is the external name.
    const std::string external = Trim(std::string_view(lines[i]).substr(7));
    std::string code;
    ++i;
    for (bool first = true; i < lines.size() && !is_define(lines[i]); ++i, first = false) {
      // Body lines are joined with CR LF, with none before the first or after the last.
      if (!first) code += "\r\n";
      code += lines[i];
    }
    // Every function with that external name gets the code; a later #define of the same name
    // replaces it.
    for (auto& f : file.functions)
      if (f.external_name == external) f.code = code;
  }
}

bool LoadExtensionPackages(CStream& stream) {
  g_packages.clear();
  if (stream.ReadInt() != kExtensionVersion) return false;
  const std::int32_t count = stream.ReadCount(4);
  for (std::int32_t i = 0; i < count; ++i) {
    auto package = std::make_unique<CExtensionPackage>();
    if (!package->Read(stream)) {
      // Packages read before the failure are discarded too, so the list is never partial.
      g_packages.clear();
      return false;
    }
    g_packages.push_back(std::move(package));
  }
  return true;
}

const std::vector<std::unique_ptr<CExtensionPackage>>& ExtensionPackages() { return g_packages; }
