/*
 * Records the first stop in a flag and writes a byte to a pipe, so both code that checks the flag
 * and code that waits on a descriptor notice it.
 */
#include "platform/stop_request.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

namespace zqt {

volatile std::sig_atomic_t detail::g_stop_signal = 0;

namespace {

int g_wakeup[2] = {-1, -1};  // a pipe: a byte in it means "stop"

}  // namespace

void request_stop(int sig) {
  if (detail::g_stop_signal != 0) return;
  detail::g_stop_signal = sig;
  if (g_wakeup[1] >= 0) {
    // The write may change errno, which the interrupted code could be about to read.
    int saved_errno = errno;
    (void)!::write(g_wakeup[1], "", 1);
    errno = saved_errno;
  }
}

int stop_wakeup_fd() { return g_wakeup[0]; }

bool prepare_stop_wakeup() {
  if (g_wakeup[0] >= 0) return true;
  // Non-blocking, so the drain in clear_stop_request ends at an empty pipe instead of waiting.
  return ::pipe2(g_wakeup, O_CLOEXEC | O_NONBLOCK) == 0;
}

void clear_stop_request() {
  detail::g_stop_signal = 0;
  char drain[16];
  if (g_wakeup[0] >= 0)
    while (::read(g_wakeup[0], drain, sizeof drain) > 0) {
    }
}

}  // namespace zqt
