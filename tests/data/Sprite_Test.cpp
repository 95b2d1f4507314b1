// Images, sprites and their masks: the stored forms, the transparency rules,
// loading strips and animations, and the mask queries under scale and
// rotation.
#include <gif_lib.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "data/Bitmap_Class.h"
#include "data/Game_Sections.h"
#include "data/Sprite_Main.h"
#include "pack/Pack_Sprite.h"
#include "platform/Platform_Image.h"
#include "platform/Platform_System.h"

namespace {

constexpr std::uint32_t kClear = 0x00000000u, kRed = 0xFFFF0000u, kGreen = 0xFF00FF00u,
                        kBlue = 0xFF0000FFu;

CStream StoredBitmap(std::int32_t version, std::int32_t w, std::int32_t h,
                     const std::vector<std::uint8_t>& block) {
  CStream s;
  s.WriteInt(version);
  s.WriteBool(true);
  s.WriteInt(w);
  s.WriteInt(h);
  s.WriteCompressedBlock(block.data(), block.size());
  s.Seek(0);
  return s;
}

TEST(Bitmap, StoredFormRoundTripsAndRejectsOtherVersionsAndPixelBlocksOfTheWrongSize) {
  CBitmap32 b(2, 1);
  b.At(0, 0) = 0x80112233u;
  b.At(1, 0) = kBlue;
  CStream s;
  b.WriteTo(s);
  s.Seek(0);
  CBitmap32 r;
  ASSERT_TRUE(r.ReadFrom(s));
  ASSERT_TRUE(r.Exists());
  EXPECT_EQ(r.At(0, 0), 0x80112233u);
  EXPECT_EQ(r.At(1, 0), kBlue);

  // A bitmap stored without pixels reads as an empty one.
  CStream none;
  CBitmap32().WriteTo(none);
  none.Seek(0);
  ASSERT_TRUE(r.ReadFrom(none));
  EXPECT_FALSE(r.Exists());
  EXPECT_EQ(none.Remaining(), 0u);

  // Another version fails: its bytes cannot be told from the record's next
  // fields.
  for (std::int32_t version : {539, 541, 0}) {
    CStream other = StoredBitmap(version, 1, 1, {1, 2, 3, 4});
    r = CBitmap32(1, 1);
    EXPECT_FALSE(r.ReadFrom(other)) << version;
    EXPECT_FALSE(r.Exists());
  }

  struct Case {
    std::int32_t w, h;
    std::size_t bytes;
  } bad[] = {
      {2, 2, 12},           // short block
      {1, 1, 8},            // long block
      {-1, -1, 4},          // negative sizes whose product looks right
      {65536, 65536, 0},    // 65536 * 65536 * 4 wraps to 0 in 32 bits
      {32768, 131072, 0},
  };
  for (const Case& c : bad) {
    CStream damaged = StoredBitmap(540, c.w, c.h, std::vector<std::uint8_t>(c.bytes));
    EXPECT_FALSE(r.ReadFrom(damaged)) << c.w << "x" << c.h;
    EXPECT_FALSE(r.Exists());
  }
}

TEST(Bitmap, ColourKeyTakesTheBottomLeftColourEverywhereAndBleedsNeighbours) {
  // Row 0: red, green, red; row 1: green (key), blue, green.
  const std::uint32_t px[] = {kRed, kGreen, kRed, kGreen, kBlue, kGreen};
  CBitmap32 b = CBitmap32::From24(3, 2, px, false, true);
  // The green in the middle of the top row is transparent too.
  EXPECT_EQ(b.At(1, 0) >> 24, 0u);
  EXPECT_EQ(b.At(0, 0), kRed);
  EXPECT_EQ(b.At(1, 1), kBlue);
  // Bleeding: left neighbour first, then right, above, below; only pixels
  // visible before bleeding count.
  EXPECT_EQ(b.At(1, 0), kRed & 0xFFFFFFu);
  EXPECT_EQ(b.At(0, 1), kBlue & 0xFFFFFFu);  // no left neighbour: the right one
  EXPECT_EQ(b.At(2, 1), kBlue & 0xFFFFFFu);  // left blue
  // Not transparent: every pixel opaque as it was.
  CBitmap32 opaque = CBitmap32::From24(3, 2, px, true, false);
  EXPECT_EQ(opaque.At(1, 0), kGreen);
}

TEST(Bitmap, SmoothingTakes32PerTransparentNeighbour) {
  // 3 wide, 4 high, opaque red but for the key colour in the top row and
  // the bottom-left pixel.
  std::uint32_t px[12];
  for (auto& p : px) p = kRed;
  px[0] = px[1] = px[2] = px[9] = kGreen;
  CBitmap32 b = CBitmap32::From24(3, 4, px, true, true);
  EXPECT_EQ(b.At(1, 1) >> 24, 255u - 3 * 32);  // the three above it
  EXPECT_EQ(b.At(2, 2) >> 24, 255u);           // no transparent neighbour
  EXPECT_EQ(b.At(1, 3) >> 24, 255u - 32);      // the key at its left
}

TEST(Bitmap, GradientsOfOnePixelUseTheFirstColour) {
  for (int kind = 2; kind <= 5; ++kind)
    for (auto [w, h] : {std::pair{1, 5}, std::pair{5, 1}, std::pair{1, 1}}) {
      CBitmap32 g = CBitmap32::Gradient(w, h, 0x0000FF, 0xFF0000, kind);
      ASSERT_TRUE(g.Exists());
      // The outermost pixel is always colour 1 (red, game colour 0x0000FF).
      EXPECT_EQ(g.At(0, 0), kRed) << kind << " " << w << "x" << h;
    }
  // Left to right over 4 pixels: t = 0, 1/4, 1/2, 3/4 (halves to even).
  CBitmap32 g = CBitmap32::Gradient(4, 1, 0x000000, 0x0000FF, 0);
  EXPECT_EQ(g.At(0, 0), 0xFF000000u);
  EXPECT_EQ(g.At(2, 0), 0xFF800000u);  // 127.5 -> 128
  EXPECT_EQ(g.At(3, 0), 0xFFBF0000u);  // 191.25 -> 191
}

TEST(Bitmap, BoxPartResizeAndAlpha) {
  CBitmap32 b(4, 3, kClear);
  int l, t, r, bo;
  b.BoundingBox(l, t, r, bo);
  EXPECT_EQ((std::vector{l, t, r, bo}), (std::vector{3, 2, 0, 0}));
  b.At(1, 2) = kRed;
  b.At(2, 1) = kRed;
  b.BoundingBox(l, t, r, bo);
  EXPECT_EQ((std::vector{l, t, r, bo}), (std::vector{1, 1, 2, 2}));
  CBitmap32().BoundingBox(l, t, r, bo);
  EXPECT_EQ((std::vector{l, t, r, bo}), (std::vector{0, 0, 0, 0}));

  EXPECT_FALSE(CBitmap32::Part(b, 2, 2, 2, 3).Exists());  // reaches past the right edge
  CBitmap32 part = CBitmap32::Part(b, 2, 2, 1, 1);
  ASSERT_TRUE(part.Exists());
  EXPECT_EQ(part.At(1, 0), kRed);

  CBitmap32 wide(2, 1);
  wide.At(0, 0) = kRed;
  wide.At(1, 0) = kBlue;
  wide.Resize(5, 1);  // source column floor(j * 2 / 5)
  const std::uint32_t want[] = {kRed, kRed, kRed, kBlue, kBlue};
  for (int j = 0; j < 5; ++j) EXPECT_EQ(wide.At(j, 0), want[j]) << j;

  CBitmap32 mask(2, 1, 0xFF306090u);  // mean of 0x30, 0x60, 0x90 is 0x60
  CBitmap32 target(3, 1, 0xFF000000u);
  target.AlphaFrom(mask);
  EXPECT_EQ(target.At(0, 0), 0x60000000u);
  EXPECT_EQ(target.At(2, 0), 0xFF000000u);  // outside the overlap
}

// A sprite whose images are w x h, each with the listed solid pixels.
std::unique_ptr<CSprite> MakeSprite(int w, int h, int xo, int yo,
                                    const std::vector<std::vector<std::pair<int, int>>>& solid,
                                    bool transparent = true) {
  auto s = std::make_unique<CSprite>();
  s->width = w;
  s->height = h;
  s->xorigin = xo;
  s->yorigin = yo;
  s->transparent = transparent;
  for (const auto& pixels : solid) {
    CBitmap32 image(w, h, kClear);
    for (auto [x, y] : pixels) image.At(x, y) = kRed;
    s->images.push_back(image);
  }
  s->BuildMasks();
  return s;
}

TEST(SpriteMasks, PointQueriesUnderScaleRotationAndImageNumber) {
  // Four 4x4 images, origin (1, 1); image k has one solid pixel at (k, 0).
  auto four = MakeSprite(4, 4, 1, 1, {{{0, 0}}, {{1, 0}}, {{2, 0}}, {{3, 0}}});
  auto opaque = MakeSprite(4, 4, 1, 1, {{}}, false);
  const RPlacement plain{100, 100, 1, 1, 0};
  struct Case {
    const char* what;
    const CSprite* sprite;
    int image;
    double px, py;
    RPlacement p;
    bool solid;
  } cases[] = {
      {"image 0 at its pixel", four.get(), 0, 99, 99, plain, true},
      {"image 0 beside it", four.get(), 0, 100, 99, plain, false},
      {"image -1 is image 3", four.get(), -1, 102, 99, plain, true},
      {"image 6 is image 2", four.get(), 6, 101, 99, plain, true},
      {"mirrored: dx 0 maps to u = xorigin", four.get(), 1, 100, 99, {100, 100, -1, 1, 0}, true},
      {"mirrored: dx 1 maps to u = xorigin - 1", four.get(), 0, 101, 99, {100, 100, -1, 1, 0}, true},
      {"mirrored: dx -1 maps to u = 2", four.get(), 2, 99, 99, {100, 100, -1, 1, 0}, true},
      {"rotated 90: one above is (xorigin + 1, yorigin)", four.get(), 2, 100, 99,
       {100, 100, 1, 1, 90}, false},
      {"rotated 90: pixel (2, 0) lies one left, one above", four.get(), 2, 99, 99,
       {100, 100, 1, 1, 90}, true},
      {"rotated 270: pixel (2, 0) lies one right, one below", four.get(), 2, 101, 101,
       {100, 100, 1, 1, 270}, true},
      {"scaled 2: pixel 0 covers dx -2 and -1", four.get(), 0, 98, 98, {100, 100, 2, 2, 0}, true},
      {"scaled 2: dx 0 is pixel 1", four.get(), 0, 100, 98, {100, 100, 2, 2, 0}, false},
      {"outside the image", four.get(), 0, 90, 90, plain, false},
      {"no masks: solid everywhere", opaque.get(), 0, 0, 0, plain, true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(PointInMask(*c.sprite, c.image, c.px, c.py, c.p), c.solid) << c.what;

  // Rotated 90 with the pixel at (xorigin + 1, yorigin): one pixel above.
  auto right = MakeSprite(4, 4, 1, 1, {{{2, 1}}});
  EXPECT_TRUE(PointInMask(*right, 0, 100, 99, {100, 100, 1, 1, 90}));
  EXPECT_FALSE(PointInMask(*right, 0, 101, 100, {100, 100, 1, 1, 90}));
  EXPECT_TRUE(PointInMask(*right, 0, 101, 100, plain));
}

TEST(SpriteMasks, AreaQueriesStopAtTheFirstSolidPixel) {
  // 8x8, origin (0, 0), solid pixel at (6, 6) only; placed at (0, 0).
  auto s = MakeSprite(8, 8, 0, 0, {{{6, 6}}});
  const RPlacement p{0, 0, 1, 1, 0};
  const RBox box{0, 0, 7, 7};
  EXPECT_TRUE(RectInMask(*s, 0, box, {5, 5, 10, 10}, p));
  EXPECT_FALSE(RectInMask(*s, 0, box, {0, 0, 5, 10}, p));
  EXPECT_FALSE(RectInMask(*s, 0, box, {20, 20, 30, 30}, p));  // no intersection
  // The ellipse inscribed in (2, 2)-(8, 8) reaches (6, 6); that in (0, 0)-(6, 6)'s corner does not.
  EXPECT_TRUE(EllipseInMask(*s, 0, box, {2, 2, 8, 8}, p));
  EXPECT_FALSE(EllipseInMask(*s, 0, box, {6, 0, 12, 6}, p));
  EXPECT_TRUE(LineInMask(*s, 0, box, 0, 0, 7, 7, p));   // the diagonal passes (6, 6)
  EXPECT_FALSE(LineInMask(*s, 0, box, 0, 1, 7, 8, p));  // one below it
  EXPECT_TRUE(LineInMask(*s, 0, box, 6, 0, 6, 7, p));   // vertical: a rectangle
  EXPECT_TRUE(LineInMask(*s, 0, box, 5, 0, 7, 7, p));   // steep: walks y
  auto opaque = MakeSprite(8, 8, 0, 0, {{}}, false);
  EXPECT_TRUE(RectInMask(*opaque, 0, box, {20, 20, 30, 30}, p));

  // Sprite against sprite: the masked one must hit its pixel; a sprite
  // without masks is solid over its whole image rectangle.
  auto dot = MakeSprite(1, 1, 0, 0, {{{0, 0}}});
  EXPECT_TRUE(SpritesOverlap(*s, 0, box, p, *dot, 0, {6, 6, 6, 6}, {6, 6, 1, 1, 0}));
  EXPECT_FALSE(SpritesOverlap(*s, 0, box, p, *dot, 0, {5, 6, 5, 6}, {5, 6, 1, 1, 0}));
  EXPECT_TRUE(SpritesOverlap(*opaque, 0, box, p, *dot, 0, {5, 6, 5, 6}, {5, 6, 1, 1, 0}));
  CSprite empty;
  EXPECT_FALSE(SpritesOverlap(empty, 0, box, p, *dot, 0, {6, 6, 6, 6}, {6, 6, 1, 1, 0}));
}

TEST(Sprite, RecordsRoundTripAndDamagedImagesFailTheSection) {
  auto s = MakeSprite(3, 2, 1, 0, {{{0, 0}}, {{2, 1}}});
  s->bbox_left = 1, s->bbox_right = 2, s->bbox_bottom = 1, s->bbox_top = 0;
  CStream record = SpriteRecord(*s);
  record.Seek(0);
  CSprite r;
  ASSERT_TRUE(r.ReadFrom(record));
  EXPECT_EQ(r.ImageCount(), 2);
  EXPECT_EQ((std::vector{r.bbox_left, r.bbox_top, r.bbox_right, r.bbox_bottom}),
            (std::vector{1, 0, 2, 1}));
  EXPECT_TRUE(r.masks_built);
  EXPECT_TRUE(PointInMask(r, 1, 1, 1, {0, 0, 1, 1, 0}));

  // An image of another size than the sprite's fails the record.
  s->images[1] = CBitmap32(2, 2, kRed);
  CStream bad = SpriteRecord(*s);
  bad.Seek(0);
  EXPECT_FALSE(r.ReadFrom(bad));

  // Through the section: the sprites section refuses the record.
  CStream section;
  section.WriteInt(SectionVersion(GameSection::Sprites));
  section.WriteInt(1);
  section.WriteBool(true);
  section.WriteString("spr_bad");
  section.WriteBytes(bad.Data(), bad.Size());
  section.Seek(0);
  EXPECT_FALSE(LoadSprites(section));
}

TEST(Sprite, BoxesMasksAndOperations) {
  auto s = MakeSprite(4, 4, 0, 0, {{{1, 1}}, {{2, 3}}});
  s->ComputeBox();
  EXPECT_EQ((std::vector{s->bbox_left, s->bbox_top, s->bbox_right, s->bbox_bottom}),
            (std::vector{1, 1, 2, 3}));
  s->SetBoxMode(1);
  EXPECT_EQ((std::vector{s->bbox_left, s->bbox_top, s->bbox_right, s->bbox_bottom}),
            (std::vector{0, 0, 3, 3}));
  s->SetBox(0, 0, 1, 1);  // only in manual mode
  EXPECT_EQ(s->bbox_right, 3);
  s->SetBoxMode(2);
  s->SetBox(0, 0, 1, 1);
  EXPECT_EQ(s->bbox_right, 1);
  auto blank = MakeSprite(4, 4, 0, 0, {{}});
  blank->ComputeBox();
  EXPECT_EQ((std::vector{blank->bbox_left, blank->bbox_top, blank->bbox_right, blank->bbox_bottom}),
            (std::vector{3, 3, 0, 0}));
  // Not precise: no masks.
  s->SetPrecise(false);
  EXPECT_FALSE(s->masks_built);
  // A source without images changes nothing.
  CSprite none;
  const std::uint32_t before = s->images[0].At(1, 1);
  s->SetAlphaFromSprite(none);
  EXPECT_EQ(s->images[0].At(1, 1), before);
  EXPECT_EQ(s->ImageTexture(0), -1);  // no device: no textures
  EXPECT_EQ(none.ImageTexture(0), -1);
}

class SpriteFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/encore_sprite_XXXXXX";
    dir_ = mkdtemp(tmpl);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  std::string dir_;
};

TEST_F(SpriteFiles, StripOfWidth100WithCount3GivesImages33Wide) {
  std::vector<std::uint32_t> px(100 * 2, kBlue);
  for (int y = 0; y < 2; ++y) {
    px[y * 100 + 33] = kRed;  // first column of image 1
    px[y * 100 + 99] = kGreen;  // the unused last column
  }
  px[100] = kGreen;  // bottom-left: the colour key
  const auto bmp = EncodeBmp32(100, 2, px.data());
  const std::string file = dir_ + "/strip.bmp";
  ASSERT_TRUE(PlatformWriteFile(file, bmp.data(), bmp.size()));
  CSprite s;
  ASSERT_TRUE(s.LoadFromFile(file, 3, false, 0, 0, true, false, true, true));
  EXPECT_EQ(s.width, 33);
  EXPECT_EQ(s.height, 2);
  ASSERT_EQ(s.ImageCount(), 3);
  EXPECT_EQ(s.images[1].At(0, 0), kRed);
  EXPECT_EQ(s.images[0].At(0, 1) >> 24, 0u);  // the key colour is transparent
  EXPECT_EQ(s.images[2].At(32, 0), kBlue);
  EXPECT_TRUE(s.masks_built);

  // Through the store: a failed load leaves no slot behind.
  const int before = SpriteStore().Count();
  EXPECT_EQ(SpriteAdd(dir_ + "/missing.bmp", 1, true, true, false, true, 0, 0), -1);
  EXPECT_EQ(SpriteStore().Count(), before);
  const int added = SpriteAdd(file, 3, true, true, false, true, 0, 0);
  ASSERT_EQ(added, before);
  EXPECT_EQ(SpriteStore().Name(added), "__newsprite" + std::to_string(added));
  EXPECT_FALSE(SpriteAssign(SpriteStore().Count(), added));  // target past the table
  const int copy = SpriteDuplicate(added);
  ASSERT_GE(copy, 0);
  EXPECT_EQ(GetSprite(copy)->ImageCount(), 3);
  EXPECT_TRUE(SpriteDelete(copy));
  EXPECT_FALSE(SpriteStore().Exists(copy));
  EXPECT_TRUE(SpriteAssign(copy, added));
  EXPECT_TRUE(SpriteStore().Exists(copy));
  SpriteStore().Clear();
}

TEST_F(SpriteFiles, GifFramesLandOnTheCanvasWithTheirDisposal) {
  // A 2x1 logical screen; frame 1 paints pixel 0 red and is kept (disposal
  // 1); frame 2 paints pixel 1 blue with index 0 transparent, then the
  // canvas is refilled (disposal 2); frame 3 paints nothing visible.
  const std::string file = dir_ + "/anim.GIF";
  int err = 0;
  GifFileType* g = EGifOpenFileName(file.c_str(), false, &err);
  ASSERT_NE(g, nullptr);
  GifColorType colors[4] = {{0, 0, 0}, {255, 0, 0}, {0, 0, 255}, {0, 255, 0}};
  ColorMapObject* map = GifMakeMapObject(4, colors);
  EGifSetGifVersion(g, true);
  ASSERT_EQ(EGifPutScreenDesc(g, 2, 1, 8, 0, map), GIF_OK);
  struct Frame {
    GifByteType px[2];
    int disposal;
  } frames[] = {{{1, 0}, 1}, {{0, 2}, 2}, {{0, 0}, 2}};
  for (auto& f : frames) {
    GraphicsControlBlock gcb{f.disposal, false, 0, 0};
    GifByteType ext[4];
    const size_t n = EGifGCBToExtension(&gcb, ext);
    ASSERT_EQ(EGifPutExtension(g, GRAPHICS_EXT_FUNC_CODE, int(n), ext), GIF_OK);
    ASSERT_EQ(EGifPutImageDesc(g, 0, 0, 2, 1, false, nullptr), GIF_OK);
    ASSERT_EQ(EGifPutLine(g, f.px, 2), GIF_OK);
  }
  GifFreeMapObject(map);
  ASSERT_EQ(EGifCloseFile(g, &err), GIF_OK);

  CSprite s;
  ASSERT_TRUE(s.LoadFromFile(file, 1, true, 0, 0, false, false, true, true));
  ASSERT_EQ(s.ImageCount(), 3);
  EXPECT_EQ(s.width, 2);
  const std::uint32_t canvas = 0xFF408000u;  // colour 32832
  // Frame 1: index 0 is transparent in every frame here, so pixel 1 stays canvas.
  EXPECT_EQ(s.images[0].At(0, 0), kRed);
  EXPECT_EQ(s.images[0].At(1, 0), canvas);
  // Frame 2 drew over the kept frame 1.
  EXPECT_EQ(s.images[1].At(0, 0), kRed);
  EXPECT_EQ(s.images[1].At(1, 0), kBlue);
  // Frame 2 was disposed of: frame 3 starts from a fresh canvas.
  EXPECT_EQ(s.images[2].At(0, 0), canvas);
}

}  // namespace
