#include "program/startup.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "core/script_files.h"
#include "fakes/fake_platform.h"
#include "platform/whole_file.h"

namespace zqt {
namespace {

using testing::Rig;

TEST(Startup, EchoesLongFileNamesWhole) {
  const std::string long_name(5000, 'n');
  {
    Rig rig;
    const char* argv[] = {"zqt", long_name.c_str()};
    EXPECT_EQ(run_program(rig.platform, 2, argv), 2);
    EXPECT_EQ(rig.console.text, long_name + "\r\n");  // no such script: the echo is all
  }
  {
    Rig rig;
    rig.files.contents["S.ZQT"] = "E\r\n";
    const char* argv[] = {"zqt", "S.ZQT", "PIPE", long_name.c_str()};
    EXPECT_EQ(run_program(rig.platform, 4, argv), 2);  // the keystroke script cannot be read
    EXPECT_EQ(rig.console.text,
              "S.ZQT\r\nCompiling - First Pass \r\n0 line lables\r\nCompiling - Second Pass \r\n"
              "Loading script " +
                  long_name + "\r\n");
  }
}

// A script and a keystroke script that cannot be sized (a pipe, a FIFO) are
// read to their end, across many reads.
TEST(Startup, ReadsFilesThatCannotBeSizedToTheirEnd) {
  Rig rig;
  rig.files.unseekable = true;
  std::string script;
  for (int i = 0; i < 5000; ++i) script += "Z filler line to make the script longer than one read\r\n";
  rig.files.contents["S.ZQT"] = script + ".L1\r\nV2K\r\nP$0\r\nE\r\n";
  rig.files.contents["KEYS"] = "ABC\r";
  const char* argv[] = {"zqt", "S.ZQT", "-", "KEYS"};
  EXPECT_EQ(run_program(rig.platform, 4, argv), 0);
  EXPECT_EQ(rig.console.text,
            "S.ZQT\r\nCompiling - First Pass \r\n1 line lables\r\nCompiling - Second Pass \r\n"
            "Loading script KEYS\r\nABCABC");
}

// A script of many pieces: labels are found across the ends of the pieces it
// is read in, a label name and a long label line cut by one included.
TEST(Startup, FindsLabelsAcrossTheReadsOfALargeScript) {
  const std::string filler = "Z filler line to make the script longer than one read\r\n";
  std::string script = "G.LAST\r\n";
  for (std::size_t piece_end : {std::size_t{256} << 10, std::size_t{512} << 10}) {
    while (script.size() + filler.size() < piece_end - 3) script += filler;
    script += std::string(piece_end - 3 - script.size(), 'Z') + "\r\n";
    // ".CROSS" starts one byte before the piece ends: its name and line go on past it.
    script += piece_end == std::size_t{256} << 10
                  ? ".CROSS " + std::string(5000, '-') + "\r\nP\"C\"\r\nG.LAST\r\n"
                  : ".TWO\r\nE\r\n";
  }
  script += ".LAST\r\nP\"L\"\r\nG#1 > 0.FIN\r\nD#1 = 1\r\nG.CROSS\r\n.FIN\r\nE\r\n";
  Rig rig;
  rig.files.contents["S.ZQT"] = script;
  const char* argv[] = {"zqt", "S.ZQT"};
  EXPECT_EQ(run_program(rig.platform, 2, argv), 0);
  EXPECT_EQ(rig.console.text,
            "S.ZQT\r\nCompiling - First Pass \r\n4 line lables\r\nCompiling - Second Pass \r\nLCL");
}

// A script or keystroke script that fails part way is not run or used with
// NUL bytes for the rest: the run stops with the reason.
TEST(Startup, AReadThatFailsStopsTheRunWithItsReason) {
  for (bool sized : {true, false}) {
    Rig rig;
    rig.files.unseekable = !sized;
    rig.files.contents["S.ZQT"] = "P\"X\"\r\nE\r\n";
    rig.files.read_error = EIO;
    const char* argv[] = {"zqt", "S.ZQT"};
    run_program(rig.platform, 2, argv);
    EXPECT_EQ(rig.console.text, "S.ZQT\r\n");
    ASSERT_EQ(rig.console.notices.size(), 1u);
    EXPECT_EQ(rig.console.notices[0], std::string("S.ZQT: cannot read the script: ") + std::strerror(EIO));
  }
}

// Whatever a file claims to be, no more than its limit and one byte is read.
TEST(Startup, AnInputBeyondItsLimitIsRefused) {
  Rig rig;
  rig.files.unseekable = true;  // claims no size, as a pipe or /dev/zero
  rig.files.contents["K.TXT"] = std::string(kKeystrokeScriptLimit + 100, 'k');
  std::vector<char> bytes;
  EXPECT_EQ(read_whole_file(rig.files, "K.TXT", kKeystrokeScriptLimit, bytes), "more than 64 MiB");
  EXPECT_TRUE(bytes.empty());
  rig.files.contents["S.TXT"] = "1234567";
  EXPECT_EQ(read_whole_file(rig.files, "S.TXT", 6, bytes), "more than 6 bytes");
  EXPECT_EQ(read_whole_file(rig.files, "S.TXT", 7, bytes), "");
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "1234567");
}

}  // namespace
}  // namespace zqt
