// The operating-system services the interpreter uses, as small abstract
// interfaces: one POSIX implementation runs the program, fakes stand in for
// them in tests.
#pragma once

#include <cstddef>
#include <cstdint>

namespace zqt {

// Console output. Bytes are buffered until flush().
class Console {
 public:
  virtual ~Console() = default;
  virtual void write(const char* bytes, std::size_t count) = 0;
  virtual void flush() = 0;
  // A notice of the program's own, never mixed into the script's output.
  virtual void notice(const char* text) = 0;
  // One diagnostic line ("SCRIPT:LINE: error: TEXT"), written as it is on
  // standard error after the script's output so far.
  virtual void diagnostic(const char* line) = 0;
  // Whether diagnostics land on the screen the script's output goes to (then
  // they wait until the screen is done with).
  virtual bool diagnostics_on_screen() { return false; }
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

// Plain files addressed by handle. A handle is >= 0; -1 means none.
// Every call that fails leaves the reason in last_error().
class Files {
 public:
  using Handle = int;
  static constexpr Handle kNoHandle = -1;
  virtual ~Files() = default;
  // Opens an existing file for reading; kNoHandle when that fails. A pipe or
  // a FIFO opens too (read it with read()).
  virtual Handle open_existing(const char* path) = 0;
  // Creates a file, or empties an existing one, for writing; kNoHandle when
  // that fails.
  virtual Handle create_empty(const char* path) = 0;
  // Opens a regular file for reading and writing, creating it when missing.
  // `created` tells which happened. kNoHandle when neither works, and for
  // anything but a regular file (a directory, a FIFO, a device, a dangling
  // symbolic link, a link planted in a shared directory by another user).
  virtual Handle open_or_create(const char* path, bool& created) = 0;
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
  // Removes a file by name; false when that fails.
  virtual bool remove(const char* path) = 0;
  virtual void close(Handle handle) = 0;
  // Why the last failed call failed ("No space left on device").
  virtual const char* last_error() const = 0;
};

class Clock {
 public:
  virtual ~Clock() = default;
  // Does nothing else for `milliseconds`.
  virtual void sleep_ms(std::uint32_t milliseconds) = 0;
  // Milliseconds on a clock that never goes back (for time stamps).
  virtual std::uint64_t monotonic_ms() = 0;
};

class Speaker {
 public:
  virtual ~Speaker() = default;
  // Sounds a tone and returns when it has ended.
  virtual void beep(std::uint32_t frequency_hz, std::uint32_t duration_ms) = 0;
};

// The serial port. One port is open at a time, for the length of one
// command. Which kind of port it is (a device, a network connection, the
// simulator) is the implementation's business: a network connection, for
// one, stays made across close() so no reply between two commands is lost.
class Serial {
 public:
  virtual ~Serial() = default;
  // Opens the port exclusively, applies the line settings, closes it again.
  // 0 when every step worked, 1 when any step failed (the port is then
  // closed again as well).
  virtual int configure(const char* port, std::uint32_t bitrate, char parity, std::uint16_t data_bits,
                        std::uint16_t stop_bits) = 0;
  // Opens the port for use with shared access; false when not available.
  virtual bool open(const char* port) = 0;
  // Number of received bytes waiting; 0 when none or on any error.
  virtual int receive_count() = 0;
  // Reads one waiting byte; -1 when none could be read.
  virtual int read_byte() = 0;
  // Sends the bytes, giving up on what has not gone out within the port's
  // write time-out; what is given up is told on stderr.
  virtual void write(const char* bytes, std::size_t count) = 0;
  virtual void close() = 0;
  // The device the port name stood for at the last configure or open ("" when
  // unknown), and why the last step that failed did so ("" when none did).
  virtual const char* device() const { return ""; }
  virtual const char* failure() const { return ""; }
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
