// Which record files a run puts on the disk: those it wrote since they were
// last put there, and those it created with their names; never one it only
// read, and never twice for the same writes.
#include "values/record_sync.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fakes/fake_platform.h"

namespace zqt {
namespace {

using testing::Rig;

TEST(RecordSync, PutsOnTheDiskOnlyWhatTheRunWroteOrCreated) {
  struct Case {
    const char* what;
    std::string script;
    std::vector<std::string> synced;
  } cases[] = {
      {"a file only read", "OA\"W.DAT\"(4,10)\r\nD$1 = A(1)\r\nE\r\n", {}},
      {"a field written", "OA\"W.DAT\"(4,10)\r\nDA(1) = \"X\"\r\nE\r\n", {"W.DAT"}},
      {"a record written", "OA\"W.DAT\"(4,10)\r\nD$0 = \"X\"\r\nRA\r\nE\r\n", {"W.DAT"}},
      {"records cleared", "OA\"W.DAT\"(4,10)\r\nHA=2\r\nE\r\n", {"W.DAT"}},
      {"a file created", "OA(4,10)\r\nE\r\n", {"{ZQT-A}.ZQB", "DIR OF {ZQT-A}.ZQB"}},
      {"a file created by name, then read",
       "OB\"NEW.DAT\"(4,10)\r\nD$1 = B(1)\r\nE\r\n",
       {"NEW.DAT", "DIR OF NEW.DAT"}},
      {"one file written, one read",
       "OA\"W.DAT\"(4,10)\r\nOB\"R.DAT\"(4,10)\r\nD$1 = B(1)\r\nDA(1) = $1\r\nE\r\n",
       {"W.DAT"}},
      // Put on the disk before the error's key wait, not again at the end.
      {"a field written, then an error", "OA\"W.DAT\"(4,10)\r\nDA(1) = \"X\"\r\nK\r\n", {"W.DAT"}},
  };
  for (const Case& c : cases) {
    Rig rig;
    rig.files.contents["W.DAT"] = std::string(40, 'w');
    rig.files.contents["R.DAT"] = std::string(40, 'r');
    rig.keyboard.type("x");
    rig.load(c.script);
    rig.run();
    EXPECT_EQ(rig.files.synced, c.synced) << c.what;
  }
}

}  // namespace
}  // namespace zqt
