#include "language/label_table.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace zqt {
namespace {

// The table reads names from the image: it must outlive the table.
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

// The label line right before a line, found from where that line starts.
TEST(LabelTable, IndexBeforeFindsTheLabelLineBeforeALine) {
  std::string image = ".A\r\n.B\r\nPX\r\n.C\r\n.B\r\nE";
  LabelTable table = build(image);
  const struct {
    std::size_t start;
    std::size_t index;  // table.size(): none
  } cases[] = {
      {image.find(".B"), 0},        {image.find("PX"), 1}, {image.rfind(".B"), 2},
      {image.find("E"), 3},         {0, table.size()},     {image.find(".C"), table.size()},
      {image.size(), table.size()},
  };
  for (const auto& c : cases) EXPECT_EQ(table.index_before(c.start), c.index) << c.start;
}

TEST(LabelTable, LineEndsOfEitherKindGiveTheSameNames) {
  std::string crlf_image = ".A\r\n.B\r\n";
  std::string lf_image = ".A\n.B\n";
  LabelTable crlf = build(crlf_image);
  LabelTable lf = build(lf_image);
  ASSERT_EQ(crlf.size(), 2u);
  ASSERT_EQ(lf.size(), 2u);
  EXPECT_STREQ(crlf[1].name.data(), lf[1].name.data());
  EXPECT_STREQ(lf[1].name.data(), ".B");
}

TEST(LabelTable, CutsNamesAt29AndKeepsTabs) {
  std::string long_name = "." + std::string(40, 'X');
  std::string image = long_name + "\n.LO\tX\n";
  LabelTable table = build(image);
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

// Built while the image comes in, a piece at a time, the table is the one
// built from the whole image: a label line cut by a piece's end (in its
// name, between CR and LF, before a LF far away) is taken once it is whole.
TEST(LabelTable, BuiltPieceByPieceIsBuiltWhole) {
  std::mt19937 random(11);
  const char alphabet[] = {'.', '\n', '\r', 'A', ' ', '\0'};
  for (int round = 0; round < 2000; ++round) {
    std::string image(random() % 400, 'A');
    for (char& c : image) c = alphabet[random() % sizeof alphabet];
    if (round % 4 == 0) image.insert(random() % (image.size() + 1), "\n.LONG" + std::string(200, 'x') + "\n");
    SCOPED_TRACE(testing::PrintToString(image));
    LabelTable whole = build(image);
    LabelTable pieces;
    pieces.begin(image.data());
    for (std::size_t ready = 0; ready < image.size(); ready += random() % 90) pieces.add(ready);
    pieces.finish(image.size());
    ASSERT_EQ(pieces.size(), whole.size());
    for (std::size_t i = 0; i < whole.size(); ++i) {
      EXPECT_EQ(pieces[i].start, whole[i].start);
      EXPECT_EQ(pieces.name(i), whole.name(i));
      ASSERT_NE(pieces.find(whole.name(i)), nullptr);
      EXPECT_EQ(*pieces.find(whole.name(i)), *whole.find(whole.name(i)));
    }
  }
}

// Many labels, many of one hash bucket's neighbours: every name is found at
// its first line, and a name that is not there is not.
TEST(LabelTable, FindsEachOfManyLabels) {
  std::string image;
  for (int i = 0; i < 50000; ++i) image += ".L" + std::to_string(i % 40000) + "\r\nP\r\n";
  LabelTable table = build(image);
  ASSERT_EQ(table.size(), 50000u);
  for (int i = 0; i < 40000; ++i) {
    const std::size_t* start = table.find(".L" + std::to_string(i));
    ASSERT_NE(start, nullptr);
    EXPECT_EQ(*start, table[static_cast<std::size_t>(i)].start);
  }
  EXPECT_EQ(table.find(".L40000"), nullptr);
  EXPECT_EQ(table.find(".L"), nullptr);
}

TEST(LabelTable, EmptyImageHasNoLabels) { EXPECT_EQ(build("").size(), 0u); }

}  // namespace
}  // namespace zqt
