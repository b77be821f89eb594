#include "platform/posix_keyboard.h"

#include <cerrno>
#include <poll.h>
#include <unistd.h>

namespace zqt {
namespace {

// Provisional: plain bytes from standard input. LF and CR LF read as Enter,
// DEL as Backspace.
class StdinKeyboard final : public Keyboard {
 public:
  int get_key() override {
    int c = next_byte();
    if (c == '\r' || c == '\n') {
      if (c == '\r' && peek_byte() == '\n') (void)next_byte();
      return '\r';
    }
    if (c == 0x7F) return 8;
    return c;
  }

  bool key_waiting() override {
    if (have_peek_ || ended_) return true;
    pollfd p{STDIN_FILENO, POLLIN, 0};
    return ::poll(&p, 1, 0) > 0;
  }

 private:
  int read_byte() {
    if (ended_) return kInputEnded;
    unsigned char c;
    for (;;) {
      ssize_t n = ::read(STDIN_FILENO, &c, 1);
      if (n == 1) return c;
      if (n < 0 && errno == EINTR) continue;
      ended_ = true;
      return kInputEnded;
    }
  }
  int next_byte() {
    if (have_peek_) {
      have_peek_ = false;
      return peek_;
    }
    return read_byte();
  }
  int peek_byte() {
    if (!have_peek_) {
      peek_ = read_byte();
      have_peek_ = true;
    }
    return peek_;
  }

  bool ended_ = false;
  bool have_peek_ = false;
  int peek_ = 0;
};

}  // namespace

std::unique_ptr<Keyboard> make_stdin_keyboard() { return std::make_unique<StdinKeyboard>(); }

}  // namespace zqt
