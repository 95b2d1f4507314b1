/*
 * Keeps one temporary folder per run in a file-local path. MakeTempFolder fills that path,
 * TempFolder and TempFileName read it, and RemoveTempFolder deletes the tree and empties the path,
 * so a later MakeTempFolder can make a new folder. The name checks and SlashedPath only examine
 * strings and touch no files.
 */
#include "platform/Platform_Temp.h"

#include <unistd.h>

#include <random>

#include "platform/Platform_System.h"

namespace {

std::string g_temp_folder;

std::string CurrentDirectory() {
  char buffer[4096];
  return getcwd(buffer, sizeof buffer) ? std::string(buffer) : std::string();
}

}  // namespace

bool MakeTempFolder() {
  // A second call keeps the folder already made rather than making another.
  if (!g_temp_folder.empty()) return true;
  // An unset TMPDIR or a failed getcwd gives an empty base, which the loop skips.
  const std::string bases[] = {PlatformGetEnv("TMPDIR"), "/tmp", CurrentDirectory()};
  for (const std::string& base : bases) {
    if (base.empty()) continue;
    g_temp_folder = PlatformMakeTempFolder(base, "zl_ttt_");
    if (!g_temp_folder.empty()) return true;
  }
  return false;
}

void RemoveTempFolder() {
  if (g_temp_folder.empty()) return;
  (void)PlatformRemoveTree(g_temp_folder);
  g_temp_folder.clear();
}

const std::string& TempFolder() { return g_temp_folder; }

std::string TempFileName(std::string_view suffix) {
  if (g_temp_folder.empty()) return {};
  // One generator, seeded once from the system's random source, serves every call.
  static std::mt19937 generator{std::random_device{}()};
  std::uniform_int_distribution<int> number(0, 99999);
  // Give up only when the folder is hopelessly full.
  for (int attempt = 0; attempt < 1000000; ++attempt) {
    std::string name = g_temp_folder + "/a" + std::to_string(number(generator));
    name += suffix;
    // The name is only checked here, not created; the caller makes the file.
    if (!PlatformFileExists(name)) return name;
  }
  return {};
}

std::string SlashedPath(std::string_view name) {
  std::string s(name);
  for (char& c : s)
    if (c == '\\') c = '/';
  return s;
}

bool IsPlainRelativePath(std::string_view name) {
  if (name.empty() || name.find('\0') != std::string_view::npos) return false;
  if (name[0] == '/' || name[0] == '\\') return false;
  // Rejects a drive form such as "C:x".
  if (name.size() >= 2 && name[1] == ':') return false;
  std::size_t start = 0;
  // Walks each part between separators, including an empty last part: for "a/../b" the parts are
  // "a", ".." and "b", and the second rejects the name; "a/" ends with an empty part, which
  // passes.
  while (start <= name.size()) {
    std::size_t end = name.find_first_of("/\\", start);
    if (end == std::string_view::npos) end = name.size();
    if (name.substr(start, end - start) == "..") return false;
    start = end + 1;
  }
  return true;
}

bool IsPlainFileName(std::string_view name) {
  if (name.empty() || name == "." || name == "..") return false;
  if (name.find('/') != std::string_view::npos || name.find('\\') != std::string_view::npos)
    return false;
  if (name.find('\0') != std::string_view::npos) return false;
  // "C:name" names a place on a drive, not a plain file.
  if (name.size() >= 2 && name[1] == ':') return false;
  return true;
}
