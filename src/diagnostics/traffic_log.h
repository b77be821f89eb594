// What passed between the run and its keyboard and port, for a transcript:
// the logged devices (logged_devices.h) tell it, a transcript writes it in
// its own form.
#pragma once

#include <cstddef>
#include <string_view>

namespace zqt {

class TrafficLog {
 public:
  virtual ~TrafficLog() = default;
  // A key read, by name ("Enter", "F1", "\"a\""); `ended` when input ended.
  virtual void key(std::string_view name, bool ended) = 0;
  // Bytes sent to the port, and bytes received (one call for each run of
  // bytes that arrived together).
  virtual void sent(std::string_view port, std::string_view bytes) = 0;
  virtual void received(std::string_view port, std::string_view bytes) = 0;
  // The port opened (on `device`) or closed.
  virtual void port_opened(std::string_view port, std::string_view device) = 0;
  virtual void port_closed(std::string_view port) = 0;
  // A step ("configure", "open", "read") failed, with the reason ("" when none
  // is known).
  virtual void port_failed(std::string_view port, std::string_view step, std::string_view reason) = 0;
  // Bytes of a transmit that did not go out: dropped (not taken in time) or
  // failed, with the reason ("" when none is known).
  virtual void not_sent(std::string_view port, std::string_view bytes, bool failed,
                        std::string_view reason) = 0;
  // `bytes` that went out may not have reached the device (the far end reset
  // the connection behind them).
  virtual void lost_after_sending(std::string_view port, std::size_t bytes, std::string_view reason) = 0;
  // A notice of the port's own (a reconnection, a far end's answer).
  virtual void port_notice(std::string_view text) = 0;
  // The held port failed and was let go; `text` is its notice.
  virtual void port_lost(std::string_view port, std::string_view text) = 0;
};

}  // namespace zqt
