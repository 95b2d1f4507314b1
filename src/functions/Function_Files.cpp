// The file functions: text files, binary files, files and folders, searching
// a folder, file names, and the included files of the game. Every name from
// game code passes through the path resolver before it is opened, written or
// looked for; secure mode looks at the name as the game gave it. Files are
// opened with "e" (close on exec), so programs the game starts never inherit
// them.
#include "functions/Function_Files.h"

#include <array>
#include <cstdio>
#include <string>
#include <vector>

#include "code/Code_Arguments.h"
#include "code/Code_Error.h"
#include "code/Code_Function.h"
#include "data/Included_File.h"
#include "functions/Function_Families.h"
#include "platform/Platform_Files.h"
#include "platform/Platform_Path.h"
#include "platform/Platform_System.h"

// Declares a handler with the registry's signature: the calling instance, an unnamed second
// instance and argument count, the result and the arguments. The attributes keep handlers that use
// only some of these from raising warnings.
#define FN(name)                                                                                \
  void name([[maybe_unused]] CInstance* self, CInstance*, int, [[maybe_unused]] RValue& result, \
            [[maybe_unused]] RValue* args)

namespace {

constexpr int kFileSlots = 33;  // 1..32 for the functions with an id; 0 the single text file
// Reported by both the text and the binary open functions when slots 1 to 32 of their table are
// all taken.
constexpr const char* kMaximum = "Cannot open another file (maximum exceeded).";

void Error(std::string_view message) { ReportActionError(message, false); }
// Game code sees truth values as the reals 1 and 0.
void Bool(RValue& r, bool b) { r.SetReal(b ? 1 : 0); }

// ---- Text files ----

enum TextMode { kClosed = 0, kReading = 1, kWriting = 2 };

// A text file open for reading holds the whole file and a read position;
// one open for writing holds the stream, flushed after every write.
struct RTextFile {
  // A slot is free exactly when its mode is kClosed. Reading slots use only data and pos; writing
  // slots use only out.
  TextMode mode = kClosed;
  std::string data;
  std::size_t pos = 0;
  std::FILE* out = nullptr;

  // Precondition: pos lies inside data, so every caller tests Eof first.
  bool AtLineEnd() const { return data[pos] == '\r' || data[pos] == '\n'; }
  bool Eof() const { return pos >= data.size(); }
};

// A function-local static, built on first use, so slots keep their state for the whole run. Slot 0
// belongs to the single text file of the file_ functions.
std::array<RTextFile, kFileSlots>& TextFiles() {
  static std::array<RTextFile, kFileSlots> files;
  return files;
}

// The slot is reset to closed whatever fclose reports. A reading slot holds no stream, so closing
// it, or closing an already closed slot, returns true.
bool CloseText(RTextFile& file) {
  bool ok = true;
  if (file.out) ok = std::fclose(file.out) == 0;
  file = RTextFile();
  return ok;
}

// The lowest closed slot from 1, or -1.
template <typename Table, typename IsOpen>
int FreeSlot(const Table& table, IsOpen is_open) {
  // Starting at 1 keeps slot 0 away from the id functions. With slots 1 and 3 open, the next open
  // gets 2.
  for (int i = 1; i < kFileSlots; ++i)
    if (!is_open(table[static_cast<std::size_t>(i)])) return i;
  return -1;
}

// Opens `file` for reading. False without a message when the file does not
// exist; false with `failure` reported when it cannot be read.
bool OpenTextRead(RTextFile& file, const std::string& name, const char* failure) {
  // Existence is tested on the resolved path, so a missing file gives -1 from the open with no
  // message.
  const std::string path = PlatformResolvePath(name);
  if (!PlatformIsFile(path)) return false;
  std::vector<std::uint8_t> bytes;
  if (!PlatformReadFile(path, bytes)) {
    Error(failure);
    return false;
  }
  // The bytes are copied unchanged, so NUL and every other byte value stay in the text.
  file.data.assign(bytes.begin(), bytes.end());
  file.pos = 0;
  file.mode = kReading;
  return true;
}

bool OpenTextWrite(RTextFile& file, const std::string& name, bool append) {
  // Secure mode refuses any name holding a path separator, so only bare names can be written or
  // appended to. Reading has no such check.
  if (SecureMode() && HasPathSeparator(name)) {
    Error((append ? "In secure mode you cannot append to file "
                  : "In secure mode you cannot write file ") +
          name);
    return false;
  }
  // Binary mode writes line ends exactly as given. "w" empties an existing file and "a" adds at
  // its end; both create a missing file.
  file.out = std::fopen(PlatformResolvePath(name).c_str(), append ? "abe" : "wbe");
  if (!file.out) {
    Error(append ? "Error opening file for appending." : "Error opening file for writing.");
    return false;
  }
  // The mode is set only on success, so a failed open leaves the slot closed.
  file.mode = kWriting;
  return true;
}

// The rest of the current line, without its end; the position stays at the
// line end.
std::string ReadLineRest(RTextFile& file) {
  // Example: on "ab\r\ncd" from 0 this returns "ab" and leaves pos at 2. A second call then
  // returns "" until a readln moves past the line end.
  const std::size_t start = file.pos;
  while (!file.Eof() && !file.AtLineEnd()) ++file.pos;
  return file.data.substr(start, file.pos - start);
}

// Moves past the next line end: CR LF, a lone CR or a lone LF.
void SkipLine(RTextFile& file) {
  while (!file.Eof() && !file.AtLineEnd()) ++file.pos;
  if (file.Eof()) return;
  // Example: in "ab\r\ncd" from 2, the CR LF pair is taken as one end and pos becomes 4. A lone CR
  // or LF advances by one.
  if (file.data[file.pos] == '\r' && file.pos + 1 < file.data.size() &&
      file.data[file.pos + 1] == '\n')
    ++file.pos;
  ++file.pos;
}

// A decimal number as the whole token: a sign, digits with at most one ".",
// and an exponent "e" or "E" with an optional sign and digits.
bool ParseNumber(std::string_view token, double& value) {
  std::size_t i = 0;
  if (i < token.size() && (token[i] == '+' || token[i] == '-')) ++i;
  std::size_t digits = 0;
  while (i < token.size() && token[i] >= '0' && token[i] <= '9') ++i, ++digits;
  if (i < token.size() && token[i] == '.') {
    ++i;
    while (i < token.size() && token[i] >= '0' && token[i] <= '9') ++i, ++digits;
  }
  // The mantissa needs at least one digit on either side of the point: ".5" and "5." pass, while
  // "." and "+" fail.
  if (digits == 0) return false;
  if (i < token.size() && (token[i] == 'e' || token[i] == 'E')) {
    ++i;
    if (i < token.size() && (token[i] == '+' || token[i] == '-')) ++i;
    std::size_t exponent_digits = 0;
    while (i < token.size() && token[i] >= '0' && token[i] <= '9') ++i, ++exponent_digits;
    // An "e" without digits fails, so "1e" and "1e+" are not numbers.
    if (exponent_digits == 0) return false;
  }
  // Anything left over fails the token: "1.2.3" stops at the second point and "12abc" stops at the
  // "a".
  if (i != token.size()) return false;
  // Only validated text reaches strtod. Example: "-1.5e3" counts two mantissa digits and one
  // exponent digit, and gives -1500.
  value = std::strtod(std::string(token).c_str(), nullptr);
  return true;
}

// Skips blanks and line ends, then reads one number; the position stays
// right after it. At the end of the file the value is 0 and nothing fails.
bool ReadReal(RTextFile& file, double& value) {
  // Set first so that both the end of the file and a failed token give 0. Every byte up to the
  // space, control characters included, counts as a blank, so line ends are crossed freely.
  value = 0;
  while (!file.Eof() && static_cast<unsigned char>(file.data[file.pos]) <= ' ') ++file.pos;
  const std::size_t start = file.pos;
  while (!file.Eof() && static_cast<unsigned char>(file.data[file.pos]) > ' ') ++file.pos;
  if (start == file.pos) return true;
  // A bad token is consumed all the same. On "12 x" a first call gives 12, and a second call fails
  // on "x" and leaves the position after it.
  return ParseNumber(std::string_view(file.data).substr(start, file.pos - start), value);
}

// Flushing after each write puts the text in the file at once, so another open of the same file
// sees everything written so far. Returns false when either the write or the flush fails.
bool WriteText(RTextFile& file, std::string_view text) {
  return std::fwrite(text.data(), 1, text.size(), file.out) == text.size() &&
         std::fflush(file.out) == 0;
}

// A blank, then the value in fixed notation with 4 decimals.
std::string RealText(double value) {
  // Leaves room for the widest fixed-notation double, whose integer part alone can run past 300
  // digits.
  char buffer[400];
  // Example: 3.14159 becomes " 3.1416" and -2 becomes " -2.0000".
  std::snprintf(buffer, sizeof buffer, " %.4f", value);
  return buffer;
}

// The slot of a text id (1..32) open in `mode`, or null.
RTextFile* TextSlot(const RValue& id, TextMode mode) {
  // Slot 0 is excluded, so the single text file cannot be reached by id. A slot open in the other
  // mode counts as not open.
  const std::int64_t slot = ArgInt64(id);
  if (slot < 1 || slot >= kFileSlots) return nullptr;
  RTextFile& file = TextFiles()[static_cast<std::size_t>(slot)];
  return file.mode == mode ? &file : nullptr;
}

int OpenTextSlot(const std::string& name, TextMode mode, bool append) {
  const int slot = FreeSlot(TextFiles(), [](const RTextFile& f) { return f.mode != kClosed; });
  if (slot < 0) {
    Error(kMaximum);
    return -1;
  }
  RTextFile& file = TextFiles()[static_cast<std::size_t>(slot)];
  const bool ok = mode == kReading ? OpenTextRead(file, name, "Error opening file for reading.")
                                   : OpenTextWrite(file, name, append);
  // A failed open gives -1 and leaves the slot free, because the open helpers set the mode only on
  // success.
  return ok ? slot : -1;
}

// ---- Binary files ----

struct RBinaryFile {
  // Null marks a free slot; both BinarySlot and FreeSlot test it.
  std::FILE* file = nullptr;
  std::string name;  // as the game gave it
  std::string path;  // resolved
};

std::array<RBinaryFile, kFileSlots>& BinaryFiles() {
  static std::array<RBinaryFile, kFileSlots> files;
  return files;
}

RBinaryFile* BinarySlot(const RValue& id) {
  const std::int64_t slot = ArgInt64(id);
  if (slot < 1 || slot >= kFileSlots) return nullptr;
  RBinaryFile& file = BinaryFiles()[static_cast<std::size_t>(slot)];
  return file.file ? &file : nullptr;
}

// Works like BinarySlot, but also reports the error shared by the seek, size, position, read and
// write handlers.
RBinaryFile* OpenedBinary(const RValue& id) {
  RBinaryFile* file = BinarySlot(id);
  if (!file) Error("File is not opened.");
  return file;
}

// Reading and writing share one position; the stream needs a seek between
// the two.
void Settle(std::FILE* f) { std::fseek(f, 0, SEEK_CUR); }

// ---- Folder search ----

struct RSearch {
  // Set by file_find_first and cleared by file_find_close. While it is false, every lookup returns
  // the empty string.
  bool active = false;
  // The matches are taken all at once when the search starts, so files added or removed later do
  // not change them.
  std::vector<std::string> names;
  std::size_t next = 0;
};

RSearch& Search() {
  static RSearch search;
  return search;
}

std::string NextFound() {
  RSearch& search = Search();
  // An exhausted or closed search gives the empty string, which is how game code learns that the
  // list is done.
  if (!search.active || search.next >= search.names.size()) return {};
  return search.names[search.next++];
}

// An owned copy of a string argument, for names that are resolved, stored or joined into messages.
std::string Name(const RValue& v) { return std::string(ArgString(v)); }

// ---- File names, in the game's own forms: "\", "/" and the drive's ":" all
// end a folder part. ----

std::size_t LastDelimiter(std::string_view name) { return name.find_last_of("\\/:"); }

// The last dot counts only when it comes after the last delimiter. "a.b.c" gives 3, while
// "dir.d\file" gives npos because its dot comes before the "\" at 5.
std::size_t ExtensionStart(std::string_view name) {
  const std::size_t dot = name.rfind('.');
  const std::size_t delimiter = LastDelimiter(name);
  if (dot == std::string_view::npos || (delimiter != std::string_view::npos && dot < delimiter))
    return std::string_view::npos;
  return dot;
}

bool IsDelimiter(char c) { return c == '\\' || c == '/' || c == ':'; }

// Example: "C:\a\b.txt" gives "b.txt", and a name ending in a delimiter gives the empty string.
std::string FileNameName(std::string_view name) {
  const std::size_t d = LastDelimiter(name);
  return std::string(d == std::string_view::npos ? name : name.substr(d + 1));
}

// Example: "C:\a\b.txt" gives "C:\a\" with the delimiter kept, and a bare name gives the empty
// string.
std::string FileNamePath(std::string_view name) {
  const std::size_t d = LastDelimiter(name);
  return d == std::string_view::npos ? std::string() : std::string(name.substr(0, d + 1));
}

// Example: "C:\a\b.txt" gives "C:\a". In "C:\b.txt" the character before "\" is ":", so "C:\" is
// kept; "C:b" keeps "C:" and "\b" keeps "\".
std::string FileNameDir(std::string_view name) {
  std::size_t d = LastDelimiter(name);
  if (d == std::string_view::npos) return {};
  // "C:\" and "\" keep their separator: they name a root.
  if (d > 0 && name[d] != ':' && !IsDelimiter(name[d - 1])) return std::string(name.substr(0, d));
  return std::string(name.substr(0, d + 1));
}

std::string FileNameDrive(std::string_view name) {
  if (name.size() >= 2 && name[1] == ':') return std::string(name.substr(0, 2));
  // A network name: "\\server\share".
  if (name.size() >= 2 && HasPathSeparator(name.substr(0, 1)) &&
      HasPathSeparator(name.substr(1, 1))) {
    // Example: in "\\srv\share\f" the server ends at 5 and the share at 11, giving "\\srv\share".
    // With no later separator the whole name is kept, and "\\\x", whose server is empty, gives the
    // empty string.
    const std::size_t server_end = name.find_first_of("\\/", 2);
    if (server_end == std::string_view::npos || server_end == 2) return {};
    const std::size_t share_end = name.find_first_of("\\/", server_end + 1);
    return std::string(name.substr(0, share_end));
  }
  return {};
}

std::string FileNameExt(std::string_view name) {
  const std::size_t dot = ExtensionStart(name);
  return dot == std::string_view::npos ? std::string() : std::string(name.substr(dot));
}

// Example: ("a.txt", ".bak") gives "a.bak". A name with no extension simply has ext appended, and
// the dot comes from ext.
std::string FileNameChangeExt(std::string_view name, std::string_view ext) {
  const std::size_t dot = ExtensionStart(name);
  return std::string(name.substr(0, dot == std::string_view::npos ? name.size() : dot)) +
         std::string(ext);
}

// ---- Text file handlers ----

FN(F_FileTextOpenRead) { result.SetReal(OpenTextSlot(Name(args[0]), kReading, false)); }
FN(F_FileTextOpenWrite) { result.SetReal(OpenTextSlot(Name(args[0]), kWriting, false)); }
FN(F_FileTextOpenAppend) { result.SetReal(OpenTextSlot(Name(args[0]), kWriting, true)); }

// A slot in range that is already closed is closed again without a message, since CloseText then
// succeeds.
FN(F_FileTextClose) {
  const std::int64_t slot = ArgInt64(args[0]);
  if (slot < 1 || slot >= kFileSlots) {
    Error("Trying to close unexisting text file.");
    return;
  }
  if (!CloseText(TextFiles()[static_cast<std::size_t>(slot)])) Error("Error closing file.");
}

RTextFile* ReadingSlot(const RValue& id) {
  RTextFile* file = TextSlot(id, kReading);
  if (!file) Error("File is not opened for reading.");
  return file;
}

RTextFile* WritingSlot(const RValue& id) {
  RTextFile* file = TextSlot(id, kWriting);
  if (!file) Error("File not opened for writing.");
  return file;
}

FN(F_FileTextReadString) {
  if (RTextFile* file = ReadingSlot(args[0])) result.SetString(RString(ReadLineRest(*file)));
}

FN(F_FileTextReadReal) {
  RTextFile* file = ReadingSlot(args[0]);
  // The result is set even when the token fails, so a bad number reads as 0 after the error.
  double value = 0;
  if (!file) return;
  if (!ReadReal(*file, value)) Error("Error reading real.");
  result.SetReal(value);
}

FN(F_FileTextReadln) {
  if (RTextFile* file = ReadingSlot(args[0])) SkipLine(*file);
}

FN(F_FileTextEof) {
  if (RTextFile* file = ReadingSlot(args[0])) Bool(result, file->Eof());
}

FN(F_FileTextWriteString) {
  if (RTextFile* file = WritingSlot(args[0])) WriteText(*file, ArgString(args[1]));
}

FN(F_FileTextWriteReal) {
  if (RTextFile* file = WritingSlot(args[0])) WriteText(*file, RealText(ArgReal(args[1])));
}

FN(F_FileTextWriteln) {
  // The line end is always CR LF, which SkipLine reads as a single end.
  if (RTextFile* file = WritingSlot(args[0])) WriteText(*file, "\r\n");
}

// ---- The single text file (slot 0) ----

RTextFile& Single() { return TextFiles()[0]; }

FN(F_FileOpenRead) {
  // Any previous single file is closed first without reporting a close failure, so a failed open
  // leaves the single file closed.
  CloseText(Single());
  OpenTextRead(Single(), Name(args[0]), "Error opening file for reading.");
}
FN(F_FileOpenWrite) {
  CloseText(Single());
  OpenTextWrite(Single(), Name(args[0]), false);
}
FN(F_FileOpenAppend) {
  CloseText(Single());
  OpenTextWrite(Single(), Name(args[0]), true);
}
FN(F_FileClose) {
  if (!CloseText(Single())) Error("Error closing file.");
}

RTextFile* SingleReading() {
  if (Single().mode == kReading) return &Single();
  Error("File not opened for reading.");
  return nullptr;
}

RTextFile* SingleWriting() {
  if (Single().mode == kWriting) return &Single();
  Error("File not opened for writing.");
  return nullptr;
}

FN(F_FileReadString) {
  if (RTextFile* file = SingleReading()) result.SetString(RString(ReadLineRest(*file)));
}
FN(F_FileReadReal) {
  RTextFile* file = SingleReading();
  double value = 0;
  if (!file) return;
  if (!ReadReal(*file, value)) Error("Error reading read.");
  result.SetReal(value);
}
FN(F_FileReadln) {
  if (RTextFile* file = SingleReading()) SkipLine(*file);
}
FN(F_FileEof) {
  if (Single().mode != kReading) {
    Error("File is not opened for reading.");
    return;
  }
  Bool(result, Single().Eof());
}
FN(F_FileWriteString) {
  if (RTextFile* file = SingleWriting()) WriteText(*file, ArgString(args[0]));
}
FN(F_FileWriteReal) {
  if (RTextFile* file = SingleWriting()) WriteText(*file, RealText(ArgReal(args[0])));
}
FN(F_FileWriteln) {
  if (RTextFile* file = SingleWriting()) WriteText(*file, "\r\n");
}

// ---- Binary file handlers ----

FN(F_FileBinOpen) {
  // Stays -1 until the open succeeds, so every error path returns it.
  result.SetReal(-1);
  const int slot = FreeSlot(BinaryFiles(), [](const RBinaryFile& f) { return f.file != nullptr; });
  if (slot < 0) {
    Error(kMaximum);
    return;
  }
  const std::string name = Name(args[0]);
  // Mode 0 opens for reading; any other value opens for reading and writing.
  const std::int32_t mode = ArgInt32(args[1]);
  const bool separator = HasPathSeparator(name);
  // In secure mode, reading by any name is allowed, but writing needs a bare name.
  if (SecureMode() && mode != 0 && separator) {
    Error("In secure mode you cannot write file " + name);
    return;
  }
  const std::string path = PlatformResolvePath(name);
  const bool exists = PlatformIsFile(path);
  // A missing file is created (an open for reading then reads it empty),
  // except that secure mode never creates one outside the current folder.
  std::FILE* f = nullptr;
  if (exists)
    f = std::fopen(path.c_str(), mode == 0 ? "rbe" : "r+be");
  else if (!(SecureMode() && separator))
    f = std::fopen(path.c_str(), "w+be");
  // A file just created for mode 0 is reopened read-only. If freopen fails, it has already closed
  // the stream and f becomes null.
  if (f && !exists && mode == 0) f = std::freopen(path.c_str(), "rbe", f);
  if (!f) {
    Error("Error opening binary file.");
    return;
  }
  // The given name is kept for later secure-mode checks, and the resolved path is kept for
  // reopening.
  BinaryFiles()[static_cast<std::size_t>(slot)] = RBinaryFile{f, name, path};
  result.SetReal(slot);
}

FN(F_FileBinRewrite) {
  RBinaryFile* file = BinarySlot(args[0]);
  if (!file) {
    Error("Trying to rewrite unopened file.");
    return;
  }
  // A file opened for reading in secure mode may not be emptied from outside
  // the current folder either.
  if (SecureMode() && HasPathSeparator(file->name)) {
    Error("In secure mode you cannot write file " + file->name);
    return;
  }
  // "w+" empties the file and keeps it open for both reading and writing, whatever mode it was
  // first opened with.
  file->file = std::freopen(file->path.c_str(), "w+be", file->file);
  // freopen has closed the old stream even when it fails, so the slot is cleared rather than left
  // holding that pointer.
  if (!file->file) {
    Error("Error rewriting file.");
    *file = RBinaryFile();
  }
}

FN(F_FileBinClose) {
  RBinaryFile* file = BinarySlot(args[0]);
  if (!file) {
    Error("Trying to close unopened file.");
    return;
  }
  // The slot is cleared whatever fclose reports, since the stream cannot be used after the call
  // either way.
  const bool ok = std::fclose(file->file) == 0;
  *file = RBinaryFile();
  if (!ok) Error("Error closing file.");
}

FN(F_FileBinSeek) {
  RBinaryFile* file = OpenedBinary(args[0]);
  if (!file) return;
  const std::int64_t pos = ArgInt64(args[1]);
  // Negative positions are refused. The value is narrowed to long for fseek, and fseek accepts
  // positions past the end.
  if (pos < 0 || std::fseek(file->file, static_cast<long>(pos), SEEK_SET) != 0)
    Error("Error seeking.");
}

FN(F_FileBinSize) {
  RBinaryFile* file = OpenedBinary(args[0]);
  if (!file) return;
  // The position is saved and restored, so asking for the size does not move the file. At position
  // 10 in a 100-byte file, the result is 100 and the position stays at 10.
  const long here = std::ftell(file->file);
  if (here < 0 || std::fseek(file->file, 0, SEEK_END) != 0) {
    Error("Error retrieving file size.");
    return;
  }
  const long size = std::ftell(file->file);
  std::fseek(file->file, here, SEEK_SET);
  result.SetReal(static_cast<double>(size));
}

FN(F_FileBinPosition) {
  RBinaryFile* file = OpenedBinary(args[0]);
  if (!file) return;
  const long here = std::ftell(file->file);
  if (here < 0) {
    Error("Error retrieving file size.");
    return;
  }
  result.SetReal(static_cast<double>(here));
}

FN(F_FileBinReadByte) {
  RBinaryFile* file = OpenedBinary(args[0]);
  if (!file) return;
  // Needed when the previous operation on this update stream was a write.
  Settle(file->file);
  const int byte = std::fgetc(file->file);
  if (byte == EOF) {
    // The end and error flags are cleared so that they do not hold up later reads and writes.
    std::clearerr(file->file);
    Error("Error reading byte.");
    return;
  }
  result.SetReal(byte);
}

FN(F_FileBinWriteByte) {
  RBinaryFile* file = OpenedBinary(args[0]);
  if (!file) return;
  Settle(file->file);
  // Only the low 8 bits are written: 256 writes 0 and -1 writes 255.
  const auto byte = static_cast<unsigned char>(ArgInt64(args[1]) & 0xFF);
  // Flushed at once, like the text files, so the byte is in the file before the next call.
  if (std::fputc(byte, file->file) == EOF || std::fflush(file->file) != 0) {
    std::clearerr(file->file);
    Error("Error writing byte.");
  }
}

// ---- Files and folders ----

FN(F_FileExists) { Bool(result, PlatformIsFile(PlatformResolvePath(ArgString(args[0])))); }
FN(F_DirectoryExists) {
  Bool(result, PlatformIsDirectory(PlatformResolvePath(ArgString(args[0]))));
}

FN(F_FileDelete) {
  const std::string name = Name(args[0]);
  // As with writing, secure mode allows only bare names for deleting, renaming, copying and
  // creating folders.
  if (SecureMode() && HasPathSeparator(name)) {
    Error("In Secure mode you cannot delete file " + name);
    return;
  }
  PlatformDeleteFile(PlatformResolvePath(name));
}

FN(F_FileRename) {
  const std::string from = Name(args[0]), to = Name(args[1]);
  if (SecureMode() && (HasPathSeparator(from) || HasPathSeparator(to))) {
    Error("In Secure mode you cannot rename file " + from + " into " + to);
    return;
  }
  PlatformRenameFile(PlatformResolvePath(from), PlatformResolvePath(to));
}

FN(F_FileCopy) {
  const std::string from = Name(args[0]), to = Name(args[1]);
  if (SecureMode() && (HasPathSeparator(from) || HasPathSeparator(to))) {
    Error("In Secure mode you cannot copy file " + from + " to " + to);
    return;
  }
  PlatformCopyFile(PlatformResolvePath(from), PlatformResolvePath(to));
}

FN(F_DirectoryCreate) {
  const std::string name = Name(args[0]);
  if (SecureMode() && HasPathSeparator(name)) {
    Error("In Secure mode you cannot create directory " + name);
    return;
  }
  PlatformCreateDirectories(PlatformResolvePath(name));
}

FN(F_FileFindFirst) {
  RSearch& search = Search();
  // A new search discards the previous one, so only one search is ever in progress.
  search = RSearch();
  // The pattern and the attribute mask go to the platform as given, without passing through the
  // path resolver.
  search.names = PlatformFindFiles(ArgString(args[0]), ArgInt32(args[1]));
  search.active = true;
  result.SetString(RString(NextFound()));
}
FN(F_FileFindNext) { result.SetString(RString(NextFound())); }
FN(F_FileFindClose) { Search() = RSearch(); }

FN(F_FileAttributes) {
  const int bits = PlatformFileAttributes(PlatformResolvePath(ArgString(args[0])));
  // Gives -1 when the platform reports failure, otherwise 1 when any of the asked bits is set.
  // Bits 0x30 give 1 with mask 0x10 and 0 with mask 0x01.
  result.SetReal(bits < 0 ? -1 : (bits & ArgInt32(args[1])) != 0 ? 1 : 0);
}

FN(F_FilenameName) { result.SetString(RString(FileNameName(ArgString(args[0])))); }
FN(F_FilenamePath) { result.SetString(RString(FileNamePath(ArgString(args[0])))); }
FN(F_FilenameDir) { result.SetString(RString(FileNameDir(ArgString(args[0])))); }
FN(F_FilenameDrive) { result.SetString(RString(FileNameDrive(ArgString(args[0])))); }
FN(F_FilenameExt) { result.SetString(RString(FileNameExt(ArgString(args[0])))); }
FN(F_FilenameChangeExt) {
  result.SetString(RString(FileNameChangeExt(ArgString(args[0]), ArgString(args[1]))));
}

// ---- Included files ----

FN(F_ExportIncludeFile) {
  // The name is looked up among the game's included files, and a name that matches none gives a
  // null entry.
  CDataFile* file = IncludedFile(IncludedFileIndex(ArgString(args[0])));
  if (!file) {
    Error("Trying to export non-existing file.");
    return;
  }
  // Secure mode and the error reporter are passed down, so the export decides what secure mode
  // forbids and reports its own errors.
  Bool(result, ExportIncludedFile(*file, SecureMode(), &Error));
}
FN(F_ExportIncludeFileLocation) {
  // Secure mode refuses this outright, because the target is a path of the game's choosing.
  if (SecureMode()) {
    Error("In secure mode you cannot export a file to a location.");
    return;
  }
  CDataFile* file = IncludedFile(IncludedFileIndex(ArgString(args[0])));
  if (!file) {
    Error("Trying to export non-existing file.");
    return;
  }
  Bool(result, ExportIncludedFileTo(*file, PlatformResolvePath(ArgString(args[1]))));
}
FN(F_DiscardIncludeFile) {
  CDataFile* file = IncludedFile(IncludedFileIndex(ArgString(args[0])));
  if (!file) {
    Error("Trying to discard non-existing file.");
    return;
  }
  FreeIncludedFileData(*file);
}

}  // namespace

// The order of these calls fixes each function's identifier within the family. Each handler reads
// exactly as many arguments as the count given with it.
void RegisterFileFunctions() {
  RegisterFunction("file_text_open_read", &F_FileTextOpenRead, 1);
  RegisterFunction("file_text_open_write", &F_FileTextOpenWrite, 1);
  RegisterFunction("file_text_open_append", &F_FileTextOpenAppend, 1);
  RegisterFunction("file_text_close", &F_FileTextClose, 1);
  RegisterFunction("file_text_read_string", &F_FileTextReadString, 1);
  RegisterFunction("file_text_read_real", &F_FileTextReadReal, 1);
  RegisterFunction("file_text_readln", &F_FileTextReadln, 1);
  RegisterFunction("file_text_eof", &F_FileTextEof, 1);
  RegisterFunction("file_text_write_string", &F_FileTextWriteString, 2);
  RegisterFunction("file_text_write_real", &F_FileTextWriteReal, 2);
  RegisterFunction("file_text_writeln", &F_FileTextWriteln, 1);
  RegisterFunction("file_open_read", &F_FileOpenRead, 1);
  RegisterFunction("file_open_write", &F_FileOpenWrite, 1);
  RegisterFunction("file_open_append", &F_FileOpenAppend, 1);
  RegisterFunction("file_close", &F_FileClose, 0);
  RegisterFunction("file_read_string", &F_FileReadString, 0);
  RegisterFunction("file_read_real", &F_FileReadReal, 0);
  RegisterFunction("file_readln", &F_FileReadln, 0);
  RegisterFunction("file_eof", &F_FileEof, 0);
  RegisterFunction("file_write_string", &F_FileWriteString, 1);
  RegisterFunction("file_write_real", &F_FileWriteReal, 1);
  RegisterFunction("file_writeln", &F_FileWriteln, 0);
  RegisterFunction("file_bin_open", &F_FileBinOpen, 2);
  RegisterFunction("file_bin_rewrite", &F_FileBinRewrite, 1);
  RegisterFunction("file_bin_close", &F_FileBinClose, 1);
  RegisterFunction("file_bin_seek", &F_FileBinSeek, 2);
  RegisterFunction("file_bin_size", &F_FileBinSize, 1);
  RegisterFunction("file_bin_position", &F_FileBinPosition, 1);
  RegisterFunction("file_bin_read_byte", &F_FileBinReadByte, 1);
  RegisterFunction("file_bin_write_byte", &F_FileBinWriteByte, 2);
  RegisterFunction("file_exists", &F_FileExists, 1);
  RegisterFunction("file_delete", &F_FileDelete, 1);
  RegisterFunction("file_rename", &F_FileRename, 2);
  RegisterFunction("file_copy", &F_FileCopy, 2);
  RegisterFunction("directory_exists", &F_DirectoryExists, 1);
  RegisterFunction("directory_create", &F_DirectoryCreate, 1);
  RegisterFunction("file_find_first", &F_FileFindFirst, 2);
  RegisterFunction("file_find_next", &F_FileFindNext, 0);
  RegisterFunction("file_find_close", &F_FileFindClose, 0);
  RegisterFunction("file_attributes", &F_FileAttributes, 2);
  RegisterFunction("filename_name", &F_FilenameName, 1);
  RegisterFunction("filename_path", &F_FilenamePath, 1);
  RegisterFunction("filename_dir", &F_FilenameDir, 1);
  RegisterFunction("filename_drive", &F_FilenameDrive, 1);
  RegisterFunction("filename_ext", &F_FilenameExt, 1);
  RegisterFunction("filename_change_ext", &F_FilenameChangeExt, 2);
  RegisterFunction("export_include_file", &F_ExportIncludeFile, 1);
  RegisterFunction("export_include_file_location", &F_ExportIncludeFileLocation, 2);
  RegisterFunction("discard_include_file", &F_DiscardIncludeFile, 1);
}
