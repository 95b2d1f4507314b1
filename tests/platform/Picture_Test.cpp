// Picture files that are not what they claim to be: files that are not
// pictures, truncated pictures, pictures without pixels and pictures whose
// headers announce billions of pixels all fail to load (or load empty)
// without crashing, through the platform loaders and through sprites.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "data/Sprite_Class.h"
#include "platform/Platform_Image.h"
#include "platform/Platform_System.h"
#include "support/Encore_Process.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Appends the low 16 bits of v, most significant byte first when big is true and least significant
// first otherwise. Higher bits are dropped, so 65535 fits but 100000 would wrap.
void Put16(Bytes& b, std::uint32_t v, bool big) {
  if (big) {
    b.push_back(std::uint8_t(v >> 8));
    b.push_back(std::uint8_t(v));
  } else {
    b.push_back(std::uint8_t(v));
    b.push_back(std::uint8_t(v >> 8));
  }
}

// Appends all 32 bits as two halves through Put16, keeping one byte order across both. For
// example, 0x01020304 with big gives 01 02 03 04.
void Put32(Bytes& b, std::uint32_t v, bool big) {
  if (big) {
    Put16(b, v >> 16, true);
    Put16(b, v & 0xFFFF, true);
  } else {
    Put16(b, v & 0xFFFF, false);
    Put16(b, v >> 16, false);
  }
}

// Builds the opening bytes of a PNG and a header carrying w and h, with nothing after it. A loader
// therefore meets the size before the data runs out.
Bytes PngHeader(std::uint32_t w, std::uint32_t h) {
  Bytes b = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  Put32(b, 13, true);
  for (char c : std::string("IHDR")) b.push_back(std::uint8_t(c));
  Put32(b, w, true);
  Put32(b, h, true);
  for (int v : {8, 6, 0, 0, 0, 0, 0, 0, 0}) b.push_back(std::uint8_t(v));
  return b;
}

// A BMP header for a 32-bit picture of w by h with no pixel rows after it. A negative h is stored
// as its two's-complement value, which huge_down.bmp relies on.
Bytes BmpHeader(std::int32_t w, std::int32_t h) {
  Bytes b = {'B', 'M'};
  Put32(b, 54, false);
  Put32(b, 0, false);
  Put32(b, 54, false);
  Put32(b, 40, false);
  Put32(b, std::uint32_t(w), false);
  Put32(b, std::uint32_t(h), false);
  Put16(b, 1, false);
  Put16(b, 32, false);
  for (int i = 0; i < 6; ++i) Put32(b, 0, false);
  return b;
}

// A screen of w by h, a colour table, and one image descriptor covering the whole screen. The data
// stops after two more bytes, before any image data.
Bytes GifHeader(std::uint32_t w, std::uint32_t h) {
  Bytes b;
  for (char c : std::string("GIF89a")) b.push_back(std::uint8_t(c));
  Put16(b, w, false);
  Put16(b, h, false);
  b.push_back(0x80);  // a global colour table of two entries
  b.push_back(0);
  b.push_back(0);
  for (int i = 0; i < 6; ++i) b.push_back(0xFF);
  // One image as large as the screen, then the data ends.
  b.push_back(0x2C);
  Put16(b, 0, false);
  Put16(b, 0, false);
  Put16(b, w, false);
  Put16(b, h, false);
  b.push_back(0);
  b.push_back(2);
  return b;
}

// A JPEG start followed by a header that stores h before w and lists three components. No further
// data comes after it.
Bytes JpegHeader(std::uint32_t w, std::uint32_t h) {
  Bytes b = {0xFF, 0xD8, 0xFF, 0xE0};
  Put16(b, 16, true);
  for (char c : std::string("JFIF")) b.push_back(std::uint8_t(c));
  for (int v : {0, 1, 1, 0, 0, 1, 0, 1, 0, 0}) b.push_back(std::uint8_t(v));
  b.push_back(0xFF);
  b.push_back(0xC0);
  Put16(b, 17, true);
  b.push_back(8);
  Put16(b, h, true);
  Put16(b, w, true);
  b.push_back(3);
  for (int c = 1; c <= 3; ++c) {
    b.push_back(std::uint8_t(c));
    b.push_back(0x11);
    b.push_back(0);
  }
  return b;
}

// Each test writes its files into a scratch folder of its own, removed afterwards.
class HostilePictures : public ::testing::Test {
 protected:
  void SetUp() override { dir_ = encore_test::MakeScratchFolder(); }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  // Writes the bytes under dir_ and returns the path. A failed write is recorded as a test
  // failure, but the path is still returned.
  std::string Write(const std::string& name, const Bytes& bytes) {
    const std::string path = dir_ + "/" + name;
    EXPECT_TRUE(PlatformWriteFile(path, bytes.data(), bytes.size()));
    return path;
  }

  std::string dir_;
};

TEST_F(HostilePictures, FailToLoadWithoutCrashing) {
  // A real picture to cut short.
  std::vector<std::uint32_t> px(64 * 64, 0xFF336699u);
  // The good PNG is saved and read back, so cut.png is this encoder's real output cut in half.
  const std::string good = dir_ + "/good.png";
  ASSERT_TRUE(PlatformSavePng(good, 64, 64, px.data()));
  const std::string good_text = encore_test::ReadWhole(good);
  const Bytes png(good_text.begin(), good_text.end());
  // Cut to 100 bytes below, far short of 64 x 64 pixels of data.
  Bytes bmp = EncodeBmp32(64, 64, px.data());

  const Bytes text = {'n', 'o', 't', ' ', 'a', ' ', 'p', 'i', 'c', 't', 'u', 'r', 'e'};
  // A GIF cut short after its image header still decodes as far as it goes
  // (a blank picture); every other file fails.
  struct Case {
    const char* name;
    Bytes bytes;
    // Marks a file whose load results go unchecked; the calls only have to return.
    bool may_load = false;
  } cases[] = {
      {"text.png", text},
      {"text.gif", text},
      {"empty.bmp", {}},
      {"cut.png", Bytes(png.begin(), png.begin() + std::ptrdiff_t(png.size() / 2))},
      {"cut.bmp", Bytes(bmp.begin(), bmp.begin() + 100)},
      {"cut.gif", GifHeader(4, 4), true},
      {"cut.jpg", JpegHeader(8, 8)},
      {"zero.png", PngHeader(0, 0)},
      {"zero.gif", GifHeader(0, 0)},
      {"huge.png", PngHeader(100000, 100000)},
      {"huge.bmp", BmpHeader(100000, 100000)},
      {"huge_down.bmp", BmpHeader(100000, -100000)},
      {"huge.gif", GifHeader(65535, 65535)},
      {"huge.jpg", JpegHeader(65535, 65535)},
  };
  // Every file goes through all three loaders whatever its extension, so the GIF loader also gets
  // PNG, BMP and JPEG bytes.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = Write(c.name, c.bytes);
    RPicture picture;
    const bool loaded = PlatformLoadPicture(path, picture);
    RGifAnimation gif;
    const bool animated = PlatformLoadGif(path, gif);
    CSprite sprite;
    const bool made = sprite.LoadFromFile(path, 3, false, 0, 0, true, false, false, true);
    // For cut.gif nothing is checked beyond the three calls returning.
    if (c.may_load) continue;
    EXPECT_FALSE(loaded);
    EXPECT_FALSE(animated);
    EXPECT_FALSE(made);
    // A failed sprite load must leave no images behind.
    EXPECT_EQ(sprite.ImageCount(), 0);
  }
}

TEST_F(HostilePictures, StripCountsBeyondThePictureWidthAreCut) {
  std::vector<std::uint32_t> px(4 * 2, 0xFF0000FFu);
  const Bytes bmp = EncodeBmp32(4, 2, px.data());
  const std::string path = Write("strip.bmp", bmp);
  CSprite sprite;
  // Asks for far more images than the 4-pixel width allows. The count is cut to the width, giving
  // 4 images of 1 column each.
  ASSERT_TRUE(sprite.LoadFromFile(path, 1000000000, false, 0, 0, false, false, false, true));
  EXPECT_EQ(sprite.ImageCount(), 4);
  EXPECT_EQ(sprite.width, 1);
}

TEST_F(HostilePictures, PicturesWithinTheLimitStillLoad) {
  // 9000 x 1 lies well inside the limit, whatever the width alone.
  std::vector<std::uint32_t> px(9000, 0xFF00FF00u);
  const std::string path = dir_ + "/wide.png";
  ASSERT_TRUE(PlatformSavePng(path, 9000, 1, px.data()));
  RPicture picture;
  ASSERT_TRUE(PlatformLoadPicture(path, picture));
  EXPECT_EQ(picture.width, 9000);
  // Checking the last pixel of the row shows the whole width was decoded rather than cut short.
  EXPECT_EQ(picture.pixels[8999], 0xFF00FF00u);
}

}  // namespace
