// Decoded lines: what the decoder finds without running anything, and that
// only the lines that run are decoded, once.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/decoded_line.h"
#include "engine/loop.h"
#include "engine/same_as_general.h"
#include "fakes/fake_platform.h"

namespace zqt {
namespace {

using testing::Rig;

struct Decoded {
  explicit Decoded(const std::string& script, std::size_t start = 0) : image(script) {
    labels.build(image.data(), image.size());
    decode_line(image.data(), image.size(), start, labels, line, space);
  }
  const OperandNode& node(std::uint32_t at) const { return line.code.nodes[at]; }
  std::string image;
  LabelTable labels;
  CodeSpace space;
  LineDraft line;
};

TEST(DecodeLine, FindsTheCommandItsPartsAndTheNextLine) {
  Decoded define("D#1 = #1 + 12\r\nE\r\n");
  EXPECT_EQ(define.line.kind, LineKind::kDefine);
  EXPECT_EQ(define.line.end, 15u);
  const AssignmentCode& assign = define.line.parts.assign;
  ASSERT_TRUE(assign.split);
  EXPECT_EQ(assign.target_type, ValueType::kNumeric);
  const OperandNode& source = define.node(assign.source);
  EXPECT_EQ(source.kind, OperandNode::Kind::kNumRegister);
  EXPECT_EQ(source.tail, OperandNode::Tail::kAdd);
  EXPECT_EQ(define.node(source.next).kind, OperandNode::Kind::kNumLiteral);
  EXPECT_EQ(define.node(source.next).value, 12);

  Decoded branch("G$1L2 <> \"AB\".LOOP\r\n.LOOP\r\nE\r\n");
  EXPECT_EQ(branch.line.kind, LineKind::kBranch);
  EXPECT_TRUE(branch.line.parts.branch.conditional);
  EXPECT_EQ(branch.line.parts.branch.condition.op, CompareOp::kDiffer);
  ASSERT_NE(branch.line.parts.branch.target, nullptr);
  EXPECT_EQ(*branch.line.parts.branch.target, 27u);  // the line after the label
  const OperandNode& left = branch.node(branch.line.parts.branch.condition.left);
  EXPECT_EQ(left.tail, OperandNode::Tail::kLeft);
  EXPECT_EQ(copy_count(branch.line.code, left).value, 2);
}

TEST(DecodeLine, ReportsWhatIsMalformedWhateverTheRegistersHold) {
  EXPECT_FALSE(Decoded("D#1 + 1\r\n").line.parts.assign.split);
  EXPECT_EQ(Decoded("G.NOWHERE\r\n").line.parts.branch.target, nullptr);
  EXPECT_EQ(Decoded("G#1 >< 2.X\r\n.X\r\n").line.parts.branch.condition.op, CompareOp::kNone);
  Decoded unclosed("PA(3 L2\r\n");
  EXPECT_EQ(unclosed.node(unclosed.line.parts.print.operand).kind, OperandNode::Kind::kFieldUnclosed);
  Decoded bad_count("P$1 Lx\r\n");
  EXPECT_EQ(copy_count(bad_count.line.code, bad_count.node(bad_count.line.parts.print.operand)).kind,
            CountCode::Kind::kBadDigits);
  EXPECT_EQ(Decoded(std::string(250, 'P') + "\r\n").line.too_long, true);
  EXPECT_TRUE(Decoded("N\r\n").line.parts.digits_only);
  EXPECT_FALSE(Decoded("A$1\r\n").line.parts.digits_only);
  Decoded append("I\"12\"\r\n");
  EXPECT_EQ(std::string(append.line.code.text + append.line.parts.input_append.text,
                        append.line.parts.input_append.length),
            "12");
  Decoded beep("B0110 X\r\n");
  EXPECT_EQ(std::string(beep.line.code.text + beep.line.parts.beep.tones, beep.line.parts.beep.count),
            "0110");
  Decoded open("OB\"B.DAT\"(3,4)\r\n");
  EXPECT_EQ(open.line.parts.open.kind, OpenCode::Kind::kNamed);
  EXPECT_EQ(std::string(open.line.code.text + open.line.parts.open.name, open.line.parts.open.name_length),
            "B.DAT");
  EXPECT_EQ(open.line.parts.open.count * 10 + open.line.parts.open.length, 34u);
  EXPECT_EQ(Decoded("OA(5\r\n").line.parts.open.kind, OpenCode::Kind::kError);
  EXPECT_EQ(Decoded(".LABEL\r\n").line.kind, LineKind::kNothing);
  EXPECT_EQ(Decoded(":STEP+\r\n").line.kind, LineKind::kDirective);
}

// Each command is read from its line once and runs from its decoded parts.
TEST(CompiledScript, CommandsRunFromTheirDecodedKind) {
  const struct {
    const char* line;
    LineKind kind;
  } cases[] = {
      {"A\r\n", LineKind::kAccept},
      {"N\r\n", LineKind::kAccept},
      {"I\"X\"\r\n", LineKind::kInputAppend},
      {"B01\r\n", LineKind::kBeep},
      {"OA(1,1)\r\n", LineKind::kOpen},
      {"P1\r\n", LineKind::kPrint},
      {"W1\r\n", LineKind::kWait},
      {"E\r\n", LineKind::kEnd},
      {"HA=0\r\n", LineKind::kFilePosition},
      {"R\r\n", LineKind::kRecordWrite},
      {"L\r\n", LineKind::kLookup},
      {"V2\r\n", LineKind::kReceive},
      {"X,\"A\"\r\n", LineKind::kTransmit},
  };
  for (const auto& c : cases) EXPECT_EQ(Decoded(c.line).line.kind, c.kind) << c.line;
}

TEST(CompiledScript, DecodesOnlyTheLinesThatRunAndEachOnce) {
  std::string script = "D#1 = 0\r\n.LOOP\r\nD#1 = #1 + 1\r\nZ a comment\r\n\r\nG#1 < 1000.LOOP\r\nE\r\n";
  for (int i = 0; i < 20000; ++i) script += "P\"never runs\"\r\n";
  Rig rig;
  rig.load(script);
  EXPECT_EQ(rig.run(), 0);
  EXPECT_EQ(rig.st.regs.num[1], 1000);
  EXPECT_EQ(rig.st.compiled.compiled_lines(), 4u);  // the comment, blank and label lines are passed
  EXPECT_LT(rig.st.compiled.memory_bytes(), 64u * 1024);
  EXPECT_EQ(rig.console.text, "");
}

TEST(CompiledScript, TheLineHookSeesEveryLineThatRunsInOrder) {
  Rig rig;
  rig.load("D#1 = 0\r\n.L\r\nD#1 = #1 + 1\r\nG#1 < 2.L\r\nS.SUB\r\nE\r\n.SUB\r\nP#1\r\nQ\r\n");
  std::vector<std::size_t> starts;
  rig.watch_lines([&starts](std::size_t start) { starts.push_back(start); });
  rig.run();
  EXPECT_EQ(starts, (std::vector<std::size_t>{0, 13, 27, 13, 27, 38, 54, 59, 45}));
  EXPECT_EQ(rig.console.text, "2");
}

// A define and the branch after it: every operator and kind of term, with
// literals on either side, gives what the general forms give; an add of a
// literal and a test of its result against one run as one instruction. A
// guard pair ends each loop.
TEST(CompiledScript, DefineAndBranchMatchTheGeneralForms) {
  const char* const defines[] = {"D#1 = #1 + 1", "D#1 = #1 - 1",  "D#1 = 2 - #1", "D#1 = #2",
                                 "D#1 = 3",      "D#2 = #1 + #3", "D#1 = 7 + 2",  "D#0 = #0 - #3"};
  const char* const branches[] = {"G#1 < 9.L",   "G#1 <> 0.L",  "G#1 = 3.L",  "G#1 > -5.L",
                                  "G 4 => #1.L", "G#2 <= #1.L", "G#0 > #1.L", "G#3 < 9.L"};
  for (const char* define : defines) {
    for (const char* branch : branches) {
      std::string text = std::string("D#2 = 4\r\nD#0 = 6\r\n.L\r\nD#3 = #3 + 1\r\nG#3 > 40.X\r\n") + define +
                         "\r\nZ between\r\n" + branch + "\r\n.X\r\nP#0\r\nP#1\r\nP#2\r\nP#3\r\nE\r\n";
      testing::expect_same_as_general(text);
    }
  }
}

// A length as the last term of a chain, in defines and tests, gives what
// the general forms give, on empty, short and full registers.
TEST(CompiledScript, LengthsMatchTheGeneralForms) {
  const char* const lines[] = {"D#1 = [$1]", "D#1 = 300 - [$1]", "D#1 = #2 / [$1]", "G[$1] <> 255.X",
                               "G 4 < [$1].X"};
  const char* const texts[] = {"", "ABCD", "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789"};
  for (const char* line : lines) {
    for (const char* text : texts) {
      std::string script =
          std::string("D#2 = 100\r\nD$1 = \"") + text + "\"\r\n" + line + "\r\nP\"-\"\r\n.X\r\nP#1\r\nE\r\n";
      testing::expect_same_as_general(script);
    }
  }
}

// The fused step of a counting loop and the test it holds: a run that
// enters at the test runs the test alone, a sum wraps, every comparison.
TEST(CompiledScript, ALoopStepMatchesItsLinesRunApart) {
  const char* const tests[] = {"< 2147483647", "<= 5", "= 3", "<> 0", "> -2147483600", "=> 1"};
  for (const char* test : tests) {
    std::string text = std::string("D#1 = 2147483640\r\n.L\r\nD#2 = #2 + 1\r\nG#2 > 30.X\r\n") +
                       "D#1 = #1 + 3\r\n.T\r\nG#1 " + test + ".L\r\n.X\r\nD#3 = #3 + 1\r\nG#3 < 3.T\r\n" +
                       "P#1\r\nP#2\r\nP#3\r\nE\r\n";
    testing::expect_same_as_general(text);
  }
}

}  // namespace
}  // namespace zqt

namespace zqt {
namespace {

// Whether the first line of `script` runs from instructions of its own
// rather than from its general form: a case of the oracle tests that ran
// the general form both ways would prove nothing.
bool has_instructions(const std::string& line) {
  std::string image = line + "\r\n.X\r\nE\r\n";
  LabelTable labels;
  labels.build(image.data(), image.size());
  CompiledScript script;
  script.reset(image.data(), image.size(), &labels);
  std::uint32_t entry = script.entry(script.line_at(0));
  return script.code()[entry].op != Op::kGeneral;
}

TEST(Compiler, GivesInstructionsToEveryOperandItCanReadWithoutAMessage) {
  struct Case {
    const char* line;
    bool instructions;
  };
  const Case cases[] = {
      {"D#1 = #1 + 1", true},
      {"D#1 = #1 + 1 + 0", true},
      {"D#1 = 5 - #2 / #3", true},
      {"D#1 = 4 / 0", false},
      {"D#1 = [$1]", true},
      {"D#1 = 1 + [$1]", true},
      {"D#1 = [$1] + 1", false},
      {"D#1 = [$1 + $2]", false},
      {"G[$1] <> 50.X", true},
      {"D#1 = $1", false},
      {"G#1 < 10.X", true},
      {"G5 > #1.X", true},
      {"G#1 < #2 - 3.X", true},
      {"G#1 >< 2.X", false},
      {"G#1 < 2.NONE", false},
      {"S#1 = 2.X", true},
      {"Q#1 = 2", true},
      {"Q", true},
      {"G.X", true},
      {"D$1 = \"ABC\" + #1", true},
      {"D$2 = $1 L8", true},
      {"D$2 = $1 M#1,2", true},
      {"D$1 = \"X\" + $1 + #2", true},
      {"G$1 <> \"AB\".X", true},
      {"G$1 = $2.X", true},
      {"G$1L#2 > \"A\".X", true},
      {"G$1 = \"AB\" + \"\".X", true},
      {"S$1 = \"A\".X", true},
      {"D$1 = $1 + A", false},
      {"D$1 L2 = $2", false},
      {"D$1 = $1 Lx", false},
      {"D$1 = $1 M2", false},
      {"G$1 = A.X", false},
      {"G$1 >< \"A\".X", false},
      {"RA", true},
      {"R", false},
      {"R$0", false},
      {"D$1 = A(#1)", true},
      {"D$1 = A(3)", true},
      {"D$1 = A", true},
      {"D$1 = A(#)", false},
      {"D$1 = A(#1", false},
      {"DA = $1", true},
      {"DA(2) = \"AB\"", true},
      {"D#1 = A(1)", false},
      {"C$1 = A(1)", false},
      {"P\"HELLO\"", true},
      {"P$1", true},
      {"P$1 + $2", false},
      {"P#1", false},
      {"W1", false},
      {"E", false},
  };
  for (const Case& c : cases) EXPECT_EQ(has_instructions(c.line), c.instructions) << c.line;
}

}  // namespace
}  // namespace zqt
