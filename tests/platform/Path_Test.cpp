// The resolver of file names from game code and game data, against a
// scratch folder laid out as a game folder on a case-sensitive file system.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/Platform_Path.h"
#include "support/Encore_Process.h"

namespace {

class PathResolver : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = encore_test::MakeScratchFolder();
    for (const char* folder : {"/Data", "/Data/Levels", "/sub", "/Twin", "/Twin/ab", "/Twin/AB"})
      mkdir((dir_ + folder).c_str(), 0700);
    for (const char* file : {"/Data/Levels/One.TXT", "/Data/readme.txt", "/Twin/ab/x"})
      std::ofstream(dir_ + file) << "x";
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  std::string dir_;
};

TEST_F(PathResolver, NamesFromWindowsGamesFindTheirFiles) {
  struct Case {
    const char* name;
    const char* want;
  } cases[] = {
      {"/Data/Levels/One.TXT", "/Data/Levels/One.TXT"},     // exact
      {"\\Data\\Levels\\One.TXT", "/Data/Levels/One.TXT"},  // backslashes
      {"/Data/Levels/one.txt", "/Data/Levels/One.TXT"},     // file in wrong case
      {"\\DATA\\levels/One.TXT",
       "/Data/Levels/One.TXT"},                        // folders in wrong case, mixed separators
      {"/SUB/Shot.bmp", "/sub/Shot.bmp"},              // new file in a wrong-case folder
      {"/data/New/Thing.txt", "/Data/New/Thing.txt"},  // new folder: the rest as given
      {"/Nothing/At/All.txt", "/Nothing/At/All.txt"},  // matches nothing
      {"/Data/./LEVELS/../README.TXT", "/Data/./Levels/../readme.txt"},  // "." and ".." kept
      {"/Twin/ab/X", "/Twin/ab/x"},                                      // the exact entry wins
      {"/Twin/Ab/q", "/Twin/AB/q"},            // else the first in byte order
      {"//Data//levels/", "//Data//Levels/"},  // separators kept as they stand
  };
  for (const Case& c : cases)
    EXPECT_EQ(PlatformResolvePath(dir_ + c.name), dir_ + c.want) << c.name;
  EXPECT_EQ(PlatformResolvePath(""), "");
}

TEST_F(PathResolver, RelativeNamesStartInTheCurrentFolder) {
  const std::filesystem::path before = std::filesystem::current_path();
  std::filesystem::current_path(dir_ + "/sub");
  EXPECT_EQ(PlatformResolvePath("..\\data\\LEVELS\\one.txt"), "../Data/Levels/One.TXT");
  std::filesystem::current_path(dir_);
  EXPECT_EQ(PlatformResolvePath("data\\README.txt"), "Data/readme.txt");
  EXPECT_EQ(PlatformResolvePath("Sub\\Shot.png"), "sub/Shot.png");
  EXPECT_EQ(PlatformResolvePath("./missing.txt"), "./missing.txt");
  std::filesystem::current_path(before);
}

}  // namespace
