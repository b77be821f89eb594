#include "commands/commands.h"
#include "commands/keystroke_script.h"
#include "commands/line_editing.h"
#include "commands/serial_commands.h"
#include "core/console_out.h"
#include "platform/stop_request.h"

namespace zqt {
namespace {

// What one cycle's operator step ended with.
enum class KeysResult { kTaken, kInputEnded };

// A device reply in the making. With --crlf a reply line ends at CR or LF,
// neither is stored, and empty lines (the LF of a CR LF among them) are
// dropped.
struct DeviceLine {
  bool crlf = false;
  bool started = false;  // a byte of the line has come
  bool ended = false;    // --crlf: the line is complete; further bytes wait for the next command
};

// Takes every byte waiting on the port. Returns whether any came.
bool take_device_bytes(Interpreter& st, DeviceLine& line, char& last) {
  Serial& serial = st.platform.serial;
  bool any = false;
  while (!line.ended && serial.receive_count() > 0) {
    int byte = serial.read_byte();
    if (byte < 0) break;  // the device failed: nothing more this cycle
    any = true;
    char c = static_cast<char>(byte);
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
  while (keyboard.key_waiting()) {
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

Outcome run_receive(Interpreter& st, const ReceiveOptions& options) {
  Platform& platform = st.platform;
  bool port = options.port;
  if (port) {
    (void)platform.serial.configure(kPortName, kLineBitrate, kLineParity, kLineDataBits, kLineStopBits);
    port = platform.serial.open(kPortName);
  }
  // Cycles without device data, the cycle that last found some counted as
  // the first.
  std::uint32_t quiet_cycles = 0;
  const std::uint32_t timeout_cycles = st.options.rx_timeout_s * (1000 / kReceiveCycleMs);
  char last = ' ';
  bool input_ended = false;
  DeviceLine line{st.options.crlf};
  for (;;) {
    if (port && take_device_bytes(st, line, last)) quiet_cycles = 0;
    if (line.ended) break;
    if (options.keyboard) {
      // Keystrokes stay unread while a keystroke script is loaded.
      if (st.keystrokes.loaded) {
        take_script_entry(st, last);
      } else if (take_keystrokes(st, options.echo, last) == KeysResult::kInputEnded) {
        input_ended = true;
        break;
      }
    }
    platform.clock.sleep_ms(kReceiveCycleMs);
    if (stop_requested() != 0) break;  // the run ends after this command
    if (!options.keyboard) ++quiet_cycles;
    if (last == '\r' || quiet_cycles >= timeout_cycles) break;
  }
  if (quiet_cycles >= timeout_cycles) st.regs.str[0][0] = '\0';
  st.events->receive_ended(st, input_ended                      ? "keyboard input ended"
                               : quiet_cycles >= timeout_cycles ? "time-out"
                                                                : "CR");
  if (port) platform.serial.close();
  if (input_ended) return Outcome::input_ended();
  if (options.beep) platform.speaker.beep(kReceiveBeepHz, kReceiveBeepMs);
  return Outcome::next();
}

Outcome cmd_receive(Interpreter& st) { return run_receive(st, parse_receive(st.line())); }

}  // namespace zqt
