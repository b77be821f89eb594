// The static check, then the whole interpreter on the fake platform, on the
// same script. An input is up to six parts
// (see fuzz_input.h): the script, the keyboard's bytes, a keystroke script,
// the record file {ZQT-A}.ZQB, the bytes the serial device sends, and fault
// switches (first byte: bit 0 writes fail with ENOSPC, bit 1 reads fail with
// EIO, bit 2 files hold at most 4 KiB).
#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstddef>
#include <cstdint>

#include "check/static_check.h"
#include "engine/loop.h"
#include "fakes/fake_platform.h"
#include "fuzz_input.h"
#include "platform/stop_request.h"

namespace {

// Scripts may loop for ever; a run stops after this many lines, as it would
// on a signal.
constexpr std::uint64_t kMaxLines = 20000;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<std::string> parts = zqt::fuzz::split_parts(data, size, 6);
  // Every finding names a line of the script.
  std::size_t lines = 1 + static_cast<std::size_t>(std::count(parts[0].begin(), parts[0].end(), '\n'));
  for (const zqt::Finding& finding : zqt::check_script(parts[0].data(), parts[0].size())) {
    if (finding.line == 0 || finding.line > lines || finding.text.empty()) __builtin_trap();
  }
  zqt::testing::Rig rig;
  rig.files.max_size = 1 << 20;  // a file system of 1 MiB
  rig.keyboard.waiting_when_empty = true;
  rig.keyboard.type(parts[1]);
  if (!parts[2].empty()) {
    rig.st.keystrokes.data.assign(parts[2].begin(), parts[2].end());
    rig.st.keystrokes.data.push_back('\0');
    rig.st.keystrokes.loaded = true;
  }
  if (!parts[3].empty()) rig.files.contents["{ZQT-A}.ZQB"] = parts[3];
  rig.serial.incoming.assign(parts[4].begin(), parts[4].end());
  if (!parts[5].empty()) {
    unsigned faults = static_cast<unsigned char>(parts[5][0]);
    if (faults & 1) rig.files.write_error = ENOSPC;
    if (faults & 2) rig.files.read_error = EIO;
    if (faults & 4) rig.files.max_size = 4096;
  }
  rig.load(parts[0]);
  std::uint64_t left = kMaxLines;
  rig.watch_lines([&left](std::size_t) {
    if (--left == 0) zqt::request_stop(SIGTERM);
  });
  (void)zqt::run_loop(rig.st);
  zqt::clear_stop_request();
  return 0;
}
