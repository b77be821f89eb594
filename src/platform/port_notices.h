// Notices about the serial port, for every kind of port: "COM2 (WHERE):
// WHAT: REASON", where WHERE is the device path or the network address.
#pragma once

#include <cstddef>
#include <string>

#include "platform/platform.h"

namespace zqt {

class PortNotices {
 public:
  // Notices go through `console`'s notice channel; without one they are
  // written to standard error in the same form.
  explicit PortNotices(Console* console) : console_(console) {}

  // Tells a notice, unless it repeats the previous one word for word (a
  // script that polls a missing port would otherwise fill the operator's
  // screen). `err` 0 adds no reason.
  void tell(const char* port, const char* where, const char* what, int err = 0);
  // Tells that the held port failed and was let go: always told (after it
  // a new failure is worth telling), to the listener as a loss.
  void lost(const char* port, const char* where, const char* what, int err = 0);
  // Tells advice that follows a notice, as a notice of its own that does
  // not count as the latest one.
  void advise(const char* port, const char* where, const char* advice);
  // Also tells every notice to `listener` (nullptr: no one).
  void listen(SerialListener* listener) { listener_ = listener; }
  // After a success the same failure is worth telling again.
  void forget() { last_.clear(); }
  // The latest notice, told or not ("" before the first).
  const char* latest() const { return latest_.c_str(); }

 private:
  static constexpr std::size_t kSize = 4096 + 512;
  void say(const char* text, bool lost = false);  // on the console (or standard error) and to the listener
  static void compose(char (&text)[kSize], const char* port, const char* where, const char* what, int err);
  Console* console_;
  SerialListener* listener_ = nullptr;
  // Empty until the first notice: a run that never tells one touches no
  // memory for them.
  std::string last_;
  std::string latest_;
};

}  // namespace zqt
