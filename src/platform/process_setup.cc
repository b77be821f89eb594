#include "platform/process_setup.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>

#include "platform/posix_platform.h"
#include "platform/stop_request.h"
#include "platform/terminal_mode.h"

namespace zqt {
namespace {

constexpr int kStopSignals[] = {SIGINT, SIGTERM, SIGHUP};
constexpr int kFaultSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL};
constexpr int kFatalSignals[] = {SIGQUIT, SIGABRT, SIGSEGV, SIGBUS, SIGFPE, SIGILL};

struct sigaction g_previous[NSIG];

bool is_fault(int sig) {
  for (int fault : kFaultSignals)
    if (fault == sig) return true;
  return false;
}

void die_by(int sig) {
  restore_terminal_mode();
  std::signal(sig, SIG_DFL);
  std::raise(sig);  // delivered as soon as the handler returns
}

void on_stop_signal(int sig) {
  if (stop_requested() != 0) {
    // Asked twice: no more waiting for the command to end, but what the
    // finished commands printed still goes out.
    PosixConsole::write_pending_now();
    die_by(sig);
    return;
  }
  request_stop(sig);
}

void on_fatal_signal(int sig, siginfo_t* info, void*) {
  restore_terminal_mode();
  sigaction(sig, &g_previous[sig], nullptr);
  // A fault of the running code happens again when the handler returns and
  // then meets the earlier disposition; a signal that was sent is sent again.
  if (!is_fault(sig) || info == nullptr || info->si_code <= 0) std::raise(sig);
}

void install_stop(int sig) {
  struct sigaction old {};
  if (sigaction(sig, nullptr, &old) != 0 || old.sa_handler == SIG_IGN) return;
  struct sigaction action {};
  action.sa_handler = on_stop_signal;
  action.sa_flags = 0;  // no restart: a blocking call returns EINTR and looks at the stop
  sigemptyset(&action.sa_mask);
  sigaction(sig, &action, nullptr);
}

void install_fatal(int sig) {
  struct sigaction action {};
  action.sa_sigaction = on_fatal_signal;
  action.sa_flags = SA_SIGINFO;
  sigemptyset(&action.sa_mask);
  sigaction(sig, &action, &g_previous[sig]);
}

}  // namespace

bool open_missing_std_descriptors() {
  for (int fd = 0; fd <= 2; ++fd) {
    if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    // The lower descriptors are open, so this takes exactly `fd`.
    int opened = ::open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
    if (opened != fd) {
      if (opened >= 0) ::close(opened);
      return false;
    }
  }
  return true;
}

void install_signal_handling() {
  (void)prepare_stop_wakeup();
  std::signal(SIGPIPE, SIG_IGN);
  std::signal(SIGXFSZ, SIG_IGN);
  for (int sig : kStopSignals) install_stop(sig);
  for (int sig : kFatalSignals) install_fatal(sig);
}

int exit_code_after_stop(int code) {
  int sig = stop_requested();
  if (sig == 0 || sig == kStopOutputFailed) return code;
  if (sig != SIGPIPE) die_by(sig);
  return 128 + sig;
}

std::string change_directory(const std::string& dir) {
  if (::chdir(dir.c_str()) == 0) return {};
  return "cannot change to directory " + dir + ": " + std::strerror(errno);
}

}  // namespace zqt
