// Keyboard and serial port stand-ins that pass everything through to the
// real ones and write what passed to the transcript. They are put in place
// only when a transcript is asked for, so a plain run never pays for them.
#pragma once

#include <string>

#include "diagnostics/transcript.h"
#include "platform/platform.h"

namespace zqt {

// Each key read, by name ("Enter", "F1", "\"a\"", "input ended").
class LoggedKeyboard final : public Keyboard {
 public:
  LoggedKeyboard(Keyboard& keyboard, Transcript& log) : keyboard_(keyboard), log_(log) {}
  int get_key() override;
  bool key_waiting() override { return keyboard_.key_waiting(); }

 private:
  Keyboard& keyboard_;
  Transcript& log_;
  bool extended_ = false;  // the next read is an extended key's scan code
};

// Bytes sent ("tx"), bytes received ("rx", one event for each run of bytes
// that arrived together), and the port opened, closed or failed.
class LoggedSerial final : public Serial {
 public:
  LoggedSerial(Serial& serial, Transcript& log) : serial_(serial), log_(log) {}
  ~LoggedSerial() override;
  int configure(const char* port, std::uint32_t bitrate, char parity, std::uint16_t data_bits,
                std::uint16_t stop_bits) override;
  bool open(const char* port) override;
  int receive_count() override;
  int read_byte() override;
  void write(const char* bytes, std::size_t count) override;
  void close() override;
  const char* device() const override { return serial_.device(); }
  const char* failure() const override { return serial_.failure(); }

 private:
  void flush_received();
  void failed(const char* step);

  Serial& serial_;
  Transcript& log_;
  std::string port_;  // the port name of the open port
  bool open_ = false;
  std::string received_;  // bytes received and not yet written out
};

}  // namespace zqt
