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

LoggedSerial::~LoggedSerial() { flush_received(); }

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
  open_ = serial_.open(port);
  if (open_) {
    log_.eventf("port %s opened %s", port, serial_.device());
  } else {
    failed("open");
  }
  return open_;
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

void LoggedSerial::write(const char* bytes, std::size_t count) {
  log_.event("tx " + port_ + " \"" + c_escaped(std::string_view(bytes, count)) + "\"");
  serial_.write(bytes, count);
}

void LoggedSerial::close() {
  flush_received();
  serial_.close();
  if (open_) log_.eventf("port %s closed", port_.c_str());
  open_ = false;
}

void LoggedSerial::flush_received() {
  if (received_.empty()) return;
  log_.event("rx " + port_ + " \"" + c_escaped(received_) + "\"");
  received_.clear();
}

}  // namespace zqt
