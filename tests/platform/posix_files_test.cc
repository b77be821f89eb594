// The POSIX files on a real directory, with the system calls replaced where a
// test needs them to fail: interrupted calls and short transfers are taken up
// again, every other failure is reported with its reason, and nothing but a
// regular file (or a link to one that may be followed) is opened as a record
// file.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <deque>
#include <filesystem>
#include <string>

#include "platform/posix_platform.h"

namespace zqt {
namespace {

// The real calls, except that each call first takes the next scripted answer
// (an errno to fail with, or a byte limit for a short transfer).
class ScriptedCalls final : public FileCalls {
 public:
  struct Answer {
    int error = 0;          // fail with this errno
    std::size_t limit = 0;  // else transfer at most this many bytes (0: all)
    bool none = false;      // else transfer nothing and return 0
  };
  std::deque<Answer> answers;
  int calls = 0;

  int open(const char* path, int flags, mode_t mode) override {
    if (int e = take().error) return fail(e);
    return system_file_calls().open(path, flags, mode);
  }
  ssize_t pread(int fd, void* buffer, size_t count, off_t offset) override {
    Answer a = take();
    if (a.error != 0) return fail(a.error);
    return system_file_calls().pread(fd, buffer, cut(count, a), offset);
  }
  ssize_t pwrite(int fd, const void* bytes, size_t count, off_t offset) override {
    Answer a = take();
    if (a.error != 0) return fail(a.error);
    if (a.none) return 0;
    return system_file_calls().pwrite(fd, bytes, cut(count, a), offset);
  }
  ssize_t read(int fd, void* buffer, size_t count) override {
    Answer a = take();
    if (a.error != 0) return fail(a.error);
    return system_file_calls().read(fd, buffer, cut(count, a));
  }
  ssize_t write(int fd, const void* bytes, size_t count) override {
    Answer a = take();
    if (a.error != 0) return fail(a.error);
    if (a.none) return 0;
    return system_file_calls().write(fd, bytes, cut(count, a));
  }
  int allocate(int fd, off_t offset, off_t length) override {
    if (int e = take().error) return e;
    return system_file_calls().allocate(fd, offset, length);
  }

 private:
  Answer take() {
    ++calls;
    if (answers.empty()) return {};
    Answer a = answers.front();
    answers.pop_front();
    return a;
  }
  static int fail(int error) {
    errno = error;
    return -1;
  }
  static size_t cut(size_t count, const Answer& a) {
    return a.limit != 0 && a.limit < count ? a.limit : count;
  }
};

struct PosixFilesTest : ::testing::Test {
  void SetUp() override {
    char pattern[] = "/tmp/zqt-files-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    dir = pattern;
  }
  void TearDown() override { std::filesystem::remove_all(dir); }
  std::string path(const char* name) const { return dir + "/" + name; }
  Files::Handle create(PosixFiles& on, const char* name) {
    bool created = false;
    Files::Handle h = on.open_or_create(path(name).c_str(), created);
    EXPECT_NE(h, Files::kNoHandle) << on.last_error();
    return h;
  }

  std::string dir;
  ScriptedCalls calls;
  PosixFiles files{calls};
};

TEST_F(PosixFilesTest, InterruptedAndShortTransfersAreTakenUpAgain) {
  Files::Handle h = create(files, "R.DAT");
  calls.answers = {{EINTR, 0}, {0, 3}, {EINTR, 0}, {0, 1}};
  EXPECT_EQ(files.write_at(h, "ABCDEFGH", 8, 2), 8);
  calls.answers = {{0, 2}, {EINTR, 0}, {0, 1}};
  char back[10] = {};
  EXPECT_EQ(files.read_at(h, back, 10, 0), 10);
  EXPECT_EQ(std::string(back, 10), std::string("\0\0ABCDEFGH", 10));
  calls.answers = {{EINTR, 0}};
  EXPECT_TRUE(files.reserve(h, 100));
  EXPECT_EQ(files.size(h), 100);
  files.close(h);
}

// A read that meets the end of the file gives what it read; a write that
// the file system takes nothing of fails rather than trying for ever.
TEST_F(PosixFilesTest, EndOfFileEndsAReadAndAWriteOfNothingFails) {
  Files::Handle h = create(files, "R.DAT");
  ASSERT_EQ(files.write_at(h, "ABCDEFGH", 8, 0), 8);
  char back[8] = {};
  calls.answers = {{0, 2}};
  EXPECT_EQ(files.read_at(h, back, 8, 4), 4);
  EXPECT_EQ(std::string(back, 4), "EFGH");
  calls.answers = {{0, 0, true}};
  EXPECT_EQ(files.write_at(h, "ABCD", 4, 0), -1);
  calls.answers = {{0, 1}, {0, 0, true}};
  EXPECT_EQ(files.write_at(h, "ABCD", 4, 0), -1);
  EXPECT_STREQ(files.last_error(), "the file system took no bytes");
  files.close(h);
}

TEST_F(PosixFilesTest, OtherFailuresAreReportedWithTheirReason) {
  Files::Handle h = create(files, "R.DAT");
  for (int error : {ENOSPC, EIO, EAGAIN, EFBIG}) {
    calls.answers = {{0, 2}, {error, 0}};  // part of the bytes, then the failure
    EXPECT_EQ(files.write_at(h, "ABCD", 4, 0), -1);
    EXPECT_STREQ(files.last_error(), std::strerror(error));
    calls.answers = {{error, 0}};
    char buffer[4];
    EXPECT_EQ(files.read_at(h, buffer, 4, 0), -1);
    EXPECT_STREQ(files.last_error(), std::strerror(error));
    calls.answers = {{error, 0}};
    EXPECT_FALSE(files.reserve(h, 10));
    EXPECT_STREQ(files.last_error(), std::strerror(error));
  }
  files.close(h);
}

// Where the file system cannot allocate ahead, zero bytes are written; a
// size beyond its free space fails before any is.
TEST_F(PosixFilesTest, WithoutAllocationTheZerosAreWritten) {
  Files::Handle h = create(files, "R.DAT");
  calls.answers = {{EOPNOTSUPP, 0}, {0, 1000}, {EINTR, 0}};
  EXPECT_TRUE(files.reserve(h, 200000));
  EXPECT_EQ(files.size(h), 200000);
  calls.answers = {{EOPNOTSUPP, 0}};
  calls.calls = 0;
  EXPECT_FALSE(files.reserve(h, std::uint64_t{1} << 62));
  EXPECT_STREQ(files.last_error(), std::strerror(ENOSPC));
  EXPECT_EQ(calls.calls, 1);
  files.close(h);
}

TEST_F(PosixFilesTest, ASizeBeyondAnyFileFailsWithoutATry) {
  Files::Handle h = create(files, "R.DAT");
  calls.calls = 0;
  EXPECT_FALSE(files.reserve(h, UINT64_MAX));
  EXPECT_EQ(calls.calls, 0);
  EXPECT_STREQ(files.last_error(), std::strerror(EFBIG));
  files.close(h);
}

// What may stand where a record file should be, and the reason given.
TEST_F(PosixFilesTest, NothingButARegularFileOpensAsARecordFile) {
  ASSERT_EQ(::symlink("missing", path("dangling").c_str()), 0);
  ASSERT_EQ(::mkdir(path("dir").c_str(), 0700), 0);
  ASSERT_EQ(::mkfifo(path("fifo").c_str(), 0600), 0);
  ASSERT_EQ(::symlink("/dev/null", path("device").c_str()), 0);
  const struct {
    std::string name;
    const char* reason;
  } kCases[] = {
      {path("dangling"), "symbolic link to a file that does not exist"},
      {path("dir"), "Is a directory"},
      {path("fifo"), "not a regular file"},
      {path("device"), "not a regular file"},
      {"/dev/full", "not a regular file"},
      {path("no-dir/R.DAT"), "No such file or directory"},
  };
  PosixFiles real;
  for (const auto& c : kCases) {
    bool created = true;
    EXPECT_EQ(real.open_or_create(c.name.c_str(), created), Files::kNoHandle) << c.name;
    EXPECT_FALSE(created);
    EXPECT_STREQ(real.last_error(), c.reason) << c.name;
  }
  EXPECT_FALSE(std::filesystem::exists(path("missing")));  // no file made through the link
}

TEST_F(PosixFilesTest, ALinkToARegularFileIsFollowed) {
  PosixFiles real;
  Files::Handle target = create(real, "TARGET");
  real.close(target);
  ASSERT_EQ(::symlink("TARGET", path("link").c_str()), 0);
  bool created = true;
  Files::Handle h = real.open_or_create(path("link").c_str(), created);
  ASSERT_NE(h, Files::kNoHandle) << real.last_error();
  EXPECT_FALSE(created);
  EXPECT_EQ(real.write_at(h, "X", 1, 0), 1);
  real.close(h);
  EXPECT_EQ(std::filesystem::file_size(path("TARGET")), 1u);
}

// In a sticky directory that everyone may write to, a link of another user
// is not followed (whatever the system's protected_symlinks says); links of
// our own or of the directory's owner are.
TEST_F(PosixFilesTest, ALinkPlantedInASharedDirectoryIsRefused) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to give a link another owner";
  ASSERT_EQ(::chmod(dir.c_str(), 01777), 0);
  PosixFiles real;
  real.close(create(real, "VICTIM"));
  ASSERT_EQ(::symlink("VICTIM", path("planted").c_str()), 0);
  ASSERT_EQ(::lchown(path("planted").c_str(), 4242, 4242), 0);
  ASSERT_EQ(::symlink("VICTIM", path("own").c_str()), 0);
  bool created = true;
  EXPECT_EQ(real.open_or_create(path("planted").c_str(), created), Files::kNoHandle);
  EXPECT_STREQ(real.last_error(),
               "symbolic link in a shared sticky directory, owned by neither you nor the directory's owner");
  Files::Handle h = real.open_or_create(path("own").c_str(), created);
  EXPECT_NE(h, Files::kNoHandle);
  real.close(h);
  // The directory's owner's links are trusted too.
  ASSERT_EQ(::chown(dir.c_str(), 4242, 4242), 0);
  h = real.open_or_create(path("planted").c_str(), created);
  EXPECT_NE(h, Files::kNoHandle) << real.last_error();
  real.close(h);
}

TEST_F(PosixFilesTest, APipeIsReadToItsEnd) {
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  ASSERT_EQ(::write(fds[1], "LINE 1\r\nLINE 2\r\n", 16), 16);
  ::close(fds[1]);
  std::string name = "/dev/fd/" + std::to_string(fds[0]);
  PosixFiles real;
  Files::Handle h = real.open_existing(name.c_str());
  ASSERT_NE(h, Files::kNoHandle);
  ::close(fds[0]);
  EXPECT_EQ(real.size(h), 0);
  char buffer[64];
  calls.answers = {};
  EXPECT_EQ(real.read(h, buffer, sizeof buffer), 16);
  EXPECT_EQ(real.read(h, buffer, sizeof buffer), 0);
  real.close(h);
}

}  // namespace
}  // namespace zqt
