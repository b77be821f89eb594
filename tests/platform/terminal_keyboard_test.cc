// The POSIX keyboard on a pipe and on a terminal.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

#include "platform/posix_keyboard.h"
#include "platform/posix_platform.h"
#include "platform/pty_pair.h"
#include "platform/terminal_mode.h"

namespace zqt {
namespace {

using testing::PtyPair;

// Counts results of get_key(), not keystrokes: an extended key takes two calls, first 0 and then
// its scan code, so it fills two entries.
std::vector<int> read_keys(Keyboard& keyboard, int count) {
  std::vector<int> keys;
  for (int i = 0; i < count; ++i) keys.push_back(keyboard.get_key());
  return keys;
}

class PipeKeyboard : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(::pipe(fds_), 0);
    keyboard_ = make_fd_keyboard(fds_[0], false, system_clock());
  }
  void TearDown() override {
    ::close(fds_[0]);
    if (fds_[1] >= 0) ::close(fds_[1]);
  }
  void write_bytes(const std::string& bytes) {
    ASSERT_EQ(::write(fds_[1], bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }
  // Closing the write end lets the reader reach end of input once the bytes already written are
  // used up. The -1 keeps TearDown from closing the same descriptor twice.
  void close_input() {
    ::close(fds_[1]);
    fds_[1] = -1;
  }

  int fds_[2] = {-1, -1};
  std::unique_ptr<Keyboard> keyboard_;
};

TEST_F(PipeKeyboard, DeliversExtendedKeysAsZeroAndScanCodeThenEnds) {
  // Traced: the LF after the CR yields nothing, ESC O P gives 0 and 59, DEL gives 8, ESC [1;5P
  // gives 0 and 0xFF as a sequence without a name, and the final ESC is a plain 27 because the
  // input ends after it.
  write_bytes("a\r\n\x1bOP\x7f\x1b[1;5Px\x1b");
  close_input();
  std::vector<int> expected = {
      'a', '\r', 0, 59, 8, 0, 0xFF, 'x', 27, Keyboard::kInputEnded, Keyboard::kInputEnded};
  EXPECT_EQ(read_keys(*keyboard_, static_cast<int>(expected.size())), expected);
  EXPECT_TRUE(keyboard_->key_waiting());  // ended input never blocks
}

TEST_F(PipeKeyboard, KeyWaitingSeesKeysButNotTheLfOfADeliveredCr) {
  EXPECT_FALSE(keyboard_->key_waiting());
  write_bytes("\r");
  EXPECT_TRUE(keyboard_->key_waiting());
  EXPECT_EQ(keyboard_->get_key(), '\r');
  // The LF arrives in a write of its own, after its CR was delivered. Reporting it as a key would
  // send the caller into a get_key() that has nothing to return and blocks.
  write_bytes("\n");
  EXPECT_FALSE(keyboard_->key_waiting());
  write_bytes("\x1bOR");
  EXPECT_TRUE(keyboard_->key_waiting());
  EXPECT_EQ(read_keys(*keyboard_, 2), (std::vector<int>{0, 61}));
  close_input();
  EXPECT_TRUE(keyboard_->key_waiting());
  EXPECT_EQ(keyboard_->get_key(), Keyboard::kInputEnded);
}

class TerminalKeyboard : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(pty_.ok());
    termios raw = raw_key_mode(pty_.mode());
    // Must precede the reads: in canonical mode the terminal would hold the typed bytes back until
    // a line end.
    ASSERT_EQ(::tcsetattr(pty_.slave, TCSANOW, &raw), 0);
    keyboard_ = make_fd_keyboard(pty_.slave, true, system_clock());
  }

  // Milliseconds a get_key() took, its key in `key`.
  long timed_key(int& key) {
    auto start = std::chrono::steady_clock::now();
    key = keyboard_->get_key();
    return static_cast<long>(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start)
            .count());
  }

  PtyPair pty_;
  std::unique_ptr<Keyboard> keyboard_;
};

TEST_F(TerminalKeyboard, LoneEscIsToldFromASequenceByAShortWait) {
  pty_.type("\x1b");
  int key = 0;
  // After an ESC the read has to wait for a possible rest of a sequence. Just a lower bound is
  // checked, with 5 ms of slack, since a loaded machine may take longer.
  EXPECT_GE(timed_key(key), kSequenceGapMs - 5);
  EXPECT_EQ(key, 27);

  pty_.type("\x1b[A\x1b[1;5Pq");
  EXPECT_EQ(read_keys(*keyboard_, 5), (std::vector<int>{0, 72, 0, 0xFF, 'q'}));
}

TEST_F(TerminalKeyboard, SequenceCutShortBySilenceIsOneUnnamedKey) {
  // ESC [1 has no final byte, so the gap ends it as 0 and 0xFF. It must be read before "5~" is
  // typed, or the two parts would join into one sequence.
  pty_.type("\x1b[1");
  EXPECT_EQ(read_keys(*keyboard_, 2), (std::vector<int>{0, 0xFF}));
  pty_.type("5~");
  EXPECT_EQ(read_keys(*keyboard_, 2), (std::vector<int>{'5', '~'}));
}

}  // namespace
}  // namespace zqt
