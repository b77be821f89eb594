#include "engine/label_table.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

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

// The label lines as a line-by-line reading finds them: (start of the name,
// start of the next line).
std::vector<std::pair<std::size_t, std::size_t>> label_lines_by_reading(const std::string& image) {
  std::vector<std::pair<std::size_t, std::size_t>> found;
  for (std::size_t line = 0; line < image.size();) {
    std::size_t lf = image.find('\n', line);
    std::size_t next = lf == std::string::npos ? image.size() : lf + 1;
    if (image[line] == '.') found.emplace_back(line, next);
    line = next;
  }
  return found;
}

// Label lines are found wherever they fall against the blocks the scan reads
// (a LF ending one block and the dot starting the next, the first and last
// bytes of the image), and nowhere else.
TEST(LabelTable, FindsEveryLabelLineWhereverItFalls) {
  std::mt19937 random(7);
  const char alphabet[] = {'.', '\n', '\r', 'A', ' ', '\0', '\xff'};
  for (int round = 0; round < 3000; ++round) {
    std::string image(random() % 300, 'A');
    for (char& c : image) c = alphabet[random() % sizeof alphabet];
    SCOPED_TRACE(testing::PrintToString(image));
    LabelTable table = build(image);
    auto expected = label_lines_by_reading(image);
    ASSERT_EQ(table.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
      EXPECT_EQ(table[i].start, expected[i].second);
      EXPECT_EQ(table.name(i)[0], '.');
      EXPECT_EQ(table.name(i), std::string_view(image).substr(expected[i].first, table.name(i).size()));
    }
  }
}

TEST(LabelTable, EmptyImageHasNoLabels) { EXPECT_EQ(build("").size(), 0u); }

}  // namespace
}  // namespace zqt
