// The record write and field instructions: for every line they serve
// and every state of the files and registers they meet, a run gives what the
// general forms give: messages, notices, registers, record
// file bytes, the number of reads and writes, and the files' positions.

#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include "engine/same_as_general.h"

namespace zqt {
namespace {

using testing::expect_same_as_general;
using testing::Rig;

const std::string kLongText = std::string(150, 'X');

// File A: 5 records of 40 bytes, its first and last written; file B: 3
// records of 300 bytes, record 1 longer than a register holds; file C is
// never opened. Then $0, the record numbers in #1 and #2, and A's position.
const std::string kFiles = "OA(5,40)\r\nDA(0) = \"FIRST\"\r\nDA(4) = \"LAST\"\r\nOB(3,300)\r\nD$1 = \"" +
                           kLongText + "\"\r\nDB(1) = $1 + $1 + \"END\"\r\n";
const std::string kSetups[] = {
    kFiles + "D$0 = \"ZERO\"\r\nD#1 = 0\r\nD#2 = 4\r\n",
    kFiles + "D$0 = \"\"\r\nD#1 = 4\r\nD#2 = 5\r\nHA = 3\r\n",
    kFiles + "D$0 = \"ABC\"\r\nD#1 = 0 - 1\r\nD#2 = 0 - 2\r\nHA = 2\r\n",
    kFiles + "D$0 = $1 + $1\r\nD#1 = 2147483647\r\nD#3 = 0 - 2\r\nHA = #3\r\n",
    kFiles + "D$0 = $1\r\nD#1 = 1\r\nD#2 = 2\r\nHA = 4\r\nHB = 2\r\n",
};

// The shapes the runners take, and neighbours left to the general runner.
const std::string kLines[] = {
    "RA",
    "RB",
    "RC",
    "R",
    "R A",
    "R$0",
    "RA junk",
    "D$1 = A(#1)",
    "D$2 = A(#2)",
    "D$1 = A(0)",
    "D$1 = A(4)",
    "D$1 = A(5)",
    "D$1 = A(4294967295)",
    "D$1 = A(4294967294)",
    "D$1 = A",
    "D$1 = A()",
    "D$1 = A( 4 )",
    "D$1=A(#1)",
    "D$2 = B(1)",
    "D$2 = B(#1)",
    "D$2 = B",
    "D$1 = C(1)",
    "D$1 = C(#1)",
    "D$1 = C",
    "D$1 = A(#)",
    "D$1 = A(X)",
    "D$1 = A(#1",
    "D$0 = A(#1)",
    "D$1 = A(#1) L3",
    "D$1 = A(#1) + \"!\"",
    "DA(1) = A(#2)",
    "DA(#1) = $0",
    "DA(#2) = $1",
    "DA(1) = \"NEW\"",
    "DA(4) = \"\"",
    "DA(5) = \"PAST\"",
    "DA(4294967295) = \"CURRENT\"",
    "DA = $0",
    "DB(#1) = $1",
    "DB(2) = \"" + std::string(180, 'Q') + "\"",
    "DC(1) = $0",
    "DA(#) = $0",
    "DA(1) L2 = $0",
    "DA(1) = $0 L2",
    "DA(#1) = #1",
    "DA(1)=$2",
};

// Runs the line twice (the second run is decoded already), then shows the
// registers and the current record of each file.
std::string script_for(const std::string& setup, const std::string& line) {
  return setup + "D#9 = 0\r\n.A\r\n" + line + "\r\nP\"-\"\r\nD#9 = #9 + 1\r\nG#9 < 2.A\r\n" +
         "P$0\r\nP\"|\"\r\nP$1\r\nP\"|\"\r\nP$2\r\nP\"|\"\r\nD$3 = A\r\nP$3\r\nD$3 = B\r\nP$3\r\nE\r\n";
}

TEST(RecordRunners, MatchTheRunByText) {
  for (const std::string& setup : kSetups) {
    for (const std::string& line : kLines) expect_same_as_general(script_for(setup, line));
  }
}

// Files that exist already (a named open takes their size as it is), then
// reads or writes that fail: the notices, the end of the run and its
// message are the handler's.
void existing_files(Rig& rig) { rig.files.contents["W.DAT"] = std::string(120, 'w'); }
void failing_writes(Rig& rig) {
  existing_files(rig);
  rig.files.write_error = EIO;
}
void failing_reads(Rig& rig) {
  existing_files(rig);
  rig.files.read_error = EIO;
}
void full_disk(Rig& rig) {
  existing_files(rig);
  rig.files.max_size = 200;  // records 5 and beyond cannot be written
}

TEST(RecordRunners, MatchTheRunByTextWhenTheFileFails) {
  const std::string setup = "OA\"W.DAT\"(8,40)\r\nD$0 = \"TEXT\"\r\nD#1 = 1\r\nHA = 3\r\n";
  for (auto prepare : {existing_files, failing_writes, failing_reads, full_disk}) {
    for (const char* line :
         {"RA", "D$1 = A(#1)", "D$1 = A(2)", "D$1 = A", "D$1 = A(7)", "DA(#1) = $0", "DA(6) = \"X\""}) {
      expect_same_as_general(script_for(setup, line), prepare);
    }
  }
}

}  // namespace
}  // namespace zqt
