/*
 * Turns a list of serial devices into text, one line a device, either as key=value fields or as
 * JSON objects. Both forms keep the order of the list and append to one string. The plain form
 * drops empty fields, while the JSON form writes the same keys on each line.
 */
#include "tools/port_listing.h"

#include <algorithm>

#include "language/json_text.h"

namespace zqt {
namespace {

// Blanks, control bytes, quotes, backslashes and bytes from 0x7F up, so non-ASCII letters too,
// make the value a JSON string.
bool plain_value(const std::string& value) {
  return !value.empty() && std::all_of(value.begin(), value.end(), [](char c) {
    unsigned char u = static_cast<unsigned char>(c);
    return u > 0x20 && u < 0x7F && c != '"' && c != '\\';
  });
}

void add_field(std::string& line, const char* key, const std::string& value) {
  if (value.empty()) return;
  line += ' ';
  line += key;
  line += '=';
  if (plain_value(value)) {
    line += value;
  } else {
    append_json_string(line, value);
  }
}

// Starts with a comma, so another member must already stand before it in the object.
void add_json(std::string& line, const char* key, const std::string& value, bool present) {
  line += ",\"";
  line += key;
  line += "\":";
  if (present) {
    append_json_string(line, value);
  } else {
    line += "null";
  }
}

}  // namespace

std::string port_listing_text(const std::vector<SerialDevice>& devices) {
  std::string text;
  for (const SerialDevice& d : devices) {
    text += d.path;
    add_field(text, "driver", d.driver);
    // The test is needed because of the colon below: empty ids would still give ":", which
    // add_field() does not leave out.
    if (d.usb) {
      add_field(text, "usb", d.vid + ":" + d.pid);
      add_field(text, "serial", d.serial);
      add_field(text, "manufacturer", d.manufacturer);
      add_field(text, "product", d.product);
    }
    add_field(text, "by-id", d.by_id);
    text += '\n';
  }
  return text;
}

std::string port_listing_json_lines(const std::vector<SerialDevice>& devices) {
  std::string text;
  for (const SerialDevice& d : devices) {
    text += "{\"device\":";
    append_json_string(text, d.path);
    add_json(text, "by_id", d.by_id, !d.by_id.empty());
    add_json(text, "driver", d.driver, true);
    text += ",\"usb\":";
    text += d.usb ? "true" : "false";
    add_json(text, "vid", d.vid, d.usb);
    add_json(text, "pid", d.pid, d.usb);
    add_json(text, "serial", d.serial, d.usb && !d.serial.empty());
    add_json(text, "manufacturer", d.manufacturer, d.usb && !d.manufacturer.empty());
    add_json(text, "product", d.product, d.usb && !d.product.empty());
    text += "}\n";
  }
  return text;
}

}  // namespace zqt
