// Extension packages and included files of a project.
//
//   "extension_packages": [{"name": "Example", "folder": "example", "files": [
//     {"file": "encore_example.dll", "source": "lib/encore_example.so",
//      "kind": "library" | "code" | "empty" | "other",
//      "init": "name", "final": "name",
//      "functions": [{"name": "example_add", "external": "example_add",
//                     "arguments": ["real", "string"] | "any", "result": "real" | "string",
//                     "convention": "cdecl" | "stdcall", "id": 3}],
//      "constants": {"NAME": "value"}}]}]
//   "included_files": [{"file": "data/level.txt", "source": "files/level.txt",
//     "export": "none" | "temp" | "working" | "folder", "folder": "...",
//     "overwrite": false, "free_after_export": true, "remove_at_end": true}]
//
// A file's "source" is read from the project folder (default: the file name
// under extensions/<package>/ or included/); function ids count up from 0
// over the whole project unless given.
#include <fstream>
#include <iterator>
#include <string>

#include "pack/Pack_Extension.h"
#include "pack/Pack_Included.h"
#include "pack/Project_Reader.h"
#include "platform/Platform_Temp.h"

namespace {

// Reports failure when the path is not a regular file; otherwise the whole file is read in binary.
// It counts as read if the stream is still good or stopped at end of file.
bool ReadBytes(const std::string& path, std::vector<std::uint8_t>& out) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) return false;
  std::ifstream in(path, std::ios::binary);
  out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return static_cast<bool>(in) || in.eof();
}

// Index of `word` in `words`, or -1.
template <std::size_t N>
int WordIndex(const std::string& word, const char* const (&words)[N]) {
  for (std::size_t i = 0; i < N; ++i)
    if (word == words[i]) return static_cast<int>(i);
  return -1;
}

}  // namespace

// An absent key adds nothing, and a value that is not a list gives one error. Every package
// object, even one with errors, is still handed to AddExtensionPackage at the end of its loop
// pass.
void ProjectReader::ReadExtensionPackages() {
  if (!Has(manifest_, "extension_packages")) return;
  const Json& list = manifest_["extension_packages"];
  if (!list.is_array()) {
    Error("extension_packages", "expected a list ([...])");
    return;
  }
  static const char* const kKinds[] = {"library", "code", "empty", "other"};
  // Shared by all packages and files, so functions without an explicit id are numbered across the
  // whole project rather than per file.
  std::int32_t next_id = 0;
  for (std::size_t i = 0; i < list.size(); ++i) {
    const Json& p = list[i];
    const std::string where = "extension_packages[" + std::to_string(i) + "]";
    if (!IsObject(p, where)) continue;
    CheckKeys(p, {"name", "folder", "files"}, where);
    PackExtensionPackage package;
    package.name = Text(p, "name", "", where);
    package.folder_name = Text(p, "folder", package.name, where);
    if (!IsPlainRelativePath(package.folder_name))
      Error(where + ".folder", "expected a plain relative folder name");
    if (Has(p, "files") && p["files"].is_array()) {
      const Json& files = p["files"];
      for (std::size_t k = 0; k < files.size(); ++k) {
        const Json& f = files[k];
        const std::string fwhere = where + ".files[" + std::to_string(k) + "]";
        if (!IsObject(f, fwhere)) continue;
        CheckKeys(f, {"file", "source", "kind", "init", "final", "functions", "constants"}, fwhere);
        PackExtensionFile file;
        file.file_name = Text(f, "file", "", fwhere);
        const std::string kind = Text(f, "kind", "other", fwhere);
        // Adding 1 makes library 1, code 2, empty 3 and other 4, so an unknown word, index -1,
        // becomes 0.
        file.kind = WordIndex(kind, kKinds) + 1;
        if (file.kind == 0) {
          Error(fwhere + ".kind", "\"" + kind + "\" is not one of library, code, empty, other");
          // After reporting the unknown word, the file falls back to the same kind as the default,
          // "other".
          file.kind = 4;
        }
        // Kind 3 ("empty") is the only kind that skips the name check here and the source read
        // below.
        if (file.kind != 3 && !IsPlainRelativePath(file.file_name))
          Error(fwhere + ".file", "expected a plain relative file name");
        file.init_name = Text(f, "init", "", fwhere);
        file.final_name = Text(f, "final", "", fwhere);
        if (file.kind != 3) {
          const std::string source =
              Text(f, "source", "extensions/" + package.name + "/" + file.file_name, fwhere);
          // A missing source is reported but the file is still packed, with whatever ReadBytes
          // left in contents.
          if (!ReadBytes(PathOf(source), file.contents))
            Error(fwhere + ".source", "missing file \"" + source + "\"");
          // The runner splits a code file at carriage returns: lines that end
          // in a bare line feed get one.
          if (file.kind == 2) {
            std::vector<std::uint8_t> lines;
            for (std::size_t b = 0; b < file.contents.size(); ++b) {
              // "a\nb\r\n" becomes "a\r\nb\r\n": only bare line feeds gain a carriage return. The
              // b == 0 test keeps the look-back inside the buffer.
              if (file.contents[b] == '\n' && (b == 0 || file.contents[b - 1] != '\r'))
                lines.push_back('\r');
              lines.push_back(file.contents[b]);
            }
            file.contents = std::move(lines);
          }
        }
        if (Has(f, "functions") && f["functions"].is_array()) {
          const Json& functions = f["functions"];
          for (std::size_t n = 0; n < functions.size(); ++n) {
            const Json& fn = functions[n];
            const std::string nwhere = fwhere + ".functions[" + std::to_string(n) + "]";
            if (!IsObject(fn, nwhere)) continue;
            CheckKeys(fn, {"name", "external", "arguments", "result", "convention", "id"}, nwhere);
            PackExtensionFunction function;
            function.name = Text(fn, "name", "", nwhere);
            function.external_name = Text(fn, "external", function.name, nwhere);
            // The running counter is only the default; an explicit "id" overrides it.
            function.id = Int(fn, "id", next_id, nwhere);
            // The counter moves past both the highest id seen and the last default. With next_id
            // 5, a function with "id": 10 makes the next default 11. An explicit "id": 2 still
            // moves the counter to 6.
            next_id = std::max(next_id, function.id) + 1;
            // A negative id is reported but kept. Because of the max above, it still advances the
            // counter by one.
            if (function.id < 0) Error(nwhere + ".id", "expected a whole number of at least 0");
            const std::string convention = Text(fn, "convention", "cdecl", nwhere);
            // Any text other than "stdcall", including a misspelling, silently gives 12 with no
            // error.
            function.convention = convention == "stdcall" ? 11 : 12;
            const std::string result = Text(fn, "result", "real", nwhere);
            // Only the exact word "string" gives 1; every other value is treated as real (2).
            function.result_type = result == "string" ? 1 : 2;
            if (Has(fn, "arguments") && fn["arguments"].is_string() &&
                fn["arguments"].get<std::string>() == "any") {
              // -1 marks a variable argument count. If "arguments" is neither "any" nor a list,
              // argc is left as the struct set it.
              function.argc = -1;
            } else if (Has(fn, "arguments") && fn["arguments"].is_array()) {
              const Json& args = fn["arguments"];
              if (args.size() > 16) Error(nwhere + ".arguments", "at most 16 arguments");
              // More than 16 arguments is reported, and only the first 16 are kept, so
              // argument_types is never indexed past 16.
              function.argc = static_cast<std::int32_t>(std::min<std::size_t>(args.size(), 16));
              for (std::int32_t a = 0; a < function.argc; ++a)
                function.argument_types[static_cast<std::size_t>(a)] =
                    args[static_cast<std::size_t>(a)].is_string() &&
                            args[static_cast<std::size_t>(a)].get<std::string>() == "string"
                        ? 1
                        : 2;
            }
            // Must come before the move on the next line, which may leave function.name empty.
            extension_functions_.emplace_back(function.name, function.argc);
            file.functions.push_back(std::move(function));
          }
        }
        if (Has(f, "constants") && f["constants"].is_object())
          for (const auto& [name, value] : f["constants"].items())
            file.constants.emplace_back(
                name, value.is_string() ? value.get<std::string>() : value.dump());
        package.files.push_back(std::move(file));
      }
    }
    AddExtensionPackage(game_, package);
  }
}

// Follows the same pattern as the extension packages: an absent key adds nothing, a non-list gives
// one error, and each object is added even when its fields had errors.
void ProjectReader::ReadIncludedFiles() {
  if (!Has(manifest_, "included_files")) return;
  const Json& list = manifest_["included_files"];
  if (!list.is_array()) {
    Error("included_files", "expected a list ([...])");
    return;
  }
  // The position of the word is the stored export mode, from 0 for "none" to 3 for "folder".
  static const char* const kModes[] = {"none", "temp", "working", "folder"};
  for (std::size_t i = 0; i < list.size(); ++i) {
    const Json& j = list[i];
    const std::string where = "included_files[" + std::to_string(i) + "]";
    if (!IsObject(j, where)) continue;
    CheckKeys(
        j,
        {"file", "source", "export", "folder", "overwrite", "free_after_export", "remove_at_end"},
        where);
    PackIncludedFile file;
    file.file_name = Text(j, "file", "", where);
    if (!IsPlainRelativePath(file.file_name))
      Error(where + ".file", "expected a plain relative file name");
    const std::string source = Text(j, "source", "included/" + file.file_name, where);
    // Keeps the path text as written in the manifest, while the bytes are read through PathOf from
    // the project folder.
    file.source_path = source;
    if (!ReadBytes(PathOf(source), file.data))
      Error(where + ".source", "missing file \"" + source + "\"");
    const std::string mode = Text(j, "export", "working", where);
    file.export_mode = WordIndex(mode, kModes);
    if (file.export_mode < 0) {
      Error(where + ".export", "\"" + mode + "\" is not one of none, temp, working, folder");
      // An unknown mode is reported and replaced by 2, which is the same as the "working" default.
      file.export_mode = 2;
    }
    // Read whatever the mode, with an empty default, so it is kept even when the export mode is
    // not "folder".
    file.export_folder = Text(j, "folder", "", where);
    file.overwrite = Bool(j, "overwrite", false, where);
    file.free_after_export = Bool(j, "free_after_export", true, where);
    file.remove_at_end = Bool(j, "remove_at_end", true, where);
    AddIncludedFile(game_, file);
  }
}
