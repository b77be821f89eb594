/*
 * Converts line settings from text and back, with one table of flow names serving both directions.
 * Parsing splits the text at its commas, gives each field to its own check, and gathers the values
 * in a local copy that reaches the caller only when all fields passed.
 */
#include "platform/line_option.h"

#include <cctype>
#include <vector>

namespace zqt {
namespace {

constexpr std::uint32_t kHighestBitrate = 4000000;

struct FlowName {
  const char* name;
  FlowControl flow;
};
constexpr FlowName kFlowNames[] = {
    {"xonxoff", FlowControl::kXonXoff},
    {"none", FlowControl::kNone},
    {"rtscts", FlowControl::kRtsCts},
};

bool parse_bitrate(const std::string& text, std::uint32_t& bitrate) {
  // Seven digits keep `value` below 10000000, so the sum cannot overflow 32 bits. Leading zeros
  // count too: 00009600 is refused.
  if (text.empty() || text.size() > 7) return false;
  std::uint32_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + static_cast<std::uint32_t>(c - '0');
  }
  if (value == 0 || value > kHighestBitrate) return false;
  bitrate = value;
  return true;
}

bool parse_format(const std::string& text, LineSettings& settings) {
  if (text.size() != 3) return false;
  char data = text[0];
  // The cast matters: toupper() is undefined for a negative char.
  char parity = static_cast<char>(std::toupper(static_cast<unsigned char>(text[1])));
  char stop = text[2];
  if (data < '5' || data > '8') return false;
  if (parity != 'N' && parity != 'E' && parity != 'O' && parity != 'M' && parity != 'S') return false;
  if (stop != '1' && stop != '2') return false;
  settings.data_bits = static_cast<std::uint16_t>(data - '0');
  settings.parity = parity;
  settings.stop_bits = static_cast<std::uint16_t>(stop - '0');
  return true;
}

}  // namespace

std::string parse_line_option(const std::string& text, LineSettings& out) {
  std::vector<std::string> fields;
  // Pushes at least one field, so fields[0] exists even for empty text. Empty fields are kept:
  // "9600," gives "9600" and "", and the empty format is then refused.
  for (std::size_t begin = 0;;) {
    std::size_t comma = text.find(',', begin);
    fields.push_back(text.substr(begin, comma == std::string::npos ? comma : comma - begin));
    if (comma == std::string::npos) break;
    begin = comma + 1;
  }
  if (fields.size() > 3) {
    return "--line takes SPEED[,FORMAT[,FLOW]] (for example 115200,8N1,none), not '" + text + "'";
  }
  // The fields left out keep the default line's settings.
  LineSettings settings;
  if (!parse_bitrate(fields[0], settings.bitrate)) {
    return "--line: the speed '" + fields[0] + "' is not a bit rate from 1 to 4000000";
  }
  if (fields.size() >= 2 && !parse_format(fields[1], settings)) {
    return "--line: the format '" + fields[1] +
           "' is not data bits 5-8, parity N E O M or S, stop bits 1 or 2 (for example 8N1)";
  }
  if (fields.size() == 3) {
    std::string flow;
    // The table's names are lower case, so a lowered copy is compared while the message quotes the
    // field as typed.
    for (char c : fields[2]) flow += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    bool known = false;
    for (const FlowName& f : kFlowNames) {
      if (flow == f.name) {
        settings.flow = f.flow;
        known = true;
      }
    }
    if (!known) return "--line: the flow control '" + fields[2] + "' is not none, xonxoff or rtscts";
  }
  out = settings;
  return {};
}

std::string line_option_text(const LineSettings& settings) {
  std::string text = std::to_string(settings.bitrate) + ",";
  // One character each for data and stop bits, which holds only for values 0 to 9: 8, N and 1 give
  // "8N1".
  text += static_cast<char>('0' + settings.data_bits);
  text += settings.parity;
  text += static_cast<char>('0' + settings.stop_bits);
  text += ",";
  for (const FlowName& f : kFlowNames) {
    if (f.flow == settings.flow) text += f.name;
  }
  return text;
}

}  // namespace zqt
