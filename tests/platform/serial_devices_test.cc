// The serial devices of a fake sysfs tree (with /dev/serial/by-id beside
// it): which ttys are listed, what is found out about USB adapters, how
// usb:VID:PID[:SERIAL] picks one, and the listing --list-ports prints.
#include "platform/serial_devices.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "language/json_text.h"
#include "platform/sysfs_tree.h"
#include "tools/port_listing.h"

namespace zqt {
namespace {

namespace fs = std::filesystem;

// Builds the same tree afresh for each test. Six of its ttys are listed, and the tests index them
// by sorted position: 0 ttyACM0, 1 ttyS0, 2 ttyS10, 3 to 5 ttyUSB0 to ttyUSB2. A tty added here
// can shift those positions and changes the expected listing.
class FakeSysfs : public ::testing::Test, public testing::SysfsTree {
 protected:
  void SetUp() override {
    ASSERT_FALSE(root.empty());
    // A legacy port behind the serial core's own port devices, on a newer kernel.
    std::string pnp = "sys/devices/pnp0/00:01";
    device(pnp, "pnp", "serial");
    // The two serial-base levels have drivers of their own, "ctrl" and "port". The listing must
    // climb past both to the pnp device to report "serial".
    device(pnp + "/00:01:0", "serial-base", "ctrl");
    tty("ttyS0", device(pnp + "/00:01:0/00:01:0.0", "serial-base", "port"));
    // A platform port with its driver at once, and one without a driver.
    tty("ttyS10", device("sys/devices/platform/serial8250", "platform", "serial8250"));
    // With an empty driver name this tty must stay out of the list.
    tty("ttyS2", device("sys/devices/platform/serial8250/nothing", "platform", ""));
    dir("sys/class/tty/tty0");  // a virtual console: no device
    // Two FTDI adapters of one type, a CP210x without a serial number, an
    // Arduino on cdc_acm (its tty hangs off the USB interface itself).
    usb_adapter("ttyUSB0", "1-1", "0403", "6001", "A10K3", "FTDI", "FT232R USB UART", "ftdi_sio", true);
    // Shares vendor and product with ttyUSB0 and differs only in serial number, which makes
    // usb:0403:6001 ambiguous. It gets no by-id link, so the listing must cope without one.
    usb_adapter("ttyUSB1", "1-2", "0403", "6001", "B77", "FTDI", "FT232R USB UART", "ftdi_sio", true);
    usb_adapter("ttyUSB2", "1-3", "10c4", "ea60", "", "Silicon Labs", "CP2102", "cp210x", true);
    usb_adapter("ttyACM0", "3-2", "2341", "0043", "95635333", "Arduino (www.arduino.cc)", "Uno", "cdc_acm",
                false);
    by_id("usb-FTDI_FT232R_USB_UART_A10K3-if00-port0", "ttyUSB0");
    by_id("usb-Arduino__www.arduino.cc__0043_95635333-if00", "ttyACM0");
  }
};

TEST_F(FakeSysfs, ListsEveryTtyWithADriverInNameOrder) {
  // The fake root stands in front of the sysfs paths only: the devices found are still reported
  // under /dev.
  std::vector<SerialDevice> devices = list_serial_devices(root);
  std::vector<std::string> names;
  for (const SerialDevice& d : devices) names.push_back(d.path + " " + d.driver);
  EXPECT_EQ(names, (std::vector<std::string>{"/dev/ttyACM0 cdc_acm", "/dev/ttyS0 serial",
                                             "/dev/ttyS10 serial8250", "/dev/ttyUSB0 ftdi_sio",
                                             "/dev/ttyUSB1 ftdi_sio", "/dev/ttyUSB2 cp210x"}));
  const SerialDevice& acm = devices[0];
  EXPECT_TRUE(acm.usb);
  EXPECT_EQ(acm.vid + ":" + acm.pid + ":" + acm.serial, "2341:0043:95635333");
  EXPECT_EQ(acm.manufacturer, "Arduino (www.arduino.cc)");
  EXPECT_EQ(acm.by_id, "/dev/serial/by-id/usb-Arduino__www.arduino.cc__0043_95635333-if00");
  EXPECT_FALSE(devices[1].usb);
  EXPECT_EQ(devices[1].by_id, "");
  EXPECT_EQ(devices[3].serial, "A10K3");
  EXPECT_EQ(devices[3].product, "FT232R USB UART");
  EXPECT_EQ(devices[3].by_id, "/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A10K3-if00-port0");
  EXPECT_EQ(devices[5].serial, "");
}

// A spec must fit exactly one device. Two matches are an error that lists the candidates with
// their serial numbers, so the user can lengthen the spec; no match lists the USB devices present.
TEST_F(FakeSysfs, UsbSpecsPickOneDeviceOrSayWhichOnesThereAre) {
  std::vector<SerialDevice> devices = list_serial_devices(root);
  struct Case {
    const char* spec;
    const char* path;                // the device picked, or nullptr
    std::vector<std::string> shown;  // what the error names
  };
  // Hex digits match in either case, so 10C4:EA60 finds 10c4:ea60. Each ID needs exactly four of
  // them: "403" is too short and "04g3" has a letter that is not hex. A colon with no serial after
  // it is refused rather than read as any serial.
  const std::vector<Case> cases = {
      {"usb:2341:0043", "/dev/ttyACM0", {}},
      {"usb:0403:6001:B77", "/dev/ttyUSB1", {}},
      {"usb:10C4:EA60", "/dev/ttyUSB2", {}},
      {"usb:0403:6001",
       nullptr,
       {"matches 2 devices", "/dev/ttyUSB0  usb:0403:6001:A10K3  /dev/serial/by-id/",
        "/dev/ttyUSB1  usb:0403:6001:B77"}},
      {"usb:0403:6001:NOPE",
       nullptr,
       {"matches no USB serial device", "/dev/ttyACM0", "/dev/ttyUSB2  usb:10c4:ea60"}},
      {"usb:1234:5678", nullptr, {"matches no USB serial device"}},
      {"usb:0403", nullptr, {"is no usb:VID:PID"}},
      {"usb:0403:6001:", nullptr, {"is no usb:VID:PID"}},
      {"usb:403:6001", nullptr, {"is no usb:VID:PID"}},
      {"usb:04g3:6001", nullptr, {"is no usb:VID:PID"}},
  };
  for (const Case& c : cases) {
    std::string path;
    std::string error = find_usb_device(c.spec, devices, path);
    if (c.path != nullptr) {
      EXPECT_EQ(error, "") << c.spec;
      EXPECT_EQ(path, c.path) << c.spec;
      continue;
    }
    // On an error the output path stays empty, so no candidate is picked by chance.
    EXPECT_EQ(path, "") << c.spec;
    for (const std::string& text : c.shown)
      EXPECT_NE(error.find(text), std::string::npos) << c.spec << ": " << error;
  }
  // With no devices at all there is still an error, though it has no candidates to name.
  std::string path;
  EXPECT_NE(find_usb_device("usb:0403:6001", {}, path).find("no USB serial device"), std::string::npos);
}

// In the text form a value with spaces is quoted and an unknown one is left out with its key:
// ttyUSB2 has no serial= and ttyS0 shows its driver alone. The JSON form keeps such keys and gives
// them null.
TEST_F(FakeSysfs, TheListingHasOneLineADeviceAndJsonLinesThatParse) {
  std::vector<SerialDevice> devices = list_serial_devices(root);
  EXPECT_EQ(
      port_listing_text(devices),
      "/dev/ttyACM0 driver=cdc_acm usb=2341:0043 serial=95635333 manufacturer=\"Arduino (www.arduino.cc)\" "
      "product=Uno by-id=/dev/serial/by-id/usb-Arduino__www.arduino.cc__0043_95635333-if00\n"
      "/dev/ttyS0 driver=serial\n"
      "/dev/ttyS10 driver=serial8250\n"
      "/dev/ttyUSB0 driver=ftdi_sio usb=0403:6001 serial=A10K3 manufacturer=FTDI product=\"FT232R USB UART\" "
      "by-id=/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A10K3-if00-port0\n"
      "/dev/ttyUSB1 driver=ftdi_sio usb=0403:6001 serial=B77 manufacturer=FTDI product=\"FT232R USB UART\"\n"
      "/dev/ttyUSB2 driver=cp210x usb=10c4:ea60 manufacturer=\"Silicon Labs\" product=CP2102\n");
  std::string lines = port_listing_json_lines(devices);
  std::vector<std::map<std::string, JsonValue>> objects;
  // Takes one object from each line. The last line needs its newline too, for only then does end +
  // 1 reach lines.size() and end the loop.
  for (std::size_t pos = 0; pos < lines.size();) {
    std::size_t end = lines.find('\n', pos);
    objects.emplace_back();
    ASSERT_EQ(parse_flat_json_object(lines.substr(pos, end - pos), objects.back()), "");
    pos = end + 1;
  }
  // The checks below index the objects by device position, so the counts must agree first.
  ASSERT_EQ(objects.size(), devices.size());
  EXPECT_EQ(objects[0]["device"].text, "/dev/ttyACM0");
  EXPECT_EQ(objects[0]["serial"].text, "95635333");
  EXPECT_EQ(objects[1]["vid"].text, "null");
  // The kind tells a real JSON null from a string that happens to read "null"; the text alone is
  // the same for both.
  EXPECT_EQ(objects[1]["by_id"].kind, JsonValue::Kind::kLiteral);
  EXPECT_EQ(objects[5]["pid"].text, "ea60");
  EXPECT_EQ(objects[5]["serial"].text, "null");
}

}  // namespace
}  // namespace zqt
