// Fakes of the platform services: they record what the interpreter did and
// play back what a test scripted.
#pragma once

#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/interpreter.h"
#include "platform/platform.h"
#include "program/run_observers.h"

namespace zqt::testing {

class FakeConsole final : public Console {
 public:
  void write(const char* bytes, std::size_t count) override { text.append(bytes, count); }
  void flush() override {
    ++flushes;
    flushed_up_to = text.size();
  }
  void notice(const char* message) override { notices.emplace_back(message); }
  void diagnostic(const char* line) override {
    diagnostics.emplace_back(line);
    if (on_diagnostic) on_diagnostic();
  }
  bool diagnostics_on_screen() override { return on_screen; }
  std::vector<std::string> notices;
  std::vector<std::string> diagnostics;
  std::function<void()> on_diagnostic;  // runs after each diagnostic
  bool on_screen = false;
  std::string text;  // everything written
  int flushes = 0;
  std::size_t flushed_up_to = 0;
};

// Plays back a queue of keystroke bytes, then reports the end of input.
class FakeKeyboard final : public Keyboard {
 public:
  void type(const std::string& bytes) { keys.insert(keys.end(), bytes.begin(), bytes.end()); }
  int get_key() override;
  bool key_waiting() override { return !keys.empty() || waiting_when_empty; }
  std::deque<char> keys;
  int reads = 0;
  bool waiting_when_empty = false;
};

// Files kept in memory, by name.
class MemoryFiles final : public Files {
 public:
  Handle open_existing(const char* path) override;
  Handle open_append(const char* path, AppendTarget& target) override;
  std::int64_t append(Handle handle, const void* bytes, std::size_t count) override;
  bool truncate(Handle handle) override;
  Handle open_or_create(const char* path, bool& created) override;
  bool identify(const char* path, FileId& id) override;
  bool identify(Handle handle, FileId& id) override;
  std::int64_t size(Handle handle) override;
  std::int64_t read_at(Handle handle, void* buffer, std::size_t count, std::uint64_t offset) override;
  std::int64_t write_at(Handle handle, const void* bytes, std::size_t count, std::uint64_t offset) override;
  std::int64_t read(Handle handle, void* buffer, std::size_t count) override;
  bool reserve(Handle handle, std::uint64_t bytes) override;
  bool extend(Handle handle, std::uint64_t size) override;
  bool sync(Handle handle) override;
  bool sync_directory_of(const char* path) override;
  bool remove(const char* path) override;
  void close(Handle handle) override;
  const char* last_error() const override;

  std::map<std::string, std::string> contents;
  // Names that stand for the same file as another name (a link): name -> that name.
  std::map<std::string, std::string> links;
  std::vector<std::string> synced;      // a name for each sync(), "DIR OF name" for each sync_directory_of()
  std::vector<std::string> unopenable;  // names whose open fails
  std::uint64_t max_size = UINT64_MAX;  // growing a file beyond this fails with ENOSPC
  int read_error = 0;                   // an errno every read fails with (0: none)
  int write_error = 0;                  // an errno every write fails with (0: none)
  bool unseekable = false;              // size() reports 0, as for a pipe
  int reads = 0;
  int writes = 0;

 private:
  Handle fail(int error);
  // The file a name stands for, links followed.
  std::string target_of(const char* path) const;
  std::map<std::string, std::uint64_t> ids_;  // name -> its inode number
  std::vector<std::string> handles_;          // handle -> name
  std::vector<std::uint64_t> positions_;      // handle -> position of read()
  int error_ = 0;
};

// Time stands still except when the code waits: a wait looks at its
// descriptors (real ones: a socket, a pseudo-terminal) without blocking and,
// when none is ready, lets the time pass at once to its deadline.
class FakeClock final : public Clock {
 public:
  std::uint64_t monotonic_ms() override { return now_ms; }
  std::uint64_t now_ms = 0;
  std::vector<std::uint32_t> sleeps;                // how long each wait let pass
  std::function<void(std::uint64_t now)> on_sleep;  // runs after each wait that let time pass

 protected:
  int wait_for_sources(WaitSource* sources, std::size_t count, std::uint64_t deadline_ms,
                       OnStop on_stop) override;
};

class FakeSpeaker final : public Speaker {
 public:
  explicit FakeSpeaker(FakeClock& clock) : clock_(clock) {}
  void beep(std::uint32_t frequency_hz, std::uint32_t duration_ms) override {
    tones.emplace_back(frequency_hz, duration_ms);
    clock_.sleep_ms(duration_ms);
  }
  std::vector<std::pair<std::uint32_t, std::uint32_t>> tones;  // (Hz, ms)

 private:
  FakeClock& clock_;
};

// A device on the serial port: tests queue its bytes and read what was sent.
class FakeSerial final : public Serial {
 public:
  int configure(const char* port, std::uint32_t bitrate, char parity, std::uint16_t data_bits,
                std::uint16_t stop_bits) override;
  bool open(const char* port) override;
  int receive_count() override { return is_open ? static_cast<int>(incoming.size()) : 0; }
  int read_byte() override;
  // Waits in steps of 100 ms on the clock (when one is given) until bytes
  // are waiting, so bytes a test delivers on a sleep are seen as they would be.
  bool wait_input(std::uint32_t timeout_ms) override;
  SerialSent write(const char* bytes, std::size_t count) override {
    const std::size_t taken = count < accept_limit ? count : accept_limit;
    sent.append(bytes, taken);
    if (taken < count) ++lost;
    return SerialSent{taken, false};
  }
  std::uint32_t transmits_lost() const override { return lost; }
  void close() override {
    is_open = false;
    ++closes;
  }
  void listen(SerialListener* to) override { listener = to; }
  // The device fails as a held port does: it is let go and told as lost.
  void lose(const char* text) {
    is_open = false;
    if (listener != nullptr) listener->port_lost(text);
  }

  bool present = true;       // the device exists
  int configure_result = 0;  // what configure answers when present
  bool is_open = false;
  int opens = 0;
  int closes = 0;
  std::vector<std::string> configured;  // "COM2 9600 N 8 1"
  std::deque<char> incoming;            // bytes waiting to be received
  std::string sent;                     // bytes written
  std::size_t accept_limit = SIZE_MAX;  // bytes a write takes; the rest is dropped
  std::uint32_t lost = 0;               // writes that dropped bytes
  FakeClock* clock = nullptr;           // what wait_input sleeps on
  int waits = 0;
  SerialListener* listener = nullptr;
};

// A fresh interpreter on fakes.
struct Rig {
  Rig();
  // Loads a script image and makes it the current script.
  void load(const std::string& script);
  // Runs the loop from the read position to the end of the run.
  int run();
  // Puts one line into the command buffer, as the loop would.
  void set_line(const std::string& line);

  FakeConsole console;
  FakeKeyboard keyboard;
  MemoryFiles files;
  FakeClock clock;
  FakeSpeaker speaker{clock};
  FakeSerial serial;
  Platform platform{console, keyboard, files, clock, speaker, serial};
  Interpreter st{platform};
  // What the program installs: the diagnostics of a run's end, and the
  // trace once trace() is called.
  std::optional<RunObservers> observers{std::in_place, nullptr, nullptr, false};
  // Traces the run on the console's diagnostics, as --trace does.
  void trace();
  // Calls `on_line` with the start of every line that runs, as a trace
  // would be called.
  void watch_lines(std::function<void(std::size_t)> on_line);

 private:
  struct LineWatcher final : RunEvents {
    std::function<void(std::size_t)> on_line;
    RunEvents* rest = nullptr;  // gets the run's end
    void line_runs(Interpreter&, std::size_t start) override { on_line(start); }
    void run_ending(Interpreter& state, const Outcome& outcome) override { rest->run_ending(state, outcome); }
  };
  LineWatcher watcher_;
};

}  // namespace zqt::testing
