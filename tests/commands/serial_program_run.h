// Runs the zqt binary on a script in a fresh directory, with "COM2" set to a
// chosen device, and collects what it printed.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace zqt::testing {

class ProgramRun {
 public:
  // Starts the program on `script` with ZQT_COM2 set to `port_path`;
  // `keys` is its whole standard input, `options` come before the script name.
  ProgramRun(const std::string& script, const std::string& port_path, const std::string& keys = "",
             std::vector<std::string> options = {}) {
    char dir_template[] = "/tmp/zqt-serial-XXXXXX";
    if (::mkdtemp(dir_template) == nullptr) return;
    dir_ = dir_template;
    std::ofstream(dir_ + "/SCRIPT.ZQT", std::ios::binary) << script;

    std::vector<std::string> env_text;
    for (char** e = environ; *e != nullptr; ++e) {
      if (std::strncmp(*e, "ZQT_COM2=", 9) != 0) env_text.emplace_back(*e);
    }
    env_text.push_back("ZQT_COM2=" + port_path);
    std::vector<char*> env;
    for (std::string& s : env_text) env.push_back(s.data());
    env.push_back(nullptr);
    std::string binary = ZQT_BINARY;
    std::string script_name = "SCRIPT.ZQT";
    std::vector<char*> argv{binary.data()};
    for (std::string& option : options) argv.push_back(option.data());
    argv.push_back(script_name.data());
    argv.push_back(nullptr);

    int in[2], out_pipe[2], err_pipe[2];
    if (::pipe(in) != 0 || ::pipe(out_pipe) != 0 || ::pipe(err_pipe) != 0) return;
    pid_ = ::fork();
    if (pid_ == 0) {
      ::dup2(in[0], 0);
      ::dup2(out_pipe[1], 1);
      ::dup2(err_pipe[1], 2);
      for (int fd : {in[0], in[1], out_pipe[0], out_pipe[1], err_pipe[0], err_pipe[1]}) ::close(fd);
      if (::chdir(dir_.c_str()) == 0) ::execve(argv[0], argv.data(), env.data());
      ::_exit(127);
    }
    ::close(in[0]);
    ::close(out_pipe[1]);
    ::close(err_pipe[1]);
    (void)!::write(in[1], keys.data(), keys.size());
    ::close(in[1]);
    out_fd_ = out_pipe[0];
    err_fd_ = err_pipe[0];
  }

  ~ProgramRun() {
    if (running()) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
    if (out_fd_ >= 0) ::close(out_fd_);
    if (err_fd_ >= 0) ::close(err_fd_);
    if (!dir_.empty()) std::filesystem::remove_all(dir_);
  }
  ProgramRun(const ProgramRun&) = delete;
  ProgramRun& operator=(const ProgramRun&) = delete;

  bool started() const { return pid_ > 0; }
  pid_t pid() const { return pid_; }

  // Collects output for up to `timeout_ms`, or until the program has ended.
  // True when it ended (with exit code `exit_code`).
  bool wait(int timeout_ms) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    while (out_fd_ >= 0 || err_fd_ >= 0) {
      auto left =
          std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
      if (left.count() <= 0) return false;
      pollfd p[2] = {{out_fd_, POLLIN, 0}, {err_fd_, POLLIN, 0}};
      if (::poll(p, 2, static_cast<int>(left.count())) <= 0) continue;
      drain(p[0], out_fd_, out);
      drain(p[1], err_fd_, err);
    }
    int status = 0;
    if (::waitpid(pid_, &status, 0) != pid_) return false;
    exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    pid_ = -1;
    return true;
  }

  bool running() const { return pid_ > 0 && ::waitpid(pid_, nullptr, WNOHANG) == 0; }

  // Whether the program has `path` open, looked up without disturbing it.
  bool holds(const std::string& path) const {
    std::error_code error;
    for (const auto& entry :
         std::filesystem::directory_iterator("/proc/" + std::to_string(pid_) + "/fd", error)) {
      std::filesystem::path target = std::filesystem::read_symlink(entry.path(), error);
      if (!error && target == path) return true;
    }
    return false;
  }

  // User and system CPU time the program has used so far, in clock ticks.
  long cpu_ticks() const {
    std::ifstream stat("/proc/" + std::to_string(pid_) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    std::size_t close = text.rfind(')');
    if (close == std::string::npos) return -1;
    // After the name: state is field 3, utime and stime are fields 14 and 15.
    std::istringstream fields(text.substr(close + 2));
    std::string field;
    long utime = 0, stime = 0;
    for (int n = 3; n <= 15 && fields >> field; ++n) {
      if (n == 14) utime = std::stol(field);
      if (n == 15) stime = std::stol(field);
    }
    return utime + stime;
  }

  std::string out, err;
  int exit_code = -1;

 private:
  static void drain(const pollfd& p, int& fd, std::string& into) {
    if (fd < 0 || p.revents == 0) return;
    char buffer[4096];
    ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n > 0) {
      into.append(buffer, static_cast<std::size_t>(n));
    } else {
      ::close(fd);
      fd = -1;
    }
  }

  std::string dir_;
  pid_t pid_ = -1;
  int out_fd_ = -1;
  int err_fd_ = -1;
};

}  // namespace zqt::testing
