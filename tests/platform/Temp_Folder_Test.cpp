/*
 * Exercises the per-process temporary folder and the file-name check. MakeTempFolder creates the
 * folder, TempFolder reports its path, and RemoveTempFolder deletes it and clears that path. The
 * tests check four things: removal deletes symbolic links without touching what they point at; the
 * folder is owner-only, named with a zl_ttt_ prefix under TMPDIR, and different on each creation;
 * a missing TMPDIR falls back to /tmp; and IsPlainFileName rejects path-like names.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>

#include "platform/Platform_System.h"
#include "platform/Platform_Temp.h"

namespace {

bool Exists(const std::string& path) {
  // lstat inspects the link itself, so a dangling symlink still counts as existing.
  struct stat st {};
  return lstat(path.c_str(), &st) == 0;
}

void Touch(const std::string& path, const std::string& text = "x") { std::ofstream(path) << text; }

// Sets TMPDIR for one scope.
class TmpDirScope {
 public:
  explicit TmpDirScope(const std::string& value) : old_(PlatformGetEnv("TMPDIR")) {
    setenv("TMPDIR", value.c_str(), 1);
  }
  ~TmpDirScope() {
    // An empty saved value is treated as unset, so a TMPDIR that was set but empty is removed
    // rather than restored.
    if (old_.empty())
      unsetenv("TMPDIR");
    else
      setenv("TMPDIR", old_.c_str(), 1);
  }

 private:
  std::string old_;
};

}  // namespace

TEST(TempFolder, RemovalNeverFollowsLinksOut) {
  // This folder is made outside the temporary folder, and its keep.txt must survive the recursive
  // removal.
  const std::string outside = PlatformMakeTempFolder("/tmp", "encore_outside_");
  ASSERT_FALSE(outside.empty());
  Touch(outside + "/keep.txt", "precious");
  ASSERT_TRUE(MakeTempFolder());
  const std::string folder = TempFolder();
  mkdir((folder + "/sub").c_str(), 0700);
  mkdir((folder + "/sub/deeper").c_str(), 0700);
  Touch(folder + "/a.wav");
  Touch(folder + "/sub/deeper/b.dll");
  // The three links point at a whole folder, at a file from inside a nested directory, and at
  // nothing.
  ASSERT_EQ(symlink(outside.c_str(), (folder + "/link_to_folder").c_str()), 0);
  ASSERT_EQ(symlink((outside + "/keep.txt").c_str(), (folder + "/sub/link_to_file").c_str()), 0);
  ASSERT_EQ(symlink("/nonexistent/target", (folder + "/dangling").c_str()), 0);

  RemoveTempFolder();
  EXPECT_TRUE(TempFolder().empty());
  EXPECT_FALSE(Exists(folder));
  std::ifstream kept(outside + "/keep.txt");
  std::string text;
  kept >> text;
  EXPECT_EQ(text, "precious");
  RemoveTempFolder();  // a second call does nothing
  // The outside folder is not owned by the temp-folder state, so it is removed directly.
  EXPECT_TRUE(PlatformRemoveTree(outside));
  EXPECT_FALSE(Exists(outside));
}

TEST(TempFolder, MadeFreshOwnerOnlyUnderTheTemporaryDirectory) {
  const std::string base = PlatformMakeTempFolder("/tmp", "encore_base_");
  // A base longer than any fixed buffer is used whole.
  const std::string long_base = base + "/" + std::string(200, 'd') + "/" + std::string(100, 'e');
  ASSERT_EQ(mkdir((base + "/" + std::string(200, 'd')).c_str(), 0700), 0);
  ASSERT_EQ(mkdir(long_base.c_str(), 0700), 0);
  {
    TmpDirScope tmp(long_base);
    ASSERT_TRUE(MakeTempFolder());
    const std::string first = TempFolder();
    // rfind with position 0 is a prefix test.
    EXPECT_EQ(first.rfind(long_base + "/zl_ttt_", 0), 0u) << first;
    struct stat st {};
    ASSERT_EQ(stat(first.c_str(), &st), 0);
    // Masking to the permission bits expects exactly owner read, write and execute.
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    RemoveTempFolder();
    ASSERT_TRUE(MakeTempFolder());
    EXPECT_NE(TempFolder(), first);
    RemoveTempFolder();
  }
  {
    // A temporary directory that does not exist falls back to /tmp.
    TmpDirScope tmp(base + "/missing");
    ASSERT_TRUE(MakeTempFolder());
    EXPECT_EQ(TempFolder().rfind("/tmp/zl_ttt_", 0), 0u) << TempFolder();
    RemoveTempFolder();
  }
  EXPECT_TRUE(PlatformRemoveTree(base));
}

TEST(TempFolder, PlainFileNames) {
  for (const char* name : {"D3DX8.dll", "sound 1.wav", "a..b", ".hidden", "x"})
    EXPECT_TRUE(IsPlainFileName(name)) << name;
  for (const char* name : {"", ".", "..", "../x", "a/b", "a\\b", "/abs", "\\abs", "C:x", "c:\\x"})
    EXPECT_FALSE(IsPlainFileName(name)) << name;
  // The explicit length keeps the embedded NUL in the name instead of ending it at "a".
  EXPECT_FALSE(IsPlainFileName(std::string_view("a\0b", 3)));
}
