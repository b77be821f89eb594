// The device simulator through the Serial interface, on a clock the test
// moves.
#include "platform/sim_serial.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "fakes/fake_platform.h"

namespace zqt {
namespace {

// load() has to come first in each test, because serial is null until then.
class SimSerialTest : public ::testing::Test {
 protected:
  void load(const std::string& rules) {
    SimScript script;
    ASSERT_EQ(parse_sim_script(rules, script), "");
    // Starting at 1000 rather than 0 makes due times differ from delays: a reply after 300ms is
    // due at 1300.
    clock.now_ms = 1000;
    serial = make_sim_serial(script, clock);
    ASSERT_EQ(serial->configure("COM2", 9600, 'N', 8, 1), 0);
  }
  // One command of the program: open, write, close. Replies stay queued after the close and are
  // picked up by received_at().
  void send(const std::string& text) {
    ASSERT_TRUE(serial->open("COM2"));
    serial->write(text.data(), text.size());
    serial->close();
  }
  // What a receive would take at time `at`.
  std::string received_at(std::int64_t at) {
    // Sets the clock to an absolute time, not a step, and the loop then uses up whatever is due by
    // then.
    clock.now_ms = static_cast<std::uint64_t>(at);
    std::string got;
    while (serial->receive_count() > 0) got += static_cast<char>(serial->read_byte());
    return got;
  }

  testing::FakeClock clock;
  std::unique_ptr<Serial> serial;
};

TEST_F(SimSerialTest, RepliesComeAfterTheirDelaysInOrder) {
  load(
      "on \"ATDT\" after 300ms send \"CONNECT\\r\"\n"
      "on \"ATDT\" after 1300ms send \"U12345\\r\"\n"
      "on \"ATDT\" after 1300ms send \"!\"\n");
  // The text matches at the start of a longer command. Written at 1000, the replies fall due at
  // 1300 and 2300, and the checks one millisecond earlier pin that down.
  send("ATDT5551234\r");
  EXPECT_EQ(received_at(1299), "");
  EXPECT_EQ(serial->read_byte(), -1);
  EXPECT_EQ(received_at(1300), "CONNECT\r");
  EXPECT_EQ(received_at(2299), "");
  EXPECT_EQ(received_at(2300), "U12345\r!") << "same delay: as written";
}

TEST_F(SimSerialTest, GreetingOnFirstOpenOnly) {
  load("greeting send \"READY\\r\"\ngreeting after 10ms send \"2\"");
  EXPECT_EQ(received_at(1000), "") << "nothing before the port opens";
  ASSERT_TRUE(serial->open("COM2"));
  serial->close();
  // The second open must not queue the greeting again, or READY would be read twice below. The
  // second greeting is due 10 ms after the first open, at 1010, so it is still missing at 1000.
  ASSERT_TRUE(serial->open("COM2"));
  EXPECT_EQ(received_at(1000), "READY\r");
  EXPECT_EQ(received_at(5000), "2");
  EXPECT_EQ(received_at(9000), "");
}

TEST_F(SimSerialTest, TextSplitOverWritesAndSilentArrivals) {
  load("on \"AT\" silent 2\non \"AT\" send \"OK\"\non \"Q\" send \"q\"");
  // The match must survive the close and reopen between two writes, since the T arrives in a
  // separate one.
  send("A");
  send("T");
  EXPECT_EQ(received_at(1000), "") << "first arrival: silent";
  send("xxAT");
  EXPECT_EQ(received_at(1000), "") << "second arrival: silent";
  // The third arrival is the first one answered; the split AT and the one after "xx" used up the
  // silent count of 2.
  send("AT");
  EXPECT_EQ(received_at(1000), "OK");
  send("ATQ");
  EXPECT_EQ(received_at(1000), "OKq") << "each text fires where it ends";
  send("A");
  // The T from the earlier AT is spent, so A followed by Q completes just the rule for Q.
  send("Q");
  EXPECT_EQ(received_at(1000), "q") << "a fired text is used up";
}

TEST_F(SimSerialTest, UnreadRepliesWaitAndBytesAreExact) {
  load("on \"\\xff\\x00\" send \"\\x00\\xff\\x13\\x11\"");
  // The length keeps the NUL in the pattern. The reply holds NUL, 0xFF and both flow control
  // characters, which must come through as ordinary data, once for each of the two sends.
  send(std::string("\xff\x00", 2));
  send(std::string("\xff\x00", 2));
  EXPECT_EQ(received_at(60000), std::string("\x00\xff\x13\x11\x00\xff\x13\x11", 8));
}

}  // namespace
}  // namespace zqt
