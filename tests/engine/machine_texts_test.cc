// The text instructions take their operands in place: for every operand they serve
// and every kind of value the registers can hold, a run gives what the
// general forms give, messages included.
#include <gtest/gtest.h>

#include <string>

#include "engine/same_as_general.h"

namespace zqt {
namespace {

using testing::expect_same_as_general;

// Register contents before the line runs: empty texts, the longest text,
// pattern characters, numbers at their limits and copy counts of -1.
const std::string kSetups[] = {
    "",
    "D$1 = \"ABCDEFGHIJ\"\r\nD$2 = \"ABC\"\r\nD#1 = 42\r\nD#2 = 3\r\nD#3 = 2\r\n",
    "D$1 = \"ABCDEFGH\"\r\nD$2 = \"1#?\"\r\nD#1 = 0 - 7\r\nD#2 = 0 - 1\r\nD#3 = 0 - 1\r\n",
    "D$1 = \"" + std::string(150, 'X') + "\"\r\nD$1 = $1 + $1\r\nD$2 = $1 L200\r\nD#1 = 2147483647\r\n" +
        "D#1 = #1 + 1\r\nD#2 = 300\r\nD#3 = 254\r\n",
    "D$2 = \"ABCDEFGHIJ\"\r\nD#1 = 0 - 1\r\nD#2 = 0 - 5\r\nD#3 = 0\r\nD$3 = \"@\"\r\n",
    // 250 characters: the most negative number's digits only partly fit.
    "D$1 = \"" + std::string(125, 'Z') + "\"\r\nD$1 = $1 + $1\r\nD#2 = 0 - 2147483647\r\nD#2 = #2 - 1\r\n" +
        "D#3 = 0 - 1\r\n",
};

// Every shape the text runners take, and neighbours they must leave to the
// general runner.
const std::string kDefines[] = {
    "D$2 = \"ABCDEFGHIJ\" + #1",
    "D$2 = \"\" + #1",
    "D$1 = \"" + std::string(120, 'Q') + "\" + #1",
    "D$1 = \"AB\" + #1",
    "D$2 = $1 L8",
    "D$2 = $1 L0",
    "D$2 = $1 L300",
    "D$1 = $1 L3",
    "D$2 = $1 L4294967295",
    "D$2 = $1 L4294967294",
    "D$2 = $1 R3",
    "D$1 = $1 R3",
    "D$2 = $1 M2,3",
    "D$2 = $1 M#3,#2",
    "D$2 = $1 L#2",
    "D$2 = $1 R#2",
    "D$2 = $1",
    "D$2 = \"\"",
    "D$2 = \"X\" + $1 + #1",
    "D$1 = \"X\" + $1",
    "D$1 = $1 + $1",
    "D$1 = $1 + $2 + $1",
    "D$2 = $1 + \"Y\" L#2",
    "D$1 = \"Z\" + $1 M#3,#2",
    "D$2 = \"Q\" + 5",
    "D$2 = \"Q\" + #1 + 1",
    "D$2 = \"AB\" R4294967295",
    "D$2 = $2 + $3 + \"!\"",
    // Later pieces that read the register being written, or whose copy
    // count may read -1, and numbers cut to what the register holds.
    "D$1 = \"<\" + $1 R#2",
    "D$2 = $1 + $2 L#3",
    "D$1 = $1 + \"-\" + $1 L3",
    "D$1 = $1 + $2 M#3,2",
    "D$2 = $1 + #2",
    "D$1 = $1 + #2",
    "D$1 = $1 L#3",
};

const char* const kBranches[] = {
    "G$1 <> \"ABCDEFGH\".X",
    "G$1 = \"ABCDEFGHIJ\".X",
    "G$1 < \"B\".X",
    "G$1 > \"\".X",
    "G$1 => $2.X",
    "G$1 = $2.X",
    "G$2 = $3.X",
    "G\"AB\" <= $1.X",
    "G$1 L3 = \"ABC\".X",
    "G$1 L#2 <> \"A\".X",
    "G$1 M2,2 < $2 R#3.X",
    "G$1 = \"A#\".X",
    "G$1L3 = \"ABC\".X",
    "G$1L#2 <> \"A\".X",
    "G$1M2,2 < $2R#3.X",
    "G$1R#3 = $2M#3,#2.X",
    "G$1 = \"AB#\".X",
    "G$1L3 = \"A?C\".X",
    "G$2 = \"1#?\".X",
    "G$1 = \"A@\".X",
    "G$3 = \"-#\".X",
    "G$1 = \"ABCDEFGHIJK?\".X",
    "G$2R2 = \"#?\".X",
    "G$1 = \"a#\".X",
    "G$1L2 = \"AB?\".X",
    "G$2 =< \"A\".X",
    "G$1 <= $1.X",
    "G$2 = \"1\".X",
    "G$1 <> \"ABCDEFGH\" + #1.X",
    // Equality of texts of every length class: none, under 4, under 8,
    // under 16 and over 16 bytes, a register or a copy on either side.
    "G$1 = \"\".X",
    "G$1 <> \"AB\".X",
    "G$1 = \"ABCDE\".X",
    "G\"ABCDEFGHIJ\" = $1.X",
    "G$1 <> \"ABCDEFGHIJKLMNOPQR\".X",
    "G$2 <> $1.X",
    "G$1 L2 = \"AB\".X",
    "G\"ABCDEFGHIJ\" <> $1 L#2.X",
};

// Runs each line twice (its second run is decoded already) and shows every
// register afterwards.
std::string script_for(const std::string& setup, const std::string& line) {
  return setup + "D#9 = 0\r\n.A\r\n" + line + "\r\nP\"-\"\r\nD#9 = #9 + 1\r\nG#9 < 2.A\r\n.X\r\n" +
         "P$1\r\nP\"|\"\r\nP$2\r\nP\"|\"\r\nP$3\r\nP\"|\"\r\nP#0\r\nP#1\r\nP#2\r\nE\r\n";
}

TEST(TextRunners, DefinesMatchTheRunByText) {
  for (const std::string& setup : kSetups) {
    for (const std::string& line : kDefines) expect_same_as_general(script_for(setup, line));
  }
}

TEST(TextRunners, BranchesMatchTheRunByText) {
  for (const std::string& setup : kSetups) {
    for (const char* line : kBranches) expect_same_as_general(script_for(setup, line));
  }
}

}  // namespace
}  // namespace zqt
