#include "platform/net_serial.h"

#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <string>

#include "platform/host_lookup.h"
#include "platform/line_option.h"
#include "platform/port_notices.h"
#include "platform/reopen_pacing.h"
#include "platform/stop_request.h"
#include "platform/telnet_codec.h"

namespace zqt {
namespace {

// A host name is given 3 s to be looked up (an address needs no lookup),
// a connection 3 s to be made, the far end 3 s to answer the line
// settings, and a write 0.21 s to go out, as on a device.
constexpr int kLookupTimeoutMs = 3000;
constexpr int kConnectTimeoutMs = 3000;
constexpr int kAnswerTimeoutMs = 3000;
constexpr int kWriteTimeoutMs = 210;
// At the end of the run the last bytes sent get 0.5 s to go out, then the
// far end has 1 s to close its side.
constexpr int kSettleMs = 500;
constexpr int kCloseTimeoutMs = 1000;
// A far end that closes a new RFC 2217 connection before it has answered the
// line settings did not take it on (ser2net does so, after a line of text,
// while the device is still held by a connection that is closing). It is
// asked again after a pause that grows from 50 ms to 400 ms, for 5 s in all.
constexpr int kRefusedRetryMs = 5000;
constexpr int kFirstRetryPauseMs = 50;
constexpr int kLongestRetryPauseMs = 400;
// What of the text a refusing far end sends goes into the notice.
constexpr std::size_t kRefusalTextLimit = 120;
// Received bytes no receive has taken yet; beyond this the far end is held
// back by TCP itself.
constexpr std::size_t kInputLimit = 65536;
// Bytes read from the connection in one step, data and telnet commands
// alike: a far end that streams commands without data cannot keep a wait
// from looking at its deadline or a stop.
constexpr std::size_t kStepLimit = 16384;

// The first line of `text`, printable, at most kRefusalTextLimit characters.
std::string first_line_of(const std::string& text) {
  std::string line;
  for (char c : text) {
    if (c == '\r' || c == '\n') {
      if (line.empty()) continue;
      break;
    }
    if (line.size() == kRefusalTextLimit) break;
    line += c >= ' ' && c <= '~' ? c : '?';
  }
  return line;
}

bool same_settings(const LineSettings& a, const LineSettings& b) {
  return a.bitrate == b.bitrate && a.parity == b.parity && a.data_bits == b.data_bits &&
         a.stop_bits == b.stop_bits && a.flow == b.flow;
}

class NetSerial final : public Serial {
 public:
  NetSerial(const PortSpec& spec, const LineSettings* line, const PortWaiting& waiting, Console& console,
            Clock& clock)
      : spec_(spec),
        waiting_(waiting),
        clock_(clock),
        telnet_(spec.kind == PortKind::kRfc2217),
        line_given_(line != nullptr),
        line_(line != nullptr ? *line : LineSettings{}),
        notices_(&console),
        where_((telnet_ ? "rfc2217:" : "tcp:") + network_address_text(spec)),
        wanted_(line_) {
    in_.reserve(kInputLimit);
  }
  ~NetSerial() override { finish(); }

  int configure(const char* port, std::uint32_t bitrate, char parity, std::uint16_t data_bits,
                std::uint16_t stop_bits) override;
  bool open(const char* port) override;
  int receive_count() override;
  int read_byte() override;
  bool wait_input(std::uint32_t timeout_ms) override;
  SerialSent write(const char* bytes, std::size_t count) override;
  // The connection stays open for the whole run.
  void close() override {}
  void release() override { finish(); }
  const char* device() const override { return where_.c_str(); }
  const char* failure() const override { return notices_.latest(); }
  std::uint32_t transmits_lost() const override { return transmits_lost_; }
  void listen(SerialListener* listener) override {
    listener_ = listener;
    notices_.listen(listener);
  }

 private:
  std::uint64_t now() { return clock_.monotonic_ms(); }
  void tell(const char* what, int err = 0) { notices_.tell(port_, where_.c_str(), what, err); }
  void name_port(const char* port) { std::snprintf(port_, sizeof port_, "%s", port); }
  bool connect_now();
  // Makes the connection and, over RFC 2217, sets the line; a far end that
  // closes the connection before it answered the settings is asked again
  // for a while. False (and told) when no session could be set up.
  bool connect_session(const LineSettings& wanted);
  // Tells why the connection ended and closes it (while a session is being
  // set up, only keeps the reason).
  void lost(const char* what, int err);
  void drop();
  // The connection went after it was set up: it is closed, and the next
  // connection is paced (reopen_pacing.h).
  void gone();
  // Makes the session again unless a pacing pause or a failure of this
  // command's configuration stands in the way.
  bool reconnect();
  // Ends the connection at the end of the run: the far end gets to take
  // what was sent before the connection goes.
  void finish();
  // Takes what the far end sent so far, at most kStepLimit bytes. False
  // when the connection is gone.
  bool pump();
  // Decodes bytes from the far end and sends the negotiation's answers.
  bool take_telnet(const unsigned char* raw, std::size_t count);
  // The far end reset the connection: what was sent on it since the far end
  // last sent anything may not have reached the device.
  void reset_behind_transmits(const std::string& said);
  // Sends within the deadline; what is left over stays in `count`.
  bool send_bounded(const char* bytes, std::size_t& count, std::uint64_t deadline, int& err);
  // Waits for `done` while taking what the far end sends, until `deadline`.
  template <typename Done>
  bool wait_for(Done done, std::uint64_t deadline);
  bool settle_line(const LineSettings& wanted);

  const PortSpec spec_;
  const PortWaiting waiting_;
  Clock& clock_;
  const bool telnet_;
  const bool line_given_;
  const LineSettings line_;
  PortNotices notices_;
  const std::string where_;
  char port_[16] = "COM2";
  int fd_ = -1;
  bool connect_failed_ = false;  // this command's configure could not connect
  bool told_raw_line_ = false;
  bool setting_up_ = false;  // a session is being set up: losses are kept, not told
  int lost_err_ = 0;         // why the connection went while a session was set up
  LineSettings wanted_;      // what the last configure asked for
  bool line_sent_ = false;
  bool line_ok_ = false;
  LineSettings line_sent_settings_;
  TelnetCodec codec_;
  std::string in_;  // received data bytes; taken from in_pos_ on
  std::size_t in_pos_ = 0;
  std::string out_;    // a transmit with its IACs doubled
  std::string reply_;  // negotiation answers waiting to go out
  std::uint64_t last_write_ms_ = 0;
  bool sent_on_connection_ = false;  // a transmit has gone out on this connection
  // Data bytes of transmits on this connection since the far end last
  // sent anything, and how many transmits they were.
  std::size_t unanswered_bytes_ = 0;
  std::size_t last_transmit_bytes_ = 0;
  std::uint32_t unanswered_transmits_ = 0;
  std::uint32_t transmits_lost_ = 0;
  bool told_unended_sub_ = false;
  bool worked_ = false;  // the far end has sent something on this connection
  ReopenPacing pacing_;
  SerialListener* listener_ = nullptr;
};

bool NetSerial::connect_now() {
  char what[512];
  std::string error;
  const HostAddresses found = find_host(spec_.host, spec_.tcp_port, kLookupTimeoutMs, error);
  if (found.list() == nullptr) {
    std::snprintf(what, sizeof what, "cannot find host %s: %s", spec_.host.c_str(), error.c_str());
    tell(what);
    return false;
  }
  int err = 0;
  for (const addrinfo* a = found.list(); a != nullptr && fd_ < 0; a = a->ai_next) {
    int fd = ::socket(a->ai_family, a->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, a->ai_protocol);
    if (fd < 0) {
      err = errno;
      continue;
    }
    if (::connect(fd, a->ai_addr, a->ai_addrlen) != 0 && errno != EINPROGRESS && errno != EINTR) {
      err = errno;
      ::close(fd);
      continue;
    }
    const short ready = clock_.wait_for(fd, POLLOUT, now() + kConnectTimeoutMs);
    int so_error = 0;
    socklen_t size = sizeof so_error;
    if (ready == 0) {
      so_error = stop_requested() != 0 ? EINTR : ETIMEDOUT;
    } else if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &so_error, &size) != 0) {
      so_error = errno;
    }
    if (so_error != 0) {
      err = so_error;
      ::close(fd);
      continue;
    }
    int on = 1;
    (void)::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    fd_ = fd;
  }
  if (fd_ < 0) {
    std::snprintf(what, sizeof what, "cannot connect to %s port %u", spec_.host.c_str(),
                  static_cast<unsigned>(spec_.tcp_port));
    tell(what, err);
    return false;
  }
  codec_ = TelnetCodec{};
  worked_ = false;
  sent_on_connection_ = false;
  unanswered_bytes_ = 0;
  unanswered_transmits_ = 0;
  told_unended_sub_ = false;
  line_sent_ = false;
  if (telnet_) {
    std::string opening = codec_.opening();
    std::size_t count = opening.size();
    int send_err = 0;
    if (!send_bounded(opening.data(), count, now() + kWriteTimeoutMs, send_err) || count != 0) {
      lost("cannot start the telnet session", send_err);
      return false;
    }
  }
  notices_.forget();
  return true;
}

void NetSerial::drop() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

void NetSerial::gone() {
  if (fd_ >= 0) pacing_.lost(now(), worked_);
  drop();
}

void NetSerial::finish() {
  if (fd_ < 0) return;
  // A terminal server drops what it has not passed on to the device yet
  // when the connection closes (ser2net does, while it still opens the
  // device for a new connection). So the last bytes sent get time to go
  // out, the sending side is closed first, and the far end is given a
  // moment to close its own.
  clock_.sleep_until(last_write_ms_ + kSettleMs);
  // A far end that resets the connection did not take all that was sent on
  // it (ser2net does so on a connection it refused with a line of text):
  // the last transmit may be lost, and that is told.
  bool reset = ::shutdown(fd_, SHUT_WR) != 0 && errno == ENOTCONN;
  std::string said;  // what the far end sent meanwhile, for the notice
  const std::uint64_t deadline = now() + kCloseTimeoutMs;
  for (;;) {
    if (clock_.wait_for(fd_, POLLIN, deadline) == 0) break;
    unsigned char scratch[512];
    ssize_t n = ::recv(fd_, scratch, sizeof scratch, MSG_DONTWAIT);
    if (n > 0 && said.size() < kRefusalTextLimit) {
      std::string reply;  // the session ends: nothing is answered any more
      if (telnet_) {
        codec_.decode(scratch, static_cast<std::size_t>(n), said, reply);
      } else {
        said.append(reinterpret_cast<const char*>(scratch), static_cast<std::size_t>(n));
      }
    }
    if (n < 0 && (errno == ECONNRESET || errno == EPIPE)) reset = true;
    if (n == 0 || (n < 0 && errno != EINTR && errno != EAGAIN && errno != EWOULDBLOCK)) break;
  }
  if (reset && sent_on_connection_) reset_behind_transmits(said);
  drop();
}

void NetSerial::reset_behind_transmits(const std::string& said) {
  std::string what = "the far end reset the connection: the last transmit may not have reached the device";
  const std::string line = first_line_of(said);
  if (!line.empty()) what += ": \"" + line + "\"";
  tell(what.c_str());
  // At least the last transmit is in doubt, whatever the far end said since.
  transmits_lost_ += std::max<std::uint32_t>(unanswered_transmits_, 1);
  const std::size_t bytes = unanswered_transmits_ > 0 ? unanswered_bytes_ : last_transmit_bytes_;
  if (listener_ != nullptr) listener_->transmit_lost(bytes, "the far end reset the connection");
  unanswered_bytes_ = 0;
  unanswered_transmits_ = 0;
}

void NetSerial::lost(const char* what, int err) {
  if (setting_up_) {
    lost_err_ = err;
    drop();
    return;
  }
  const std::string text = std::string(what) + "; it is connected again at the next command";
  notices_.lost(port_, where_.c_str(), text.c_str(), err);
  gone();
}

bool NetSerial::connect_session(const LineSettings& wanted) {
  const std::uint64_t give_up = now() + kRefusedRetryMs;
  int pause = kFirstRetryPauseMs;
  for (;;) {
    if (!connect_now()) return false;
    if (!telnet_) return true;
    // What arrives before the settings are answered is kept as device data
    // (a banner, a greeting) unless the far end then closes the connection:
    // then it is the far end's reason.
    in_.erase(0, in_pos_);
    in_pos_ = 0;
    const std::size_t mark = in_.size();
    setting_up_ = true;
    lost_err_ = 0;
    (void)settle_line(wanted);
    setting_up_ = false;
    if (fd_ >= 0) return true;  // the settings were answered, or told why not
    const std::string reason = first_line_of(in_.substr(mark));
    in_.resize(mark);
    if (now() + pause > give_up || stop_requested() != 0) {
      std::string what = "the far end closed the connection before it answered the line settings";
      if (!reason.empty()) what += ": \"" + reason + "\"";
      tell(what.c_str(), reason.empty() ? lost_err_ : 0);
      return false;
    }
    clock_.sleep_until(now() + pause);
    pause = std::min(pause * 2, kLongestRetryPauseMs);
  }
}

bool NetSerial::take_telnet(const unsigned char* raw, std::size_t count) {
  codec_.decode(raw, count, in_, reply_);
  if (codec_.unended_subnegotiations() > 0 && !told_unended_sub_) {
    told_unended_sub_ = true;  // once a connection
    tell(
        "the far end sent a subnegotiation longer than 64 bytes or without its end: it was ended there, "
        "and what followed is taken as data");
  }
  if (reply_.empty()) return true;
  std::size_t left = reply_.size();
  int err = 0;
  bool sent = send_bounded(reply_.data(), left, now() + kWriteTimeoutMs, err);
  reply_.clear();
  if (!sent) lost("connection lost", err);
  return sent;
}

bool NetSerial::pump() {
  if (fd_ < 0) return false;
  if (in_pos_ > 0) {
    in_.erase(0, in_pos_);
    in_pos_ = 0;
  }
  unsigned char raw[4096];
  std::size_t taken = 0;
  while (in_.size() < kInputLimit && taken < kStepLimit) {
    ssize_t n = ::recv(fd_, raw, std::min(sizeof raw, kInputLimit - in_.size()), MSG_DONTWAIT);
    if (n > 0) {
      taken += static_cast<std::size_t>(n);
      worked_ = true;
      unanswered_bytes_ = 0;  // the far end is there: what went before reached it
      unanswered_transmits_ = 0;
      if (!telnet_) {
        in_.append(reinterpret_cast<const char*>(raw), static_cast<std::size_t>(n));
      } else if (!take_telnet(raw, static_cast<std::size_t>(n))) {
        return false;
      }
      continue;
    }
    if (n == 0) {
      lost("the connection was closed by the far end", 0);
      return false;
    }
    if (errno == EINTR) continue;
    if (errno == EAGAIN || errno == EWOULDBLOCK) break;
    if (errno == ECONNRESET && sent_on_connection_ && !setting_up_) {
      reset_behind_transmits({});
      gone();
      return false;
    }
    lost("connection lost", errno);
    return false;
  }
  return true;
}

bool NetSerial::send_bounded(const char* bytes, std::size_t& count, std::uint64_t deadline, int& err) {
  while (count > 0) {
    ssize_t n = ::send(fd_, bytes, count, MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n > 0) {
      bytes += n;
      count -= static_cast<std::size_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) {
      err = errno;
      return false;
    }
    if (clock_.wait_for(fd_, POLLOUT, deadline) == 0) return true;  // the time is up, or a stop
  }
  return true;
}

template <typename Done>
bool NetSerial::wait_for(Done done, std::uint64_t deadline) {
  for (;;) {
    if (!pump()) return false;
    if (done()) return true;
    if (now() >= deadline || stop_requested() != 0) return false;
    (void)clock_.wait_for(fd_, POLLIN, deadline);
  }
}

bool NetSerial::settle_line(const LineSettings& wanted) {
  line_sent_ = true;
  line_sent_settings_ = wanted;
  line_ok_ = false;
  const std::uint64_t deadline = now() + kAnswerTimeoutMs;
  if (!wait_for([this] { return codec_.com_port_agreed() || codec_.com_port_refused(); }, deadline)) {
    if (fd_ >= 0) tell("no answer to the COM-PORT-OPTION: line settings not set");
    return false;
  }
  if (!codec_.com_port_agreed()) {
    tell("the far end refuses the COM-PORT-OPTION: line settings not set");
    return false;
  }
  std::string request = codec_.set_line(wanted);
  std::size_t count = request.size();
  int err = 0;
  if (!send_bounded(request.data(), count, now() + kWriteTimeoutMs, err) || count != 0) {
    lost("cannot send the line settings", err);
    return false;
  }
  std::string what = "the far end did not take the line settings " + line_option_text(wanted);
  if (!wait_for([this] { return codec_.answers().all(); }, deadline)) {
    if (fd_ >= 0) tell((what + " (no answer)").c_str());
    return false;
  }
  if (!TelnetCodec::took(wanted, codec_.answers())) {
    tell((what + " (it has " + TelnetCodec::answers_text(codec_.answers()) + ")").c_str());
    return false;
  }
  line_ok_ = true;
  return true;
}

int NetSerial::configure(const char* port, std::uint32_t bitrate, char parity, std::uint16_t data_bits,
                         std::uint16_t stop_bits) {
  name_port(port);
  connect_failed_ = false;
  wanted_ = line_given_ ? line_ : LineSettings{bitrate, parity, data_bits, stop_bits};
  (void)pump();  // notices a connection the far end has dropped
  if (fd_ < 0 && !reconnect()) {
    connect_failed_ = true;
    return 1;
  }
  if (!telnet_) {
    if (line_given_ && !told_raw_line_) {
      told_raw_line_ = true;
      tell("a raw TCP port carries no line settings: --line is not used, set the line at the far end");
    }
    return 0;
  }
  if (line_sent_ && same_settings(wanted_, line_sent_settings_)) return line_ok_ ? 0 : 1;
  return settle_line(wanted_) ? 0 : 1;
}

bool NetSerial::open(const char* port) {
  name_port(port);
  (void)pump();
  if (fd_ >= 0) return true;
  // The configuration just before has tried already.
  if (connect_failed_) {
    connect_failed_ = false;
    return false;
  }
  // Made again with the line set, so no data goes out before the far end
  // has taken the session on.
  return reconnect();
}

bool NetSerial::reconnect() {
  if (pacing_.not_before_ms() != 0) clock_.sleep_until(pacing_.not_before_ms());
  const std::uint64_t give_up = waiting_.deadline(now());
  for (bool told = false;;) {
    if (stop_requested() != 0) return false;
    if (connect_session(wanted_)) return true;
    // --wait-port: a far end that is not there yet is asked again.
    if (!waiting_.on || stop_requested() != 0 || now() >= give_up) return false;
    if (!told) {
      told = true;
      tell("waiting for the far end to take the connection (--wait-port)");
    }
    clock_.sleep_until(std::min(now() + kPortRetryMs, give_up));
  }
}

int NetSerial::receive_count() {
  // Bytes already here are counted without a system call; the socket is
  // read only when they are used up.
  if (in_pos_ == in_.size()) (void)pump();
  return static_cast<int>(std::min<std::size_t>(in_.size() - in_pos_, INT_MAX));
}

int NetSerial::read_byte() {
  if (in_pos_ == in_.size()) (void)pump();
  if (in_pos_ == in_.size()) return -1;
  return static_cast<unsigned char>(in_[in_pos_++]);
}

bool NetSerial::wait_input(std::uint32_t timeout_ms) {
  const std::uint64_t deadline = now() + timeout_ms;
  for (;;) {
    if (receive_count() > 0) return true;
    // A dropped connection reads as silence until the time is up.
    if (clock_.wait_for(fd_, POLLIN, deadline) == 0) return false;
  }
}

SerialSent NetSerial::write(const char* bytes, std::size_t count) {
  SerialSent result;
  if (fd_ < 0) {
    result.failed = count > 0;
    if (result.failed) ++transmits_lost_;
    return result;
  }
  const char* data = bytes;
  std::size_t left = count;
  if (telnet_) {
    out_.clear();
    TelnetCodec::escape(bytes, count, out_);
    data = out_.data();
    left = out_.size();
  }
  const std::size_t total = left;
  int err = 0;
  bool sent = send_bounded(data, left, now() + kWriteTimeoutMs, err);
  last_write_ms_ = now();
  sent_on_connection_ = true;
  // Bytes on the wire, as data bytes: a doubled IAC that went out halfway
  // counts as not sent.
  const std::size_t wire = total - left;
  result.bytes = telnet_ ? TelnetCodec::data_bytes_in(bytes, count, wire) : wire;
  last_transmit_bytes_ = result.bytes;
  if (result.bytes > 0) {
    unanswered_bytes_ += result.bytes;
    ++unanswered_transmits_;
  }
  if (!sent) {
    ++transmits_lost_;
    result.failed = true;
    if (err == ECONNRESET || err == EPIPE) {
      // The far end had reset the connection already: nothing sent since
      // it last spoke reached it.
      reset_behind_transmits({});
      gone();
    } else {
      lost("connection lost while sending", err);
    }
    return result;
  }
  if (left == 0) return result;
  ++transmits_lost_;
  char what[160];
  std::snprintf(what, sizeof what, "%zu of %zu bytes not taken by the far end within %d ms, dropped", left,
                total, kWriteTimeoutMs);
  notices_.forget();  // every lost transmit is told
  tell(what);
  return result;
}

}  // namespace

std::unique_ptr<Serial> make_net_serial(const PortSpec& spec, const LineSettings* line,
                                        const PortWaiting& waiting, Console& console, Clock& clock) {
  return std::make_unique<NetSerial>(spec, line, waiting, console, clock);
}

}  // namespace zqt
