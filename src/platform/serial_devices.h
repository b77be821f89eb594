// The serial devices of the machine, as sysfs describes them: the device,
// its stable name under /dev/serial/by-id, its driver, and for a USB adapter
// its vendor and product ids, serial number, manufacturer and product.
#pragma once

#include <string>
#include <vector>

namespace zqt {

struct SerialDevice {
  std::string name;    // "ttyUSB0"
  std::string path;    // "/dev/ttyUSB0"
  std::string by_id;   // "/dev/serial/by-id/usb-FTDI_..."; empty when it has none
  std::string driver;  // "ftdi_sio", "cdc_acm", "serial8250"
  bool usb = false;
  std::string vid;  // the USB vendor id, 4 hex digits as sysfs has them ("0403")
  std::string pid;  // the USB product id ("6001")
  std::string serial;
  std::string manufacturer;
  std::string product;
};

// Every tty of /sys/class/tty that has a driver (pseudo-terminals and
// virtual consoles have none), in the order of their names with numbers
// counted (ttyS2 before ttyS10). `root` is put before /sys and /dev: empty
// for the machine itself, a directory holding a copy of the tree in tests.
std::vector<SerialDevice> list_serial_devices(const std::string& root = "");

// A port SPEC usb:VID:PID[:SERIAL] (hex ids in either case).
bool is_usb_port_spec(const std::string& spec);

// The one device of `devices` that `spec` names. Returns an empty text and
// sets `path` on success; otherwise says what is wrong: a malformed SPEC,
// or no device or several that match, with the candidates.
std::string find_usb_device(const std::string& spec, const std::vector<SerialDevice>& devices,
                            std::string& path);

// When the port SPEC (`port_option`, the text of --port after "COM2=", or
// else `env_spec`, ZQT_COM2) is usb:..., puts the path of the device it
// names now in `port_option`. Returns what is wrong, or an empty text.
std::string resolve_usb_port(std::string& port_option, const char* env_spec);

// "usb:VID:PID:SERIAL" (":SERIAL" only when it has one): the --port text that picks it.
std::string usb_port_spec(const SerialDevice& device);

}  // namespace zqt
