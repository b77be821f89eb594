#include "platform/sim_serial.h"

#include <time.h>

#include <algorithm>
#include <deque>
#include <string>
#include <utility>
#include <vector>

#include "platform/stop_request.h"

namespace zqt {
namespace {

// What the simulated device has sent and no receive has taken yet; beyond
// this the oldest bytes are lost, as on a device's full buffer.
constexpr std::size_t kBufferLimit = 65536;
// Replies scheduled and not yet due; beyond this new ones are not scheduled.
constexpr std::size_t kPendingLimit = 4096;

class SimSerial final : public Serial {
 public:
  SimSerial(SimScript script, Clock& clock) : script_(std::move(script)), clock_(clock) {
    for (const SimRule& rule : script_.rules) window_limit_ = std::max(window_limit_, rule.pattern.size());
    arrivals_.assign(script_.rules.size(), 0);
  }

  int configure(const char*, std::uint32_t, char, std::uint16_t, std::uint16_t) override { return 0; }

  bool open(const char*) override {
    if (!greeted_) {
      greeted_ = true;
      schedule(script_.greeting);
    }
    return true;
  }

  int receive_count() override {
    if (buffer_.empty()) deliver_due();
    return static_cast<int>(std::min<std::size_t>(buffer_.size(), 0x7fffffff));
  }

  int read_byte() override {
    if (buffer_.empty()) deliver_due();
    if (buffer_.empty()) return -1;
    unsigned char byte = static_cast<unsigned char>(buffer_.front());
    buffer_.pop_front();
    return byte;
  }

  // Sleeps until the next reply is due, the time is up or a stop comes.
  bool wait_input(std::uint32_t timeout_ms) override {
    const std::uint64_t deadline = clock_.monotonic_ms() + timeout_ms;
    for (;;) {
      if (receive_count() > 0) return true;
      if (clock_.monotonic_ms() >= deadline || stop_requested() != 0) return false;
      std::uint64_t wake = deadline;
      for (const Pending& p : pending_) wake = std::min(wake, p.due);
      clock_.sleep_until(wake);
    }
  }

  SerialSent write(const char* bytes, std::size_t count) override {
    for (std::size_t i = 0; i < count; ++i) take(bytes[i]);
    return SerialSent{count, false};
  }

  void close() override {}

  // The simulator's rule file stands where a device would.
  const char* device() const override { return device_.c_str(); }

 private:
  struct Pending {
    std::uint64_t due;
    std::uint64_t order;  // replies due at the same time go out as written
    const std::string* text;
  };

  void schedule(const std::vector<SimReply>& replies) {
    const std::uint64_t now = clock_.monotonic_ms();
    for (const SimReply& reply : replies) {
      if (pending_.size() >= kPendingLimit) return;
      pending_.push_back(Pending{now + reply.delay_ms, next_order_++, &reply.text});
    }
  }

  void deliver_due() {
    if (pending_.empty()) return;
    const std::uint64_t now = clock_.monotonic_ms();
    std::stable_sort(pending_.begin(), pending_.end(), [](const Pending& a, const Pending& b) {
      return a.due != b.due ? a.due < b.due : a.order < b.order;
    });
    std::size_t done = 0;
    while (done < pending_.size() && pending_[done].due <= now) {
      buffer_.insert(buffer_.end(), pending_[done].text->begin(), pending_[done].text->end());
      ++done;
    }
    pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(done));
    if (buffer_.size() > kBufferLimit) {
      buffer_.erase(buffer_.begin(),
                    buffer_.begin() + static_cast<std::ptrdiff_t>(buffer_.size() - kBufferLimit));
    }
  }

  // One byte received from the program: a rule whose text the received
  // bytes now end with fires, and the bytes so far are used up.
  void take(char byte) {
    if (window_limit_ == 0) return;
    if (window_.size() == window_limit_) window_.erase(window_.begin());
    window_ += byte;
    for (std::size_t i = 0; i < script_.rules.size(); ++i) {
      const SimRule& rule = script_.rules[i];
      if (window_.size() < rule.pattern.size() ||
          window_.compare(window_.size() - rule.pattern.size(), rule.pattern.size(), rule.pattern) != 0) {
        continue;
      }
      window_.clear();
      if (arrivals_[i] < rule.silent) {
        ++arrivals_[i];
        return;
      }
      schedule(rule.replies);
      return;
    }
  }

  const SimScript script_;
  const std::string device_ = "sim:" + script_.file;
  Clock& clock_;
  bool greeted_ = false;
  std::size_t window_limit_ = 0;
  std::string window_;                   // the last bytes received, as long as the longest rule text
  std::vector<std::uint32_t> arrivals_;  // silent arrivals so far, by rule
  std::vector<Pending> pending_;
  std::uint64_t next_order_ = 0;
  std::deque<char> buffer_;
};

}  // namespace

std::unique_ptr<Serial> make_sim_serial(SimScript script, Clock& clock) {
  return std::make_unique<SimSerial>(std::move(script), clock);
}

}  // namespace zqt
