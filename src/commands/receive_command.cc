#include <string_view>

#include "commands/commands.h"
#include "commands/keystroke_script.h"
#include "commands/line_editing.h"
#include "commands/serial_commands.h"
#include "core/console_out.h"
#include "language/run_messages.h"
#include "platform/stop_request.h"

namespace zqt {
namespace {

// What one cycle's operator step ended with.
enum class KeysResult { kTaken, kInputEnded };

// A device reply in the making. With --crlf a reply line ends at CR or LF,
// neither is stored, and empty lines (the LF of a CR LF among them) are
// dropped.
struct DeviceLine {
  static constexpr std::size_t kKept = 48;
  bool crlf = false;
  bool started = false;  // a byte of the line has come
  bool ended = false;    // --crlf: the line is complete; further bytes wait for the next command
  // What came, for a time-out that passed a line feed by: without --crlf
  // only a CR that is the last byte of a cycle ends the reply.
  bool line_feed = false;
  std::size_t count = 0;
  char kept[kKept] = {};  // the first bytes that came

  void keep(char c) {
    if (count < kKept) kept[count] = c;
    ++count;
    line_feed = line_feed || c == '\n';
  }
};

// What one cycle takes from the port at most: more than a port keeps
// between two commands, so what waited is taken whole, while a far end that
// sends without a pause cannot keep a cycle from ending (or a stop from
// being seen).
constexpr std::size_t kCycleDrainLimit = 65536;

// Takes the bytes waiting on the port. Returns whether any came.
bool take_device_bytes(Interpreter& st, DeviceLine& line, char& last) {
  Serial& serial = st.platform.serial;
  bool any = false;
  for (std::size_t taken = 0;
       !line.ended && taken < kCycleDrainLimit && stop_requested() == 0 && serial.receive_count() > 0;
       ++taken) {
    int byte = serial.read_byte();
    if (byte < 0) break;  // the device failed: nothing more this cycle
    any = true;
    char c = static_cast<char>(byte);
    line.keep(c);
    if (line.crlf) {
      if (c == '\r' || c == '\n') {
        if (!line.started) continue;
        line.ended = true;
        last = '\r';
        break;
      }
      line.started = true;
    }
    last = c;
    if (c != '\r') (void)append_char(st.regs.str[0], c);
  }
  return any;
}

// Takes every keystroke waiting, as the accept command would, except that
// CR ends nothing here by itself: the cycle's last character decides.
// Input that has ended counts as waiting; it ends the run only when the
// command still needs a key, not when this cycle's last character already
// ends it.
KeysResult take_keystrokes(Interpreter& st, bool echo, char& last) {
  Keyboard& keyboard = st.platform.keyboard;
  auto ended = [&last] { return last == '\r' ? KeysResult::kTaken : KeysResult::kInputEnded; };
  while (stop_requested() == 0 && keyboard.key_waiting()) {
    int key = keyboard.get_key();
    if (key == Keyboard::kInputEnded) return ended();
    if (key == 0) {
      int scan = keyboard.get_key();
      if (scan == Keyboard::kInputEnded) return KeysResult::kInputEnded;
      last = append_function_key(st, scan) ? '\r' : '\0';
      continue;
    }
    last = static_cast<char>(key);
    if (last != '\r') edit_line(st, last, echo);
  }
  return KeysResult::kTaken;
}

void take_script_entry(Interpreter& st, char& last) {
  KeystrokeEntry entry;
  take_keystroke_entry(st.keystrokes, entry);
  st.events->keystroke_entry_taken(st, entry.data());
  append_text(st.regs.str[0], entry.data());
  out(st, entry.data());
  flush(st);
  last = '\r';
}

}  // namespace

ReceiveOptions parse_receive(const char* line) {
  ReceiveOptions options;
  for (const char* p = line + 1; *p != '\0' && *p != ' ' && *p != '\r' && *p != '\n'; ++p) {
    switch (*p) {
      case '1':
      case '2':
      case '3':
      case '4':
        options.port = true;
        break;
      case 'B':
        options.beep = true;
        break;
      case 'D':
        options.echo = true;
        break;
      case 'K':
        options.keyboard = true;
        break;
      default:
        break;
    }
  }
  return options;
}

namespace {

// How a receive waits between its cycles.
struct ReceiveClock {
  Interpreter& st;
  bool port;
  bool crlf;

  // With --crlf the cycle's wait watches the port, and a line end that
  // arrives meanwhile ends the command at once (true then).
  bool wait_cycle(DeviceLine& line, char& last, std::uint32_t& quiet_cycles) {
    if (!(crlf && port)) {
      st.platform.clock.sleep_ms(kReceiveCycleMs);
      return false;
    }
    const std::uint64_t end = st.platform.clock.monotonic_ms() + kReceiveCycleMs;
    for (std::uint64_t now = st.platform.clock.monotonic_ms(); now < end && stop_requested() == 0;
         now = st.platform.clock.monotonic_ms()) {
      if (!st.platform.serial.wait_input(static_cast<std::uint32_t>(end - now))) break;
      if (take_device_bytes(st, line, last)) quiet_cycles = 0;
      if (line.ended) return true;
    }
    return false;
  }

  // Cycles in which nothing arrives change nothing but their count, so they
  // are not woken for: the wait is for the port (or the time-out) alone,
  // and then for the end of the cycle in which the port's bytes came, where
  // a cycle would have taken them. Returns the cycles that passed.
  std::uint32_t skip_quiet_cycles(std::uint32_t cycles_left) {
    Clock& clock = st.platform.clock;
    const std::uint64_t start = clock.monotonic_ms();
    if (!port) {
      clock.sleep_ms(cycles_left * kReceiveCycleMs);
      return cycles_left;
    }
    if (!st.platform.serial.wait_input(cycles_left * kReceiveCycleMs)) return cycles_left;
    const std::uint64_t waited = clock.monotonic_ms() - start;
    std::uint32_t cycles = static_cast<std::uint32_t>((waited + kReceiveCycleMs - 1) / kReceiveCycleMs);
    if (cycles == 0) cycles = 1;
    if (cycles > cycles_left) cycles = cycles_left;
    const std::uint64_t cycle_end = std::uint64_t{cycles} * kReceiveCycleMs;
    if (cycle_end > waited) clock.sleep_ms(static_cast<std::uint32_t>(cycle_end - waited));
    return cycles;
  }
};

// --crlf without the keyboard: the receive takes one line and ends the
// moment its line end arrives; only the time-out (since the last device
// byte) ends it otherwise. Returns whether it timed out.
bool receive_line(Interpreter& st, DeviceLine& line, char& last) {
  Clock& clock = st.platform.clock;
  const std::uint64_t timeout_ms = std::uint64_t{st.options.rx_timeout_s} * 1000;
  std::uint64_t last_data = clock.monotonic_ms();
  for (;;) {
    if (take_device_bytes(st, line, last)) last_data = clock.monotonic_ms();
    if (line.ended) return false;
    const std::uint64_t now = clock.monotonic_ms();
    if (now - last_data >= timeout_ms) return true;
    const bool came = st.platform.serial.wait_input(static_cast<std::uint32_t>(last_data + timeout_ms - now));
    if (stop_requested() != 0) return false;  // the run ends after this command
    if (!came && clock.monotonic_ms() - last_data >= timeout_ms) return true;
  }
}

}  // namespace

Outcome run_receive(Interpreter& st, const ReceiveOptions& options) {
  Platform& platform = st.platform;
  bool port = options.port;
  if (port) {
    (void)platform.serial.configure(kPortName, kLineBitrate, kLineParity, kLineDataBits, kLineStopBits);
    port = platform.serial.open(kPortName);
    // Another program has the port: what it receives is not ours to take.
    if (!port && platform.serial.held_elsewhere()) return Outcome::port_failed(messages::kErrorCommunicating);
  }
  // Cycles without device data, the cycle that last found some counted as
  // the first.
  std::uint32_t quiet_cycles = 0;
  const std::uint32_t timeout_cycles = st.options.rx_timeout_s * (1000 / kReceiveCycleMs);
  char last = ' ';
  bool input_ended = false;
  bool timed_out = false;
  DeviceLine line;
  line.crlf = st.options.crlf;
  ReceiveClock clock{st, port, st.options.crlf};
  if (port && line.crlf && !options.keyboard) {
    timed_out = receive_line(st, line, last);
  } else {
    for (;;) {
      const bool came = port && take_device_bytes(st, line, last);
      if (came) quiet_cycles = 0;
      if (line.ended) break;
      if (options.keyboard) {
        // Keystrokes stay unread while a keystroke script is loaded.
        if (st.keystrokes.loaded) {
          take_script_entry(st, last);
        } else if (take_keystrokes(st, options.echo, last) == KeysResult::kInputEnded) {
          input_ended = true;
          break;
        }
        if (clock.wait_cycle(line, last, quiet_cycles)) break;
      } else if (!came && last != '\r') {
        quiet_cycles += clock.skip_quiet_cycles(timeout_cycles - quiet_cycles) - 1;
        if (stop_requested() != 0) break;
        ++quiet_cycles;
        if (quiet_cycles >= timeout_cycles) break;
        continue;
      } else {
        platform.clock.sleep_ms(kReceiveCycleMs);
      }
      if (stop_requested() != 0) break;  // the run ends after this command
      if (!options.keyboard) ++quiet_cycles;
      if (last == '\r' || quiet_cycles >= timeout_cycles) break;
    }
    timed_out = quiet_cycles >= timeout_cycles;
  }
  if (timed_out && line.line_feed && !line.crlf) {
    std::string_view kept(line.kept, line.count < DeviceLine::kKept ? line.count : DeviceLine::kKept);
    st.events->receive_passed_line_feed(st, kept, line.count > DeviceLine::kKept);
  }
  if (timed_out) st.regs.str[0][0] = '\0';
  st.events->receive_ended(st, input_ended ? "keyboard input ended" : timed_out ? "time-out" : "CR");
  if (port) platform.serial.close();
  if (input_ended) return Outcome::input_ended();
  if (options.beep) platform.speaker.beep(kReceiveBeepHz, kReceiveBeepMs);
  return Outcome::next();
}

}  // namespace zqt
