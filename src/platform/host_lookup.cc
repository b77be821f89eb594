/*
 * Tries the host as a numeric address first, and asks the name service on a detached thread only
 * when that fails. Caller and thread share one PendingLookup, whose mutex guards the answer and
 * `done`. Whichever of the two lets go last frees an answer that was not taken.
 */
#include "platform/host_lookup.h"

#include <sys/socket.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>

#include "platform/stop_request.h"

namespace zqt {
namespace {

// A lookup that runs on its own thread; shared with it, so that a lookup
// given up on can still finish and free its answer.
struct PendingLookup {
  std::mutex mutex;
  std::condition_variable finished;
  bool done = false;
  int result = 0;
  addrinfo* list = nullptr;
  ~PendingLookup() {
    if (list != nullptr) ::freeaddrinfo(list);
  }
};

addrinfo tcp_hints(int flags) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_flags = flags;
  return hints;
}

}  // namespace

HostAddresses find_host(const std::string& host, std::uint16_t port, int limit_ms, std::string& error,
                        NameService service) {
  error.clear();
  const std::string port_text = std::to_string(port);
  addrinfo* list = nullptr;
  const addrinfo numeric = tcp_hints(AI_NUMERICHOST | AI_NUMERICSERV);
  int rc = ::getaddrinfo(host.c_str(), port_text.c_str(), &numeric, &list);
  if (rc == 0) return HostAddresses(list);
  // With AI_NUMERICHOST this error means the text is no address, so it may be a name; other errors
  // are final.
  if (rc != EAI_NONAME) {
    error = ::gai_strerror(rc);
    return {};
  }

  auto pending = std::make_shared<PendingLookup>();
  const addrinfo hints = tcp_hints(AI_NUMERICSERV);
  // Captured by value because the thread may outlive this call, and references to the caller's
  // strings would then dangle.
  auto lookup = [pending, host, port_text, hints, service] {
    addrinfo* found = nullptr;
    int result = service(host.c_str(), port_text.c_str(), &hints, &found);
    std::lock_guard<std::mutex> lock(pending->mutex);
    pending->result = result;
    pending->list = found;
    pending->done = true;
    pending->finished.notify_all();
  };
  try {
    std::thread(lookup).detach();
  } catch (const std::system_error&) {
    // Must run before the mutex is taken below, since the lambda locks it too; `done` is then
    // already set.
    lookup();  // no thread to be had: asked here, unbounded as before
  }

  std::unique_lock<std::mutex> lock(pending->mutex);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(limit_ms);
  // Woken now and then to see whether the run is being stopped.
  constexpr auto kStopCheck = std::chrono::milliseconds(100);
  while (!pending->done) {
    const auto now = std::chrono::steady_clock::now();
    if (stop_requested() != 0) {
      error = "the lookup was stopped";
      return {};
    }
    if (now >= deadline) {
      char what[64];
      std::snprintf(what, sizeof what, "no answer from the name service within %g s", limit_ms / 1000.0);
      error = what;
      return {};
    }
    // Releases the mutex while waiting, so the thread can store its answer. With a limit of 250 ms
    // the checks come at about 100, 200 and 250 ms.
    pending->finished.wait_until(lock, std::min(deadline, now + kStopCheck));
  }
  if (pending->result != 0) {
    error = ::gai_strerror(pending->result);
    return {};
  }
  // Leaves nullptr behind, or ~PendingLookup would free the list a second time.
  return HostAddresses(std::exchange(pending->list, nullptr));
}

}  // namespace zqt
