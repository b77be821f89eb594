/*
 * Drives the Serial object from make_posix_serial against real pseudo-terminals: the test plays
 * the far device through the master side while the object opens the slave side under the name
 * COM2. Locking, line settings, transfer, time-outs and recovery after a hang-up are judged by
 * return values, by the termios read back from the slave, by lock files and by what was printed to
 * stderr. Waits pass on a fake clock, so time-outs can be checked to the millisecond, while
 * steady_clock bounds the real time spent. The last test needs no terminal and checks the pause
 * arithmetic between reopen attempts.
 */
#include <dirent.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "fakes/fake_platform.h"
#include "platform/port_lock.h"
#include "platform/posix_serial.h"
#include "platform/reopen_pacing.h"
#include "platform/serial_pty_harness.h"
#include "platform/sysfs_tree.h"

namespace zqt {
namespace {

using testing::OtherHolder;
using testing::PtyPair;
using testing::seconds_since;

// mkdtemp replaces the X's inside the local array, and the return copies that array into a string
// before it goes out of scope. On failure the result is an empty path.
std::string make_lock_dir() {
  char name[] = "/tmp/zqt-lock-XXXXXX";
  return ::mkdtemp(name) != nullptr ? name : "";
}

// Counts directory entries, so "." and ".." and the descriptor that opendir itself holds are
// included: with just 0, 1 and 2 open the result is 6. The figure is therefore good only for
// comparing two calls. It is -1 when the directory cannot be opened.
int open_descriptors() {
  int count = 0;
  DIR* dir = ::opendir("/proc/self/fd");
  if (dir == nullptr) return -1;
  while (::readdir(dir) != nullptr) ++count;
  ::closedir(dir);
  return count;
}

// Member order matters here: serial is built from lock_dir and the address of clock, so both are
// declared before it, and being destroyed in reverse order they also outlive it.
class PosixSerialOnPty : public ::testing::Test {
 protected:
  void SetUp() override {
    // A fatal failure in SetUp keeps the test body from running, so no test works on a
    // pseudo-terminal that was not created.
    ASSERT_TRUE(pty.ok());
    pty.choose_as_port();
  }
  // Gives 0 when the line took the settings and 1 when they were refused or the port could not be
  // had.
  int configure(char parity = 'N', std::uint16_t stop_bits = 1) {
    return serial->configure("COM2", 9600, parity, 8, stop_bits);
  }
  // Puts the line into a mode that the program's settings would change.
  void set_line_4800() {
    termios t = pty.line();
    // 4800 differs from the 9600 that configure() asks for, so reading B4800 later proves that a
    // refused call left the line alone, and B9600 that the settings went in.
    cfsetispeed(&t, B4800);
    cfsetospeed(&t, B4800);
    t.c_iflag &= ~tcflag_t(IXON | IXOFF);
    ASSERT_EQ(tcsetattr(pty.slave(), TCSANOW, &t), 0);
  }
  // Takes what is there without waiting. The bytes come as 0 to 255 and -1 means nothing to read,
  // so 0xFF is kept as data; leaving on a negative value also ends the loop if the count does not
  // fall.
  std::string received_by_program() {
    std::string got;
    while (serial->receive_count() > 0) {
      int c = serial->read_byte();
      if (c < 0) break;
      got += static_cast<char>(c);
    }
    return got;
  }

  // The port goes first, while the directory that holds its lock file still exists. Removing the
  // directory also takes along a device link that a test put there.
  void TearDown() override {
    serial.reset();
    std::filesystem::remove_all(lock_dir);
  }

  PtyPair pty;
  std::string lock_dir = make_lock_dir();
  // Waits and time-outs pass on it at once.
  testing::FakeClock clock;
  std::unique_ptr<Serial> serial =
      make_posix_serial(DeviceSetup{"", false, {}, false, {lock_dir}, {}, {}, {}}, nullptr, &clock);
};

TEST_F(PosixSerialOnPty, ConfigureLeavesTheLineRawWithEverySettingOnOneDescriptorForTheRun) {
  set_line_4800();
  // Taken before the first configure() because that call already opens the port. The descriptors
  // of the pseudo-terminal pair are part of this base figure.
  int before = open_descriptors();
  // The second round would show before + 2 if a later configure() or open() took another
  // descriptor instead of using the one already held.
  for (int round = 0; round < 2; ++round) {
    ASSERT_EQ(configure(), 0) << "round " << round;
    EXPECT_TRUE(serial->open("COM2"));
    serial->close();
    EXPECT_EQ(open_descriptors(), before + 1) << "round " << round << ": the port stays held, once";
    termios t = pty.line();
    EXPECT_EQ(cfgetospeed(&t), speed_t(B9600));
    EXPECT_EQ(cfgetispeed(&t), speed_t(B9600));
    // Bits in the mask that are missing from the expected value must be clear: no parity, one stop
    // bit, no RTS/CTS and no hang-up on close.
    EXPECT_EQ(t.c_cflag & (CSIZE | PARENB | CSTOPB | CRTSCTS | CLOCAL | CREAD | HUPCL),
              tcflag_t(CS8 | CLOCAL | CREAD));
    EXPECT_EQ(t.c_iflag & (IXON | IXOFF | IXANY | ICRNL | INLCR | IGNCR | ISTRIP), tcflag_t(IXON | IXOFF));
    EXPECT_EQ(t.c_lflag & (ICANON | ECHO | ISIG | IEXTEN), 0u);
    EXPECT_EQ(t.c_oflag & OPOST, 0u);
    EXPECT_EQ(t.c_cc[VSTART], 0x11);
    EXPECT_EQ(t.c_cc[VSTOP], 0x13);
    EXPECT_EQ(t.c_cc[VMIN], 0);
    // VTIME counts tenths of a second, so together with VMIN 0 a blocking read would return after
    // at most 3 seconds, even with no byte.
    EXPECT_EQ(t.c_cc[VTIME], 30);
  }
  serial->release();
  EXPECT_EQ(open_descriptors(), before) << "released at the end of the run";
}

TEST_F(PosixSerialOnPty, SettingsTheDeviceCannotCarryFailTheConfiguration) {
  // A pseudo-terminal carries 8 bits without parity: the read-back (or the
  // device itself) refuses even parity. Unknown letters fail before any open.
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(configure('E', 2), 1);
  // Set after the even parity attempt, which may reach the device and change its speed before it
  // fails. The next two calls fail on their values alone, so 4800 must survive them.
  set_line_4800();
  EXPECT_EQ(configure('X'), 1);
  EXPECT_EQ(configure('N', 3), 1);
  std::string told = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(told.find("unsupported line settings"), std::string::npos) << told;
  termios t = pty.line();
  EXPECT_EQ(cfgetospeed(&t), speed_t(B4800)) << "a refused setting changes nothing";
}

TEST_F(PosixSerialOnPty, DevicesThatCannotServe) {
  struct Case {
    const char* path;
    const char* told;
  } cases[] = {
      {"/nonexistent/zqt-port", "(/nonexistent/zqt-port): cannot open: No such file or directory"},
      {"/dev/null", "(/dev/null): not a terminal device"},
  };
  for (const Case& c : cases) {
    ::setenv("ZQT_COM2", c.path, 1);
    // A new object for each path, made after the variable is set, starts without any failure
    // already told, so the message for this path has to appear.
    std::unique_ptr<Serial> fresh = make_posix_serial();
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(fresh->configure("COM2", 9600, 'N', 8, 1), 1) << c.path;
    EXPECT_FALSE(fresh->open("COM2")) << c.path;
    std::string told = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(told.find(std::string("zqt: COM2 ") + c.told), std::string::npos) << told;
    // The first newline is also the last character, which means that configure() and open()
    // together printed a single line.
    EXPECT_EQ(told.find('\n'), told.size() - 1) << "a repeated failure is told once: " << told;
  }
}

// Whoever holds a lock on the device, the port is not available at once,
// naming the holder; sharing on purpose gets along with other sharers only.
TEST_F(PosixSerialOnPty, AnotherHolderMakesThePortUnavailableAtOnce) {
  struct Case {
    int how;
    bool share;
    bool available;
  } cases[] = {
      {LOCK_SH, false, false}, {LOCK_EX, false, false}, {LOCK_SH, true, true}, {LOCK_EX, true, false}};
  // Of the four pairings just one works: a shared lock on the other side and a port set up to
  // share. An exclusive lock on either side shuts the other out.
  for (const Case& c : cases) {
    std::unique_ptr<Serial> port =
        make_posix_serial(DeviceSetup{"", false, {}, c.share, {lock_dir}, {}, {}, {}});
    set_line_4800();
    auto start = std::chrono::steady_clock::now();
    {
      // The inner block limits the holder's life. Its lock is gone at the closing brace, which is
      // what lets the open() after the block succeed on the same port object.
      OtherHolder other(pty.path(), c.how);
      ASSERT_TRUE(other.locked());
      ::testing::internal::CaptureStderr();
      EXPECT_EQ(port->configure("COM2", 9600, 'N', 8, 1) == 0, c.available) << c.how << c.share;
      EXPECT_EQ(port->open("COM2"), c.available) << c.how << c.share;
      EXPECT_EQ(port->held_elsewhere(), !c.available);
      std::string told = ::testing::internal::GetCapturedStderr();
      if (!c.available) {
        EXPECT_NE(told.find(pty.path() + "): in use: held by another process"), std::string::npos) << told;
        termios t = pty.line();
        EXPECT_EQ(cfgetospeed(&t), speed_t(B4800)) << "the settings stay as they were";
      }
    }
    EXPECT_LT(seconds_since(start), 2.0) << "a held lock is never waited for";
    EXPECT_TRUE(port->open("COM2")) << "available again once the holder let go";
  }
}

TEST_F(PosixSerialOnPty, ThePortIsHeldWithALockFileUntilReleased) {
  const std::string lock_file = lock_dir + "/" + lock_file_name(pty.path());
  ASSERT_TRUE(serial->open("COM2"));
  serial->close();
  {
    // A shared request is refused only by an exclusive lock, so this also shows which kind of lock
    // the port holds.
    OtherHolder excluded(pty.path(), LOCK_SH);
    EXPECT_FALSE(excluded.locked()) << "closing a command's use keeps the hold";
  }
  std::ifstream file(lock_file);
  long pid = 0;
  file >> pid;
  EXPECT_EQ(pid, static_cast<long>(::getpid())) << lock_file;
  serial->release();
  // An exclusive request would fail against any lock left over, even a shared one.
  OtherHolder alone(pty.path(), LOCK_EX);
  EXPECT_TRUE(alone.locked());
  EXPECT_NE(::access(lock_file.c_str(), F_OK), 0) << "the lock file goes with the hold";
}

// A lock file of a live process keeps the port; one of a process that ended
// is removed and taken over.
TEST_F(PosixSerialOnPty, LockFilesOfOtherProgramsAreHonouredWhileTheyLive) {
  const std::string lock_file = lock_dir + "/" + lock_file_name(pty.path());
  pid_t child = ::fork();
  // The child just has to stay alive under its number. It leaves through _exit so that it never
  // runs the parent's test code, destructors or exit handlers.
  if (child == 0) {
    ::pause();
    ::_exit(0);
  }
  // Also keeps a failed fork away from the kill below, where -1 would signal every process this
  // user may signal.
  ASSERT_GT(child, 0);
  // The number is padded with spaces on the left: 12345 gives ten characters and a newline, and
  // the port has to skip the padding to find the process.
  std::ofstream(lock_file) << std::string(5, ' ') << child << "\n";
  ::testing::internal::CaptureStderr();
  EXPECT_FALSE(serial->open("COM2"));
  std::string told = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(told.find("in use: held by process " + std::to_string(child) + " (lock file " +
                      lock_file_name(pty.path()) + ")"),
            std::string::npos)
      << told;
  ::kill(child, SIGKILL);
  ::waitpid(child, nullptr, 0);
  // A killed child stays a zombie, and its number still exists, until waitpid collects it. Only
  // after that can the lock file count as stale.
  EXPECT_TRUE(serial->open("COM2")) << "a stale lock file is removed";
  std::ifstream file(lock_file);
  long pid = 0;
  file >> pid;
  EXPECT_EQ(pid, static_cast<long>(::getpid()));
}

TEST_F(PosixSerialOnPty, BytesWaitingBeforeTheOpenAreReceivedInOrder) {
  // The line must be raw before the bytes are sent: in the usual cooked mode the line discipline
  // would turn the CR into a newline and hold back input until a line ends.
  ASSERT_EQ(configure(), 0);
  // The explicit length of 6 keeps the NUL, which would otherwise end the string. NUL and 0xFF are
  // the bytes most easily lost to string handling or sign extension.
  pty.send(std::string("OK\r\n\0\xff", 6));
  // The device side's bytes reach the line discipline without delay, but
  // give them the chance before asking.
  pollfd p{pty.slave(), POLLIN, 0};
  ASSERT_EQ(::poll(&p, 1, 2000), 1);
  // The bytes already sit in the slave's input queue, so an open() that flushed the queue would
  // lose them.
  ASSERT_TRUE(serial->open("COM2"));
  EXPECT_EQ(received_by_program(), std::string("OK\r\n\0\xff", 6));
  EXPECT_EQ(serial->receive_count(), 0);
  EXPECT_EQ(serial->read_byte(), -1) << "a read with nothing there does not wait";
  serial->close();
}

TEST_F(PosixSerialOnPty, WriteGivesUpWhenTheDeviceHoldsTheLineWithXoff) {
  ASSERT_EQ(configure(), 0);
  ASSERT_TRUE(serial->open("COM2"));
  // 0x13 is the stop character that configure() set with IXON, so the line discipline halts output
  // until 0x11 arrives.
  pty.send("\x13");
  pollfd p{pty.slave(), POLLIN, 0};
  (void)::poll(&p, 1, 200);  // let the line discipline see the XOFF
  // 256 KiB is far more than the terminal buffers take, so the write cannot finish by queueing.
  const std::string block(256 * 1024, 'x');
  auto start = std::chrono::steady_clock::now();
  const std::uint64_t before = clock.now_ms;
  const SerialSent sent = serial->write(block.data(), block.size());
  EXPECT_EQ(clock.now_ms, before + 210) << "the write's time-out";
  EXPECT_LT(seconds_since(start), 3.0);
  EXPECT_LT(sent.bytes, block.size());
  EXPECT_FALSE(sent.failed) << "dropped, not failed";
  // Counts the write that was cut short, not its bytes.
  EXPECT_EQ(serial->transmits_lost(), 1u);
  // Lets the stopped line run again, so that whatever the terminal had accepted can still come out
  // and be counted below.
  pty.send("\x11");
  serial->close();
  std::string got = pty.receive(block.size(), 200);
  EXPECT_LT(got.size(), block.size()) << "what did not go out in time is dropped";
}

TEST_F(PosixSerialOnPty, HangUpReadsAsSilenceAndWritesDoNotHang) {
  ASSERT_EQ(configure(), 0);
  ASSERT_TRUE(serial->open("COM2"));
  pty.close_master();
  EXPECT_EQ(serial->receive_count(), 0);
  EXPECT_EQ(serial->read_byte(), -1);
  auto start = std::chrono::steady_clock::now();
  const SerialSent sent = serial->write("AT\r", 3);
  EXPECT_LT(seconds_since(start), 2.0);
  EXPECT_EQ(sent.bytes, 0u);
  // Here the line itself is gone, so the write is reported as failed, unlike one that runs out of
  // time under XOFF.
  EXPECT_TRUE(sent.failed);
  serial->close();
}

// A device that hangs up during a wait is let go with its lock file and
// told once; while its name leads nowhere the port cannot be opened; once
// the name leads to a device again (a cable put back behind a stable link)
// the next command opens that one.
TEST_F(PosixSerialOnPty, AFailedDeviceIsLetGoAndOpenedAgainByItsName) {
  const std::string link = lock_dir + "/port";
  ASSERT_EQ(::symlink(pty.path().c_str(), link.c_str()), 0);
  ::setenv("ZQT_COM2", link.c_str(), 1);
  // The name is made from the path of the pseudo-terminal, not from the link that ZQT_COM2 holds.
  const std::string lock_file = lock_dir + "/" + lock_file_name(pty.path());
  ASSERT_EQ(configure(), 0);
  ASSERT_TRUE(serial->open("COM2"));
  ASSERT_EQ(serial->write("AT", 2).bytes, 2u);
  EXPECT_EQ(pty.receive(2), "AT");
  ::testing::internal::CaptureStderr();
  pty.close_master();
  const std::uint64_t start = clock.now_ms;
  EXPECT_FALSE(serial->wait_input(300)) << "a line that hung up reads as silence";
  EXPECT_EQ(clock.now_ms, start + 300) << "until the time is up";
  EXPECT_EQ(serial->receive_count(), 0);
  EXPECT_NE(::access(lock_file.c_str(), F_OK), 0) << "the lock file goes with the device";
  // The slave's name vanishes when the master closes, so the link now leads nowhere and opening it
  // gives "No such file or directory".
  EXPECT_EQ(configure(), 1);
  EXPECT_FALSE(serial->open("COM2"));
  std::string told = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(told.find("zqt: COM2 (" + link +
                      "): the device hung up or went away; it is opened again at the next command\n"),
            std::string::npos)
      << told;
  // First and last place being equal means one occurrence; that there is one at all was checked
  // just above.
  EXPECT_EQ(told.find("hung up"), told.rfind("hung up")) << "told once: " << told;
  EXPECT_NE(told.find("cannot open: No such file or directory"), std::string::npos) << told;

  PtyPair back;
  ASSERT_TRUE(back.ok());
  // symlink does not replace an existing name, so the old link has to go first. The serial object
  // stays the same throughout and must follow the name to the new device.
  ASSERT_EQ(::unlink(link.c_str()), 0);
  ASSERT_EQ(::symlink(back.path().c_str(), link.c_str()), 0);
  EXPECT_EQ(configure(), 0);
  ASSERT_TRUE(serial->open("COM2"));
  EXPECT_EQ(serial->write("ATZ", 3).bytes, 3u);
  EXPECT_EQ(back.receive(3), "ATZ");
  back.send("OK\r");
  ASSERT_TRUE(serial->wait_input(2000));
  EXPECT_EQ(received_by_program(), "OK\r");
}

// A hang-up between two commands is found at the next one, before anything
// is written into the dead line.
TEST_F(PosixSerialOnPty, AHangUpBetweenCommandsIsFoundByTheNextCommand) {
  ASSERT_EQ(configure(), 0);
  ASSERT_TRUE(serial->open("COM2"));
  ::testing::internal::CaptureStderr();
  pty.close_master();
  // Finding the hang-up does not make this command succeed, because the device's name disappeared
  // along with the master.
  EXPECT_EQ(configure(), 1);
  EXPECT_FALSE(serial->open("COM2"));
  std::string told = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(told.find("hung up or went away; it is opened again"), std::string::npos) << told;
  // No complaint about unsent data may appear, since the dead line is noticed before a write is
  // tried.
  EXPECT_EQ(told.find("not sent"), std::string::npos) << told;
}

// A USB adapter pulled out and plugged in again gets another ttyUSB number:
// usb:VID:PID finds it again at the next command.
TEST_F(PosixSerialOnPty, AUsbAdapterPluggedInAgainIsFoundUnderItsNewName) {
  testing::SysfsTree tree;
  ASSERT_FALSE(tree.root.empty());
  // Puts an adapter into the fake sysfs tree and makes the matching name under its dev directory a
  // link to a real pseudo-terminal. The IDs stay the same from call to call; just the tty name and
  // the USB port vary.
  auto plug_in = [&tree](const std::string& name, const std::string& usb_port, const PtyPair& device) {
    tree.usb_adapter(name, usb_port, "0403", "6001", "A10K3", "FTDI", "FT232R USB UART", "ftdi_sio", true);
    tree.dir("dev");
    std::filesystem::create_symlink(device.path(), tree.root + "/dev/" + name);
  };
  plug_in("ttyUSB0", "1-1", pty);
  // The device is chosen by "usb:0403:6001" and looked up below tree.root instead of the machine's
  // own root.
  std::unique_ptr<Serial> usb = make_posix_serial(
      DeviceSetup{"", false, {}, false, {lock_dir}, "usb:0403:6001", tree.root, {}}, nullptr, &clock);
  ASSERT_EQ(usb->configure("COM2", 9600, 'N', 8, 1), 0);
  ASSERT_TRUE(usb->open("COM2"));
  EXPECT_EQ(usb->device(), tree.root + "/dev/ttyUSB0");
  ::testing::internal::CaptureStderr();
  pty.close_master();
  tree.remove_tty("ttyUSB0");
  std::filesystem::remove(tree.root + "/dev/ttyUSB0");
  // With both the sysfs entry and the dev name gone, the search by ID finds nothing, which gives
  // the second of the messages checked below.
  EXPECT_FALSE(usb->open("COM2"));
  PtyPair again;
  ASSERT_TRUE(again.ok());
  plug_in("ttyUSB1", "1-4", again);
  EXPECT_EQ(usb->configure("COM2", 9600, 'N', 8, 1), 0);
  ASSERT_TRUE(usb->open("COM2"));
  std::string told = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(told.find("hung up or went away"), std::string::npos) << told;
  EXPECT_NE(told.find("this machine has no USB serial device"), std::string::npos) << told;
  EXPECT_EQ(usb->device(), tree.root + "/dev/ttyUSB1");
  EXPECT_EQ(usb->write("ATI", 3).bytes, 3u);
  EXPECT_EQ(again.receive(3), "ATI");
}

// The first open after a failure is at once; a port that fails again before
// anything went over it is opened after growing pauses.
TEST(ReopenPacing, PausesGrowWhileThePortFailsUnused) {
  ReopenPacing pacing;
  EXPECT_EQ(pacing.not_before_ms(), 0u);
  // The flag tells whether data went over the port before it was lost; true leaves no pause.
  pacing.lost(1000, true);
  EXPECT_EQ(pacing.not_before_ms(), 0u);
  // The pause doubles from 100 ms and is capped: after 1600 would come 3200, which is cut to 2000
  // and stays there. Counted from a loss at 1000, the earliest times run from 1100 to 3000.
  const std::uint64_t pauses[] = {100, 200, 400, 800, 1600, 2000, 2000};
  for (std::uint64_t pause : pauses) {
    pacing.lost(1000, false);
    EXPECT_EQ(pacing.not_before_ms(), 1000 + pause);
  }
  pacing.lost(5000, true);
  EXPECT_EQ(pacing.not_before_ms(), 0u) << "data went over it: it works again";
}

}  // namespace
}  // namespace zqt
