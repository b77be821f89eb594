// Keyboard and serial port stand-ins that pass everything through to the
// real ones and write what passed to the transcript. They are put in place
// only when a transcript is asked for, so a plain run never pays for them.
#pragma once

#include <string>

#include "diagnostics/traffic_log.h"
#include "diagnostics/transcript.h"
#include "platform/platform.h"

namespace zqt {

// The traffic as lines of the text transcript.
class TextTraffic final : public TrafficLog {
 public:
  explicit TextTraffic(Transcript& log) : log_(log) {}
  void key(std::string_view name, bool ended) override;
  void sent(std::string_view port, std::string_view bytes) override;
  void received(std::string_view port, std::string_view bytes) override;
  void port_opened(std::string_view port, std::string_view device) override;
  void port_closed(std::string_view port) override;
  void port_failed(std::string_view port, std::string_view step, std::string_view reason) override;
  void not_sent(std::string_view port, std::string_view bytes, bool failed, std::string_view reason) override;
  void lost_after_sending(std::string_view port, std::size_t bytes, std::string_view reason) override;
  void port_notice(std::string_view text) override;
  void port_lost(std::string_view port, std::string_view text) override;

 private:
  Transcript& log_;
};

// Each key read, by name ("Enter", "F1", "\"a\"", "input ended").
class LoggedKeyboard final : public Keyboard {
 public:
  LoggedKeyboard(Keyboard& keyboard, TrafficLog& log) : keyboard_(keyboard), log_(log) {}
  int get_key() override;
  bool key_waiting() override { return keyboard_.key_waiting(); }

 private:
  Keyboard& keyboard_;
  TrafficLog& log_;
  bool extended_ = false;  // the next read is an extended key's scan code
};

// Bytes sent ("tx"), dropped ("tx ... dropped") or not sent ("tx ... failed",
// also when the far end reset the connection behind a transmit), bytes
// received ("rx", one event for each run of bytes that arrived together),
// the port taken, let go or failed, and the port's notices.
class LoggedSerial final : public Serial, private SerialListener {
 public:
  LoggedSerial(Serial& serial, TrafficLog& log) : serial_(serial), log_(log) { serial_.listen(this); }
  ~LoggedSerial() override;
  int configure(const char* port, std::uint32_t bitrate, char parity, std::uint16_t data_bits,
                std::uint16_t stop_bits) override;
  bool open(const char* port) override;
  int receive_count() override;
  int read_byte() override;
  bool wait_input(std::uint32_t timeout_ms) override;
  SerialSent write(const char* bytes, std::size_t count) override;
  void close() override;
  void release() override;
  const char* device() const override { return serial_.device(); }
  const char* failure() const override { return serial_.failure(); }
  bool held_elsewhere() const override { return serial_.held_elsewhere(); }
  std::uint32_t transmits_lost() const override { return serial_.transmits_lost(); }

 private:
  void flush_received();
  void failed(const char* step);
  void port_notice(const char* text) override;
  void port_lost(const char* text) override;
  void transmit_lost(std::size_t bytes, const char* why) override;

  Serial& serial_;
  TrafficLog& log_;
  std::string port_;      // the port name of the held port
  bool open_ = false;     // the port is held
  std::string received_;  // bytes received and not yet written out
};

}  // namespace zqt
