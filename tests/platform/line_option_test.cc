// --line: from the option text to the termios a device gets.
#include "platform/line_option.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace zqt {
namespace {

// Each case goes through both steps, text to settings and settings to termios, and compares only
// the bits that the option decides.
TEST(LineOption, TextToTermios) {
  struct Case {
    const char* text;
    speed_t speed;
    // Space parity is PARENB with CMSPAR, and mark parity adds PARODD to that, so 5S1 and 6m2
    // differ in that bit as well as in size and stop bits.
    tcflag_t cflag;  // of CSIZE | PARENB | PARODD | CMSPAR | CSTOPB | CRTSCTS
    tcflag_t iflag;  // of IXON | IXOFF
  } cases[] = {
      {"9600,8N1,xonxoff", B9600, CS8, IXON | IXOFF},
      {"115200,8N1,none", B115200, CS8, 0},
      {"19200,7E1,rtscts", B19200, CS7 | PARENB | CRTSCTS, 0},
      {"300,7o2,none", B300, CS7 | PARENB | PARODD | CSTOPB, 0},
      {"57600,5S1,xonxoff", B57600, CS5 | PARENB | CMSPAR, IXON | IXOFF},
      {"1200,6m2,rtscts", B1200, CS6 | PARENB | PARODD | CMSPAR | CSTOPB | CRTSCTS, 0},
  };
  for (const Case& c : cases) {
    LineSettings settings;
    ASSERT_EQ(parse_line_option(c.text, settings), "") << c.text;
    termios base;
    // With every bit set beforehand, a flag that build_termios forgets to clear shows up in the
    // comparisons below.
    std::memset(&base, 0xFF, sizeof base);  // whatever the device had
    termios t{};
    ASSERT_TRUE(build_termios(settings, base, t)) << c.text;
    EXPECT_EQ(cfgetospeed(&t), c.speed) << c.text;
    EXPECT_EQ(cfgetispeed(&t), c.speed) << c.text;
    EXPECT_EQ(t.c_cflag & (CSIZE | PARENB | PARODD | CMSPAR | CSTOPB | CRTSCTS), c.cflag) << c.text;
    // IXANY is in the mask but in no expected value, so it must be cleared even when XON/XOFF is
    // on.
    EXPECT_EQ(t.c_iflag & (IXON | IXOFF | IXANY), c.iflag) << c.text;
    // CLOCAL ignores the modem control lines and CREAD turns the receiver on; both are needed
    // whatever the option says.
    EXPECT_EQ(t.c_cflag & (CLOCAL | CREAD), tcflag_t(CLOCAL | CREAD)) << c.text;
  }
}

TEST(LineOption, TheDefaultTextIsTheDefaultLine) {
  LineSettings parsed;
  ASSERT_EQ(parse_line_option("9600,8N1,xonxoff", parsed), "");
  termios a{}, b{};
  ASSERT_TRUE(build_termios(parsed, termios{}, a));
  ASSERT_TRUE(build_termios(LineSettings{}, termios{}, b));
  // Comparing the whole structure also covers the control characters and speeds. Both sides start
  // from an empty base, so a difference can only come from the settings.
  EXPECT_EQ(std::memcmp(&a, &b, sizeof a), 0);
  EXPECT_EQ(line_option_text(LineSettings{}), "9600,8N1,xonxoff");
  EXPECT_EQ(line_option_text(parsed), "9600,8N1,xonxoff");
}

// The fields given are taken, the rest keep the default line's.
TEST(LineOption, FieldsLeftOutKeepTheDefault) {
  // The result is compared as text written back by line_option_text, which also fixes its
  // spelling: the parity letter in upper case, the flow control in lower case.
  struct Case {
    const char* text;
    const char* read_as;
  } cases[] = {
      {"9600", "9600,8N1,xonxoff"},
      {"115200", "115200,8N1,xonxoff"},
      {"9600,8N1", "9600,8N1,xonxoff"},
      {"19200,7e2", "19200,7E2,xonxoff"},
      {"9600,8N1,XONXOFF", "9600,8N1,xonxoff"},
      {"9600,8N1,RtsCts", "9600,8N1,rtscts"},
  };
  for (const Case& c : cases) {
    LineSettings settings;
    ASSERT_EQ(parse_line_option(c.text, settings), "") << c.text;
    EXPECT_EQ(line_option_text(settings), c.read_as) << c.text;
  }
}

// A field may be left out but not left empty: 9600 alone is accepted, while 9600 followed by a
// comma is refused for its empty format.
TEST(LineOption, WrongTextSaysWhichPartAndChangesNothing) {
  struct Case {
    const char* text;
    const char* says;
  } cases[] = {
      {"", "speed ''"},
      {"9600,8N1,none,x", "SPEED[,FORMAT[,FLOW]]"},
      {"9600,", "format ''"},
      {"fast,8N1,none", "speed 'fast'"},
      {"0,8N1,none", "speed '0'"},
      {"4000001,8N1,none", "speed '4000001'"},
      {"-9600,8N1,none", "speed"},
      {",8N1,none", "speed ''"},
      {"9600,9N1,none", "format '9N1'"},
      {"9600,8X1,none", "format '8X1'"},
      {"9600,8N3,none", "format '8N3'"},
      {"9600,8N1.5,none", "format"},
      {"9600,8N1,XON", "flow control 'XON'"},
      {"9600,8N1,", "flow control ''"},
      {"9600,8N1,hardware", "flow control"},
  };
  for (const Case& c : cases) {
    LineSettings settings;
    // A marker that none of the texts contains. In 9600,9N1,none the speed is good and only the
    // format is wrong, yet 9600 must not be stored: settings change only once the whole text has
    // been accepted.
    settings.bitrate = 1234;
    std::string error = parse_line_option(c.text, settings);
    // Looks only for the quoted part, so the rest of the message can be reworded freely.
    EXPECT_NE(error.find(c.says), std::string::npos) << c.text << ": " << error;
    EXPECT_EQ(settings.bitrate, 1234u) << c.text;
  }
}

// A speed the network carries but a device has no code for: the text is
// fine, the termios refuses it (and the port says so).
TEST(LineOption, NonStandardSpeedIsLeftToThePort) {
  LineSettings settings;
  ASSERT_EQ(parse_line_option("250000,8N1,none", settings), "");
  termios t{};
  EXPECT_FALSE(build_termios(settings, termios{}, t));
}

}  // namespace
}  // namespace zqt
