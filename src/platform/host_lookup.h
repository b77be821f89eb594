// Host name lookup for network ports, bounded in time: a name service that
// does not answer would otherwise hold the run for as long as the resolver
// keeps trying (minutes, on a broken setup).
#pragma once

#include <netdb.h>

#include <cstdint>
#include <string>
#include <utility>

namespace zqt {

// The addresses found for a host; freed with the object.
class HostAddresses {
 public:
  HostAddresses() = default;
  explicit HostAddresses(addrinfo* list) : list_(list) {}
  HostAddresses(HostAddresses&& other) noexcept : list_(std::exchange(other.list_, nullptr)) {}
  HostAddresses(const HostAddresses&) = delete;
  HostAddresses& operator=(const HostAddresses&) = delete;
  HostAddresses& operator=(HostAddresses&&) = delete;
  ~HostAddresses() {
    if (list_ != nullptr) ::freeaddrinfo(list_);
  }
  const addrinfo* list() const { return list_; }

 private:
  addrinfo* list_ = nullptr;
};

// The name service: getaddrinfo, or a stand-in.
using NameService = int (*)(const char* host, const char* service, const addrinfo* hints, addrinfo** out);

// The addresses for a TCP connection to `host` port `port`. An IPv4 or IPv6
// address is taken as written, without asking the name service. A name is
// asked for, waiting at most `limit_ms`; a lookup that takes longer goes on
// by itself and its answer is dropped. On failure the list is empty and
// `error` says why.
HostAddresses find_host(const std::string& host, std::uint16_t port, int limit_ms, std::string& error,
                        NameService service = ::getaddrinfo);

}  // namespace zqt
