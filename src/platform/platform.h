// The operating-system services the interpreter uses, as small abstract
// interfaces: one POSIX implementation runs the program, fakes stand in for
// them in tests.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/event_wait.h"

namespace zqt {

// Console output. Bytes are buffered until flush().
class Console {
 public:
  virtual ~Console() = default;
  virtual void write(const char* bytes, std::size_t count) = 0;
  virtual void flush() = 0;
  // Makes what was written visible where someone watches it as it happens (a
  // terminal); elsewhere the bytes may wait for the next flush().
  virtual void present() { flush(); }
  // A notice of the program's own, never mixed into the script's output.
  virtual void notice(const char* text) = 0;
  // One diagnostic line ("SCRIPT:LINE: error: TEXT"), written as it is on
  // standard error after the script's output so far.
  virtual void diagnostic(const char* line) = 0;
  // Whether diagnostics land on the screen the script's output goes to (then
  // they wait until the screen is done with).
  virtual bool diagnostics_on_screen() { return false; }
  // Whether the script's output could not be written (for a reason other
  // than a reader that went away); told on standard error when it happened.
  virtual bool failed() const { return false; }
};

// Keystrokes, one byte at a time, without echo. An extended key (function
// key, arrow...) arrives as two reads: 0, then its PC scan code.
class Keyboard {
 public:
  static constexpr int kInputEnded = -1;
  virtual ~Keyboard() = default;
  // Waits for the next keystroke byte; kInputEnded once input has ended.
  virtual int get_key() = 0;
  // True when get_key() would not wait (a byte is there, or input ended).
  virtual bool key_waiting() = 0;
};

// Which file a name or a handle stands for: two names of one file have the
// same identity.
struct FileId {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  bool operator==(const FileId&) const = default;
};

// What open_append() opened.
struct AppendTarget {
  FileId id;
  bool regular = false;   // a regular file (else a FIFO, a pipe, a terminal, a device)
  bool created = false;   // the open created it
  bool readable = false;  // read_at() works on the handle
  std::int64_t size = 0;  // bytes in it at the open
};

// Plain files addressed by handle. A handle is >= 0; -1 means none.
// Every call that fails leaves the reason in last_error().
class Files {
 public:
  using Handle = int;
  static constexpr Handle kNoHandle = -1;
  virtual ~Files() = default;
  // Opens an existing file for reading; kNoHandle when that fails, and for
  // a directory or a device. A pipe or a FIFO opens too, once a program
  // writes to it (read it with read()); one that stays empty fails after a
  // bounded wait.
  virtual Handle open_existing(const char* path) = 0;
  // Opens a file to append to, creating a regular file when the name is
  // free. A FIFO, a pipe, a terminal or a device opens without waiting (a
  // FIFO that nobody reads fails at once). Symbolic links, and regular files
  // in a shared sticky directory, under the rule of open_or_create().
  virtual Handle open_append(const char* path, AppendTarget& target) = 0;
  // Writes all `count` bytes at the end of the file in as few writes as it
  // takes, waiting a bounded time while a pipe or a terminal takes no more:
  // `count`, or -1.
  virtual std::int64_t append(Handle handle, const void* bytes, std::size_t count) = 0;
  // Empties a regular file; false when that fails.
  virtual bool truncate(Handle handle) = 0;
  // Opens a regular file for reading and writing, creating it when missing.
  // `created` tells which happened. kNoHandle when neither works, and for
  // anything but a regular file (a directory, a FIFO, a device, a dangling
  // symbolic link, a link planted in a shared directory by another user, a
  // file there of another user).
  virtual Handle open_or_create(const char* path, bool& created) = 0;
  // The identity of the file a name stands for (links followed), or of an
  // open file; false when it cannot be had.
  virtual bool identify(const char* path, FileId& id) = 0;
  virtual bool identify(Handle handle, FileId& id) = 0;
  // Size in bytes; -1 on failure.
  virtual std::int64_t size(Handle handle) = 0;
  // Positioned read: the byte count (short only at the end of the file), or -1.
  virtual std::int64_t read_at(Handle handle, void* buffer, std::size_t count, std::uint64_t offset) = 0;
  // Positioned write of all `count` bytes: `count`, or -1 when not all of
  // them could be written.
  virtual std::int64_t write_at(Handle handle, const void* bytes, std::size_t count,
                                std::uint64_t offset) = 0;
  // Reads on from the current position (for files that cannot seek): the
  // byte count, 0 at the end, or -1.
  virtual std::int64_t read(Handle handle, void* buffer, std::size_t count) = 0;
  // Makes a new, empty file `bytes` long, all zero bytes, with its space
  // taken from the file system at once; false when it cannot hold them.
  virtual bool reserve(Handle handle, std::uint64_t bytes) = 0;
  // Takes the space for an existing file to grow to `size` bytes from the
  // file system at once (what it holds stays); false when it cannot hold
  // them. Nothing when it is that long already.
  virtual bool extend(Handle handle, std::uint64_t size) = 0;
  // Puts what was written to the file on the disk (its data and its size);
  // false when that fails.
  virtual bool sync(Handle handle) = 0;
  // Puts a new name in the directory that holds `path` on the disk.
  virtual bool sync_directory_of(const char* path) = 0;
  // Removes a file by name; false when that fails.
  virtual bool remove(const char* path) = 0;
  virtual void close(Handle handle) = 0;
  // Why the last failed call failed ("No space left on device").
  virtual const char* last_error() const = 0;
};

// Time, and the one wait of the program (event_wait.h): every wait, for a
// descriptor or for time alone, goes through wait_until(), with its
// deadline on monotonic_ms()'s clock. The fake clock of the tests lets the
// time pass at once, so timing tests take no real time.
class Clock {
 public:
  virtual ~Clock() = default;
  // Milliseconds on a clock that never goes back (for time stamps and
  // deadlines).
  virtual std::uint64_t monotonic_ms() = 0;
  // Milliseconds since 1970-01-01 UTC, for time stamps people read; 0 where
  // there is no calendar clock (the test fakes).
  virtual std::int64_t wall_clock_ms() { return 0; }

  // Waits until one of `sources` is ready (their `ready` filled), until
  // `deadline_ms` or until a stop is asked for, whichever comes first; the
  // number of sources ready (0: the time is up or a stop). Once the deadline
  // has passed it returns 0 at once, however ready a source is. The screen's
  // output is written out first, so what a script printed is seen while
  // it waits.
  int wait_until(WaitSource* sources, std::size_t count, std::uint64_t deadline_ms,
                 OnStop on_stop = OnStop::kEnd) {
    if (screen_ != nullptr && !showing_) {
      showing_ = true;  // writing the screen out may itself wait here
      screen_->flush();
      showing_ = false;
    }
    return wait_for_sources(sources, count, deadline_ms, on_stop);
  }
  // Waits for one descriptor: the events that happened to it (0: the time is
  // up or a stop).
  short wait_for(int fd, short events, std::uint64_t deadline_ms, OnStop on_stop = OnStop::kEnd) {
    WaitSource source{fd, events, 0};
    (void)wait_until(&source, 1, deadline_ms, on_stop);
    return source.ready;
  }
  // Does nothing else for `milliseconds` (a stop ends it early).
  void sleep_ms(std::uint32_t milliseconds) { (void)wait_until(nullptr, 0, monotonic_ms() + milliseconds); }
  void sleep_until(std::uint64_t deadline_ms) { (void)wait_until(nullptr, 0, deadline_ms); }
  // The screen whose output is written out before every wait (nullptr: none).
  void show_before_waits(Console* screen) { screen_ = screen; }

 protected:
  // The wait itself, without the screen.
  virtual int wait_for_sources(WaitSource* sources, std::size_t count, std::uint64_t deadline_ms,
                               OnStop on_stop) = 0;

 private:
  Console* screen_ = nullptr;
  bool showing_ = false;
};

class Speaker {
 public:
  virtual ~Speaker() = default;
  // Sounds a tone and returns when it has ended.
  virtual void beep(std::uint32_t frequency_hz, std::uint32_t duration_ms) = 0;
};

// What became of one transmit: how many bytes went out, and whether the
// rest failed (the port or the connection is gone) or was dropped (the far
// end did not take it in time).
struct SerialSent {
  std::size_t bytes = 0;
  bool failed = false;
};

// Told by a port as things happen to it, for the transcript.
class SerialListener {
 public:
  virtual ~SerialListener() = default;
  // A notice of the port's (also written on standard error).
  virtual void port_notice(const char* text) = 0;
  // The held port failed (hung up, went away, the connection closed): it
  // was let go and is opened again at the next command. `text` is the
  // notice, as on standard error.
  virtual void port_lost(const char* text) { port_notice(text); }
  // Bytes that a transmit handed over earlier did not reach the far end
  // after all (the connection was reset behind them).
  virtual void transmit_lost(std::size_t bytes, const char* why) = 0;
};

// The serial port. It is taken on its first use and held until the run
// ends (release()): the descriptor, the line settings and the lock stay, so
// nothing the device sends between two commands is lost and no other
// program takes the port in between. Which kind of port it is (a device, a
// network connection, the simulator) is the implementation's business.
class Serial {
 public:
  virtual ~Serial() = default;
  // Takes the port if it is not held yet and applies the line settings
  // (only when they differ from those applied before). 0 when every step
  // worked, 1 when any step failed.
  virtual int configure(const char* port, std::uint32_t bitrate, char parity, std::uint16_t data_bits,
                        std::uint16_t stop_bits) = 0;
  // Takes the port for a command if it is not held yet; false when not
  // available.
  virtual bool open(const char* port) = 0;
  // Number of received bytes waiting; 0 when none or on any error.
  virtual int receive_count() = 0;
  // Reads one waiting byte; -1 when none could be read.
  virtual int read_byte() = 0;
  // Waits until received bytes are waiting, at most `timeout_ms`, ending
  // early on a stop request; true when bytes are waiting.
  virtual bool wait_input(std::uint32_t timeout_ms) = 0;
  // Sends the bytes, giving up on what has not gone out within the port's
  // write time-out; what is given up is told on stderr.
  virtual SerialSent write(const char* bytes, std::size_t count) = 0;
  // The command is done with the port; the port stays held.
  virtual void close() = 0;
  // The run is done with the port: what was sent is given its time to go
  // out, then the port is let go.
  virtual void release() {}
  // The device the port name stood for at the last configure or open ("" when
  // unknown), and why the last step that failed did so ("" when none did).
  virtual const char* device() const { return ""; }
  virtual const char* failure() const { return ""; }
  // The last open failed because another program holds the port.
  virtual bool held_elsewhere() const { return false; }
  // Transmits of this run that did not reach the far end in full.
  virtual std::uint32_t transmits_lost() const { return 0; }
  // Where the port tells what happens to it (nullptr: nowhere).
  virtual void listen(SerialListener* listener) { (void)listener; }
};

// The services handed to the interpreter.
struct Platform {
  Console& console;
  Keyboard& keyboard;
  Files& files;
  Clock& clock;
  Speaker& speaker;
  Serial& serial;
};

}  // namespace zqt
