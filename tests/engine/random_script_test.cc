// Scripts made of random command letters and operand pieces: whatever a
// script holds, a run ends, and nothing reads or writes outside its buffers
// (the sanitizer build checks every access).
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "engine/dispatch.h"
#include "fakes/fake_platform.h"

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
    EXPECT_EQ(rig.run(), 0) << text;
    for (const StrRegister& reg : rig.st.regs.str) EXPECT_LE(text_length(reg), kStrRegMaxLen);
  }
}

// Every handler on random lines, one after another on the same state, so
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
    (void)handler_for(static_cast<unsigned char>(line[0]))(rig.st);
    rig.st.exit_now = false;
    for (const StrRegister& reg : rig.st.regs.str) ASSERT_LE(text_length(reg), kStrRegMaxLen) << line;
    ASSERT_LE(rig.st.return_stack.size(), kReturnStackLimit) << line;
  }
}

}  // namespace
}  // namespace zqt
