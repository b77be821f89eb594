/*
 * Runs transmit lines on a fake platform and checks the outcome, what the fake serial port
 * recorded and what the console shows. A line is loaded into the rig and run through the same
 * dispatch for each case, while the option table calls the parser directly. The rig lives for one
 * test, so lines run in the same test share the port name and the serial counters.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "commands/commands.h"
#include "commands/serial_commands.h"
#include "fakes/fake_platform.h"
#include "fakes/run_line.h"

namespace zqt {
namespace {

using testing::Rig;

class Transmit : public ::testing::Test {
 protected:
  // $1 is the operand most lines send, so "ABC" on the port shows that the register was evaluated.
  void SetUp() override { assign_text(rig.st.regs.str[1], "ABC"); }
  Outcome transmit(const std::string& line) {
    rig.set_line(line);
    return run_line(rig.st);
  }
  void expect_abort(const Outcome& outcome, const std::string& message) {
    EXPECT_EQ(outcome.kind, Outcome::Kind::kAbort);
    EXPECT_EQ(outcome.message, message);
  }
  Rig rig;
};

// In these rows M or T before the comma sets the port, while X and XPN leave it alone. The operand
// loses its trailing blanks and line end and stops at ":" or ";", but a ";" before the comma cuts
// nothing. Without a comma the operand is empty, yet the port option still counts.
TEST_F(Transmit, ParsesOptionsAndOperand) {
  struct Case {
    const char* line;
    bool comma, port;
    const char* operand;
  } cases[] = {
      {"XM,$1\r\n", true, true, "$1"},
      {"XT,$1", true, true, "$1"},
      {"XPN,$1\r\n", true, false, "$1"},
      {"X,\"AB\"   \r\n", true, false, "\"AB\""},
      {"XM, $1\r\n", true, true, " $1"},      // leading blanks stay
      {"XM,\"A:B\"\r\n", true, true, "\"A"},  // cut at ":" even inside quotes
      {"XM,\"A;B\"\r\n", true, true, "\"A"},
      {"XM;x,$2\r\n", true, true, "$2"},  // anything before the comma is an option
      {"XM,\r\n", true, true, ""},
      {"XM$1\r\n", false, true, ""},
  };
  for (const Case& c : cases) {
    TransmitRequest r = parse_transmit(c.line);
    EXPECT_EQ(r.has_comma, c.comma) << c.line;
    EXPECT_EQ(r.sets_port, c.port) << c.line;
    EXPECT_STREQ(r.operand.data(), c.operand) << c.line;
  }
}

TEST_F(Transmit, SendsTheValueExactlyAsEvaluated) {
  struct Case {
    const char* line;
    const char* sent;
  } cases[] = {
      {"XM,$1\r\n", "ABC"},
      {"XMP,$1\r\n", "ABC"},            // P and N change nothing
      {"XT,\"AT\\r\"  \r\n", "AT\\r"},  // no escapes, no line end
      {"XM,$1 + \"D\"\r\n", "ABCD"},
  };
  for (const Case& c : cases) {
    // The fake appends to its sent text, so it is emptied for each row; the configurations and
    // opens keep adding up and come to 4 after the loop.
    rig.serial.sent.clear();
    EXPECT_TRUE(transmit(c.line).proceeds()) << c.line;
    EXPECT_EQ(rig.serial.sent, c.sent) << c.line;
    EXPECT_FALSE(rig.serial.is_open) << c.line;
  }
  EXPECT_EQ(rig.serial.configured, std::vector<std::string>(4, "COM2 9600 N 8 1"));
  EXPECT_EQ(rig.serial.opens, 4);
  EXPECT_EQ(rig.console.text, "");
}

TEST_F(Transmit, EmptyTextStillUsesThePort) {
  EXPECT_TRUE(transmit("XM,\"\"\r\n").proceeds());
  EXPECT_EQ(rig.serial.sent, "");
  EXPECT_EQ(rig.serial.opens, 1);
  EXPECT_EQ(rig.serial.closes, 1);
}

// The first line has no M or T and the port name is still empty, so it aborts before any
// configuration. XM then names the port, and the plain X after it reuses that name: "ABC" and "Q"
// add up to "ABCQ".
TEST_F(Transmit, PortNameStartsEmptyAndStaysOnceSet) {
  expect_abort(transmit("X,$1\r\n"), "Error Communicating - Aborting");
  EXPECT_TRUE(rig.serial.configured.empty());
  EXPECT_TRUE(transmit("XM,$1\r\n").proceeds());
  EXPECT_TRUE(transmit("X,\"Q\"\r\n").proceeds());
  EXPECT_EQ(rig.serial.sent, "ABCQ");
}

// The message quotes the whole line with its line end, not the cut operand: "A:B" is parsed as "A
// without a closing quote, but shown in full. A leading blank also makes the type invalid.
TEST_F(Transmit, ScriptErrorsLeaveThePortUntouched) {
  struct Case {
    const char* line;
    const char* message;
  } cases[] = {
      {"XM$1\r\n", "Transmit Syntax Error - XM$1\r\n - Aborting\r\n"},
      {"XM,#1\r\n", "Invalid Transmit type - XM,#1\r\n - Aborting"},
      {"XM,\r\n", "Invalid Transmit type - XM,\r\n - Aborting"},
      {"XM, $1\r\n", "Invalid Transmit type - XM, $1\r\n - Aborting"},
      {"XM,\"A:B\"\r\n", "Invalid Transmit type - XM,\"A:B\"\r\n - Aborting"},
      {"XM,$X\r\n", "Invalid Transmit type - XM,$X\r\n - Aborting"},
  };
  for (const Case& c : cases) expect_abort(transmit(c.line), c.message);
  EXPECT_TRUE(rig.serial.configured.empty());
  EXPECT_EQ(rig.serial.opens, 0);
}

// The kind is kFatal, not the kAbort of the transmit's own errors, and the port is never opened
// because the operand is evaluated first.
TEST_F(Transmit, EvaluatorThatEndsTheRunGetsNoMessageOfOurs) {
  Outcome outcome = transmit("XM,$3 + 1 + $1\r\n");
  EXPECT_EQ(outcome.kind, Outcome::Kind::kFatal);
  EXPECT_EQ(rig.serial.opens, 0);
}

TEST_F(Transmit, MissingDeviceCannotCommunicate) {
  rig.serial.present = false;
  expect_abort(transmit("XM,$1\r\n"), "Error Communicating - Aborting");
  EXPECT_EQ(rig.serial.configured.size(), 1u) << "the configuration is still tried";
  EXPECT_EQ(rig.serial.sent, "");
}

TEST_F(Transmit, FailedConfigurationIsNotReported) {
  rig.serial.configure_result = 1;
  EXPECT_TRUE(transmit("XM,$1\r\n").proceeds());
  EXPECT_EQ(rig.serial.sent, "ABC");
}

}  // namespace
}  // namespace zqt
