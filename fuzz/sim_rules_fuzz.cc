// The simulator's rule files on any text, then the simulated device run on
// a fake clock: the first part is the rule file, the second what the
// program sends (bytes with the high bit set move the clock on instead).
// The device never holds more than its buffer and the longest reply.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "fakes/fake_platform.h"
#include "fuzz_input.h"
#include "platform/sim_rules.h"
#include "platform/sim_serial.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<std::string> parts = zqt::fuzz::split_parts(data, size, 2);
  zqt::SimScript script;
  std::string error = zqt::parse_sim_script(parts[0], script);
  if (!error.empty()) {
    if (error.compare(0, 5, "line ") != 0) std::abort();
    return 0;
  }
  for (const zqt::SimRule& rule : script.rules) {
    if (rule.pattern.empty() || rule.pattern.size() > zqt::kSimMaxPattern) std::abort();
    for (const zqt::SimReply& reply : rule.replies)
      if (reply.text.size() > zqt::kSimMaxText || reply.delay_ms > zqt::kSimMaxDelayMs) std::abort();
  }
  zqt::testing::FakeClock clock;
  auto serial = zqt::make_sim_serial(script, clock);
  if (!serial->open("COM2")) std::abort();
  for (unsigned char c : parts[1]) {
    if (c & 0x80) {
      clock.now_ms += static_cast<std::uint64_t>(c & 0x7F) * 50;
    } else {
      char byte = static_cast<char>(c);
      (void)serial->write(&byte, 1);
    }
    int waiting = serial->receive_count();
    if (waiting < 0 || waiting > 65536 + static_cast<int>(zqt::kSimMaxText)) std::abort();
    if (c == '\r') {
      while (serial->read_byte() >= 0) {
      }
    }
  }
  serial->close();
  return 0;
}
