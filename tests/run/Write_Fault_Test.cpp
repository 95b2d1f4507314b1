// Writers of the player's data on a failing disk: saving a game, writing an
// INI file, exporting an included file, saving a picture and writing the
// registry each keep the previous data whole when the write fails part way
// (the platform's failing-disk seam, g_platform_write_fail_after), and report
// the failure where the writer has a message.
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>

#include "Run_Fixture.h"
#include "code/Code_Error.h"
#include "data/Included_File.h"
#include "data/Support_Stream.h"
#include "pack/Pack_Included.h"
#include "platform/Platform_Files.h"
#include "platform/Platform_Registry.h"
#include "run/Run_Command.h"
#include "support/Encore_Process.h"

namespace {

RValue S(const char* text) { return RValue::String(text); }

std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// One included file, "fault.dat", holding `bytes`, exported to the working
// folder over an existing file.
void IncludeFile(const std::string& bytes) {
  PackIncludedFile file;
  file.file_name = "fault.dat";
  file.data.assign(bytes.begin(), bytes.end());
  file.overwrite = true;
  file.free_after_export = false;
  CStream section;
  section.WriteInt(620);
  section.WriteInt(1);
  const CStream record = IncludedFileRecord(file);
  section.WriteBytes(record.Data(), record.Size());
  section.Seek(0);
  ASSERT_TRUE(LoadIncludedFiles(section));
}

class WriteFault : public RunFixture {
 protected:
  void SetUp() override {
    RunFixture::SetUp();
    folder_ = encore_test::MakeScratchFolder();
    cwd_ = std::filesystem::current_path();
    std::filesystem::current_path(folder_);
    PlatformRegistryUse(folder_ + "/registry.sqlite3");
    ResetErrorState();
  }
  void TearDown() override {
    g_platform_write_fail_after = -1;
    Call("ini_close", nullptr);
    PlatformRegistryUse("");
    std::filesystem::current_path(cwd_);
    std::filesystem::remove_all(folder_);
    ResetErrorState();
    RunFixture::TearDown();
  }
  std::string folder_;
  std::filesystem::path cwd_;
};

TEST_F(WriteFault, EachWriterKeepsTheOldDataAndReportsTheFailure) {
  g_run.room_states.resize(1);
  g_run.room_states[0] = std::make_unique<CRoom>();
  g_current_room = g_run.room_states[0].get();
  struct Writer {
    const char* what;
    std::function<void(const char* data)> write;  // "old" first, then "new"
    std::function<std::string()> read;            // what the player keeps
    const char* message;                          // "" when the failure is silent
  } writers[] = {
      {"saved game",
       [](const char* data) {
         g_run.score = data[0];
         SaveGame("fault.sav");
       },
       [] { return ReadText("fault.sav"); }, "Failed to save game to file fault.sav"},
      {"INI file",
       [](const char* data) {
         Call("ini_open", nullptr, {S("fault.ini")});
         Call("ini_write_string", nullptr, {S("main"), S("key"), S(data)});
         Call("ini_close", nullptr, {});
       },
       [] { return ReadText("fault.ini"); }, "Cannot write the INI file fault.ini"},
      // The export reports its failure by its result only, as at start-up.
      {"included file",
       [](const char* data) {
         IncludeFile(std::string(data) + " bytes");
         EXPECT_EQ(Call("export_include_file", nullptr, {S("fault.dat")}).real,
                   g_platform_write_fail_after < 0 ? 1 : 0);
       },
       [] { return ReadText("fault.dat"); }, ""},
      // Picture writers report nothing; the old picture must stay whole.
      {"picture",
       [](const char* data) {
         const RValue b = Call("background_create_color",
                               nullptr, {RValue::Real(data[0] == 'o' ? 3 : 5), RValue::Real(2),
                                         RValue::Real(255), RValue::Real(0)});
         Call("background_save", nullptr, {b, S("fault.png")});
       },
       [] { return ReadText("fault.png"); }, ""},
      {"registry",
       [](const char* data) {
         Call("registry_write_string", nullptr, {S("key"), S(data)});
       },
       [] { return std::string(Call("registry_read_string", nullptr, {S("key")}).str.view()); },
       "Cannot write the registry: database or disk is full"},
  };
  for (Writer& w : writers) {
    ResetErrorState();
    w.write("old");
    ASSERT_EQ(std::string(ErrorLast().view()), "") << w.what;
    const std::string old = w.read();
    ASSERT_NE(old, "") << w.what;
    for (std::int64_t after : {0, 1, 3}) {
      g_platform_write_fail_after = after;
      ResetErrorState();
      w.write("new");
      g_platform_write_fail_after = -1;
      const std::string error(ErrorLast().view());
      if (*w.message == '\0')
        EXPECT_EQ(error, "") << w.what << " after " << after;
      else
        EXPECT_NE(error.find(w.message), std::string::npos) << w.what << " after " << after;
      EXPECT_EQ(w.read(), old) << w.what << " after " << after;
    }
  }
  // Nothing half-written is left beside the files.
  for (const auto& entry : std::filesystem::directory_iterator(folder_))
    EXPECT_NE(entry.path().filename().string().rfind(".encore_", 0), 0u) << entry.path();
}

}  // namespace
