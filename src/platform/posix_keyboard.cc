#include "platform/posix_keyboard.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/key_decoder.h"
#include "platform/stop_request.h"
#include "platform/terminal_mode.h"

namespace zqt {
namespace {

// Reads bytes from a descriptor into a small buffer and hands them out as
// keystrokes: a byte, or an extended key as 0 and then its scan code.
class FdKeyboard final : public Keyboard {
 public:
  FdKeyboard(int fd, bool terminal, bool owns_raw_mode, Clock& clock)
      : fd_(fd), terminal_(terminal), owns_raw_mode_(owns_raw_mode), clock_(clock) {}
  ~FdKeyboard() override {
    if (owns_raw_mode_) restore_terminal_mode();
  }

  int get_key() override {
    if (pending_scan_ >= 0) {
      int scan_code = pending_scan_;
      pending_scan_ = -1;
      return scan_code;
    }
    bool complete = ended_;
    for (;;) {
      // A stop ends every wait for a key; the run ends after the command.
      if (stop_requested() != 0) return kInputEnded;
      DecodedKey d = decode_key(buffer_ + begin_, end_ - begin_, complete, state_);
      if (d.key != kKeyNeedMore) {
        begin_ += d.used;
        state_ = d.state;
        if (d.key >= kKeyExtended) {
          pending_scan_ = d.key - kKeyExtended;
          return 0;
        }
        if (d.key >= 0) return d.key;
        // Bytes that make no key.
        if (ended_ && begin_ == end_ && !state_.in_long_sequence) return kInputEnded;
        complete = ended_;
        continue;
      }
      // A terminal sends a whole sequence at once: a pause inside one ends it.
      bool started = begin_ < end_ || state_.in_long_sequence;
      complete = fill(terminal_ && started ? kSequenceGapMs : -1) != Fill::kGot;
    }
  }

  bool key_waiting() override {
    if (pending_scan_ >= 0 || ended_) return true;
    for (;;) {
      if (begin_ < end_) {
        DecodedKey d = decode_key(buffer_ + begin_, end_ - begin_, false, state_);
        if (d.key != kKeyNone) return true;  // a key, or a sequence on its way
        begin_ += d.used;
        state_ = d.state;
        continue;
      }
      WaitSource keys{fd_, POLLIN, 0};
      if (poll_sources(&keys, 1, 0) == 0) return false;
      if (fill(-1) == Fill::kEnded) return true;
    }
  }

 private:
  enum class Fill { kGot, kTimedOut, kEnded };

  // Reads what is there (waiting at most `timeout_ms`, or for ever when -1).
  Fill fill(int timeout_ms) {
    if (begin_ == end_) begin_ = end_ = 0;
    if (end_ == sizeof buffer_) {
      std::memmove(buffer_, buffer_ + begin_, end_ - begin_);
      end_ -= begin_;
      begin_ = 0;
    }
    if (end_ == sizeof buffer_) return Fill::kGot;  // a full buffer always holds a key
    // Waits for a byte, the time-out or a stop, whichever comes first.
    if (!wait_readable(timeout_ms)) return Fill::kTimedOut;
    for (;;) {
      ssize_t n = ::read(fd_, buffer_ + end_, sizeof buffer_ - end_);
      if (n > 0) {
        end_ += static_cast<std::size_t>(n);
        return Fill::kGot;
      }
      if (n < 0 && errno == EINTR) {
        if (stop_requested() != 0) return Fill::kTimedOut;
        continue;
      }
      if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
        // A non-blocking descriptor: wait until it has a byte.
        if (!wait_readable(-1)) return Fill::kTimedOut;
        continue;
      }
      ended_ = true;  // end of file, or the terminal has gone
      return Fill::kEnded;
    }
  }

  // Waits until the keyboard's descriptor can be read (or has ended), at
  // most `timeout_ms` (-1: no limit); false on the time-out or a stop.
  bool wait_readable(int timeout_ms) {
    const std::uint64_t deadline =
        timeout_ms < 0 ? UINT64_MAX : clock_.monotonic_ms() + static_cast<std::uint64_t>(timeout_ms);
    return clock_.wait_for(fd_, POLLIN, deadline) != 0;
  }

  // Holds more than the longest sequence, so a sequence always fits whole.
  static constexpr std::size_t kBufferSize = 2 * kMaxSequence;

  int fd_;
  bool terminal_;
  bool owns_raw_mode_;
  Clock& clock_;
  unsigned char buffer_[kBufferSize];
  std::size_t begin_ = 0;  // next byte to decode
  std::size_t end_ = 0;    // end of the bytes read
  DecoderState state_;
  int pending_scan_ = -1;  // the scan code that follows a delivered 0
  bool ended_ = false;
};

}  // namespace

std::unique_ptr<Keyboard> make_fd_keyboard(int fd, bool terminal, Clock& clock) {
  return std::make_unique<FdKeyboard>(fd, terminal, false, clock);
}

std::unique_ptr<Keyboard> make_stdin_keyboard(Clock& clock) {
  bool terminal = ::isatty(STDIN_FILENO) != 0;
  bool raw = terminal && enter_raw_mode(STDIN_FILENO);
  return std::make_unique<FdKeyboard>(STDIN_FILENO, terminal, raw, clock);
}

}  // namespace zqt
