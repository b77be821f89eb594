// Scripts made of random command letters and operand pieces: whatever a
// script holds, a run ends, and nothing reads or writes outside its buffers
// (the sanitizer build checks every access).
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>

#include "engine/loop.h"
#include "fakes/fake_platform.h"
#include "fakes/run_line.h"

namespace zqt {
namespace {

const char* const kCommands[] = {"P", "D", "C", "G", "S", "Q", "H", "R",     "I", "A",  "N", "V",
                                 "X", "W", "B", "L", "E", "Z", "O", ":STEP", "",  "\t", "p"};
const char* const kPieces[] = {"$1",    "$0", "$9",  "$",  "#1", "#0", "#",   "\"AB\"", "\"", "A", "B(2)",
                               "A(#1)", "Z(", "(",   ")",  ",",  "L",  "M",   "R",      "+",  "-", "/",
                               "=",     "<>", "=>",  "<=", ">",  "<",  ".L",  ".",      ":",  ";", " ",
                               "  ",    "[",  "]",   "0",  "1",  "7",  "9",   "#",      "?",  "@", "K",
                               "D",     "2",  "\\E", "\\", "x",  "F",  "\x1a"};

std::string random_line(std::mt19937& rng) {
  std::uniform_int_distribution<std::size_t> command(0, std::size(kCommands) - 1);
  std::uniform_int_distribution<std::size_t> piece(0, std::size(kPieces) - 1);
  std::uniform_int_distribution<int> length(0, 12);
  std::string line = kCommands[command(rng)];
  for (int n = length(rng); n > 0; --n) line += kPieces[piece(rng)];
  if (!line.empty() && line[0] == '.') line.insert(0, "Z");  // no label lines: every run ends
  return line + (rng() % 4 == 0 ? "\n" : "\r\n");
}

TEST(RandomScripts, EveryRunEndsWithinItsBuffers) {
  std::mt19937 rng(20261216);
  for (int script = 0; script < 2000; ++script) {
    std::string text = "OA(5,8)\r\nOB\"B.DAT\"(3,4)\r\nI\"12AB\"\r\n";
    for (int line = 0; line < 40; ++line) text += random_line(rng);
    if (script % 10 == 0) text += std::string(250, 'P') + "\r\n";

    testing::Rig rig;
    rig.files.max_size = 1 << 20;
    rig.keyboard.waiting_when_empty = true;  // keys run out: commands that read them end the run
    rig.keyboard.type("AB\x08\r");
    rig.serial.incoming.assign({'O', 'K', '\r'});
    rig.load(text);
    int status = rig.run();
    EXPECT_TRUE(status >= 0 && status <= 5) << status << " " << text;
    for (const StrRegister& reg : rig.st.regs.str) EXPECT_LE(text_length(reg), kStrRegMaxLen);
  }
}

// Lines that mostly run: well-formed operands of both types, conditions,
// copies, record fields, with a random piece now and then.
std::string plausible_line(std::mt19937& rng) {
  static const char* const kNumeric[] = {"#1",     "#2",   "#0",         "7",     "#1 + 1",     "#2 - #1",
                                         "#1 / 2", "[$1]", "[A(1)] + 3", "0 - 1", "4294967295", "[$1] / #2"};
  static const char* const kAlpha[] = {"$1",    "$2",        "\"AB\"",      "$1 L2",  "$1 + #1",
                                       "A(#1)", "A",         "$1 M2,1",     "$2R1",   "B(2)",
                                       "A(1)",  "\"X#\"",    "$1 + $2",     "A(#9)",  "\"1?2\" + $1",
                                       "$0",    "B(#1) L#2", "\"AB\" + #1", "$2 L#1", "$1 M#2,#1"};
  static const char* const kOps[] = {"=", "<>", "<", ">", "=>", "<=", "=<", " "};
  auto pick = [&](const auto& list) { return std::string(list[rng() % std::size(list)]); };
  static const char* const kOthers[] = {
      "A",     "N",   "I\"X1\"",    "I2",   "B01",   "OC(2,3)",     "OA\"B.DAT\"(3",
      "V2",    "V2K", "XM,$1 + #1", "X,#1", "H#2=A", "H#1 = B(#1)", "HB=#1",
      "HB=$1", "R",   "R$",         "L"};
  std::string line;
  switch (rng() % 10) {
    case 8:
      line = pick(kOthers);
      break;
    case 0:
      line = "D" + pick(kNumeric) + " = " + pick(kNumeric);
      break;
    case 1:
      line = "D" + pick(kAlpha) + " = " + pick(kAlpha);
      break;
    case 2:
      line =
          "C" + (rng() % 2 ? pick(kNumeric) + " = " + pick(kAlpha) : pick(kAlpha) + " = " + pick(kNumeric));
      break;
    case 3:
      line = std::string(rng() % 2 ? "G" : "S") +
             (rng() % 2 ? pick(kNumeric) + " " + pick(kOps) + " " + pick(kNumeric)
                        : pick(kAlpha) + pick(kOps) + pick(kAlpha)) +
             (rng() % 16 ? ".L" : ".M");
      break;
    case 4:
      line = "P" + (rng() % 2 ? pick(kNumeric) : pick(kAlpha));
      break;
    case 5:
      line = "Q" + (rng() % 2 ? std::string() : pick(kNumeric) + pick(kOps) + pick(kNumeric));
      break;
    case 6:
      if (rng() % 4 == 0) return random_line(rng);
      line = "D#" + std::to_string(rng() % 3) + " = #1 + 1";
      break;
    case 7:
      line = "P\"\\E[2J\" + $1";
      break;
    default:
      line = rng() % 2 ? "HA=#1" : "RA";
      break;
  }
  return line + (rng() % 4 == 0 ? "\n" : "\r\n");
}

// Runs a script on a fresh rig with canned keys and a device that answers.
struct RandomRun {
  explicit RandomRun(const std::string& text, bool general) {
    rig.files.max_size = 1 << 20;
    rig.keyboard.waiting_when_empty = true;
    // Keys for the keyboard commands, and Enter for every line a
    // single-stepped run shows.
    rig.keyboard.type("AB\x08\r\r\r" + std::string(120, '\r'));
    rig.serial.incoming.assign({'O', 'K', '\r'});
    rig.load(text);
    rig.st.compiled.set_general_only(general);
    exit_code = rig.run();
  }
  testing::Rig rig;
  int exit_code = 0;
};

// Every line's instructions do what its general form does, run one after
// another or single-stepped: the same bytes on the screen, in the files and
// on the port, in the same order.
// Labels after the random lines make branches and calls go somewhere (and
// only forward, so every run ends).
TEST(RandomScripts, InstructionsMatchTheGeneralForms) {
  std::mt19937 rng(20261217);
  for (int script = 0; script < 3000; ++script) {
    std::string text = "OA(5,8)\r\nOB\"B.DAT\"(3,4)\r\nI\"12AB\"\r\nD#1 = 2\r\n";
    // A third of the runs are single-stepped from their start.
    if (script % 3 == 0) text.insert(0, ":STEP+\r\n");
    for (int line = 0; line < 30; ++line) text += plausible_line(rng);
    text += ".L\r\nP$1\r\nQ\r\n.\r\nP#1\r\nQ\r\nE\r\n";

    RandomRun specialised(text, false);
    RandomRun general(text, true);
    EXPECT_EQ(specialised.exit_code, general.exit_code) << text;
    ASSERT_EQ(specialised.rig.console.text, general.rig.console.text) << text;
    EXPECT_EQ(specialised.rig.console.notices, general.rig.console.notices) << text;
    EXPECT_EQ(specialised.rig.files.contents, general.rig.files.contents) << text;
    EXPECT_EQ(specialised.rig.serial.sent, general.rig.serial.sent) << text;
    EXPECT_EQ(specialised.rig.clock.sleeps, general.rig.clock.sleeps) << text;
    EXPECT_TRUE(std::equal(specialised.rig.st.regs.num.begin(),
                           specialised.rig.st.regs.num.begin() + kRegisterCount,
                           general.rig.st.regs.num.begin()))
        << text;
    EXPECT_EQ(specialised.rig.st.regs.str, general.rig.st.regs.str) << text;
  }
}

// Every command on random lines, one after another on the same state, so
// registers, records and the return stack build up between them.
TEST(RandomLines, HandlersStayWithinTheirBuffersWhateverTheLineHolds) {
  std::mt19937 rng(1216);
  testing::Rig rig;
  rig.files.max_size = 1 << 20;
  rig.keyboard.waiting_when_empty = true;
  rig.load("OA(5,8)\r\nE\r\n");
  for (int n = 0; n < 30000; ++n) {
    if (n % 50 == 0) {
      rig.keyboard.type(std::string("12\x08x\0;\0H") + static_cast<char>(rng()) + "\r");
      rig.serial.incoming.assign({'O', static_cast<char>(rng()), '\r'});
    }
    std::string line = random_line(rng);
    rig.set_line(line);
    (void)run_line(rig.st);
    for (const StrRegister& reg : rig.st.regs.str) ASSERT_LE(text_length(reg), kStrRegMaxLen) << line;
    ASSERT_LE(rig.st.return_stack.size(), kReturnStackLimit) << line;
  }
}

}  // namespace
}  // namespace zqt
