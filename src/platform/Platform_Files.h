// Files and folders for the game's file functions: existence, deleting,
// renaming, copying, making folders, attributes, searching a folder with a
// wildcard mask, and writing a whole file so that a crash never leaves half
// of it. Every name given here has already passed through
// PlatformResolvePath (Platform_Path.h).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The attribute bits games know (fa_readonly ... fa_archive).
inline constexpr int kFileReadOnly = 1;
inline constexpr int kFileHidden = 2;
inline constexpr int kFileSysFile = 4;
inline constexpr int kFileVolumeId = 8;
inline constexpr int kFileDirectory = 16;
inline constexpr int kFileArchive = 32;

// True for an existing file that is not a folder.
bool PlatformIsFile(const std::string& path);
bool PlatformIsDirectory(const std::string& path);
// Deletes a file (never a folder).
bool PlatformDeleteFile(const std::string& path);
// Deletes the entry only while it is a regular file itself (not a folder,
// not a link to something else).
bool PlatformDeleteRegularFile(const std::string& path);
// Renames a file or folder; never replaces an existing target.
bool PlatformRenameFile(const std::string& from, const std::string& to);
// Copies a file's bytes to target, replacing it; the target is written
// atomically (PlatformWriteFileAtomic).
bool PlatformCopyFile(const std::string& from, const std::string& to);
// Makes the folder and every missing parent; true when it exists afterwards.
bool PlatformCreateDirectories(const std::string& path);
// The attribute bits of a file or folder, or -1 when it does not exist:
// folders have kFileDirectory, other entries kFileArchive, names starting with
// "." (but "." and ".." themselves) kFileHidden, and entries the owner may not
// write kFileReadOnly.
int PlatformFileAttributes(const std::string& path);
// Writes the bytes to a new file beside path and renames it over path, so the
// file holds either its old content or the whole new one.
bool PlatformWriteFileAtomic(const std::string& path, std::string_view bytes);
// For tests: when not negative, the atomic writer's writes fail once this
// many bytes of a file are written, as on a disk that fills up part way, and
// every change of the registry store fails as on a full disk.
inline std::int64_t g_platform_write_fail_after = -1;

// The names (without their folder) in the mask's folder that match its last
// component, sorted by byte order with "." and ".." first. The mask's
// wildcards are '*' (any run of characters) and '?' (any one character),
// matched without regard to ASCII letter case; "*.*" matches every name. An
// entry is listed when its hidden, system, folder and volume bits are all
// among `attributes` (plain files always pass). The mask's folder part is
// resolved as any game file name.
std::vector<std::string> PlatformFindFiles(std::string_view mask, int attributes);
// The wildcard match used by PlatformFindFiles.
bool PlatformWildcardMatch(std::string_view mask, std::string_view name);
