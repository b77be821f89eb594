#include "platform/posix_serial.h"

namespace zqt {
namespace {

// Provisional: no port can be configured or opened.
class NoSerial final : public Serial {
 public:
  int configure(const char*, std::uint32_t, char, std::uint16_t, std::uint16_t) override { return 1; }
  bool open(const char*) override { return false; }
  int receive_count() override { return 0; }
  int read_byte() override { return -1; }
  void write(const char*, std::size_t) override {}
  void close() override {}
};

}  // namespace

std::unique_ptr<Serial> make_posix_serial() { return std::make_unique<NoSerial>(); }

}  // namespace zqt
