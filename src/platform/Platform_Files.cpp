/*
 * File operations on a POSIX file system: tests for files and folders, deletion, renaming without
 * overwriting, copying, creating folders, attributes, atomic writes, wildcard matching and folder
 * listing. A copy reads the whole source and goes through PlatformWriteFileAtomic, which writes a
 * temporary file in the target's folder with WriteAll and renames it over the target. Listing
 * matches each folder entry with PlatformWildcardMatch and then filters it by the bits
 * PlatformFileAttributes gives.
 */
#include "platform/Platform_Files.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "platform/Platform_Path.h"
#include "platform/Platform_System.h"

namespace {

// Loops until every byte is written, retrying partial writes and EINTR. When
// g_platform_write_fail_after is 0 or more, at most that many bytes go out in this call before it
// returns false: a limit of 10 on 25 bytes writes 10, then fails.
bool WriteAll(int fd, const char* data, std::size_t n) {
  std::int64_t allowed = g_platform_write_fail_after;
  while (n > 0) {
    std::size_t piece = n;
    if (allowed >= 0) {
      if (allowed == 0) return false;
      piece = std::min<std::size_t>(n, static_cast<std::size_t>(allowed));
    }
    const ssize_t put = write(fd, data, piece);
    if (put < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (allowed >= 0) allowed -= put;
    data += put;
    n -= static_cast<std::size_t>(put);
  }
  return true;
}

}  // namespace

bool PlatformIsFile(const std::string& path) {
  struct stat st {};
  return !path.empty() && stat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

bool PlatformIsDirectory(const std::string& path) {
  struct stat st {};
  return !path.empty() && stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool PlatformDeleteFile(const std::string& path) {
  return PlatformIsFile(path) && unlink(path.c_str()) == 0;
}

// lstat does not follow links, so a symbolic link (even to a regular file) is left alone; only
// regular files are unlinked.
bool PlatformDeleteRegularFile(const std::string& path) {
  struct stat st {};
  return !path.empty() && lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
         unlink(path.c_str()) == 0;
}

bool PlatformRenameFile(const std::string& from, const std::string& to) {
  if (from.empty() || to.empty()) return false;
  // RENAME_NOREPLACE makes the call fail when `to` already exists, so an existing file is never
  // overwritten here.
  if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
  // A file system without the no-replace rename: look first.
  struct stat st {};
  return errno == EINVAL && lstat(to.c_str(), &st) != 0 && rename(from.c_str(), to.c_str()) == 0;
}

bool PlatformCopyFile(const std::string& from, const std::string& to) {
  std::vector<std::uint8_t> bytes;
  if (!PlatformIsFile(from) || !PlatformReadFile(from, bytes)) return false;
  return PlatformWriteFileAtomic(
      to, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

bool PlatformCreateDirectories(const std::string& path) {
  if (path.empty()) return false;
  // Creates each parent prefix in turn; the search starts at 1 so a leading '/' gives no empty
  // name. "a/b/c" makes "a", then "a/b", then "a/b/c". Errors such as existing folders are
  // ignored; only the final check decides the result.
  for (std::size_t pos = path.find('/', 1); pos != std::string::npos; pos = path.find('/', pos + 1))
    (void)mkdir(path.substr(0, pos).c_str(), 0777);
  (void)mkdir(path.c_str(), 0777);
  return PlatformIsDirectory(path);
}

int PlatformFileAttributes(const std::string& path) {
  struct stat st {};
  if (path.empty() || stat(path.c_str(), &st) != 0) return -1;
  // Anything not a folder is marked archive. A missing owner write bit adds read-only; a name
  // starting with '.' other than "." and ".." adds hidden.
  int bits = S_ISDIR(st.st_mode) ? kFileDirectory : kFileArchive;
  if ((st.st_mode & S_IWUSR) == 0) bits |= kFileReadOnly;
  const std::string base = PlatformBaseName(path);
  if (base.size() > 1 && base[0] == '.' && base != "..") bits |= kFileHidden;
  return bits;
}

bool PlatformWriteFileAtomic(const std::string& path, std::string_view bytes) {
  if (path.empty() || PlatformIsDirectory(path)) return false;
  const std::size_t slash = path.rfind('/');
  const std::string folder =
      slash == std::string::npos ? std::string(".") : path.substr(0, slash + 1);
  // The temporary file sits in the target's folder so the rename stays on one file system:
  // "d/save.dat" gives "d/.encore_XXXXXX", "save.dat" gives "./.encore_XXXXXX".
  std::string temp = folder + (slash == std::string::npos ? "/" : "") + ".encore_XXXXXX";
  const int fd = mkstemp(temp.data());
  if (fd < 0) return false;
  // Keep the permissions of the file being replaced; a new file gets the
  // usual ones.
  struct stat st {};
  const mode_t mode = stat(path.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0644;
  // fsync runs before the rename, so the name only ever points at fully written contents; a failed
  // close also counts as failure.
  bool ok = WriteAll(fd, bytes.data(), bytes.size()) && fchmod(fd, mode) == 0 && fsync(fd) == 0;
  ok = close(fd) == 0 && ok;
  if (ok && rename(temp.c_str(), path.c_str()) == 0) return true;
  unlink(temp.c_str());
  return false;
}

bool PlatformWildcardMatch(std::string_view mask, std::string_view name) {
  if (mask == "*.*" || mask == "*") return true;
  // Iterative matching with one back-tracking point for the last '*'.
  std::size_t m = 0, n = 0, star = std::string_view::npos, after_star = 0;
  while (n < name.size()) {
    if (m < mask.size() && mask[m] == '*') {
      star = m++;
      after_star = n;
    } else if (m < mask.size() &&
               (mask[m] == '?' || PlatformAsciiLower(mask[m]) == PlatformAsciiLower(name[n]))) {
      ++m;
      ++n;
    } else if (star != std::string_view::npos) {
      // After a mismatch, the last '*' takes one more character of the name and matching resumes
      // after it: "*c" against "abc" fails at 'a' and 'b', then matches at 'c'.
      m = star + 1;
      n = ++after_star;
    } else {
      return false;
    }
  }
  while (m < mask.size() && mask[m] == '*') ++m;
  return m == mask.size();
}

std::vector<std::string> PlatformFindFiles(std::string_view mask, int attributes) {
  std::string path(mask);
  for (char& c : path)
    if (c == '\\') c = '/';
  const std::size_t slash = path.rfind('/');
  const std::string pattern = slash == std::string::npos ? path : path.substr(slash + 1);
  std::string folder = slash == std::string::npos ? std::string(".")
                                                  : PlatformResolvePath(path.substr(0, slash + 1));
  if (folder.empty()) folder = "/";
  std::vector<std::string> names;
  // A mask ending in '/' has no pattern and lists nothing.
  if (pattern.empty()) return names;
  DIR* dir = opendir(folder.c_str());
  if (!dir) return names;
  // These are the hidden, system, folder and volume bits the caller did not ask for; an entry with
  // any of them is skipped. Attributes of 0 list plain files only.
  const int excluded = ~attributes & (kFileHidden | kFileSysFile | kFileDirectory | kFileVolumeId);
  while (const dirent* entry = readdir(dir)) {
    const std::string name = entry->d_name;
    if (!PlatformWildcardMatch(pattern, name)) continue;
    const int bits = PlatformFileAttributes(folder + "/" + name);
    if (bits < 0 || (bits & excluded) != 0) continue;
    names.push_back(name);
  }
  closedir(dir);
  // "." and ".." first, as folder listings of games' systems give them.
  const auto rank = [](const std::string& n) { return n == "." ? 0 : n == ".." ? 1 : 2; };
  std::sort(names.begin(), names.end(), [&](const std::string& a, const std::string& b) {
    return rank(a) != rank(b) ? rank(a) < rank(b) : a < b;
  });
  return names;
}
