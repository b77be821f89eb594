// What the console holds when a second stop signal ends the process at once:
// the output of the commands that finished still reaches standard output.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <string>

#include "platform/posix_platform.h"
#include "platform/process_setup.h"
#include "platform/stop_request.h"

namespace zqt {
namespace {

struct Ended {
  int status = 0;
  std::string out;
};

// Runs `body` in a child whose standard output is a pipe that nobody reads
// before the child has ended; returns how it ended and what it wrote there.
template <typename Body>
Ended run_child(Body body) {
  int pipe_fds[2];
  EXPECT_EQ(::pipe(pipe_fds), 0);
  pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(pipe_fds[1], STDOUT_FILENO);
    ::close(pipe_fds[0]);
    ::close(pipe_fds[1]);
    ::alarm(30);  // a child that hangs ends by SIGALRM, which the test reports
    body();
    ::_exit(0);
  }
  ::close(pipe_fds[1]);
  Ended ended;
  ::waitpid(pid, &ended.status, 0);
  char chunk[4096];
  for (ssize_t n; (n = ::read(pipe_fds[0], chunk, sizeof chunk)) != 0;) {
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) break;
    ended.out.append(chunk, static_cast<std::size_t>(n));
  }
  ::close(pipe_fds[0]);
  return ended;
}

TEST(PosixConsole, ASecondStopSignalStillWritesWhatIsBuffered) {
  // Less than the buffer holds: none of it has gone out before the signal.
  const std::string printed(6000, 'x');
  for (int sig : {SIGTERM, SIGINT, SIGHUP}) {
    SCOPED_TRACE(sig);
    Ended ended = run_child([&] {
      PosixConsole console;
      console.write(printed.data(), printed.size());
      install_signal_handling();
      request_stop(sig);  // the first: the run would end after the command
      std::raise(sig);    // the second: the process ends at once
    });
    ASSERT_TRUE(WIFSIGNALED(ended.status)) << ended.status;
    EXPECT_EQ(WTERMSIG(ended.status), sig);
    EXPECT_EQ(ended.out, printed);
  }
}

TEST(PosixConsole, EndingAtOnceWaitsForNoReader) {
  // The pipe is full before the signal: the process ends at once all the
  // same, without what it could not write.
  Ended ended = run_child([] {
    ::fcntl(STDOUT_FILENO, F_SETFL, O_NONBLOCK);
    const std::string filler(1 << 20, 'f');
    (void)!::write(STDOUT_FILENO, filler.data(), filler.size());
    ::fcntl(STDOUT_FILENO, F_SETFL, 0);
    PosixConsole console;
    console.write("late", 4);
    install_signal_handling();
    request_stop(SIGTERM);
    std::raise(SIGTERM);
  });
  ASSERT_TRUE(WIFSIGNALED(ended.status)) << ended.status;
  EXPECT_EQ(WTERMSIG(ended.status), SIGTERM);
  EXPECT_EQ(ended.out.find("late"), std::string::npos);
}

}  // namespace
}  // namespace zqt
