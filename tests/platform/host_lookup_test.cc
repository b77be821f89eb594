#include "platform/host_lookup.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

namespace zqt {
namespace {

// Atomic because a lookup that has been given up on still runs while the test thread reads and
// sets these.
std::atomic<int> g_asked{0};
std::atomic<bool> g_release{false};
std::atomic<bool> g_finished{false};

// Stands in for the name service: every name is the loopback address.
int loopback_service(const char*, const char* port, const addrinfo* hints, addrinfo** out) {
  ++g_asked;
  // The real getaddrinfo builds the list from a numeric address, so the result can be released
  // with freeaddrinfo like any other.
  return ::getaddrinfo("127.0.0.1", port, hints, out);
}

int unknown_service(const char*, const char*, const addrinfo*, addrinfo**) {
  ++g_asked;
  return EAI_NONAME;
}

// A name service that does not answer until it is released.
int hanging_service(const char* host, const char* port, const addrinfo* hints, addrinfo** out) {
  while (!g_release) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  int rc = loopback_service(host, port, hints, out);
  g_finished = true;
  return rc;
}

std::string first_address(const HostAddresses& found) {
  char text[INET6_ADDRSTRLEN] = "";
  const addrinfo* a = found.list();
  if (a == nullptr) return "";
  const void* raw =
      a->ai_family == AF_INET6
          ? static_cast<const void*>(&reinterpret_cast<const sockaddr_in6*>(a->ai_addr)->sin6_addr)
          : static_cast<const void*>(&reinterpret_cast<const sockaddr_in*>(a->ai_addr)->sin_addr);
  ::inet_ntop(a->ai_family, raw, text, sizeof text);
  return text;
}

TEST(HostLookup, AddressesAreTakenAsWrittenWithoutTheNameService) {
  for (const char* host : {"127.0.0.1", "192.0.2.7", "::1", "fd00::2"}) {
    g_asked = 0;
    // A leftover text shows that success clears the error rather than leaving it alone.
    std::string error = "stale";
    HostAddresses found = find_host(host, 2000, 1000, error, unknown_service);
    EXPECT_EQ(error, "") << host;
    EXPECT_EQ(first_address(found), host);
    EXPECT_EQ(g_asked, 0) << host;
  }
}

TEST(HostLookup, NamesAreAskedForAndTheAnswerOrReasonReturned) {
  g_asked = 0;
  std::string error;
  HostAddresses found = find_host("device-server", 7001, 5000, error, loopback_service);
  EXPECT_EQ(error, "");
  EXPECT_EQ(first_address(found), "127.0.0.1");
  // The port is held in network byte order, hence ntohs before comparing.
  EXPECT_EQ(ntohs(reinterpret_cast<const sockaddr_in*>(found.list()->ai_addr)->sin_port), 7001);
  EXPECT_EQ(g_asked, 1);

  HostAddresses none = find_host("no-such-host", 7001, 5000, error, unknown_service);
  EXPECT_EQ(none.list(), nullptr);
  EXPECT_EQ(error, ::gai_strerror(EAI_NONAME));
}

// A name service that does not answer costs the limit, not its own time;
// its late answer is dropped.
TEST(HostLookup, NameServiceThatDoesNotAnswerIsGivenUpOn) {
  g_release = false;
  g_finished = false;
  std::string error;
  // The service is released only after this call returns, so a find_host that waited for it would
  // hang here.
  HostAddresses found = find_host("device-server", 7001, 100, error, hanging_service);
  EXPECT_EQ(found.list(), nullptr);
  EXPECT_EQ(error, "no answer from the name service within 0.1 s");
  g_release = true;
  // Waits up to 30 s (3000 steps of 10 ms) for the late lookup to end, so that it is not still
  // running when the test is over.
  for (int i = 0; i < 3000 && !g_finished; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_TRUE(g_finished);
}

}  // namespace
}  // namespace zqt
