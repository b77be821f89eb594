// --list-ports: one line a serial device, or one JSON object a line.
#pragma once

#include <string>
#include <vector>

#include "platform/serial_devices.h"

namespace zqt {

// "/dev/ttyUSB0 driver=ftdi_sio usb=0403:6001 serial=A10K3 manufacturer=FTDI
// product="FT232R USB UART" by-id=/dev/serial/by-id/usb-FTDI_..." (one
// line): fields a device does not have are left out; a value with a blank,
// a quote or a control byte is a JSON string.
std::string port_listing_text(const std::vector<SerialDevice>& devices);

// {"device":..,"by_id":..,"driver":..,"usb":..,"vid":..,"pid":..,"serial":..,
// "manufacturer":..,"product":..} a line; what a device does not have is null.
std::string port_listing_json_lines(const std::vector<SerialDevice>& devices);

}  // namespace zqt
