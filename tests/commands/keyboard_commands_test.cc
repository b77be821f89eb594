#include "commands/keyboard_commands.h"

#include <gtest/gtest.h>

#include <string>

#include "commands/commands.h"
#include "fakes/fake_platform.h"
#include "fakes/run_line.h"

namespace zqt {
namespace {

using testing::Rig;

// Keystrokes as the keyboard delivers them: an extended key is 0 and its scan code.
const std::string kF1("\0;", 2);
// The length 2 is needed because a string built from a plain literal would end at the zero byte
// and be empty. The character after \0 must not be an octal digit, or it would become part of the
// escape.
const std::string kF3("\0=", 2);
const std::string kF10("\0D", 2);
const std::string kUp("\0H", 2);
const std::string kUnnamedKey("\0\xff", 2);

struct AcceptCase {
  const char* name;
  char command;        // 'A' or 'N'
  std::string before;  // $0 when the command starts
  std::string keys;
  std::string after;   // $0 when it ends
  std::string screen;  // everything echoed
  std::string left;    // keystrokes not read
};

// GoogleTest finds this by the argument's namespace, so it has to stay beside AcceptCase. Without
// it a failing case would be shown as raw bytes.
void PrintTo(const AcceptCase& c, std::ostream* os) { *os << c.name; }

// Erasing is echoed as backspace, blank, backspace. Three Backspaces on AB give that echo twice,
// and the third does nothing. A function key adds its name without echo and ends the input, so the
// z after F1 stays unread. N drops the x of 1x2 without echoing it.
const AcceptCase kAcceptCases[] = {
    {"typed text is appended and echoed; Enter is not", 'A', "AB", "x\r", "ABx", "x", ""},
    {"Backspace erases old text too, and nothing once empty", 'A', "AB", "\b\b\b\r", "", "\b \b\b \b", ""},
    {"Backspace after typing", 'A', "", "ab\bc\r", "ac", "ab\b \bc", ""},
    {"F1 appends its text unseen and ends the input", 'A', "", "12" + kF1 + "z", "12F1", "12", "z"},
    {"F10 appends F0", 'A', "", kF10, "F0", "", ""},
    {"an arrow or an unnamed key changes nothing", 'A', "Q", kUp + kUnnamedKey + "\r", "Q", "", ""},
    {"control characters are text", 'A', "", "\x1b\t\r", "\x1b\t", "\x1b\t", ""},
    {"N keeps digits only", 'N', "", "1x2\r", "12", "12", ""},
    {"N takes a function key", 'N', "7", kF3, "7F3", "", ""},
    {"N Backspace", 'N', "5", "\b\b9\r", "9", "\b \b9", ""},
};

class Accept : public ::testing::TestWithParam<AcceptCase> {};

TEST_P(Accept, FillsRegisterZeroAndEchoes) {
  const AcceptCase& c = GetParam();
  Rig rig;
  assign_text(rig.st.regs.str[0], c.before.c_str());
  // The text after the command letter must have no effect.
  rig.set_line(std::string(1, c.command) + "ignored\r\n");
  rig.keyboard.type(c.keys);
  Outcome outcome = c.command == 'A' ? run_line(rig.st) : run_line(rig.st);
  EXPECT_TRUE(outcome.proceeds());
  EXPECT_EQ(std::string(rig.st.regs.str[0].data()), c.after);
  EXPECT_EQ(rig.console.text, c.screen);
  // The whole echo must have been flushed by the time the command ends.
  EXPECT_EQ(rig.console.flushed_up_to, rig.console.text.size());
  EXPECT_EQ(std::string(rig.keyboard.keys.begin(), rig.keyboard.keys.end()), c.left);
}

INSTANTIATE_TEST_SUITE_P(Table, Accept, ::testing::ValuesIn(kAcceptCases));

TEST(Accept, FullRegisterDropsKeysWithoutEcho) {
  Rig rig;
  assign_text(rig.st.regs.str[0], std::string(254, 'a').c_str());
  rig.set_line("A\r\n");
  rig.keyboard.type("xyz\r");
  EXPECT_TRUE(run_line(rig.st).proceeds());
  // The x is character 255 and fills the register; y and z are read but neither stored nor echoed,
  // and Enter still ends the input.
  EXPECT_EQ(std::string(rig.st.regs.str[0].data()), std::string(254, 'a') + "x");
  EXPECT_EQ(rig.console.text, "x");
  // Backspace still works on a full register, and a function key adds what fits.
  rig.keyboard.type("\b" + std::string("\0;", 2));
  EXPECT_TRUE(run_line(rig.st).proceeds());
  EXPECT_EQ(std::string(rig.st.regs.str[0].data()), std::string(254, 'a') + "F");
}

TEST(Accept, EndOfKeyboardInputEndsTheRun) {
  // The second input breaks off inside an extended key, after its 0 byte. That has to count as the
  // end of input too, and the letters typed before it stay in the register.
  for (const std::string& keys : {std::string("ab"), std::string("ab\0", 3)}) {
    Rig rig;
    rig.set_line("A\r\n");
    rig.keyboard.type(keys);
    EXPECT_EQ(run_line(rig.st).kind, Outcome::Kind::kInputEnded);
    EXPECT_STREQ(rig.st.regs.str[0].data(), "ab");
  }
}

struct AppendCase {
  const char* line;
  bool valid;
  std::string text;
};

// The quoted text ends at the next quote, and what follows on the line is ignored. Without a
// closing quote it runs to the line end, where a CR directly before the LF is not part of it. The
// result is a pointer and a length, so compare it by length and not as a zero-terminated string.
TEST(InputAppend, ParsesTheQuotedLiteral) {
  const AppendCase cases[] = {
      {"I\"AB\"CD\r\n", true, "AB"},
      {"I\"\"\r\n", true, ""},
      {"I\"A B;\\\r\n", true, "A B;\\"},  // no closing quote: up to the line end
      {"I\"AB\n", true, "AB"},
      {"I\"AB", true, "AB"},            // last line, no line end
      {"I\"A\rB\"\r\n", true, "A\rB"},  // a CR inside the quotes is text
      {"I$1\r\n", false, ""},
      {"I 5\r\n", false, ""},
      {"I\r\n", false, ""},
      {"I", false, ""},
  };
  for (const AppendCase& c : cases) {
    InputAppend parsed = parse_input_append(c.line);
    EXPECT_EQ(parsed.valid, c.valid) << c.line;
    if (parsed.valid) {
      EXPECT_EQ(std::string(parsed.text, parsed.length), c.text) << c.line;
    }
  }
}

TEST(InputAppend, AppendsToRegisterZeroWithinItsSize) {
  Rig rig;
  assign_text(rig.st.regs.str[0], "xy");
  rig.set_line("I\"AB\"CD\r\n");
  EXPECT_TRUE(run_line(rig.st).proceeds());
  EXPECT_STREQ(rig.st.regs.str[0].data(), "xyAB");
  EXPECT_EQ(rig.console.text, "");

  assign_text(rig.st.regs.str[0], std::string(250, 'a').c_str());
  rig.set_line("I\"" + std::string(100, 'b') + "\"\r\n");
  EXPECT_TRUE(run_line(rig.st).proceeds());
  // 250 characters leave room for 5 of the 100, up to the limit of 255.
  EXPECT_EQ(std::string(rig.st.regs.str[0].data()), std::string(250, 'a') + "bbbbb");
}

TEST(InputAppend, OtherFormsEndTheRunAtOnceWithoutAKey) {
  for (const char* script : {"I$1\r\nE\r\n", "I 5\r\nE\r\n"}) {
    Rig rig;
    rig.load(script);
    // A key is waiting, so the zero reads checked below show that the command gave up before
    // asking for one.
    rig.keyboard.type("x");
    EXPECT_EQ(rig.run(), 1);
    EXPECT_EQ(rig.console.text, "I Append command not implemented yet - Aborting");
    EXPECT_EQ(rig.keyboard.reads, 0);
  }
}

TEST(KeyboardCommands, RunInAScript) {
  Rig rig;
  rig.load("I\"AB\"\r\nA\r\nN\r\nE\r\n");
  rig.keyboard.type("x\r4q" + kUp + kF1);
  EXPECT_EQ(rig.run(), 0);
  EXPECT_STREQ(rig.st.regs.str[0].data(), "ABx4F1");
  EXPECT_EQ(rig.console.text, "x4");
}

}  // namespace
}  // namespace zqt
