/*
 * Evaluates operand texts against an interpreter with fake files and a fake console, and checks
 * the value, the messages printed and where the result is stored. Registers are set directly,
 * while record files are filled in memory and then opened by running a program line, which has to
 * happen before a field can be read or stored. An evaluation yields a pointer to text, or null for
 * a malformed operand. Results that have to be built go into a block shared by the evaluations of
 * a test, so a value is compared or copied before the next one. Count values are checked on their
 * own at the end.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "commands/commands.h"
#include "fakes/fake_platform.h"
#include "fakes/run_line.h"
#include "values/count_value.h"
#include "values/operand_code.h"
#include "values/operand_from_text.h"
#include "values/text_value.h"

namespace zqt {
namespace {

using testing::eval_alpha_text;
using testing::put_field_text;
using testing::Rig;

class AlphaEval : public ::testing::Test {
 protected:
  void SetUp() override {
    assign_text(rig.st.regs.str[1], "ABCDEF");
    assign_text(rig.st.regs.str[3], "XY");
  }
  // The value of an operand, or "<none>".
  std::string eval(const char* text) {
    char* value = eval_alpha_text(rig.st, text, block, fault);
    return value ? std::string(value) : "<none>";
  }
  void open(const std::string& line) {
    rig.set_line(line);
    ASSERT_TRUE(run_line(rig.st).proceeds());
  }
  Rig rig;
  ResultBlock block;
  EvalFault fault;
};

TEST_F(AlphaEval, CopiesAndConcatenations) {
  // M takes a count and then a start counted from 1: $1M3,2 is BCD. Start 0 acts like 1, and a
  // start past the end gives an empty text. A copy applies to the operand before it, and whatever
  // follows a left copy is ignored, so $1 L1 + $3 is just A. Numbers next to each other are added
  // before they are joined to the text: 12 + 3 gives 15.
  struct Case {
    const char* text;
    const char* value;
  } cases[] = {
      {"$1L2", "AB"},
      {"$1 L 10", "ABCDEF"},
      {"$1M3,2", "BCD"},
      {"$1M10,5", "EF"},
      {"$1M2,7", ""},
      {"$1M2,9", ""},
      {"$1M2,0", "AB"},
      {"$1R2", "EF"},
      {"$1R0", ""},
      {"$1R300", "ABCDEF"},
      {"$1 + $3 L1", "ABCDEFX"},
      {"$1 L1 + $3", "A"},
      {"$1M3 ,2", "<none>"},
      {"$5", ""},
      {"\"AB\"  ", "AB"},
      {"\"AB", "<none>"},
      {"\"AB\" X", "<none>"},
      {"$", "<none>"},
      {"$12", "<none>"},
      {"$1\r\n", "ABCDEF"},
      {"$3 + 12 + 3", "XY15"},
      {"$3 + $3 + #4", "XYXY0"},
  };
  for (const Case& c : cases) EXPECT_EQ(eval(c.text), c.value) << "operand: " << c.text;
}

TEST_F(AlphaEval, NegativeCountsFromRegistersGiveTheEmptyText) {
  rig.st.regs.num[2] = -5;
  EXPECT_EQ(eval("$1L#2"), "");
  EXPECT_EQ(eval("$1R#2"), "");
  EXPECT_EQ(eval("$1M#2,1"), "");
  // -1 cannot be told from a failed count, so it aborts with a message where -5 quietly gives an
  // empty text.
  rig.st.regs.num[2] = -1;  // the failure value
  EXPECT_EQ(eval("$1L#2"), "<none>");
  EXPECT_EQ(rig.console.text, "Syntax error in Left copy command -1 - aborting");
}

TEST_F(AlphaEval, BareRegisterAndWholeRightCopyAreTheRegisterItself) {
  // The pointers are compared, not the texts. A right copy of at least the whole length returns
  // the register's own storage, so writing to the register changes the value; a left copy goes to
  // the block even when it takes everything.
  char* reg = rig.st.regs.str[1].data();
  EXPECT_EQ(eval_alpha_text(rig.st, "$1", block, fault), reg);
  EXPECT_EQ(eval_alpha_text(rig.st, "$1R6", block, fault), reg);
  EXPECT_EQ(eval_alpha_text(rig.st, "$1 R 9", block, fault), reg);
  EXPECT_EQ(eval_alpha_text(rig.st, "$1R5", block, fault), block.data());
  EXPECT_EQ(eval_alpha_text(rig.st, "$1L6", block, fault), block.data());
}

TEST_F(AlphaEval, LongResultsAreCutTo1999Characters) {
  std::string big(255, 'x');
  for (auto& reg : rig.st.regs.str) assign_text(reg, big.c_str());
  std::string chain = "$0";
  for (int i = 0; i < 9; ++i) chain += "+$" + std::to_string(i + 1);  // 10 x 255 characters
  // The ten registers would give 2550 characters.
  EXPECT_EQ(eval(chain.c_str()), std::string(1999, 'x'));
}

// Defines take the value's length from the evaluation instead of counting
// again: it must be what strlen counts, for every kind of value.
TEST_F(AlphaEval, TheLengthGivenWithAValueIsItsLength) {
  // The explicit length keeps the bytes behind the NUL, which must not show up in the value. The
  // three records are ONE with leftovers, a full one without a NUL, and an empty one.
  rig.files.contents["{ZQT-A}.ZQB"] = std::string("ONE\0zzzzzz", 10) + "FULLRECORD" + std::string(10, '\0');
  open("OA(5,10)\r\n");
  std::string big(255, 'x');
  for (int i = 4; i < 10; ++i) assign_text(rig.st.regs.str[static_cast<std::size_t>(i)], big.c_str());
  // Includes a record outside the file, A(7), and a chain of nine registers, 2295 characters,
  // whose length has to be the one after the cut to 1999.
  const char* const operands[] = {"$1",       "$5",          "\"AB\"",     "\"\"",
                                  "$1L2",     "$1R9",        "$1R2",       "$1M2,3",
                                  "$1M9,9",   "A(0)",        "A(1)",       "A(7)",
                                  "A(1)L4",   "$3 + 12 + 3", "\"A\" + #9", "$4+$5+$6+$7+$8+$9+$4+$5+$6",
                                  "$3 + A(1)"};
  // The lowest 32-bit number, written as a difference because 2147483648 is no int literal.
  rig.st.regs.num[9] = -2147483647 - 1;
  for (const char* text : operands) {
    CodeSpace space;
    std::uint32_t at = space.compile_alpha(text);
    // No value can be this long, so an evaluation that forgets to set the length is noticed.
    std::size_t length = 12345;
    const char* value = eval_alpha(rig.st, space.view(), at, block, length, fault);
    ASSERT_NE(value, nullptr) << text;
    EXPECT_EQ(length, std::strlen(value)) << text;
  }
}

TEST_F(AlphaEval, RecordFieldsInsideAndOutsideTheFile) {
  rig.files.contents["{ZQT-A}.ZQB"] = std::string("ONE\0zzzzzz", 10) + "FULLRECORD" + std::string(10, '\0');
  open("OA(5,10)\r\n");
  // Taken after the open, so that reads made while opening do not count.
  int reads = rig.files.reads;
  EXPECT_EQ(eval("A(0)"), "ONE");
  EXPECT_EQ(rig.files.reads, reads + 1) << "a record field is one positioned read";
  EXPECT_EQ(eval("A(1)"), "FULLRECORD");  // no NUL: exactly RecLen characters
  EXPECT_EQ(eval("A(2)"), "");
  // The file was opened with 5 records, 0 to 4, so 5 is the first number outside and yields the
  // single character 0x1A.
  EXPECT_EQ(eval("A(5)"), "\x1A");
  EXPECT_EQ(eval("A(65535)"), "\x1A");  // 32-bit record numbers: no wrap to -1
  EXPECT_EQ(eval("B(0)"), "\x1A");      // never opened
  EXPECT_EQ(eval("A(1) L4"), "FULL");
}

TEST_F(AlphaEval, RecordNumberMinusOneMeansTheCurrentRecord) {
  rig.files.contents["{ZQT-A}.ZQB"] = std::string("ONE\0zzzzzz", 10) + "FULLRECORD" + std::string(10, '\0');
  open("OA(3,10)\r\n");
  rig.st.records[0].rec_pos = 1;
  rig.st.regs.num[2] = -1;
  EXPECT_EQ(eval("A(#2)"), "FULLRECORD");
  // 4294967295 is 2^32 - 1, which has the same 32 bits as -1.
  EXPECT_EQ(eval("A(4294967295) L4"), "FULL");  // the same number written out
  EXPECT_EQ(put_field_text(rig.st, "A(#2)", "NEW", true), FieldStore::kStored);
  EXPECT_EQ(rig.st.records[0].rec_pos, 1);
  // Three bytes are replaced and no NUL is written after them, so the rest of FULLRECORD stays.
  EXPECT_EQ(eval("A(1)"), "NEWLRECORD");
  rig.st.regs.num[2] = -2;
  EXPECT_EQ(eval("A(#2)"), "\x1A");  // any other negative number lies outside the file
}

TEST_F(AlphaEval, RecordBeyondTheEndOfAShortFileReadsAsNulNotStaleBytes) {
  rig.files.contents["SHORT.DAT"] = "ABCDEFGHIJKLM";  // record 1 has three bytes
  open("OS\"SHORT.DAT\"(5,10)\r\n");
  EXPECT_EQ(eval("S(0)"), "ABCDEFGHIJ");
  // Record 1 has bytes 10 to 12 of the file. Left-over bytes of record 0 would make this
  // KLMDEFGHIJ.
  EXPECT_EQ(eval("S(1)"), "KLM");
  // Record 3 is within the 5 declared but past the end of the file, so it is empty and not the
  // 0x1A of a number outside.
  EXPECT_EQ(eval("S(3)"), "");
}

TEST_F(AlphaEval, HugeRecordLengthNeedsNoHugeBufferAndReadsAtMost1999Characters) {
  rig.files.contents["{ZQT-A}.ZQB"] = std::string(3000, 'x');
  open("OA(1,4294967295)\r\n");  // a buffer of the record's length would not fit in memory
  EXPECT_LE(rig.st.records[0].rec_data.size(), 1999u);
  EXPECT_EQ(eval("A(0)"), std::string(1999, 'x'));
}

TEST_F(AlphaEval, MalformedRecordNumberYieldsNoValueInsteadOfTheCurrentRecord) {
  rig.files.contents["{ZQT-A}.ZQB"] = std::string("CURRENT\0\0\0", 10);
  open("OA(5,10)\r\n");
  // Without a number the operand means the current record; a malformed number must not fall back
  // to that.
  EXPECT_EQ(eval("A"), "CURRENT");
  EXPECT_EQ(eval("A(x)"), "<none>");
  EXPECT_EQ(eval("A(1"), "<none>");
  EXPECT_EQ(rig.console.text,
            "Get Value syntax error - AbortingSyntax Error Get File Record Num - (1 - Aborting");
}

TEST_F(AlphaEval, StoringAFieldWritesTheTextWithoutNulAndCutsItToTheRecord) {
  rig.files.contents["{ZQT-A}.ZQB"] = std::string("WXYZ\0\0", 6) + std::string(12, '\0');
  open("OA(3,6)\r\n");
  EXPECT_EQ(put_field_text(rig.st, "A(0)", "AB", true), FieldStore::kStored);
  EXPECT_EQ(eval("A(0)"), "ABYZ");
  // The copy suffix on the target has no effect: six characters are stored, not two. With false as
  // the last argument the current record stays 0, whereas the next call passes true and moves it
  // to 2.
  EXPECT_EQ(put_field_text(rig.st, "A(1)L2", "TOO-LONG-TEXT", false), FieldStore::kStored);
  EXPECT_EQ(rig.st.records[0].rec_pos, 0);
  EXPECT_EQ(put_field_text(rig.st, "A(2)", "X", true), FieldStore::kStored);
  EXPECT_EQ(rig.st.records[0].rec_pos, 2);
  EXPECT_EQ(put_field_text(rig.st, "A(3)", "OUT", true), FieldStore::kNothing);
  EXPECT_EQ(put_field_text(rig.st, "$1", "NO", true), FieldStore::kNothing);
  EXPECT_EQ(rig.files.contents["{ZQT-A}.ZQB"],
            std::string("ABYZ\0\0", 6) + "TOO-LO" + std::string("X\0\0\0\0\0", 6));
}

// A count value written out: -1 when malformed.
std::int32_t count_value(Interpreter& st, const char* text) {
  std::int32_t value = 0;
  return eval_count(st, parse_count(text, text + std::strlen(text)), value) ? value : -1;
}

TEST(CountValue, ReadsDigitsAndRegistersAndReportsMalformedTexts) {
  Rig rig;
  rig.st.regs.num[5] = 42;
  // Text after a register number is ignored, but a blank after digits is an error. An empty text
  // counts as 0, and 4294967297 is 2^32 + 1, which leaves 1.
  struct Case {
    const char* text;
    std::int32_t value;
    const char* printed;
  } cases[] = {
      {"", 0, ""},
      {"12", 12, ""},
      {"#5", 42, ""},
      {"#5x", 42, ""},
      {"1 ", -1, "Get Value syntax error - Aborting"},
      {"#x", -1, "Get Value Syntax Error"},
      {"4294967297", 1, ""},  // wraps modulo 2^32
  };
  for (const Case& c : cases) {
    // The cases share one console, and each compares its whole text.
    rig.console.text.clear();
    EXPECT_EQ(count_value(rig.st, c.text), c.value) << c.text;
    EXPECT_EQ(rig.console.text, c.printed) << c.text;
  }
}

}  // namespace
}  // namespace zqt
