/*
 * Runs record-file command lines on a fake file system and checks the outcome, the position and
 * the bytes left in the file. H lines set the position and clear the records from there on, or
 * load a number from a field into a numeric register; R lines write $0 at the position and step it
 * by one. Position, open file and registers live in the interpreter, so lines on one rig build on
 * each other, while each table case starts with a new rig. The last test uses the whole run loop,
 * where the key reads of an abort show.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "commands/commands.h"
#include "core/registers.h"
#include "fakes/fake_platform.h"
#include "fakes/run_line.h"
#include "values/operand_from_text.h"

namespace zqt {
namespace {

using Kind = Outcome::Kind;

const char* const kFileA = "{ZQT-A}.ZQB";

// An interpreter on fakes that runs single lines through their handlers.
struct RecordRig : testing::Rig {
  // Runs one line without the loop around it: the outcome comes back as it is, its message is not
  // printed, and the state stays for the next line.
  Outcome line(const std::string& text) {
    set_line(text);
    return run_line(st);
  }
  // Opens file A (short form) and checks it worked.
  void open_a(const std::string& sizes) { EXPECT_TRUE(line("OA(" + sizes + ")\r\n").proceeds()); }
  void set_zero(const char* text) { assign_text(st.regs.str[0], text); }
  std::string& file_a() { return files.contents[kFileA]; }
  RecordFile& record_a() { return st.records[0]; }
  // Reads a record back through the alpha evaluator, as a script would. A null result becomes "<no
  // value>", so a failed evaluation can't pass for an empty field.
  std::string field(const char* operand) {
    ResultBlock block{};
    EvalFault fault;
    const char* value = testing::eval_alpha_text(st, operand, block, fault);
    return value ? value : "<no value>";
  }
};

// The explicit count keeps NULs that a plain C string would lose: bytes("ONE", 4) is the text and
// its terminator.
std::string bytes(const char* data, std::size_t count) { return std::string(data, count); }

// Five records of ten bytes, written and cleared step by step.
TEST(FilePosition, WriteReadAndClearSequence) {
  RecordRig rig;
  rig.open_a("5,10");
  std::string zeros(50, '\0');
  ASSERT_EQ(rig.file_a(), zeros);

  rig.set_zero("ONE");
  EXPECT_TRUE(rig.line("RA\r\n").proceeds());
  EXPECT_EQ(rig.record_a().rec_pos, 1);
  rig.set_zero("TWO");
  EXPECT_TRUE(rig.line("RA\r\n").proceeds());
  EXPECT_EQ(rig.record_a().rec_pos, 2);
  std::string written = zeros;
  // Record n starts at n * 10, so TWO lands at offset 10. Only the text and its NUL are written,
  // four bytes of the ten.
  written.replace(0, 4, bytes("ONE", 4));
  written.replace(10, 4, bytes("TWO", 4));
  EXPECT_EQ(rig.file_a(), written);
  EXPECT_EQ(rig.field("A(0)"), "ONE");
  EXPECT_EQ(rig.field("A(1)"), "TWO");
  // Without a record number the field is read at the current position, now 2, where nothing has
  // been written yet.
  EXPECT_EQ(rig.field("A"), "");

  // Setting the position also clears from that record to the last: bytes 10 to 49 become zero, and
  // record 0 keeps ONE.
  EXPECT_TRUE(rig.line("HA=1\r\n").proceeds());
  EXPECT_EQ(rig.record_a().rec_pos, 1);
  std::string cleared = zeros;
  cleared.replace(0, 4, bytes("ONE", 4));
  EXPECT_EQ(rig.file_a(), cleared);
  EXPECT_EQ(rig.field("A(0)"), "ONE");
  EXPECT_EQ(rig.field("A(1)"), "");

  rig.file_a()[45] = 'X';  // marks record 4: a position at NumRec clears nothing
  EXPECT_TRUE(rig.line("HA=5\r\n").proceeds());
  EXPECT_EQ(rig.record_a().rec_pos, 5);
  EXPECT_EQ(rig.file_a()[45], 'X');

  EXPECT_TRUE(rig.line("HA = 1\r\n").proceeds());  // empty value text: nothing at all
  EXPECT_EQ(rig.record_a().rec_pos, 5);
  EXPECT_EQ(rig.file_a()[45], 'X');

  // The value may come from a numeric register. Position 2 clears from byte 20 on, so the mark at
  // 15, inside record 1, has to survive.
  rig.st.regs.num[3] = 2;
  rig.file_a()[15] = 'Y';
  EXPECT_TRUE(rig.line("HA=#3\r\n").proceeds());
  EXPECT_EQ(rig.record_a().rec_pos, 2);
  EXPECT_EQ(rig.file_a()[15], 'Y');  // record 1 is before the position
  EXPECT_EQ(rig.file_a().substr(20), std::string(30, '\0'));

  // Writing at or beyond NumRec extends the file.
  EXPECT_TRUE(rig.line("HA=5\r\n").proceeds());
  rig.set_zero("SIX");
  EXPECT_TRUE(rig.line("RA\r\n").proceeds());
  // Record 5 starts at 5 * 10 = 50, and SIX with its NUL takes four bytes, so the file grows to 54
  // and not to a full 60.
  EXPECT_EQ(rig.file_a().size(), 54u);
  EXPECT_EQ(rig.file_a().substr(50), bytes("SIX", 4));
  EXPECT_EQ(rig.record_a().rec_pos, 6);
}

// A line that is refused, or does nothing, must leave both position and file alone. The value
// 4294967298 is 2^32 + 2: cut to 32 bits it would pass as position 2, so the expected abort shows
// that the range is checked. "HB = 0" continues although B is not open, because its value text is
// empty, while "HB=0" aborts.
TEST(FilePosition, PositionFormLines) {
  struct Case {
    const char* line;
    Kind kind;
    const char* message;  // "%s" stands for the line
    const char* printed;  // by the value's evaluation
    std::int32_t position;
  } cases[] = {
      {"H A=2\r\n", Kind::kContinue, "", "", 2},
      {"HAXY=3\r\n", Kind::kContinue, "", "", 3},
      {"HA=-1\r\n", Kind::kContinue, "", "", 4},  // no operand: nothing happens
      {"HA\r\n", Kind::kAbort, "Syntax Error %s - aborting", "", 4},
      {"H1=2\r\n", Kind::kAbort, "Syntax Error %s - aborting", "", 4},
      {"H=2\r\n", Kind::kAbort, "Syntax Error %s - aborting", "", 4},
      {"Ha=2\r\n", Kind::kAbort, "Syntax Error %s - aborting", "", 4},
      {"HA=2X\r\n", Kind::kAbort, "Syntax Error %s - aborting", "Get Value syntax error - Aborting", 4},
      {"HA=#X\r\n", Kind::kAbort, "Syntax Error %s - aborting", "Get Value Syntax Error", 4},
      {"HA=[$1]\r\n", Kind::kAbort, "Syntax Error %s - aborting", "Get Value syntax error - Aborting", 4},
      // Too long for a position value text, or beyond a 32-bit position.
      {"HA=00000000000000000002\r\n", Kind::kAbort, "Syntax Error %s - aborting", "", 4},
      {"HA=4294967298\r\n", Kind::kAbort, "Syntax Error %s - aborting", "", 4},
      {"HA=$1\r\n", Kind::kAbort, "Invalid type - %s - Aborting", "", 4},
      {"HA=A(0)\r\n", Kind::kAbort, "Invalid type - %s - Aborting", "", 4},
      {"HB=0\r\n", Kind::kAbort, "File not open - %s - Aborting", "", 4},
      {"HB = 0\r\n", Kind::kContinue, "", "", 4},
  };
  for (const Case& c : cases) {
    RecordRig rig;
    rig.open_a("5,2");
    rig.file_a() = "aabbccddee";
    EXPECT_TRUE(rig.line("HA=4\r\n").proceeds());
    // HA=4 has just zeroed bytes 8 and 9. Putting the 'e' back makes a second clear from record 4
    // visible, which the unchanged position 4 would not show.
    rig.file_a()[8] = 'e';
    std::string before = rig.file_a();
    Outcome outcome = rig.line(c.line);
    std::string message = c.message;
    // The message quotes the whole line, its CR and LF included, so the expected text is put
    // together here.
    if (auto at = message.find("%s"); at != std::string::npos) message.replace(at, 2, c.line);
    EXPECT_EQ(outcome.kind, c.kind) << c.line;
    EXPECT_EQ(outcome.message, message) << c.line;
    EXPECT_EQ(rig.console.text, c.printed) << c.line;
    EXPECT_EQ(rig.record_a().rec_pos, c.position) << c.line;
    // Position 4 stands for "nothing happened". The lines that move to 2 or 3 clear records, so
    // their file does differ from the copy.
    if (c.position == 4) {
      EXPECT_EQ(rig.file_a(), before) << c.line;
    }
    EXPECT_EQ(rig.files.contents.count("{ZQT-B}.ZQB"), 0u) << c.line;
  }
}

TEST(FilePosition, ClearsInLargeWritesWithTheSameBytes) {
  RecordRig rig;
  std::string data;
  for (int i = 0; i < 70000; ++i) data += "xy";
  rig.file_a() = data;  // an existing file is used as it is
  rig.open_a("70000,2");
  // Opening may write too, so only the writes after this point count. One write for each of the
  // 69999 cleared records would far exceed the limit of ten.
  int writes = rig.files.writes;
  EXPECT_TRUE(rig.line("HA=1\r\n").proceeds());
  EXPECT_EQ(rig.file_a(), "xy" + std::string(139998, '\0'));
  EXPECT_LT(rig.files.writes - writes, 10);
}

// A negative position (from a register) clears nothing and is never used as
// a file offset: the record write refuses it instead of losing the record.
TEST(FilePosition, NegativePositionIsNeverWrittenAt) {
  for (std::int32_t value : {-1, -5, INT32_MIN}) {
    RecordRig rig;
    rig.open_a("5,2");
    std::string before = rig.file_a();
    // The register is the way to a negative value here: written out as HA=-1 it is no operand, and
    // the position would stay where it was.
    rig.st.regs.num[3] = value;
    EXPECT_TRUE(rig.line("HA=#3\r\n").proceeds());
    EXPECT_EQ(rig.record_a().rec_pos, value);
    EXPECT_EQ(rig.file_a(), before);
    rig.set_zero("Q");
    int writes = rig.files.writes;
    Outcome outcome = rig.line("RA\r\n");
    EXPECT_EQ(outcome.kind, Kind::kAbort);
    EXPECT_EQ(outcome.message, "Syntax Error RA\r\n - aborting");
    // Both the write count and the position are checked, since a refused write must neither reach
    // the file nor step to the next record.
    EXPECT_EQ(rig.files.writes, writes);
    EXPECT_EQ(rig.record_a().rec_pos, value);
  }
}

TEST(RecordWrite, PositionWrapsAtTheLargestRecordNumber) {
  RecordRig rig;
  rig.open_a("5,0");  // records of no bytes: nothing lands in the file
  // 2147483647 is the largest 32-bit position. The write there succeeds and the step wraps to
  // INT32_MIN; the next write is then refused like one at any negative position.
  EXPECT_TRUE(rig.line("HA=2147483647\r\n").proceeds());
  EXPECT_TRUE(rig.line("RA\r\n").proceeds());
  EXPECT_EQ(rig.record_a().rec_pos, INT32_MIN);
  EXPECT_EQ(rig.line("RA\r\n").kind, Kind::kAbort);
  EXPECT_EQ(rig.file_a(), "");
}

// $0 and its NUL go into the record, never into the next one.
TEST(RecordWrite, WritesZeroRegisterCutToTheRecord) {
  // Up to four bytes of text and NUL are written, and the rest of the record stays. "AB" writes
  // three bytes and leaves the d; "ABC" fills the record with its NUL; "ABCD" leaves no room for a
  // NUL. The wxyz of record 1 shows a write that runs over.
  struct Case {
    const char* text;
    std::string record0;
  } cases[] = {
      {"", std::string("\0bcd", 4)},
      {"AB", std::string("AB\0d", 4)},
      {"ABC", std::string("ABC\0", 4)},
      {"ABCD", "ABCD"},
      {"ABCDEFG", "ABCD"},
  };
  for (const Case& c : cases) {
    RecordRig rig;
    rig.file_a() = "abcdwxyz";
    rig.open_a("2,4");
    rig.set_zero(c.text);
    EXPECT_TRUE(rig.line("RA\r\n").proceeds()) << c.text;
    EXPECT_EQ(rig.file_a(), c.record0 + "wxyz") << c.text;
    EXPECT_EQ(rig.record_a().rec_pos, 1) << c.text;
  }
  RecordRig rig;
  rig.open_a("2,300");
  std::string full(255, 'F');
  rig.set_zero(full.c_str());
  EXPECT_TRUE(rig.line("RA\r\n").proceeds());
  // 255 characters and their NUL take 256 of the record's 300 bytes. The 257th byte is still zero
  // from when the file was created.
  EXPECT_EQ(rig.file_a().substr(0, 257), full + std::string(2, '\0'));
}

// Forms that write no record: some end the run with a message, others, such as a lower-case letter
// or a bare R, pass without effect. In each case the open file A must stay untouched and no file B
// may appear.
TEST(RecordWrite, OtherForms) {
  struct Case {
    const char* line;
    Kind kind;
    const char* message;
  } cases[] = {
      {"R A\r\n", Kind::kShortAbort, "Default value Record not implemented yet - Aborting"},
      {"R$\r\n", Kind::kShortAbort, "$Register Record not implemented yet - Aborting"},
      {"Ra\r\n", Kind::kContinue, ""},
      {"R1\r\n", Kind::kContinue, ""},
      {"R\r\n", Kind::kContinue, ""},
      {"R", Kind::kContinue, ""},
      {"RB\r\n", Kind::kAbort, "File not open - RB\r\n - Aborting"},
      {"L\r\n", Kind::kShortAbort, "Lookup Record command not implemented yet - Aborting"},
      {"LA(1)\r\n", Kind::kShortAbort, "Lookup Record command not implemented yet - Aborting"},
  };
  for (const Case& c : cases) {
    RecordRig rig;
    rig.open_a("2,4");
    rig.set_zero("X");
    int writes = rig.files.writes;
    Outcome outcome = rig.line(c.line);
    EXPECT_EQ(outcome.kind, c.kind) << c.line;
    EXPECT_EQ(outcome.message, c.message) << c.line;
    EXPECT_EQ(rig.files.writes, writes) << c.line;
    EXPECT_EQ(rig.record_a().rec_pos, 0) << c.line;
    EXPECT_EQ(rig.files.contents.count("{ZQT-B}.ZQB"), 0u) << c.line;
  }
}

// The number is read from the front of the field and stops at the first character that doesn't
// belong to it: "42XY" gives 42 and "XY42" gives 0. L1 cuts the field to one character first,
// hence 4. Values beyond 32 bits stop at the limits.
TEST(FindRecordLocation, LoadsTheNumberAtTheStartOfTheField) {
  struct Case {
    std::string record0;
    const char* line;
    std::int32_t result;
  } cases[] = {
      {"42XY", "H#1=A(0)\r\n", 42},
      {"42XY", "H#1<>A(0)\r\n", 42},
      {"42XY", "H#1 A(0)\r\n", 42},
      {"42XY", "H#1 =  A\r\n", 42},  // the current record, 0
      {"42XY", "H#1                                 =<>+- A(0)\r\n", 42},
      {"42XY", "H#1=A(0)L1\r\n", 4},
      {"42XY", "H#1=A(0).END\r\n", 42},
      {std::string("\0\0\0\0\0\0", 6), "H#1=A(0)\r\n", 0},
      {"XY42", "H#1=A(0)\r\n", 0},
      {" -7Z", "H#1=A(0)\r\n", -7},
      {"99999999999", "H#1=A(0)\r\n", INT32_MAX},
      {"-99999999999", "H#1=A(0)\r\n", INT32_MIN},
      {"42XY", "H#1=A(3)\r\n", 0},  // outside the file: the end marker
      {"42XY", "H#1=B(0)\r\n", 0},  // a file never opened
  };
  for (const Case& c : cases) {
    RecordRig rig;
    rig.file_a() = c.record0;
    // Two records of 12 bytes. The text "-99999999999" fills record 0 to its last byte, with no
    // NUL of its own inside the record.
    rig.file_a().resize(24, '\0');
    rig.open_a("2,12");
    // 77 is no expected result, so the cases that expect 0 prove that the register was really
    // written.
    rig.st.regs.num[1] = 77;
    Outcome outcome = rig.line(c.line);
    EXPECT_EQ(outcome.kind, Kind::kContinue) << c.line << " on " << c.record0;
    EXPECT_EQ(rig.st.regs.num[1], c.result) << c.line << " on " << c.record0;
    EXPECT_EQ(rig.record_a().rec_pos, 0) << c.line;
    EXPECT_EQ(rig.console.text, "") << c.line;
  }
}

TEST(FindRecordLocation, Errors) {
  struct Case {
    const char* line;
    Kind kind;
    const char* message;
  } cases[] = {
      {"H#$=A(0)\r\n", Kind::kShortAbort, "Invalid register in Find record location - #$ - Aborting"},
      {"H#12=A(0)\r\n", Kind::kShortAbort, "Invalid register in Find record location - #12 - Aborting"},
      {"H#x\r\n", Kind::kShortAbort, "Invalid register in Find record location - #x\r\n - Aborting"},
      {"H#1=5\r\n", Kind::kAbort, "File position Syntax error - H#1=5\r\n - Aborting"},
      {"H#1=$1\r\n", Kind::kAbort, "File position Syntax error - H#1=$1\r\n - Aborting"},
      {"H#1= A(0)\r\n", Kind::kContinue, ""},
      // No operator character: the right operand is empty.
      {"H#1\r\n", Kind::kAbort, "File position Syntax error - H#1\r\n - Aborting"},
  };
  for (const Case& c : cases) {
    RecordRig rig;
    rig.open_a("2,4");
    rig.st.regs.num[1] = 77;
    Outcome outcome = rig.line(c.line);
    EXPECT_EQ(outcome.kind, c.kind) << c.line;
    EXPECT_EQ(outcome.message, c.message) << c.line;
    EXPECT_EQ(rig.console.text, "") << c.line;
    // A refused line must leave the register alone. The accepted one is left out because it stores
    // the number of an empty record over the 77.
    if (c.kind != Kind::kContinue) {
      EXPECT_EQ(rig.st.regs.num[1], 77) << c.line;
    }
  }
}

// An evaluator that ends the run has the last word: no message of ours.
TEST(FindRecordLocation, FatalOperandErrorEndsTheRunQuietly) {
  // Numeric and alpha registers are mixed once before the '=' and once after it, so both operands
  // are shown to pass a fatal error on.
  for (const char* line : {"H#1/$2=A(0)\r\n", "H#1=A(0)+#1+$2\r\n"}) {
    RecordRig rig;
    rig.open_a("2,4");
    Outcome outcome = rig.line(line);
    EXPECT_EQ(outcome.kind, Kind::kFatal) << line;
    EXPECT_EQ(rig.console.text, "") << line;
  }
}

// Through the loop: the short abort reads no key, the abort path reads one.
TEST(FilePosition, AbortPathsReadKeysAsTheyShould) {
  struct Case {
    const char* script;
    const char* printed;
    int key_reads;
  } cases[] = {
      {"OA(2,4)\r\nH#$=A(0)\r\nE\r\n", "Invalid register in Find record location - #$ - Aborting", 0},
      {"OA(2,4)\r\nH#1=5\r\nE\r\n", "File position Syntax error - H#1=5\r\n - Aborting", 1},
      {"R A\r\nE\r\n", "Default value Record not implemented yet - Aborting", 0},
      {"LA\r\nE\r\n", "Lookup Record command not implemented yet - Aborting", 0},
      {"RC\r\nE\r\n", "File not open - RC\r\n - Aborting", 1},
  };
  for (const Case& c : cases) {
    RecordRig rig;
    rig.load(c.script);
    // With a key waiting, the abort path has something to read, and the read count tells the two
    // kinds of abort apart. The E line is not what ends these runs: they return 1.
    rig.keyboard.type("k");
    EXPECT_EQ(rig.run(), 1) << c.script;
    EXPECT_EQ(rig.console.text, c.printed) << c.script;
    EXPECT_EQ(rig.keyboard.reads, c.key_reads) << c.script;
  }
}

}  // namespace
}  // namespace zqt
