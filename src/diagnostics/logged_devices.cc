/*
 * Forwards keyboard and serial calls to the real devices and reports what passed to a TrafficLog;
 * TextTraffic turns those reports into lines of the text transcript. LoggedSerial gathers received
 * bytes in received_ and writes them as one event when a pause, a failure or a port event ends the
 * run of bytes. It also registers itself as the port's listener, so notices and losses reach the
 * log.
 */
#include "diagnostics/logged_devices.h"

namespace zqt {

void TextTraffic::key(std::string_view name, bool ended) {
  log_.event(ended ? std::string("key: input ended") : "key " + std::string(name));
}

void TextTraffic::sent(std::string_view port, std::string_view bytes) {
  log_.event("tx " + std::string(port) + " \"" + c_escaped(bytes) + "\"");
}

void TextTraffic::received(std::string_view port, std::string_view bytes) {
  log_.event("rx " + std::string(port) + " \"" + c_escaped(bytes) + "\"");
}

void TextTraffic::port_opened(std::string_view port, std::string_view device) {
  log_.event("port " + std::string(port) + " opened " + std::string(device));
}

void TextTraffic::port_closed(std::string_view port) { log_.event("port " + std::string(port) + " closed"); }

void TextTraffic::port_failed(std::string_view port, std::string_view step, std::string_view reason) {
  // A read failure is worded as receive traffic, and its reason is not written.
  if (step == "read") {
    log_.event("rx " + std::string(port) + ": read failed");
    return;
  }
  std::string text = "port " + std::string(port) + " " + std::string(step) + " failed";
  if (!reason.empty()) text += ": " + std::string(reason);
  log_.event(text);
}

void TextTraffic::not_sent(std::string_view port, std::string_view bytes, bool failed,
                           std::string_view reason) {
  log_.event("tx " + std::string(port) +
             (failed ? " failed, not sent: \"" : " dropped, not taken in time: \"") + c_escaped(bytes) +
             "\"" + (!reason.empty() ? " (" + std::string(reason) + ")" : ""));
}

void TextTraffic::lost_after_sending(std::string_view port, std::size_t bytes, std::string_view reason) {
  log_.event("tx " + std::string(port) + " failed after it went out: " + std::to_string(bytes) +
             " bytes may not have reached the device (" + std::string(reason) + ")");
}

void TextTraffic::port_notice(std::string_view text) { log_.event("port notice: " + std::string(text)); }

void TextTraffic::port_lost(std::string_view port, std::string_view text) {
  log_.event("port " + std::string(port) + " lost: " + std::string(text));
}

// An extended key arrives as two reads, 0 and then a scan code. The 0 only sets extended_, and the
// next read is logged under the extended key's label, so 0 followed by 59 makes one event. The
// caller still gets both values unchanged.
int LoggedKeyboard::get_key() {
  int key = keyboard_.get_key();
  if (key == kInputEnded) {
    // Input can end right after the 0, so the pending state is dropped here too.
    extended_ = false;
    log_.key("", true);
  } else if (extended_) {
    extended_ = false;
    log_.key(extended_key_label(key), false);
  } else if (key == 0) {
    extended_ = true;  // named when its scan code comes
  } else {
    log_.key(key_name(key), false);
  }
  return key;
}

// Writes out the remaining bytes first, then unregisters, because serial_ is only referenced and
// can outlive this object.
LoggedSerial::~LoggedSerial() {
  flush_received();
  serial_.listen(nullptr);
}

// Takes the reason from the port's current failure text, so it has to be called straight after the
// step that failed.
void LoggedSerial::failed(const char* step) { log_.port_failed(port_, step, serial_.failure()); }

int LoggedSerial::configure(const char* port, std::uint32_t bitrate, char parity, std::uint16_t data_bits,
                            std::uint16_t stop_bits) {
  // Set before the call so that a failure is logged under the new name.
  port_ = port;
  int result = serial_.configure(port, bitrate, parity, data_bits, stop_bits);
  if (result != 0) failed("configure");
  return result;
}

bool LoggedSerial::open(const char* port) {
  port_ = port;
  const bool held = serial_.open(port);
  // Logged only on the change from not held to held; opening a port that is already held adds no
  // event.
  if (held && !open_) log_.port_opened(port_, serial_.device());
  if (!held) failed("open");
  open_ = held;
  return held;
}

int LoggedSerial::receive_count() {
  int count = serial_.receive_count();
  if (count <= 0) flush_received();  // what arrived together is one event
  return count;
}

// Bytes are only collected here. On a failure they are written first, so the log shows them before
// the failed read.
int LoggedSerial::read_byte() {
  int byte = serial_.read_byte();
  if (byte >= 0) {
    received_.push_back(static_cast<char>(byte));
  } else {
    flush_received();
    log_.port_failed(port_, "read", "");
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
  // If 6 of 10 bytes went out, 6 are logged as sent and the other 4 as not sent. An empty write
  // still leaves an event with no bytes.
  if (sent.bytes > 0 || count == 0) log_.sent(port_, all.substr(0, sent.bytes));
  if (sent.bytes < count) log_.not_sent(port_, all.substr(sent.bytes), sent.failed, serial_.failure());
  return sent;
}

// Leaves open_ set and logs no closing, so a following open() that succeeds is not logged as a new
// one; release() is what ends the hold in the log.
void LoggedSerial::close() {
  flush_received();
  serial_.close();
}

void LoggedSerial::release() {
  flush_received();
  serial_.release();
  if (open_) log_.port_closed(port_);
  open_ = false;
}

// This and the two callbacks below write pending bytes first, to keep the log in the order things
// happened.
void LoggedSerial::port_notice(const char* text) {
  flush_received();
  log_.port_notice(text);
}

void LoggedSerial::port_lost(const char* text) {
  flush_received();
  log_.port_lost(port_, text);
  open_ = false;  // the next open takes it again
}

void LoggedSerial::transmit_lost(std::size_t bytes, const char* why) {
  flush_received();
  log_.lost_after_sending(port_, bytes, why);
}

// Does nothing when no bytes are pending, so callers may call it freely without creating empty
// events.
void LoggedSerial::flush_received() {
  if (received_.empty()) return;
  log_.received(port_, received_);
  received_.clear();
}

}  // namespace zqt
