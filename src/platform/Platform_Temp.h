// The run's temporary folder: one folder per run under the system's
// temporary directory, holding the files the game unpacks while it runs
// (the embedded library, extension package files, exported included files,
// sound data). Empty until made; nothing is ever written into or deleted
// from an empty path.
#pragma once

#include <string>
#include <string_view>

// Makes the folder under $TMPDIR, else /tmp, else the current directory,
// with an unpredictable name and owner-only access. False when all three
// fail (the folder then stays empty).
bool MakeTempFolder();
// Removes the folder and its contents (never following links out of it),
// and forgets it. Safe to call more than once.
void RemoveTempFolder();
// The folder's full path without a trailing separator, or empty.
const std::string& TempFolder();
// A name in the folder that does not exist yet: folder + "/a" + a random
// number below 100000 + suffix. Empty when there is no folder.
std::string TempFileName(std::string_view suffix);
// Whether a name from game data can become a file in the temporary folder:
// not empty, no separator of either kind, not "." or "..", no drive form.
bool IsPlainFileName(std::string_view name);
// Whether a name from game data can become a file below a folder: a plain
// relative path whose parts are separated by '/' or '\\', not empty, not
// absolute, without a drive form and without a ".." part.
bool IsPlainRelativePath(std::string_view name);
// The name with every '\\' turned into '/'.
std::string SlashedPath(std::string_view name);
