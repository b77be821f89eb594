/*
 * Checks the hints given for script lines that are read differently from how they look: a
 * separator or a dot inside quotes that still counts, and a label that cannot be found. The column
 * checks return a position counted from 0, or kNoColumn when there is nothing to point out.
 */
#include "diagnostics/line_notes.h"

#include <gtest/gtest.h>

#include <cstring>

namespace zqt {
namespace {

TEST(LineNotes, OperandEndInsideQuotes) {
  const struct {
    const char* line;
    std::size_t at;
  } cases[] = {
      {"D$1 = \"A:B\"\r\n", 8},
      {"P\"12:30\"\r\n", 4},
      {"XM,\"AT;Z\"\r\n", 6},
      {"C#1 = \"1:2\"", 8},
      {"D$1 = \"AB\" :note\r\n", kNoColumn},
      {"XM,\"ATZ\"\r\n", kNoColumn},
      {"G$1 = \"A:B\" .X\r\n", kNoColumn},
      {"I\"A:B\"\r\n", kNoColumn},
  };
  for (const auto& c : cases) EXPECT_EQ(operand_end_in_quotes(c.line), c.at) << c.line;
}

TEST(LineNotes, LabelStartInsideQuotes) {
  const struct {
    const char* line;
    std::size_t at;
  } cases[] = {
      {"G$0 = \"U.S\" .OK\r\n", 8},
      {"S$0 = \"3.1\" .SUB", 8},
      {"G$0 = \"US\" .OK\r\n", kNoColumn},
      {"D$0 = \"U.S\"\r\n", kNoColumn},
  };
  for (const auto& c : cases) EXPECT_EQ(label_start_in_quotes(c.line), c.at) << c.line;
}

TEST(LineNotes, MissingLabelSaysWhy) {
  std::string script = ".Done\r\n.OK\r\n";
  LabelTable labels;
  labels.build(script.data(), script.size());
  EXPECT_EQ(missing_label_note(labels, ".OK"), "");
  EXPECT_EQ(missing_label_note(labels, ".NOPE"), "no label line defines .NOPE");
  EXPECT_EQ(missing_label_note(labels, ".DONE"),
            "no label line defines .DONE; the label line .Done differs only in case");
  // The dot counts towards the length: 1 + 30 letters gives 31.
  std::string long_name = "." + std::string(30, 'L');
  EXPECT_NE(missing_label_note(labels, long_name).find("has 31 characters"), std::string::npos);
}

}  // namespace
}  // namespace zqt
