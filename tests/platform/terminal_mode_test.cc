/*
 * Checks that a terminal is switched to single-key reading and put back afterwards. The first
 * tests work on hand-filled settings, a pseudo-terminal and a pipe inside the test process. The
 * later ones fork the real program onto a pseudo-terminal, collect its output until it waits for a
 * key, and end it by keys or a signal. The mode saved before the fork is then compared with the
 * one left behind. Input is sent after that wait, because earlier the program may not have changed
 * the mode yet and there would be nothing to restore.
 */
#include "platform/terminal_mode.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <cstdio>
#include <string>

#include "platform/pty_pair.h"

namespace zqt {
namespace {

using testing::PtyPair;
using testing::wait_until;

// Compares the flag words and the two read-control entries of c_cc; the other control characters
// and the line speeds are not looked at.
bool same_mode(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
         a.c_lflag == b.c_lflag && a.c_cc[VMIN] == b.c_cc[VMIN] && a.c_cc[VTIME] == b.c_cc[VTIME];
}

TEST(RawKeyMode, ReadsSingleKeysButKeepsSignalsAndOutput) {
  termios cooked{};
  // Mixes flags that have to go with one that has to stay, BRKINT, so clearing the whole word
  // would fail the test as well.
  cooked.c_iflag = ICRNL | INLCR | IGNCR | IXON | ISTRIP | BRKINT;
  cooked.c_oflag = OPOST | ONLCR;
  cooked.c_lflag = ECHO | ICANON | IEXTEN | ISIG | ECHOE;
  // VMIN and VTIME start away from the expected 1 and 0, so a pass shows they were set and not
  // just copied. VINTR shows that the other entries are carried over.
  cooked.c_cc[VMIN] = 0;
  cooked.c_cc[VTIME] = 5;
  cooked.c_cc[VINTR] = 3;
  termios raw = raw_key_mode(cooked);
  EXPECT_EQ(raw.c_iflag, static_cast<tcflag_t>(BRKINT));
  // ISIG has to survive: with it the terminal still turns Ctrl-C into SIGINT.
  EXPECT_EQ(raw.c_lflag, static_cast<tcflag_t>(ISIG | ECHOE));
  EXPECT_EQ(raw.c_oflag, cooked.c_oflag);
  EXPECT_EQ(raw.c_cc[VMIN], 1);
  EXPECT_EQ(raw.c_cc[VTIME], 0);
  EXPECT_EQ(raw.c_cc[VINTR], 3);
}

TEST(TerminalMode, EntersRawModeAndRestoresItIdempotently) {
  PtyPair pty;
  ASSERT_TRUE(pty.ok());
  termios original = pty.mode();
  // Without canonical mode at the start, the comparisons below could pass with nothing changed.
  ASSERT_TRUE(original.c_lflag & ICANON);

  ASSERT_TRUE(enter_raw_mode(pty.slave));
  EXPECT_TRUE(terminal_is_raw());
  EXPECT_TRUE(same_mode(pty.mode(), raw_key_mode(original)));
  EXPECT_TRUE(enter_raw_mode(pty.slave));  // already raw: the saved mode stays the original

  restore_terminal_mode();
  EXPECT_FALSE(terminal_is_raw());
  EXPECT_TRUE(same_mode(pty.mode(), original));
  restore_terminal_mode();
  EXPECT_TRUE(same_mode(pty.mode(), original));
}

TEST(TerminalMode, LeavesAPipeAlone) {
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  EXPECT_FALSE(enter_raw_mode(fds[0]));
  EXPECT_FALSE(terminal_is_raw());
  ::close(fds[0]);
  ::close(fds[1]);
}

// The program on a pseudo-terminal of its own, as at a real terminal.
class ProgramOnTerminal {
 public:
  // If no directory can be made, the constructor returns with pid_ still -1, which started()
  // reports as false.
  explicit ProgramOnTerminal(const std::string& script) {
    char dir_template[] = "/tmp/zqt-pty-XXXXXX";
    if (::mkdtemp(dir_template) == nullptr) return;
    dir_ = dir_template;
    std::string script_path = dir_ + "/T.ZQT";
    if (FILE* f = std::fopen(script_path.c_str(), "wb")) {
      std::fwrite(script.data(), 1, script.size(), f);
      std::fclose(f);
    }
    // Read before the fork, since the child may change the mode as soon as it runs.
    original_ = pty_.mode();
    // The pointers are prepared here so that the child builds no strings between fork and exec,
    // where allocating is not safe if the parent has other threads.
    const char* slave = pty_.slave_name.c_str();
    const char* dir = dir_.c_str();
    pid_ = ::fork();
    if (pid_ == 0) {
      // A session of its own with the pty as its controlling terminal.
      ::setsid();
      int fd = ::open(slave, O_RDWR);
      // _exit leaves out the exit handlers and stream buffers inherited from the test process. 127
      // is a status that no row of kWaysOut expects.
      if (fd < 0 || ::chdir(dir) != 0) ::_exit(127);
      ::dup2(fd, 0);
      ::dup2(fd, 1);
      ::dup2(fd, 2);
      ::execl(ZQT_BINARY, ZQT_BINARY, "T.ZQT", static_cast<char*>(nullptr));
      ::_exit(127);
    }
  }
  ~ProgramOnTerminal() {
    // Once wait_for_end() has reaped the child its pid may belong to another process, so ended_
    // guards the kill.
    if (pid_ > 0 && !ended_) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
    if (!dir_.empty()) {
      // The script has to go first, as rmdir removes an empty directory only.
      std::remove((dir_ + "/T.ZQT").c_str());
      ::rmdir(dir_.c_str());
    }
  }

  bool started() const { return pid_ > 0; }

  // True once start-up is over and the terminal is raw: it waits for a key.
  bool wait_for_key_read() {
    // Both conditions are needed, because the text and the mode change need not show up together.
    // Draining on each poll also keeps the program from blocking on a full terminal buffer.
    return wait_until([&] {
      output_ += pty_.drain(0);
      return output_.find("Second Pass") != std::string::npos && !(pty_.mode().c_lflag & ICANON);
    });
  }

  // The wait status once the program has ended; -1 when it did not end in time.
  int wait_for_end() {
    int status = -1;
    bool done = wait_until([&] {
      output_ += pty_.drain(0);
      // WNOHANG makes waitpid return 0 while the program runs, so the loop can go on draining its
      // output.
      return ::waitpid(pid_, &status, WNOHANG) == pid_;
    });
    ended_ = done;
    // Picks up what was written between the last drain in the loop and the end of the program.
    output_ += pty_.drain(0);
    return done ? status : -1;
  }

  const PtyPair& pty() const { return pty_; }
  const termios& original() const { return original_; }
  const std::string& output() const { return output_; }
  pid_t pid() const { return pid_; }

 private:
  PtyPair pty_;
  termios original_{};
  std::string dir_;
  std::string output_;
  pid_t pid_ = -1;
  bool ended_ = false;
};

struct WayOut {
  const char* name;
  const char* script;
  const char* keys;  // typed at the terminal; none: a signal is sent
  int signal;        // the signal sent, or that ends the process; 0: it exits
  int exit_status;   // when it exits
};

// googletest finds this by its name and prints the row's name instead of its raw bytes.
void PrintTo(const WayOut& w, std::ostream* os) { *os << w.name; }

class TerminalRestored : public ::testing::TestWithParam<WayOut> {};

TEST_P(TerminalRestored, OnEveryWayOut) {
  const WayOut& w = GetParam();
  ProgramOnTerminal run(w.script);
  ASSERT_TRUE(run.pty().ok());
  ASSERT_TRUE(run.started());
  ASSERT_TRUE(run.wait_for_key_read()) << run.output();
  if (w.keys != nullptr) {
    run.pty().type(w.keys);
  } else {
    ::kill(run.pid(), w.signal);
  }
  int status = run.wait_for_end();
  ASSERT_NE(status, -1) << "still running; output: " << run.output();
  if (w.signal != 0) {
    // Restoring the mode must not replace the death by signal: a program that caught SIGTERM and
    // exited with 143 would look the same in a shell but fail here.
    ASSERT_TRUE(WIFSIGNALED(status)) << "status " << status;
    EXPECT_EQ(WTERMSIG(status), w.signal);  // a shell reports 128 + the signal number
  } else {
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), w.exit_status);
  }
  // Read after the program was reaped, so it can no longer alter the mode.
  termios after = run.pty().mode();
  EXPECT_TRUE(after.c_lflag & ECHO);
  EXPECT_TRUE(after.c_lflag & ICANON);
  EXPECT_TRUE(same_mode(after, run.original()));
}

// Ctrl-C is typed as byte 3 and becomes SIGINT in the terminal, whereas the rows without keys send
// their signal directly.
const WayOut kWaysOut[] = {
    {"CtrlCInAnAccept", "A\r\nE\r\n", "\x03", SIGINT, 0},
    {"SigtermInAnAccept", "A\r\nE\r\n", nullptr, SIGTERM, 0},
    {"SighupInAnAccept", "A\r\nE\r\n", nullptr, SIGHUP, 0},
    {"EndCommand", "A\r\nE\r\n", "x\r", 0, 0},
    {"AbortPathKey", "K\r\n", "q", 0, 1},
};

INSTANTIATE_TEST_SUITE_P(Ways, TerminalRestored, ::testing::ValuesIn(kWaysOut),
                         [](const ::testing::TestParamInfo<WayOut>& param_info) {
                           // Becomes part of the test name, so it has to be unique and made of
                           // letters and digits.
                           return param_info.param.name;
                         });

TEST(ProgramOnTerminal, EchoesTypedKeysOnlyOnce) {
  ProgramOnTerminal run("A\r\nE\r\n");
  ASSERT_TRUE(run.pty().ok() && run.started());
  ASSERT_TRUE(run.wait_for_key_read());
  run.pty().type("ab\x1b[A\r");
  ASSERT_NE(run.wait_for_end(), -1);
  std::string shown = run.output().substr(run.output().find("Second Pass"));
  // The program's CR LF shows as CR CR LF because output processing stays on and the terminal puts
  // a CR before each LF. An echo by the terminal as well would show "ab" twice.
  EXPECT_EQ(shown, "Second Pass \r\r\nab");  // no terminal echo, no "[A"
}

}  // namespace
}  // namespace zqt
