// INI texts, folder searches, command lines and the registry store of the
// platform layer.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "platform/Platform_Files.h"
#include "platform/Platform_Ini.h"
#include "platform/Platform_Process.h"
#include "platform/Platform_Registry.h"
#include "support/Encore_Process.h"

namespace {

// Replaces the file's contents byte for byte. The temporary stream closes at the end of the
// statement, so the file is complete before the next line runs. A file that cannot be opened is
// not reported.
void Write(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

// One lookup in an INI text. found says whether Read and KeyExists must succeed, and value is
// checked only when found is true.
struct IniReadCase {
  const char* text;
  const char* section;
  const char* key;
  bool found;
  const char* value;
};

TEST(IniText, ReadsProfileStrings) {
  // Across these cases, section and key names match without regard to case or surrounding spaces.
  // Values are trimmed unless quoted. Lines before the first header belong to no section, and a
  // line without "=" is no entry.
  const IniReadCase cases[] = {
      {"", "a", "k", false, ""},
      {"[a]\nk=1\nk=2\n", "a", "k", true, "1"},       // the first key wins
      {"[a]\nk=1\n[a]\nj=2\n", "a", "j", false, ""},  // and the first section
      {"[ Sect ]\r\n  Key  =  some value \r\n", "sect", "KEY", true, "some value"},
      {"[a]\n;k=1\nk=2\n", "a", "k", true, "2"},        // a comment is no entry
      {"[a]\nurl=a=b=c\n", "a", "url", true, "a=b=c"},  // "=" inside the value
      {"[a]\nq=\"  quoted  \"\n", "a", "q", true, "  quoted  "},
      {"[a]\rk=cr\r[b]\rk=other\r", "b", "k", true, "other"},  // CR line ends
      {"k=outside\n[a]\n", "a", "k", false, ""},               // before any section
      {"[a]\nnoequals\nk=\n", "a", "k", true, ""},
      {"[a]\nnoequals\n", "a", "noequals", false, ""},
  };
  // Each case parses a fresh CIniText, so no case sees another's state. The text goes into every
  // failure message to name the case.
  for (const IniReadCase& c : cases) {
    const CIniText ini(c.text);
    std::string value;
    EXPECT_EQ(ini.Read(c.section, c.key, value), c.found) << c.text;
    if (c.found) {
      EXPECT_EQ(value, c.value) << c.text;
    }
    // KeyExists must agree with Read, including for "k=", which counts as found with an empty
    // value.
    EXPECT_EQ(ini.KeyExists(c.section, c.key), c.found) << c.text;
  }
}

TEST(IniText, WritesInPlaceKeepingEveryOtherLine) {
  // The comment line, the blank line and the CRLF line ends must all survive the edits below.
  CIniText ini("; options\r\n[Video]\r\nFull = 1\r\n\r\n[Sound]\r\nVolume=5\r\n");
  ini.Write("video", "full", "0");          // replaced where it stands, key spelling kept
  ini.Write("VIDEO", "Width", "640");       // added after the section's last entry
  ini.Write("Keys", "Jump", "Space = up");  // a new section at the end
  // Rewritten entries lose the spaces around "=", while spaces and "=" inside a value are kept.
  // The new section follows the last line of the text.
  EXPECT_EQ(ini.Text(),
            "; options\r\n[Video]\r\nFull=0\r\nWidth=640\r\n\r\n[Sound]\r\nVolume=5\r\n"
            "[Keys]\r\nJump=Space = up\r\n");
  ini.DeleteKey("sound", "VOLUME");
  // Deleting [Video] also drops the blank line that followed its entries. Deleting the only key of
  // [Sound] leaves its header in place.
  ini.DeleteSection("video");
  EXPECT_EQ(ini.Text(), "; options\r\n[Sound]\r\n[Keys]\r\nJump=Space = up\r\n");
  // A section with no entries left still counts as existing.
  EXPECT_TRUE(ini.SectionExists("sound"));
  EXPECT_FALSE(ini.SectionExists("video"));
  // A file with LF line ends keeps them.
  CIniText lf("[a]\nk=1\n");
  lf.Write("a", "j", "2");
  EXPECT_EQ(lf.Text(), "[a]\nk=1\nj=2\n");
}

TEST(IniFile, MissingFileReadsEmptyAndSaveReplacesWhole) {
  const std::string folder = encore_test::MakeScratchFolder();
  const std::string path = folder + "/game.ini";
  CIniText ini;
  // Succeeds even though game.ini does not exist yet, leaving the text empty.
  ASSERT_TRUE(PlatformIniLoad(path, ini));
  EXPECT_EQ(ini.Text(), "");
  ini.Write("s", "k", "v");
  ASSERT_TRUE(PlatformIniSave(path, ini));
  ASSERT_TRUE(PlatformIniLoad(path, ini));
  // A text that held no line ends to copy is written with CRLF.
  EXPECT_EQ(ini.Text(), "[s]\r\nk=v\r\n");
  // Nothing but the file itself is left in the folder.
  int entries = 0;
  // directory_iterator never lists "." or "..", so a count of one means only game.ini is there.
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder)) ++entries;
  EXPECT_EQ(entries, 1);
  std::filesystem::remove_all(folder);
}

TEST(FolderSearch, WildcardsAndAttributes) {
  // Across these cases, matching ignores case, "?" takes exactly one character, "*" may take none,
  // and "*.*" matches a name with no dot.
  struct Case {
    const char* mask;
    const char* name;
    bool match;
  } cases[] = {
      {"*.txt", "Level1.TXT", true},
      {"*.txt", "level1.txt.bak", false},
      {"level?.txt", "level2.txt", true},
      {"level?.txt", "level10.txt", false},
      {"*.*", "noext", true},
      {"a*b*c", "aXXbYYc", true},
      {"a*b*c", "aXXbYY", false},
      {"*", "", true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(PlatformWildcardMatch(c.mask, c.name), c.match) << c.mask << " " << c.name;

  const std::string folder = encore_test::MakeScratchFolder();
  Write(folder + "/b.txt", "x");
  Write(folder + "/a.txt", "x");
  Write(folder + "/.hidden.txt", "x");
  Write(folder + "/c.dat", "x");
  std::filesystem::create_directory(folder + "/Sub.txt");
  // The mask joins the folder with a backslash and an uppercase pattern, so the search must accept
  // either separator and match case-insensitively.
  const std::string mask = folder + "\\*.TXT";
  using Names = std::vector<std::string>;
  // Without attribute flags, dot files and folders are left out. Names come back in byte order,
  // which puts "." and uppercase names before lowercase ones.
  EXPECT_EQ(PlatformFindFiles(mask, 0), (Names{"a.txt", "b.txt"}));
  EXPECT_EQ(PlatformFindFiles(mask, kFileHidden), (Names{".hidden.txt", "a.txt", "b.txt"}));
  EXPECT_EQ(PlatformFindFiles(mask, kFileDirectory), (Names{"Sub.txt", "a.txt", "b.txt"}));
  // With kFileDirectory, a "*" search also returns "." and "..".
  EXPECT_EQ(PlatformFindFiles(folder + "/*", kFileDirectory),
            (Names{".", "..", "Sub.txt", "a.txt", "b.txt", "c.dat"}));
  // A folder that does not exist yields an empty list rather than an error.
  EXPECT_EQ(PlatformFindFiles(folder + "/missing/*", kFileDirectory), Names{});
  EXPECT_EQ(PlatformFileAttributes(folder + "/Sub.txt"), kFileDirectory);
  // Regular files carry kFileArchive, and a leading dot adds kFileHidden.
  EXPECT_EQ(PlatformFileAttributes(folder + "/.hidden.txt"), kFileArchive | kFileHidden);
  // Clearing the write bits makes the file read-only. remove_all below can still delete it,
  // because on POSIX unlinking depends on the folder's permissions.
  chmod((folder + "/a.txt").c_str(), 0444);
  EXPECT_EQ(PlatformFileAttributes(folder + "/a.txt"), kFileArchive | kFileReadOnly);
  // -1 marks a name with no file behind it.
  EXPECT_EQ(PlatformFileAttributes(folder + "/none"), -1);
  std::filesystem::remove_all(folder);
}

TEST(CommandLine, SplitsIntoWordsWithoutAShell) {
  using Words = std::vector<std::string>;
  // Across these cases, quotes group text and are dropped, even inside a word. A backslash before
  // a quote keeps the quote, "" gives an empty word, and shell characters stay ordinary text.
  struct Case {
    const char* line;
    Words words;
  } cases[] = {
      {"", {}},
      {"  echo   a  b ", {"echo", "a", "b"}},
      {"a; touch b $(touch c)", {"a;", "touch", "b", "$(touch", "c)"}},
      {"\"two words\" x\"y z\"", {"two words", "xy z"}},
      {"say \\\"hi\\\"", {"say", "\"hi\""}},
      {"\"\" end", {"", "end"}},
      {"| ; &&", {"|", ";", "&&"}},
  };
  for (const Case& c : cases) EXPECT_EQ(PlatformSplitCommandLine(c.line), c.words) << c.line;
}

TEST(Programs, StartDirectlyAndReportWhatCannotStart) {
  const std::string folder = encore_test::MakeScratchFolder();
  const std::string marker = folder + "/made";
  // The marker is checked right after the call, so with these arguments the call must not return
  // before touch has run.
  EXPECT_TRUE(PlatformStartProgram({"touch", marker}, true, nullptr));
  EXPECT_TRUE(std::filesystem::exists(marker));
  // A program that does not exist and an empty word list both return false.
  EXPECT_FALSE(PlatformStartProgram({folder + "/no-such-program"}, true, nullptr));
  EXPECT_FALSE(PlatformStartProgram({}, true, nullptr));
  std::filesystem::remove_all(folder);
}

// Each registry test uses a database of its own.
class RegistryStore : public ::testing::Test {
 protected:
  // A fresh scratch folder per test keeps each database apart.
  void SetUp() override { folder_ = encore_test::MakeScratchFolder(); }
  void TearDown() override {
    // The store is pointed away from the test's database before its folder is removed.
    PlatformRegistryUse("");
    std::filesystem::remove_all(folder_);
  }
  std::string folder_;
};

TEST_F(RegistryStore, TypedValuesUnderKeysMadeOnFirstWrite) {
  // The database's folder does not exist yet; reading does not make it.
  const std::string path = folder_ + "/deep/er/registry.sqlite3";
  // Choosing a path creates neither the file nor its folders.
  PlatformRegistryUse(path);
  const auto root = RegistryRoot::CurrentUser;
  EXPECT_EQ(PlatformRegistryRead(root, "\\Software\\Zelmor\\1", "x").kind,
            RRegistryValue::Kind::Missing);
  // A missing value is not an error, so the error text stays empty.
  EXPECT_EQ(PlatformRegistryError(), "");
  EXPECT_FALSE(std::filesystem::exists(folder_ + "/deep"));

  RRegistryValue text;
  text.kind = RRegistryValue::Kind::String;
  text.text = std::string("a\\b/c\0d", 7);  // stored as given, never a path
  RRegistryValue real;
  real.kind = RRegistryValue::Kind::Real;
  real.real = 0.1;
  ASSERT_TRUE(PlatformRegistryWrite(root, "\\Software\\Zelmor\\1", "name", text))
      << PlatformRegistryError();
  // Without the leading backslash and with a trailing one, this still names the key written above.
  // "../score" is an ordinary value name.
  ASSERT_TRUE(PlatformRegistryWrite(root, "Software\\Zelmor\\1\\", "../score", real));
  // The first successful write creates the database and every missing folder on its path.
  EXPECT_TRUE(std::filesystem::exists(path));

  PlatformRegistryUse(path);  // as a later run would open it
  // Key and value names match without regard to case.
  RRegistryValue got = PlatformRegistryRead(root, "software\\ZELMOR\\1", "NAME");
  EXPECT_EQ(got.kind, RRegistryValue::Kind::String);
  EXPECT_EQ(got.text, text.text);
  got = PlatformRegistryRead(root, "\\Software\\Zelmor\\1", "../score");
  EXPECT_EQ(got.kind, RRegistryValue::Kind::Real);
  // EXPECT_EQ on a double needs the stored real to come back bit for bit.
  EXPECT_EQ(got.real, 0.1);
  // Another root, another key: kept apart.
  EXPECT_EQ(PlatformRegistryRead(RegistryRoot::LocalMachine, "\\Software\\Zelmor\\1", "name").kind,
            RRegistryValue::Kind::Missing);
  EXPECT_EQ(PlatformRegistryRead(root, "\\Software\\Zelmor\\2", "name").kind,
            RRegistryValue::Kind::Missing);
  // A real replaces a string of the same name.
  ASSERT_TRUE(PlatformRegistryWrite(root, "\\Software\\Zelmor\\1", "name", real));
  EXPECT_EQ(PlatformRegistryRead(root, "\\Software\\Zelmor\\1", "name").kind,
            RRegistryValue::Kind::Real);
}

TEST_F(RegistryStore, CorruptOrReadOnlyDatabaseFailsCleanly) {
  RRegistryValue value;
  value.kind = RRegistryValue::Kind::Real;
  value.real = 1;

  const std::string corrupt = folder_ + "/corrupt.sqlite3";
  // 4096 bytes of 'x' are not a valid database file.
  Write(corrupt, std::string(4096, 'x'));
  PlatformRegistryUse(corrupt);
  EXPECT_EQ(PlatformRegistryRead(RegistryRoot::CurrentUser, "k", "v").kind,
            RRegistryValue::Kind::Missing);
  // Using the bad file sets the error text, while the read itself still reports Missing.
  EXPECT_NE(PlatformRegistryError(), "");
  EXPECT_FALSE(PlatformRegistryWrite(RegistryRoot::CurrentUser, "k", "v", value));
  EXPECT_NE(PlatformRegistryError(), "");
  EXPECT_EQ(encore_test::ReadWhole(corrupt), std::string(4096, 'x'));  // left as it was

  const std::string good = folder_ + "/good.sqlite3";
  PlatformRegistryUse(good);
  ASSERT_TRUE(PlatformRegistryWrite(RegistryRoot::CurrentUser, "k", "v", value));
  // The second argument reopens the same database so that reads work and writes are refused, as
  // the next lines show.
  PlatformRegistryUse(good, true);
  EXPECT_EQ(PlatformRegistryRead(RegistryRoot::CurrentUser, "k", "v").real, 1);
  value.real = 2;
  EXPECT_FALSE(PlatformRegistryWrite(RegistryRoot::CurrentUser, "k", "v", value));
  EXPECT_NE(PlatformRegistryError(), "");
  // The refused write left the stored value as it was.
  EXPECT_EQ(PlatformRegistryRead(RegistryRoot::CurrentUser, "k", "v").real, 1);

  // A folder that cannot be made.
  PlatformRegistryUse(corrupt + "/sub/registry.sqlite3");
  // corrupt is a regular file, so no folder can be made beneath it.
  EXPECT_FALSE(PlatformRegistryWrite(RegistryRoot::CurrentUser, "k", "v", value));
  EXPECT_NE(PlatformRegistryError(), "");
}

}  // namespace

namespace {

// Random and mutated INI texts: reading never fails, and an entry written
// reads back from the written text, whatever the text held before.
TEST(IniText, RandomTextsReadAndWriteBack) {
  // The pieces mix brackets, separators, every line-end style, case variants of the tested names
  // and a multi-byte UTF-8 character. Random joins of them give broken headers and stray line
  // ends.
  const char* const pieces[] = {"[",  "]",    "=",      ";",    " ",   "\t",  "\r",
                                "\n", "\r\n", "Main",   "main", "key", "KEY", "\"",
                                "'",  "a=b",  "[Main]", "x",    "é"};
  // A fixed seed builds the same 3000 texts on every run, so a failure repeats.
  std::mt19937 random(26);
  for (int round = 0; round < 3000; ++round) {
    std::string text;
    // From 0 to 39 pieces per text, so the empty text is included.
    const int count = static_cast<int>(random() % 40);
    for (int i = 0; i < count; ++i) text += pieces[random() % std::size(pieces)];
    CIniText ini(text);
    std::string value;
    // The result is unused, because only the call's return on arbitrary text is under test.
    ini.Read("main", "key", value);
    ini.Write("Main", "key", "a = b");
    ini.DeleteKey("main", "x");
    // Parsing the written text anew checks what a later load would see, not the object's in-memory
    // state.
    const CIniText again(ini.Text());
    ASSERT_TRUE(again.Read("MAIN", "key", value)) << text;
    EXPECT_EQ(value, "a = b") << text;
    while (ini.SectionExists("main")) ini.DeleteSection("main");
    // Reparsing shows the deletion holds in the text itself.
    EXPECT_FALSE(CIniText(ini.Text()).SectionExists("main")) << text;
  }
}

}  // namespace
