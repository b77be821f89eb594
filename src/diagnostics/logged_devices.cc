#include "diagnostics/logged_devices.h"

namespace zqt {

int LoggedKeyboard::get_key() {
  int key = keyboard_.get_key();
  if (key == kInputEnded) {
    extended_ = false;
    log_.event("key: input ended");
  } else if (extended_) {
    extended_ = false;
    log_.event("key " + extended_key_label(key));
  } else if (key == 0) {
    extended_ = true;  // named when its scan code comes
  } else {
    log_.event("key " + key_name(key));
  }
  return key;
}

LoggedSerial::~LoggedSerial() {
  flush_received();
  serial_.listen(nullptr);
}

void LoggedSerial::failed(const char* step) {
  const char* why = serial_.failure();
  log_.eventf("port %s %s failed%s%s", port_.c_str(), step, *why != '\0' ? ": " : "", why);
}

int LoggedSerial::configure(const char* port, std::uint32_t bitrate, char parity, std::uint16_t data_bits,
                            std::uint16_t stop_bits) {
  port_ = port;
  int result = serial_.configure(port, bitrate, parity, data_bits, stop_bits);
  if (result != 0) failed("configure");
  return result;
}

bool LoggedSerial::open(const char* port) {
  port_ = port;
  const bool held = serial_.open(port);
  if (held && !open_) log_.eventf("port %s opened %s", port, serial_.device());
  if (!held) failed("open");
  open_ = held;
  return held;
}

int LoggedSerial::receive_count() {
  int count = serial_.receive_count();
  if (count <= 0) flush_received();  // what arrived together is one event
  return count;
}

int LoggedSerial::read_byte() {
  int byte = serial_.read_byte();
  if (byte >= 0) {
    received_.push_back(static_cast<char>(byte));
  } else {
    flush_received();
    log_.eventf("rx %s: read failed", port_.c_str());
  }
  return byte;
}

bool LoggedSerial::wait_input(std::uint32_t timeout_ms) {
  flush_received();  // what arrives after a wait is another run of bytes
  return serial_.wait_input(timeout_ms);
}

SerialSent LoggedSerial::write(const char* bytes, std::size_t count) {
  const SerialSent sent = serial_.write(bytes, count);
  // Only what went out is logged as sent.
  const std::string_view all(bytes, count);
  if (sent.bytes > 0 || count == 0)
    log_.event("tx " + port_ + " \"" + c_escaped(all.substr(0, sent.bytes)) + "\"");
  if (sent.bytes < count) {
    const char* why = serial_.failure();
    log_.event("tx " + port_ + (sent.failed ? " failed, not sent: \"" : " dropped, not taken in time: \"") +
               c_escaped(all.substr(sent.bytes)) + "\"" +
               (*why != '\0' ? std::string(" (") + why + ")" : ""));
  }
  return sent;
}

void LoggedSerial::close() {
  flush_received();
  serial_.close();
}

void LoggedSerial::release() {
  flush_received();
  serial_.release();
  if (open_) log_.eventf("port %s closed", port_.c_str());
  open_ = false;
}

void LoggedSerial::port_notice(const char* text) {
  flush_received();
  log_.eventf("port notice: %s", text);
}

void LoggedSerial::transmit_lost(std::size_t bytes, const char* why) {
  flush_received();
  log_.eventf("tx %s failed after it went out: %zu bytes may not have reached the device (%s)", port_.c_str(),
              bytes, why);
}

void LoggedSerial::flush_received() {
  if (received_.empty()) return;
  log_.event("rx " + port_ + " \"" + c_escaped(received_) + "\"");
  received_.clear();
}

}  // namespace zqt
