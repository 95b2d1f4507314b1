// INI files, the registry, the program's parameters and environment, and
// starting other programs; the secure-mode flag kept in the registry.
#include <cmath>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "code/Code_Arguments.h"
#include "code/Code_Error.h"
#include "code/Code_Function.h"
#include "data/Option_Main.h"
#include "data/Option_Run.h"
#include "functions/Function_Families.h"
#include "functions/Function_Files.h"
#include "platform/Platform_Files.h"
#include "platform/Platform_Ini.h"
#include "platform/Platform_Path.h"
#include "platform/Platform_Process.h"
#include "platform/Platform_Registry.h"
#include "platform/Platform_System.h"
#include "run/Run_Main.h"

// Same handler signature as the other function families, so these functions can be passed to
// RegisterFunction.
#define FN(name)                                                                                \
  void name([[maybe_unused]] CInstance* self, CInstance*, int, [[maybe_unused]] RValue& result, \
            [[maybe_unused]] RValue* args)

namespace {

// All errors in this file are reported through this helper as non-fatal action errors.
void Error(std::string_view message) { ReportActionError(message, false); }
// Game booleans are reals, so true is stored as 1 and false as 0.
void Bool(RValue& r, bool b) { r.SetReal(b ? 1 : 0); }
// Copies the argument into an owned string, for values that outlive the call or are passed on as
// std::string.
std::string Name(const RValue& v) { return std::string(ArgString(v)); }

// ---- INI files ----

// The open INI file's name, as the game gave it.
std::optional<std::string>& IniName() {
  // An empty optional means no INI file is open. The name stays until ini_close or the next
  // ini_open replaces it.
  static std::optional<std::string> name;
  return name;
}

// The open INI file as it is now on disk (each call reads it afresh, so a
// change by another program is seen); false with `message` reported when
// no INI file is open.
bool LoadIni(CIniText& ini, const char* message) {
  // Every INI read, write and delete starts here. The message passed in tells the three uses
  // apart.
  if (!IniName()) {
    Error(message);
    return false;
  }
  // The stored name is resolved on each call, so it is always relative to the current resolution
  // base.
  PlatformIniLoad(PlatformResolvePath(*IniName()), ini);
  return true;
}

// Call only after LoadIni has succeeded, because it dereferences the stored name without checking
// it.
void SaveIni(const CIniText& ini) {
  // The whole INI text is written back. A failed write is reported, but the in-memory change is
  // simply dropped.
  if (!PlatformIniSave(PlatformResolvePath(*IniName()), ini))
    Error("Cannot write the INI file " + *IniName());
}

constexpr const char* kIniRead = "Trying to read from undefined INI file";
constexpr const char* kIniWrite = "Trying to write to undefined INI file";
constexpr const char* kIniChange = "Trying to change undefined INI file";

// The real in the general number format: up to 15 significant digits,
// scientific notation ("1.5E20", "1E-6") for very large and very small
// values.
std::string GeneralNumber(double value) {
  // Zero is handled first. Otherwise it would fall below 1e-5 and be printed in scientific form.
  if (value == 0) return "0";
  char buffer[64];
  const double magnitude = std::fabs(value);
  // Infinities and NaN also take the scientific branch. The %E conversion writes them as letters
  // that contain no 'E' mark.
  const bool scientific = !std::isfinite(value) || magnitude >= 1e15 || magnitude < 1e-5;
  // %.14E gives 15 significant digits, one before the point and 14 after, to match %.15G.
  std::snprintf(buffer, sizeof buffer, scientific ? "%.14E" : "%.15G", value);
  std::string text = buffer;
  if (!scientific) {
    // Most values in range come out of %G with no exponent and are returned unchanged. For
    // example, 2.5 gives "2.5".
    if (text.find('E') == std::string::npos) return text;
    // %G switched to scientific for a value near a bound; write it fixed.
    std::snprintf(buffer, sizeof buffer, "%.15f", value);
    text = buffer;
  }
  const std::size_t e = text.find('E');
  std::string mantissa = text.substr(0, e);
  // Trailing zeros are stripped only when there is a decimal point, so "120" keeps its zero. The
  // point itself goes once nothing follows it.
  if (mantissa.find('.') != std::string::npos) {
    while (mantissa.back() == '0') mantissa.pop_back();
    if (mantissa.back() == '.') mantissa.pop_back();
  }
  // A fixed-notation value returns here after trimming.
  if (e == std::string::npos) return mantissa;
  std::string exponent = text.substr(e + 1);
  const bool negative = exponent[0] == '-';
  // Removes the sign and leading zeros. For example, "+20" becomes "20" and "-06" becomes "6",
  // with the sign remembered above. "+00" becomes empty and is then written as "0".
  exponent.erase(0, exponent.find_first_not_of("+-0"));
  if (exponent.empty()) exponent = "0";
  // For example, 1.5e20 goes from "1.50000000000000E+20" to "1.5E20", and 1e-6 ends as "1E-6".
  mantissa += negative ? "E-" : "E";
  mantissa += exponent;
  return mantissa;
}

}  // namespace

// Digits build the mantissa and, after the first "." or ",", its fraction;
// the first "E" or "e" starts the exponent; every "-" flips the sign of the
// number (before the exponent mark) or of the exponent (after it); anything
// else, a second decimal mark, or a decimal mark or "E" inside the exponent
// ends the scan.
double LenientNumber(std::string_view text) {
  // The scale tracks the place value of the next fraction digit: 0.1, then 0.01, and so on.
  double mantissa = 0, scale = 1;
  int sign = 1, exponent_sign = 1;
  long exponent = 0;
  bool fraction = false, in_exponent = false;
  // For example, "-1,5e-2" sets sign -1, mantissa 1.5 and exponent 2 with a negative exponent
  // sign, giving -0.015. "1.2.3" stops at the second '.' and gives 1.2.
  for (const char c : text) {
    if (c >= '0' && c <= '9') {
      if (in_exponent) {
        // The exponent stops taking digits once it reaches 100000. A huge exponent then makes the
        // power infinite, which sends the result to infinity or to zero.
        if (exponent < 100000) exponent = exponent * 10 + (c - '0');
      } else if (fraction) {
        scale /= 10;
        mantissa += (c - '0') * scale;
      } else {
        mantissa = mantissa * 10 + (c - '0');
      }
    } else if (c == '-') {
      (in_exponent ? exponent_sign : sign) *= -1;
    } else if ((c == '.' || c == ',') && !fraction && !in_exponent) {
      // Only the first decimal mark counts. A later '.' or ',' falls through to the final else and
      // ends the scan.
      fraction = true;
    } else if ((c == 'e' || c == 'E') && !in_exponent) {
      in_exponent = true;
    } else {
      // Any other character, including a space or '+', ends the scan. The value read so far is
      // returned, and empty text gives 0.
      break;
    }
  }
  // Dividing by the power keeps "2e-3" as close to 0.002 as it can be.
  const double power = std::pow(10.0, static_cast<double>(exponent));
  // The sign is applied last, so a '-' anywhere before the exponent mark flips the whole number.
  // For example, "1-2" is read as -12.
  return sign * (exponent_sign < 0 ? mantissa / power : mantissa * power);
}

namespace {

FN(F_IniOpen) {
  const std::string name = Name(args[0]);
  // Only bare file names are accepted. The file is not opened or checked here, and reads just find
  // nothing until it exists.
  if (HasPathSeparator(name)) {
    Error("INI files must be located in the same directory as the program");
    return;
  }
  // Opening a new name replaces any open one without closing it first.
  IniName() = name;
}
// Clears the name, so every later INI call reports the undefined-file error until ini_open is
// called again.
FN(F_IniClose) { IniName().reset(); }

// Each INI function gets a fresh copy of the file from LoadIni. The result is left unset when no
// file is open.
FN(F_IniReadString) {
  CIniText ini;
  if (!LoadIni(ini, kIniRead)) return;
  std::string value;
  // A missing key gives the default in args[2].
  if (!ini.Read(ArgString(args[0]), ArgString(args[1]), value)) value = ArgString(args[2]);
  result.SetString(RString(value));
}
// A present value is parsed leniently. For example, "12abc" reads as 12 and an empty value as 0. A
// missing key gives args[2] as a real.
FN(F_IniReadReal) {
  CIniText ini;
  if (!LoadIni(ini, kIniRead)) return;
  std::string value;
  result.SetReal(ini.Read(ArgString(args[0]), ArgString(args[1]), value) ? LenientNumber(value)
                                                                         : ArgReal(args[2]));
}
// Read, change, then save the whole file. This order keeps other keys, and changes made on disk
// since the last call.
FN(F_IniWriteString) {
  CIniText ini;
  if (!LoadIni(ini, kIniWrite)) return;
  ini.Write(ArgString(args[0]), ArgString(args[1]), ArgString(args[2]));
  SaveIni(ini);
}
FN(F_IniWriteReal) {
  CIniText ini;
  if (!LoadIni(ini, kIniWrite)) return;
  // The real is stored in the general number format, so LenientNumber can read it back.
  ini.Write(ArgString(args[0]), ArgString(args[1]), GeneralNumber(ArgReal(args[2])));
  SaveIni(ini);
}
FN(F_IniKeyExists) {
  CIniText ini;
  // No result is set when no file is open.
  if (LoadIni(ini, kIniRead)) Bool(result, ini.KeyExists(ArgString(args[0]), ArgString(args[1])));
}
FN(F_IniSectionExists) {
  CIniText ini;
  if (LoadIni(ini, kIniRead)) Bool(result, ini.SectionExists(ArgString(args[0])));
}
FN(F_IniKeyDelete) {
  CIniText ini;
  if (!LoadIni(ini, kIniChange)) return;
  // The file is rewritten only if the key exists. Deleting a missing key leaves the file
  // untouched.
  if (!ini.KeyExists(ArgString(args[0]), ArgString(args[1]))) return;
  ini.DeleteKey(ArgString(args[0]), ArgString(args[1]));
  SaveIni(ini);
}
FN(F_IniSectionDelete) {
  CIniText ini;
  if (!LoadIni(ini, kIniChange)) return;
  // As with key deletion, the file is saved only when the section exists.
  if (!ini.SectionExists(ArgString(args[0]))) return;
  ini.DeleteSection(ArgString(args[0]));
  SaveIni(ini);
}

// ---- The registry ----

RegistryRoot& ExtRoot() {
  // The root used by the _ext functions. It starts at the current user and changes only through
  // registry_set_root.
  static RegistryRoot root = RegistryRoot::CurrentUser;
  return root;
}

// The non-ext functions always work under this per-game key, built from g_game_id, in the current
// user's root.
std::string GameKey() { return "\\Software\\Zelmor\\" + std::to_string(g_game_id); }

// Reports when the platform's error text is non-empty after the read. The value is returned either
// way.
RRegistryValue ReadValue(RegistryRoot root, std::string_view key, std::string_view name) {
  RRegistryValue value = PlatformRegistryRead(root, key, name);
  if (!PlatformRegistryError().empty())
    Error("Cannot read the registry: " + PlatformRegistryError());
  return value;
}

void WriteValue(RegistryRoot root, std::string_view key, std::string_view name,
                RRegistryValue value) {
  // A failed write is reported together with the platform's error text.
  if (!PlatformRegistryWrite(root, key, name, value))
    Error("Cannot write the registry: " + PlatformRegistryError());
}

// Wraps a string as a registry value of the string kind. Its numeric field is left at its default.
RRegistryValue StringValue(std::string_view text) {
  RRegistryValue value;
  value.kind = RRegistryValue::Kind::String;
  value.text = text;
  return value;
}

// Wraps a real as a registry value of the real kind.
RRegistryValue RealValue(double real) {
  RRegistryValue value;
  value.kind = RRegistryValue::Kind::Real;
  value.real = real;
  return value;
}

// A string read gives "" for a missing value or one of another type; a real
// read gives 0 alike.
void ReadString(RValue& result, RegistryRoot root, std::string_view key, std::string_view name) {
  // A value of the wrong kind is treated like a missing one. For example, a real stored under the
  // name reads as "".
  const RRegistryValue value = ReadValue(root, key, name);
  result.SetString(
      RString(value.kind == RRegistryValue::Kind::String ? value.text : std::string()));
}

void ReadReal(RValue& result, RegistryRoot root, std::string_view key, std::string_view name) {
  const RRegistryValue value = ReadValue(root, key, name);
  // A missing value or a string value reads as 0.
  result.SetReal(value.kind == RRegistryValue::Kind::Real ? value.real : 0);
}

bool ExtWriteAllowed(const std::string& key) {
  // Outside secure mode, any key may be written. In secure mode, only keys without a path
  // separator are allowed, and the rest are refused with a message.
  if (!SecureMode() || !HasPathSeparator(key)) return true;
  Error("In Secure mode you cannot write registry entries in " + key);
  return false;
}

// The name is args[0] and the value is args[1], always under the per-game key.
FN(F_RegistryWriteString) {
  WriteValue(RegistryRoot::CurrentUser, GameKey(), ArgString(args[0]),
             StringValue(ArgString(args[1])));
}
FN(F_RegistryWriteReal) {
  WriteValue(RegistryRoot::CurrentUser, GameKey(), ArgString(args[0]), RealValue(ArgReal(args[1])));
}
FN(F_RegistryReadString) {
  ReadString(result, RegistryRoot::CurrentUser, GameKey(), ArgString(args[0]));
}
FN(F_RegistryReadReal) {
  ReadReal(result, RegistryRoot::CurrentUser, GameKey(), ArgString(args[0]));
}
// Exists means the read did not come back as Missing. A value of either kind counts.
FN(F_RegistryExists) {
  Bool(result, ReadValue(RegistryRoot::CurrentUser, GameKey(), ArgString(args[0])).kind !=
                   RRegistryValue::Kind::Missing);
}
FN(F_RegistryWriteStringExt) {
  const std::string key = Name(args[0]);
  // Only the _ext writes are limited by secure mode; the _ext reads and existence checks are not.
  if (ExtWriteAllowed(key))
    WriteValue(ExtRoot(), key, ArgString(args[1]), StringValue(ArgString(args[2])));
}
FN(F_RegistryWriteRealExt) {
  const std::string key = Name(args[0]);
  if (ExtWriteAllowed(key))
    WriteValue(ExtRoot(), key, ArgString(args[1]), RealValue(ArgReal(args[2])));
}
FN(F_RegistryReadStringExt) {
  ReadString(result, ExtRoot(), ArgString(args[0]), ArgString(args[1]));
}
FN(F_RegistryReadRealExt) { ReadReal(result, ExtRoot(), ArgString(args[0]), ArgString(args[1])); }
FN(F_RegistryExistsExt) {
  Bool(result, ReadValue(ExtRoot(), ArgString(args[0]), ArgString(args[1])).kind !=
                   RRegistryValue::Kind::Missing);
}
FN(F_RegistrySetRoot) {
  // Codes 1..3 pick the other roots. Every other value, including 0, negatives and fractions
  // truncated by ArgInt64, falls back to the current user.
  switch (ArgInt64(args[0])) {
    case 1:
      ExtRoot() = RegistryRoot::LocalMachine;
      break;
    case 2:
      ExtRoot() = RegistryRoot::ClassesRoot;
      break;
    case 3:
      ExtRoot() = RegistryRoot::Users;
      break;
    default:
      ExtRoot() = RegistryRoot::CurrentUser;
      break;
  }
}

// ---- Parameters and environment ----

FN(F_ParameterCount) { result.SetReal(static_cast<double>(g_options.game_args.size())); }
// Parameter 0 is the game file. Parameters 1 to parameter_count are game_args[n - 1], and any
// other n gives "". For example, with two game arguments, n = 2 gives game_args[1] and n = 3 gives
// "".
FN(F_ParameterString) {
  const std::int64_t n = ArgInt64(args[0]);
  std::string text;
  if (n == 0)
    text = g_options.game_file;
  else if (n > 0 && static_cast<std::uint64_t>(n) <= g_options.game_args.size())
    text = g_options.game_args[static_cast<std::size_t>(n - 1)];
  result.SetString(RString(text));
}
FN(F_EnvironmentGetVariable) {
  const std::string name = Name(args[0]);
  // A name with an embedded NUL would be cut short by c_str(), so it gives "" instead of looking
  // up the shortened name.
  result.SetString(
      RString(name.find('\0') == std::string::npos ? PlatformGetEnv(name.c_str()) : std::string()));
}

// ---- Other programs ----

void KeepWindowResponsive() {
  // Passed to PlatformStartProgram as the callback, and does nothing when the run clock has no
  // message handler.
  if (g_run_clock.process_messages) g_run_clock.process_messages();
}

// A file name as a program's argument: resolved when it names an existing
// file, and never taken for an option ("./" before a leading "-").
std::string FileArgument(const std::string& name) {
  const std::string path = PlatformResolvePath(name);
  // An existing file or directory is passed as its resolved path. Otherwise the name is passed as
  // given.
  std::string word = PlatformIsFile(path) || PlatformIsDirectory(path) ? path : name;
  // For example, "-notes.txt" becomes "./-notes.txt", so the started program cannot read it as a
  // switch.
  if (!word.empty() && word.front() == '-') word = "./" + word;
  return word;
}

bool ProgramsAllowed(const std::string& name) {
  // In secure mode, both execute_program and execute_shell are refused with a message naming the
  // program or file.
  if (!SecureMode()) return true;
  Error("In Secure mode you cannot execute program " + name);
  return false;
}

FN(F_ExecuteProgram) {
  const std::string program = Name(args[0]);
  if (!ProgramsAllowed(program)) return;
  // A program in the current folder (or named with a folder) is started as
  // that file; any other name is looked for on the PATH.
  std::vector<std::string> words;
  const std::string path = PlatformResolvePath(program);
  // An empty name skips the file test and goes to the command-line split.
  if (!program.empty() && PlatformIsFile(path)) {
    // Without a separator, the "./" prefix keeps the program from being looked up on the PATH.
    words.push_back(HasPathSeparator(program) ? path : "./" + path);
  } else {
    // The name is split as a command line, so "prog -a" supplies both a program and a first
    // argument.
    words = PlatformSplitCommandLine(program);
  }
  // The words in args[1] are always appended after the program words.
  for (std::string& word : PlatformSplitCommandLine(ArgString(args[1])))
    words.push_back(std::move(word));
  // args[2] is the wait flag passed to PlatformStartProgram. KeepWindowResponsive is given as the
  // callback.
  if (!PlatformStartProgram(words, ArgBool(args[2]), &KeepWindowResponsive))
    Error("Cannot execute " + program);
}

FN(F_ExecuteShell) {
  const std::string file = Name(args[0]);
  if (!ProgramsAllowed(file)) return;
  // The file is handed to the platform's opener program as its first argument.
  std::vector<std::string> words = {PlatformOpenerProgram(), FileArgument(file)};
  for (std::string& word : PlatformSplitCommandLine(ArgString(args[1])))
    words.push_back(std::move(word));
  // Starts without waiting and without a callback.
  if (!PlatformStartProgram(words, false, nullptr)) Error("Cannot execute " + file);
}

}  // namespace

bool StoredSecureMode() {
  constexpr std::string_view kKey = "\\Software\\Zelmor\\Version 7\\Preferences";
  const auto on = [&](std::string_view name) {
    // Reads the registry directly, without ReadValue, so a failed read is not reported.
    const RRegistryValue value = PlatformRegistryRead(RegistryRoot::CurrentUser, kKey, name);
    // Only a nonzero real counts as on. A missing value or a string value counts as off.
    return value.kind == RRegistryValue::Kind::Real && value.real != 0;
  };
  // Both flags must be on for the stored secure mode to be true.
  return on("Warning") && on("ZelmorRunning");
}

// Each count must match how many args the handler reads. For example, execute_program reads
// args[0] to args[2] and is registered with 3.
void RegisterSystemFunctions() {
  RegisterFunction("ini_open", &F_IniOpen, 1);
  RegisterFunction("ini_close", &F_IniClose, 0);
  RegisterFunction("ini_read_string", &F_IniReadString, 3);
  RegisterFunction("ini_read_real", &F_IniReadReal, 3);
  RegisterFunction("ini_write_string", &F_IniWriteString, 3);
  RegisterFunction("ini_write_real", &F_IniWriteReal, 3);
  RegisterFunction("ini_key_exists", &F_IniKeyExists, 2);
  RegisterFunction("ini_section_exists", &F_IniSectionExists, 1);
  RegisterFunction("ini_key_delete", &F_IniKeyDelete, 2);
  RegisterFunction("ini_section_delete", &F_IniSectionDelete, 1);
  RegisterFunction("registry_write_string", &F_RegistryWriteString, 2);
  RegisterFunction("registry_write_real", &F_RegistryWriteReal, 2);
  RegisterFunction("registry_read_string", &F_RegistryReadString, 1);
  RegisterFunction("registry_read_real", &F_RegistryReadReal, 1);
  RegisterFunction("registry_exists", &F_RegistryExists, 1);
  RegisterFunction("registry_write_string_ext", &F_RegistryWriteStringExt, 3);
  RegisterFunction("registry_write_real_ext", &F_RegistryWriteRealExt, 3);
  RegisterFunction("registry_read_string_ext", &F_RegistryReadStringExt, 2);
  RegisterFunction("registry_read_real_ext", &F_RegistryReadRealExt, 2);
  RegisterFunction("registry_exists_ext", &F_RegistryExistsExt, 2);
  RegisterFunction("registry_set_root", &F_RegistrySetRoot, 1);
  RegisterFunction("parameter_count", &F_ParameterCount, 0);
  RegisterFunction("parameter_string", &F_ParameterString, 1);
  RegisterFunction("environment_get_variable", &F_EnvironmentGetVariable, 1);
  RegisterFunction("execute_program", &F_ExecuteProgram, 3);
  RegisterFunction("execute_shell", &F_ExecuteShell, 2);
}
