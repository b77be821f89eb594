#include "engine/label_table.h"

#include <gtest/gtest.h>

#include <string>

namespace zqt {
namespace {

LabelTable build(const std::string& image) {
  LabelTable table;
  table.build(image.data(), image.size());
  return table;
}

TEST(LabelTable, FindsLabelLinesInFileOrderWithTheirNextLine) {
  std::string image = ".START\r\nPX\r\n.LOOP some text\r\n  .NOT\r\nZ.NOT\r\n.END";
  LabelTable table = build(image);
  ASSERT_EQ(table.size(), 3u);
  EXPECT_STREQ(table[0].name.data(), ".START");
  EXPECT_EQ(table[0].start, 8u);
  EXPECT_STREQ(table[1].name.data(), ".LOOP");
  EXPECT_EQ(table[1].start, image.find("  .NOT"));
  // The last line has no LF: its label leads to the end of the image.
  EXPECT_STREQ(table[2].name.data(), ".END");
  EXPECT_EQ(table[2].start, image.size());
}

TEST(LabelTable, LineEndsOfEitherKindGiveTheSameNames) {
  LabelTable crlf = build(".A\r\n.B\r\n");
  LabelTable lf = build(".A\n.B\n");
  ASSERT_EQ(crlf.size(), 2u);
  ASSERT_EQ(lf.size(), 2u);
  EXPECT_STREQ(crlf[1].name.data(), lf[1].name.data());
  EXPECT_STREQ(lf[1].name.data(), ".B");
}

TEST(LabelTable, CutsNamesAt29AndKeepsTabs) {
  std::string long_name = "." + std::string(40, 'X');
  LabelTable table = build(long_name + "\n.LO\tX\n");
  ASSERT_EQ(table.size(), 2u);
  EXPECT_EQ(std::string(table[0].name.data()), long_name.substr(0, 29));
  EXPECT_EQ(std::string(table[1].name.data()), ".LO\tX");
  EXPECT_NE(table.find(long_name.substr(0, 29)), nullptr);
  EXPECT_EQ(table.find(long_name), nullptr);
}

TEST(LabelTable, FirstOfDuplicateNamesWins) {
  std::string image = ".X\nE\n.X\nP\n";
  LabelTable table = build(image);
  ASSERT_EQ(table.size(), 2u);
  ASSERT_NE(table.find(".X"), nullptr);
  EXPECT_EQ(*table.find(".X"), 3u);
  EXPECT_EQ(table.find(".x"), nullptr);
}

TEST(LabelTable, EmptyImageHasNoLabels) { EXPECT_EQ(build("").size(), 0u); }

}  // namespace
}  // namespace zqt
