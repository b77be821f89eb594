// A define that writes a record field does not read the record first: the
// file's bytes must be those that reading the record and then writing the
// text gave, in every state of the file, and no read may be left.
#include "values/record_io.h"

#include <gtest/gtest.h>

#include <string>

#include "fakes/fake_platform.h"

namespace zqt {
namespace {

using testing::Rig;

struct FileCase {
  const char* what;
  const char* open;     // the open line of file A
  const char* name;     // the file's name
  bool exists;          // the file is there before the run, holding `before`
  std::string before;   //
  std::int64_t record;  // the record written
  std::string text;     // what is written into it
};

const FileCase kCases[] = {
    {"a new file", "OA\"W.DAT\"(5,10)", "W.DAT", false, "", 0, "ABC"},
    {"a new file, a record past its end", "OA\"W.DAT\"(5,10)", "W.DAT", false, "", 3, "ABC"},
    {"a new file, an empty text past its end", "OA\"W.DAT\"(5,10)", "W.DAT", false, "", 3, ""},
    {"a file shorter than the record", "OA\"W.DAT\"(5,10)", "W.DAT", true, "ab", 0, "XYZW"},
    {"a file shorter than the record, a shorter text", "OA\"W.DAT\"(5,10)", "W.DAT", true, "ab", 0, "X"},
    {"a record partly past the file's end", "OA\"W.DAT\"(5,10)", "W.DAT", true, std::string(15, 'w'), 1,
     "ABCDEFGH"},
    {"a record wholly past the file's end", "OA\"W.DAT\"(5,10)", "W.DAT", true, std::string(20, 'w'), 4,
     "ABC"},
    {"a text longer than the record", "OA\"W.DAT\"(5,6)", "W.DAT", true, std::string(30, 'w'), 2,
     "ABCDEFGHIJ"},
    {"a text shorter than the one there", "OA\"W.DAT\"(2,6)", "W.DAT", true,
     std::string("WXYZ\0\0ab\0\0\0\0", 12), 0, "AB"},
    {"records longer than a read takes", "OA\"W.DAT\"(3,2500)", "W.DAT", true, std::string(3000, 'w'), 1,
     std::string(150, 'T')},
    {"a file filled at its creation", "OA(4,8)", "{ZQT-A}.ZQB", false, "", 2, "TEXT"},
    {"a record outside the file", "OA\"W.DAT\"(2,8)", "W.DAT", true, std::string(16, 'w'), 2, "TEXT"},
};

// The line that writes $2 into record #1: the field write's own runner, the
// same with a quoted text, and the general define (a source with a suffix).
std::string writing_lines(const std::string& text) {
  return "DA(#1) = $2\r\nDA(#1) = \"" + text + "\"\r\nDA(#1) = $2 L200\r\n";
}

void prepare(Rig& rig, const FileCase& c) {
  if (c.exists) rig.files.contents[c.name] = c.before;
}

// The file's bytes after reading the record and then writing the text, as
// every field write did before.
std::string read_then_write(const FileCase& c) {
  Rig rig;
  prepare(rig, c);
  rig.load(std::string(c.open) + "\r\nE\r\n");
  rig.run();
  RecordFile& file = rig.st.records[0];
  if (file.holds(c.record)) {
    {
      WrittenFieldRead target(file);
      (void)read_record(rig.st, file, c.record);
    }
    EXPECT_TRUE(write_record(rig.st, file, c.record, c.text.data(), c.text.size()));
  }
  return rig.files.contents[c.name];
}

TEST(RecordFieldWrite, LeavesTheBytesThatReadingTheRecordFirstLeft) {
  for (const FileCase& c : kCases) {
    const std::string expected = read_then_write(c);
    const std::string lines = writing_lines(c.text);
    for (std::size_t start = 0; start < lines.size();) {
      std::size_t end = lines.find('\n', start) + 1;
      const std::string line = lines.substr(start, end - start);
      start = end;
      Rig rig;
      prepare(rig, c);
      rig.load(std::string(c.open) + "\r\nD$2 = \"" + c.text + "\"\r\nD#1 = " + std::to_string(c.record) +
               "\r\n" + line + "E\r\n");
      EXPECT_EQ(rig.run(), 0) << c.what << ": " << line;
      EXPECT_EQ(rig.console.notices, std::vector<std::string>{}) << c.what << ": " << line;
      EXPECT_EQ(rig.files.contents[c.name], expected) << c.what << ": " << line;
      EXPECT_EQ(rig.files.reads, 0) << c.what << ": " << line;
    }
  }
}

// 100 field writes in a loop: no read, one write each. A traced run still
// reads each record, as its trace says; a field read reads it once.
TEST(RecordFieldWrite, MakesOneWriteAndNoReadEachTime) {
  struct Case {
    const char* line;
    bool traced;
    int reads;
    int writes;
  } cases[] = {
      {"DA(#1) = $2", false, 0, 100}, {"DA(#1) = \"TEXT\"", false, 0, 100}, {"DA(#1) = $2 L3", false, 0, 100},
      {"DA = $2", false, 0, 100},     {"DA(#1) = $2", true, 100, 100},      {"D$3 = A(#1)", false, 100, 0},
  };
  for (const Case& c : cases) {
    Rig rig;
    if (c.traced) rig.trace();
    rig.load("OA\"W.DAT\"(100,40)\r\nD$2 = \"TEXT\"\r\n.L\r\n" + std::string(c.line) +
             "\r\nD#1 = #1 + 1\r\nG#1 < 100.L\r\nE\r\n");
    EXPECT_EQ(rig.run(), 0) << c.line;
    EXPECT_EQ(rig.files.reads, c.reads) << c.line;
    EXPECT_EQ(rig.files.writes, c.writes) << c.line;
  }
}

}  // namespace
}  // namespace zqt
