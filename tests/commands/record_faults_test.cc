// Record files on a file system that fails: a write that does not go through
// ends the run through the abort path and says why on standard error; a read
// that fails says so and reads as empty; a file that cannot get its size is
// not left behind.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "fakes/fake_platform.h"

namespace zqt {
namespace {

const char* const kFileA = "{ZQT-A}.ZQB";

struct Case {
  const char* name;
  const char* script;  // runs with file A opened as 5 records of 10 bytes
  const char* failed_line;
  const char* records;  // what the notice says of the records
};

// Every command that writes record bytes: the record write, the clear of the
// position command, a define or convert into a record field.
const Case kWriteCases[] = {
    {"record write", "I\"ABC\"\r\nRA\r\nP\"after\"\r\nE\r\n", "RA", "record 0 not written"},
    {"clear from a position", "HA=2\r\nP\"after\"\r\nE\r\n", "HA=2", "records 2 to 4 not cleared"},
    {"define into a field", "DA(3)=\"XY\"\r\nP\"after\"\r\nE\r\n", "DA(3)=\"XY\"", "record 3 not written"},
    {"define of a joined text into a field", "DA(3)=\"X\"+\"Y\"\r\nP\"after\"\r\nE\r\n", "DA(3)=\"X\"+\"Y\"",
     "record 3 not written"},
};

class WriteFailure : public ::testing::TestWithParam<std::tuple<Case, int>> {};

TEST_P(WriteFailure, EndsTheRunThroughTheAbortPathAndSaysWhy) {
  auto [c, error] = GetParam();
  testing::Rig rig;
  rig.load(std::string("OA(5,10)\r\n") + c.script);
  rig.files.contents[kFileA] = std::string(50, '\0');
  rig.files.write_error = error;
  rig.keyboard.type("x");
  EXPECT_EQ(rig.run(), 5);
  EXPECT_EQ(rig.console.text, std::string("File Write Error ") + c.failed_line + "\r\n - aborting") << c.name;
  EXPECT_EQ(rig.keyboard.reads, 1) << "the abort path waits for one key";
  ASSERT_EQ(rig.console.notices.size(), 1u);
  EXPECT_EQ(rig.console.notices[0], std::string(kFileA) + ": " + c.records + ": " + std::strerror(error));
}

std::string case_name(const ::testing::TestParamInfo<std::tuple<Case, int>>& info) {
  std::string name = std::get<0>(info.param).name;
  for (char& c : name)
    if (c == ' ') c = '_';
  return name + "_errno_" + std::to_string(std::get<1>(info.param));
}

INSTANTIATE_TEST_SUITE_P(Commands, WriteFailure,
                         ::testing::Combine(::testing::ValuesIn(kWriteCases),
                                            ::testing::Values(ENOSPC, EIO, EFBIG)),
                         case_name);

// A clear that must grow the file takes the space first: a disk that cannot
// hold it fails before a byte is written, rather than filling up.
TEST(ClearFailure, AClearThatGrowsTheFileTakesItsSpaceFirst) {
  testing::Rig rig;
  rig.load("OA(100000,100)\r\nHA=0\r\nE\r\n");
  rig.files.contents[kFileA] = "";  // an existing empty file: the clear must grow it
  rig.files.max_size = 300000;      // the disk holds less than the clear needs
  rig.keyboard.type("x");
  EXPECT_EQ(rig.run(), 5);
  EXPECT_EQ(rig.console.text, "File Write Error HA=0\r\n - aborting");
  ASSERT_EQ(rig.console.notices.size(), 1u);
  EXPECT_EQ(rig.console.notices[0],
            std::string(kFileA) + ": records 0 to 99999 not cleared: " + std::strerror(ENOSPC));
  EXPECT_EQ(rig.files.writes, 0);
  EXPECT_EQ(rig.files.contents[kFileA], "");
}

TEST(CreateFailure, ASizeTheFileSystemCannotHoldFailsAtOnceAndLeavesNoFile) {
  testing::Rig rig;
  rig.load("OA(2000000000,2000000000)\r\nP\"after\"\r\nE\r\n");
  rig.files.max_size = 1 << 20;
  rig.keyboard.type("x");
  rig.run();
  EXPECT_EQ(rig.console.text, "File Create Error OA(2000000000,2000000000)\r\n - aborting");
  ASSERT_EQ(rig.console.notices.size(), 1u);
  EXPECT_EQ(rig.console.notices[0], std::string(kFileA) + ": cannot create: " + std::strerror(ENOSPC));
  EXPECT_EQ(rig.files.contents.count(kFileA), 0u);
  EXPECT_FALSE(rig.st.records[0].is_open());
}

TEST(CreateFailure, AnExistingFileIsNeitherGrownNorRemoved) {
  testing::Rig rig;
  rig.load("OA(2000000000,2000000000)\r\nP\"after\"\r\nE\r\n");
  rig.files.contents[kFileA] = "OLD";
  rig.files.max_size = 1 << 20;
  rig.run();
  EXPECT_EQ(rig.console.text, "after");
  EXPECT_EQ(rig.files.contents[kFileA], "OLD");
}

TEST(CreateFailure, AnUnopenableFileSaysWhy) {
  testing::Rig rig;
  rig.load("OB\"LOCKED.DAT\"(1,4)\r\nE\r\n");
  rig.files.unopenable.push_back("LOCKED.DAT");
  rig.run();
  EXPECT_EQ(rig.console.text, "File Create Error OB\"LOCKED.DAT\"(1,4)\r\n - aborting");
  ASSERT_EQ(rig.console.notices.size(), 1u);
  EXPECT_EQ(rig.console.notices[0], std::string("LOCKED.DAT: cannot open: ") + std::strerror(EACCES));
}

TEST(ReadFailure, ReadsAsAnEmptyRecordAndSaysSo) {
  testing::Rig rig;
  rig.load("OA(2,4)\r\nP\"[\"\r\nPA(1)\r\nP\"]\"\r\nE\r\n");
  rig.files.contents[kFileA] = "ABCDEFGH";
  rig.files.read_error = EIO;
  rig.run();
  EXPECT_EQ(rig.console.text, "[]");
  ASSERT_EQ(rig.console.notices.size(), 1u);
  EXPECT_EQ(rig.console.notices[0],
            std::string(kFileA) + ": record 1 could not be read: " + std::strerror(EIO));
}

// Records of length 0 hold nothing: reading and writing them touches no byte
// (the sanitizer build checks that no null pointer reaches a copy).
TEST(ZeroLengthRecords, ReadAndWriteNothing) {
  testing::Rig rig;
  rig.load("OA(3,0)\r\nP\"[\"\r\nPA(0)\r\nP\"]\"\r\nI\"X\"\r\nRA\r\nDA(1)=\"Y\"\r\nHA=0\r\nPA\r\nE\r\n");
  EXPECT_EQ(rig.run(), 0);
  EXPECT_EQ(rig.console.text, "[]");
  EXPECT_EQ(rig.files.contents[kFileA], "");
  EXPECT_TRUE(rig.console.notices.empty());
}

}  // namespace
}  // namespace zqt
