#include "platform/Platform_Path.h"

#include <dirent.h>

#include "platform/Platform_System.h"

namespace {

// The entry of the folder that equals name ignoring case; the first in byte
// order when several do, so that the answer does not depend on the order in
// which the file system lists them. Empty when none does or the folder cannot
// be read.
std::string FindIgnoringCase(const std::string& folder, std::string_view name) {
  DIR* dir = opendir(folder.c_str());
  if (!dir) return {};
  std::string found;
  while (const dirent* entry = readdir(dir)) {
    const std::string_view entry_name = entry->d_name;
    if (entry_name == "." || entry_name == "..") continue;
    if (PlatformEqualIgnoringCase(entry_name, name) && (found.empty() || entry_name < found))
      found = entry_name;
  }
  closedir(dir);
  return found;
}

}  // namespace

std::string PlatformResolvePath(std::string_view name) {
  std::string path(name);
  for (char& c : path)
    if (c == '\\') c = '/';
  if (path.empty() || PlatformFileExists(path)) return path;

  // Separators are copied as they stand; each component is replaced by the
  // spelling found in the folder resolved so far.
  std::string resolved;
  resolved.reserve(path.size());
  bool looking = true;
  std::size_t pos = 0;
  while (pos < path.size()) {
    if (path[pos] == '/') {
      resolved += '/';
      ++pos;
      continue;
    }
    std::size_t end = path.find('/', pos);
    if (end == std::string::npos) end = path.size();
    const std::string_view component(path.data() + pos, end - pos);
    pos = end;
    if (!looking || component == "." || component == ".." ||
        PlatformFileExists(resolved + std::string(component))) {
      resolved += component;
      continue;
    }
    const std::string match = FindIgnoringCase(resolved.empty() ? "." : resolved, component);
    // Nothing deeper can exist under a component that matches nothing.
    looking = !match.empty();
    resolved += looking ? std::string_view(match) : component;
  }
  return resolved;
}
