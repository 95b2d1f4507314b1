// The model text file: what is written, that it reads back, and that damaged
// or hostile files leave an empty model and a failed load.
#include <gtest/gtest.h>

#include <string>

#include "graphics/Graphics_Model.h"

namespace {

// Values are negative, fractional, large or left out; omitted values are written as zeros, so the
// round-trip test also covers that padding.
C3D_Model SampleModel() {
  C3D_Model model;
  model.Add(kModelPrimitiveBegin, {4});
  model.Add(kModelVertex, {1, 2, 3});
  model.Add(kModelVertexNormalTextureColor, {-1.5, 2.25, 1e9, 0, 0, 1, 0.125, 1, 255, 0.5});
  model.Add(kModelPrimitiveEnd, {});
  model.Add(kModelCylinder, {0, 0, 0, 10, 10, 20, 1, 2, 1, 24});
  return model;
}

// Version 100, then the entry count, then one CRLF line per entry: the kind number, then all ten
// values to four decimals. -0.00001 prints as 0.0000, 123456789.123456 as 123456789.1000, and 2e10
// in exponent form.
TEST(ModelFile, WritesTheVersionCountAndOneLinePerEntry) {
  C3D_Model model;
  model.Add(kModelVertex, {1, 2, 3});
  model.Add(kModelVertexColor, {-0.00001, 123456789.123456, 2e10, 16777215, 1});
  EXPECT_EQ(model.WriteText(),
            "100\r\n2\r\n"
            "2 1.0000 2.0000 3.0000 0.0000 0.0000 0.0000 0.0000 0.0000 0.0000 0.0000\r\n"
            "3 0.0000 123456789.1000 2.000000000e+10 16777215.0000 1.0000 0.0000 0.0000 0.0000 "
            "0.0000 0.0000\r\n");
}

// EXPECT_DOUBLE_EQ over all kModelEntryValues slots, so each sample value must survive the written
// precision exactly.
TEST(ModelFile, ReadsBackWhatItWrote) {
  const C3D_Model model = SampleModel();
  C3D_Model read;
  ASSERT_TRUE(read.ReadText(model.WriteText()));
  ASSERT_EQ(read.Count(), model.Count());
  for (int i = 0; i < model.Count(); ++i) {
    EXPECT_EQ(read.Entry(i).kind, model.Entry(i).kind);
    for (int v = 0; v < kModelEntryValues; ++v)
      EXPECT_DOUBLE_EQ(read.Entry(i).values[v], model.Entry(i).values[v]) << i << " " << v;
  }
}

TEST(ModelFile, AcceptsAnySpacingAndSkipsTheRestOfEachLine) {
  C3D_Model model;
  ASSERT_TRUE(
      model.ReadText("  100 ignored\n1\n2\t1 2\n 3 0 0 0 0 0 +0.5 -.25 trailing words\r\n"));
  ASSERT_EQ(model.Count(), 1);
  EXPECT_EQ(model.Entry(0).kind, kModelVertex);
  EXPECT_EQ(model.Entry(0).values[2], 3);
  EXPECT_EQ(model.Entry(0).values[8], 0.5);
  EXPECT_EQ(model.Entry(0).values[9], -0.25);
  // A zero count with no records is a valid, empty model.
  EXPECT_TRUE(model.ReadText("100\r\n0\r\n"));
  EXPECT_EQ(model.Count(), 0);
}

TEST(ModelFile, HostileFilesLeaveAnEmptyModel) {
  // A valid record: kind 2 with ten values, appended after each case's header.
  const std::string line = "2 1 2 3 0 0 0 0 0 0 0\r\n";
  const struct {
    const char* why;
    std::string text;
  } cases[] = {
      {"empty", ""},
      {"other version", "101\r\n1\r\n" + line},
      {"version not a number", "1e2\r\n1\r\n" + line},
      {"negative count", "100\r\n-1\r\n" + line},
      {"count beyond the text", "100\r\n2\r\n" + line},
      {"huge count", "100\r\n2147483647\r\n" + line},
      {"count past 64 bits", "100\r\n99999999999999999999999\r\n" + line},
      {"count not an integer", "100\r\n1.0\r\n" + line},
      {"kind 16", "100\r\n1\r\n16 1 2 3 0 0 0 0 0 0 0\r\n"},
      {"kind -1", "100\r\n1\r\n-1 1 2 3 0 0 0 0 0 0 0\r\n"},
      {"kind with a point", "100\r\n1\r\n2.0 1 2 3 0 0 0 0 0 0 0\r\n"},
      {"value not a number", "100\r\n1\r\n2 1 2 x 0 0 0 0 0 0 0\r\n"},
      {"value with junk", "100\r\n1\r\n2 1 2 3q 0 0 0 0 0 0 0\r\n"},
      {"value nan", "100\r\n1\r\n2 1 2 nan 0 0 0 0 0 0 0\r\n"},
      {"value inf", "100\r\n1\r\n2 1 2 -inf 0 0 0 0 0 0 0\r\n"},
      {"value overflows", "100\r\n1\r\n2 1 2 1e999 0 0 0 0 0 0 0\r\n"},
      {"value hexadecimal", "100\r\n1\r\n2 1 2 0x10 0 0 0 0 0 0 0\r\n"},
      {"ten numbers only", "100\r\n1\r\n2 1 2 3 0 0 0 0 0 0\r\n"},
  };
  for (const auto& c : cases) {
    // The model starts non-empty, so a failed read must also clear the earlier entries.
    C3D_Model model = SampleModel();
    EXPECT_FALSE(model.ReadText(c.text)) << c.why;
    EXPECT_EQ(model.Count(), 0) << c.why;
  }
}

// The longest prefix lacks only the final newline, and the test expects even that to fail.
TEST(ModelFile, TruncationAtEveryPositionFails) {
  const std::string text = SampleModel().WriteText();
  for (std::size_t n = 0; n < text.size(); ++n) {
    C3D_Model model = SampleModel();
    EXPECT_FALSE(model.ReadText(std::string_view(text).substr(0, n))) << n;
    EXPECT_EQ(model.Count(), 0) << n;
  }
}

TEST(ModelTable, ReusesTheFirstEmptySlot) {
  CModelTable table;
  EXPECT_EQ(table.Create(), 0);
  EXPECT_EQ(table.Create(), 1);
  EXPECT_EQ(table.Create(), 2);
  // Destroy frees slot 1; Find then returns null for it, as it does for -1 and for 3, an index
  // never created.
  table.Destroy(1);
  EXPECT_EQ(table.Find(1), nullptr);
  EXPECT_EQ(table.Find(-1), nullptr);
  EXPECT_EQ(table.Find(3), nullptr);
  // Create takes the lowest free slot before appending at 3.
  EXPECT_EQ(table.Create(), 1);
  EXPECT_NE(table.Find(1), nullptr);
  EXPECT_EQ(table.Create(), 3);
}

}  // namespace
