#include "platform/terminal_mode.h"

#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>

namespace zqt {
namespace {

// Shared with the signal handlers, so plain globals of async-signal-safe use.
int g_fd = -1;
termios g_saved{};
termios g_raw{};
volatile std::sig_atomic_t g_raw_active = 0;  // the terminal is (being) switched to raw mode
volatile std::sig_atomic_t g_want_raw = 0;    // raw mode wanted until the final restore
bool g_installed = false;

int set_mode(const termios& mode) {
  int rc;
  do {
    rc = ::tcsetattr(g_fd, TCSANOW, &mode);
  } while (rc != 0 && errno == EINTR);
  return rc;
}

// Back to the saved mode, keeping the wish for raw mode (for a stop).
void put_back_saved_mode() {
  if (g_raw_active == 0) return;
  g_raw_active = 0;
  (void)set_mode(g_saved);
}

bool in_foreground() { return ::tcgetpgrp(g_fd) == ::getpgrp(); }

// Raw mode again after a stop, when raw mode is still wanted and we own the
// terminal; a background run gets it when it reads from the terminal, is
// stopped for that, and is continued in the foreground.
void take_raw_mode_back() {
  if (g_want_raw != 0 && g_raw_active == 0 && in_foreground()) {
    g_raw_active = 1;
    if (set_mode(g_raw) != 0) g_raw_active = 0;
  }
}

// Ctrl-Z: the shell gets its terminal back in its own mode while we are stopped.
void on_stop(int) {
  int saved_errno = errno;
  put_back_saved_mode();
  std::signal(SIGTSTP, SIG_DFL);
  std::raise(SIGTSTP);
  sigset_t stop;
  sigemptyset(&stop);
  sigaddset(&stop, SIGTSTP);
  sigprocmask(SIG_UNBLOCK, &stop, nullptr);  // stops here until continued
  struct sigaction again {};
  again.sa_handler = on_stop;
  again.sa_flags = SA_RESTART;
  sigemptyset(&again.sa_mask);
  sigaction(SIGTSTP, &again, nullptr);
  // The system drops the stop of an orphaned process group: go on raw.
  take_raw_mode_back();
  errno = saved_errno;
}

void on_continue(int) {
  int saved_errno = errno;
  take_raw_mode_back();
  errno = saved_errno;
}

// Installs `handler` for `sig` unless the signal is ignored (nohup, a
// non-interactive shell): an ignored signal stays ignored.
void install(int sig, void (*handler)(int)) {
  struct sigaction old {};
  if (sigaction(sig, nullptr, &old) != 0 || old.sa_handler == SIG_IGN) return;
  struct sigaction action {};
  action.sa_handler = handler;
  action.sa_flags = SA_RESTART;
  sigemptyset(&action.sa_mask);
  sigaction(sig, &action, nullptr);
}

void install_restore() {
  if (g_installed) return;
  g_installed = true;
  // Signals that end the process restore the mode in process_setup.cc.
  std::atexit(restore_terminal_mode);
  install(SIGTSTP, on_stop);
  install(SIGCONT, on_continue);
}

}  // namespace

termios raw_key_mode(const termios& original) {
  termios mode = original;
  mode.c_iflag &= ~static_cast<tcflag_t>(ICRNL | INLCR | IGNCR | IXON | ISTRIP);
  mode.c_lflag &= ~static_cast<tcflag_t>(ECHO | ICANON | IEXTEN);
  mode.c_cc[VMIN] = 1;
  mode.c_cc[VTIME] = 0;
  return mode;
}

bool enter_raw_mode(int fd) {
  if (g_want_raw != 0) return g_raw_active != 0;
  if (!::isatty(fd)) return false;
  termios current{};
  if (::tcgetattr(fd, &current) != 0) return false;
  g_fd = fd;
  g_saved = current;
  g_raw = raw_key_mode(current);
  install_restore();
  // Marked before the switch, so a signal arriving during it still restores.
  g_want_raw = 1;
  g_raw_active = 1;
  if (set_mode(g_raw) != 0) {
    g_raw_active = 0;
    g_want_raw = 0;
    return false;
  }
  return true;
}

void restore_terminal_mode() {
  int saved_errno = errno;
  g_want_raw = 0;
  put_back_saved_mode();
  errno = saved_errno;
}

bool terminal_is_raw() { return g_raw_active != 0; }

}  // namespace zqt
