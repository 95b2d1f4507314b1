// Background textures: made from each background's picture when graphics
// are prepared, answered by background_get_texture, and following the
// picture when a background is copied or cleared.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

#include "data/Background_Class.h"
#include "data/Support_Stream.h"
#include "graphics/Graphics_D3D.h"
#include "graphics/Graphics_Texture.h"
#include "pack/Pack_Background.h"
#include "pack/Pack_Game.h"
#include "pack/Pack_Room.h"
#include "support/Encore_Process.h"

namespace {

// Pictured appends four bytes per pixel, {blue, 20, 30, 255}, so Pictured(2, 2, 200) holds 16
// bytes.
PackBackground Pictured(int w, int h, std::uint8_t blue) {
  PackBackground b;
  b.width = w;
  b.height = h;
  b.has_image = true;
  b.image_width = w;
  b.image_height = h;
  for (int i = 0; i < w * h; ++i) b.pixels.insert(b.pixels.end(), {blue, 20, 30, 255});
  return b;
}

TEST(BackgroundTextures, MadeAtStartForEveryBackgroundWithAPicture) {
  GameWriter game;
  AddBackground(game, "bg_a", Pictured(4, 2, 10));
  PackBackground plain;  // a size but no picture: no texture
  plain.width = 50;
  plain.height = 50;
  AddBackground(game, "bg_plain", plain);
  AddBackground(game, "bg_b", Pictured(3, 3, 40));
  PackRoom room;
  // Only three backgrounds are added, so index 7 is checked through its error message on stderr
  // rather than through any printed value.
  room.creation_code =
      "var a, b; a = background_get_texture(bg_a); b = background_get_texture(bg_b);"
      "show_debug_message('a ' + string(a >= 0 && texture_exists(a)));"
      "show_debug_message('plain ' + string(background_get_texture(bg_plain)));"
      "show_debug_message('b ' + string(b >= 0 && texture_exists(b) && b != a));"
      "show_debug_message('none ' + string(background_get_texture(7)));";
  AddRoom(game, "room0", room);
  const std::string dir = encore_test::MakeScratchFolder();
  const std::string file = dir + "/backgrounds.game";
  ASSERT_TRUE(game.WriteFile(file));
  // With one step, the room's creation code runs once and the run ends, so every line it printed
  // is already in run.out.
  const REncoreRun run =
      encore_test::RunEncore({"--headless", "--unthrottled", "--max-steps", "1", file});
  EXPECT_EQ(run.status, 0) << run.err;
  // Each search includes the newline so that a longer printed value cannot satisfy it.
  EXPECT_NE(run.out.find("a 1\n"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("plain -1\n"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("b 1\n"), std::string::npos) << run.out;
  EXPECT_NE(run.err.find("Trying to get texture from non-existing background."), std::string::npos)
      << run.err;
  std::filesystem::remove_all(dir);
}

// The device is created once for the suite because textures cannot be made without it.
class BackgroundTextureDevice : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ASSERT_TRUE(DisplayCreateDevice(64, 64, false)); }
  static void TearDownTestSuite() { DisplayReleaseDevice(); }
};

TEST_F(BackgroundTextureDevice, TextureHoldsThePictureAndFollowsCopiesAndClears) {
  CStream s;
  WriteBackground(s, Pictured(2, 2, 200));
  s.Seek(0);
  CBackground back;
  ASSERT_TRUE(back.ReadFrom(s));
  EXPECT_EQ(back.texture, -1);  // made when graphics are prepared, not when read
  back.CreateTextures();
  ASSERT_TRUE(TextureExists(back.texture));
  std::vector<std::uint32_t> pixels;
  int w = 0, h = 0;
  // The texture may be wider than the picture, so only a width of at least 2 is required before
  // reading pixels[0].
  ASSERT_TRUE(RenderDevice().ReadTexture(TextureGet(back.texture)->texture, pixels, &w, &h));
  ASSERT_GE(w, 2);
  EXPECT_EQ(pixels[0], back.image->At(0, 0));
  // The first pixel's bytes pack low byte first: 200 is 0xC8, 20 is 0x14, 30 is 0x1E and 255 is
  // 0xFF.
  EXPECT_EQ(pixels[0], 0xFF1E14C8u);

  // Making the texture again frees the old one first (its slot comes back).
  const int first = back.texture;
  back.CreateTextures();
  EXPECT_EQ(back.texture, first);

  CBackground copy;
  // The copy gets a texture of its own, in a different slot from the source's.
  copy.CopyFrom(back);
  ASSERT_TRUE(TextureExists(copy.texture));
  EXPECT_NE(copy.texture, back.texture);

  const int copied = copy.texture;
  // Clearing the copy frees only its own texture; the source keeps its texture.
  copy.Clear();
  EXPECT_EQ(copy.texture, -1);
  EXPECT_FALSE(TextureExists(copied));
  EXPECT_TRUE(TextureExists(back.texture));
}

}  // namespace
