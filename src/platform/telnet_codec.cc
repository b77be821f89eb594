/*
 * Translates between the bytes of a telnet connection and the device data they carry, and asks for
 * line settings through COM-PORT-OPTION subnegotiations. The decoder is a state machine that takes
 * one byte at a time and keeps its state in the object, so a command may be split across calls.
 * Finished option requests go to negotiate, which appends any answer to the reply, and finished
 * subnegotiations update the stored answers. The opening requests and the line settings are only
 * returned as bytes: the caller has to send them and later compare the collected answers with what
 * was asked.
 */
#include "platform/telnet_codec.h"

namespace zqt {
namespace {

using namespace telnet;

// COM-PORT-OPTION commands; the far end answers each with the code + 100.
constexpr unsigned char kSetBaudrate = 1;
constexpr unsigned char kSetDatasize = 2;
constexpr unsigned char kSetParity = 3;
constexpr unsigned char kSetStopsize = 4;
constexpr unsigned char kSetControl = 5;
constexpr unsigned char kServerOffset = 100;

// N and any letter not listed here both give 1, the code for no parity.
unsigned char parity_code(char parity) {
  switch (parity) {
    case 'O':
      return 2;
    case 'E':
      return 3;
    case 'M':
      return 4;
    case 'S':
      return 5;
    default:
      return 1;
  }
}

unsigned char flow_code(FlowControl flow) {
  switch (flow) {
    case FlowControl::kNone:
      return 1;
    case FlowControl::kXonXoff:
      return 2;
    case FlowControl::kRtsCts:
      return 3;
  }
  return 1;
}

// IAC SB COM-PORT-OPTION command value... IAC SE, IAC in the value doubled.
void append_sub(std::string& out, unsigned char command, const unsigned char* value, std::size_t count) {
  out += static_cast<char>(kIac);
  out += static_cast<char>(kSb);
  out += static_cast<char>(kComPort);
  out += static_cast<char>(command);
  // Without the doubling, a 0xFF inside the value, as in the rate 65280 (00 00 FF 00), would read
  // as the start of a command.
  TelnetCodec::escape(reinterpret_cast<const char*>(value), count, out);
  out += static_cast<char>(kIac);
  out += static_cast<char>(kSe);
}

void append_verb(std::string& out, unsigned char verb, unsigned char option) {
  out += static_cast<char>(kIac);
  out += static_cast<char>(verb);
  out += static_cast<char>(option);
}

}  // namespace

bool TelnetCodec::we_offer(unsigned char option) {
  return option == kBinary || option == kSuppressGoAhead || option == kComPort;
}

// The COM-PORT-OPTION is offered but not accepted: a far end that sends WILL for it gets DONT from
// negotiate.
bool TelnetCodec::we_accept(unsigned char option) { return option == kBinary || option == kSuppressGoAhead; }

std::string TelnetCodec::opening() {
  std::string out;
  // Options already on or already asked for are skipped, so a second call before any answer
  // arrives returns nothing. The asked marks let negotiate recognize the answer to a request of
  // ours and stay quiet.
  for (unsigned char option : {kComPort, kBinary, kSuppressGoAhead}) {
    if (!us_[option] && !asked_us_[option]) {
      asked_us_[option] = true;
      append_verb(out, kWill, option);
    }
  }
  for (unsigned char option : {kBinary, kSuppressGoAhead}) {
    if (!him_[option] && !asked_him_[option]) {
      asked_him_[option] = true;
      append_verb(out, kDo, option);
    }
  }
  return out;
}

void TelnetCodec::escape(const char* bytes, std::size_t count, std::string& out) {
  for (std::size_t i = 0; i < count; ++i) {
    out += bytes[i];
    if (static_cast<unsigned char>(bytes[i]) == kIac) out += bytes[i];
  }
}

std::size_t TelnetCodec::data_bytes_in(const char* bytes, std::size_t count, std::size_t wire) {
  std::size_t data = 0;
  for (std::size_t used = 0; data < count; ++data) {
    // A doubled IAC counts only when both its bytes fit. For 41 FF 42 and wire = 2, the first byte
    // uses 1 and the second would raise that to 3, so the result is 1.
    used += static_cast<unsigned char>(bytes[data]) == kIac ? 2 : 1;
    if (used > wire) break;
  }
  return data;
}

// A request is answered only when it changes an option's state, and an
// answer to a request of ours is not answered again, so two ends never
// argue in a loop.
void TelnetCodec::negotiate(unsigned char verb, unsigned char option, std::string& reply) {
  switch (verb) {
    case kDo:
      if (we_offer(option)) {
        if (!us_[option] && !asked_us_[option]) append_verb(reply, kWill, option);
        us_[option] = true;
      } else {
        // The state of such an option stays off, so each further DO for it gets a WONT again.
        append_verb(reply, kWont, option);
      }
      // Cleared only after the test above, which needs the mark to tell an answer from a new
      // request.
      asked_us_[option] = false;
      break;
    case kDont:
      if (us_[option] && !asked_us_[option]) append_verb(reply, kWont, option);
      // Has to come before the two flags are cleared: a DONT counts as a refusal only if we had
      // offered the option or were performing it.
      if (option == kComPort && (us_[option] || asked_us_[option])) com_port_refused_ = true;
      us_[option] = false;
      asked_us_[option] = false;
      break;
    case kWill:
      if (we_accept(option)) {
        if (!him_[option] && !asked_him_[option]) append_verb(reply, kDo, option);
        him_[option] = true;
      } else {
        append_verb(reply, kDont, option);
      }
      asked_him_[option] = false;
      break;
    case kWont:
      if (him_[option] && !asked_him_[option]) append_verb(reply, kDont, option);
      him_[option] = false;
      asked_him_[option] = false;
      break;
    default:
      break;
  }
}

void TelnetCodec::subnegotiation() {
  // Three bytes are the option, the command and at least one value byte, so value[0] can be read
  // in each case below.
  if (sub_len_ < 3 || sub_[0] != kComPort) return;
  const unsigned char command = sub_[1];
  const unsigned char* value = sub_ + 2;
  const std::size_t length = sub_len_ - 2;
  switch (command) {
    case kSetBaudrate + kServerOffset:
      // The rate comes high byte first: 00 01 C2 00 is 65536 + 194 * 256 = 115200. With any other
      // length the answer stays missing.
      if (length == 4) {
        answers_.bitrate = (std::uint32_t{value[0]} << 24) | (std::uint32_t{value[1]} << 16) |
                           (std::uint32_t{value[2]} << 8) | value[3];
        answers_.have_bitrate = true;
      }
      break;
    case kSetDatasize + kServerOffset:
      answers_.data_bits = value[0];
      answers_.have_data_bits = true;
      break;
    case kSetParity + kServerOffset:
      answers_.parity = value[0];
      answers_.have_parity = true;
      break;
    case kSetStopsize + kServerOffset:
      answers_.stop_bits = value[0];
      answers_.have_stop_bits = true;
      break;
    case kSetControl + kServerOffset:
      // Only an answer about outbound flow control (0 when the far end
      // cannot say); the far end also uses this command to report break
      // and modem-line states.
      if (value[0] <= 3) {
        answers_.flow = value[0];
        answers_.have_flow = true;
      }
      break;
    default:
      break;  // line and modem state notices are not used
  }
}

void TelnetCodec::decode(const unsigned char* bytes, std::size_t count, std::string& data,
                         std::string& reply) {
  for (std::size_t i = 0; i < count; ++i) {
    const unsigned char b = bytes[i];
    switch (state_) {
      case State::kData:
        if (b == kIac) {
          state_ = State::kIac;
        } else if (b == 0 && cr_ && !him_[kBinary]) {
          // Clearing the mark drops just one NUL: in CR NUL NUL the second one is data.
          cr_ = false;  // CR NUL: a bare CR outside binary mode
        } else {
          data += static_cast<char>(b);
          cr_ = b == '\r';
        }
        break;
      case State::kIac:
        if (b == kIac) {
          data += static_cast<char>(b);
          cr_ = false;
          state_ = State::kData;
        } else if (b == kDo || b == kDont || b == kWill || b == kWont) {
          // Kept in the object because the option byte may arrive only with the next call.
          verb_ = b;
          state_ = State::kOption;
        } else if (b == kSb) {
          sub_len_ = 0;
          state_ = State::kSub;
        } else {
          state_ = State::kData;  // NOP, GA, and the other commands carry nothing for us
        }
        break;
      case State::kOption:
        negotiate(verb_, b, reply);
        state_ = State::kData;
        break;
      case State::kSub:
        if (b == kIac) {
          state_ = State::kSubIac;
        } else if (!add_to_sub(b, State::kData)) {
          --i;  // the byte is data again
        }
        break;
      case State::kSubIac:
        if (b == kSe) {
          subnegotiation();
          state_ = State::kData;
        } else if (add_to_sub(b, State::kIac)) {  // IAC IAC inside is a 0xFF of the value
          state_ = State::kSub;
        } else {
          --i;  // a command again, after its IAC
        }
        break;
    }
  }
}

// Once 64 bytes are stored, the next one is not kept. The decoder then steps back and handles that
// byte again in state `after`: as data when it came alone, or as a command when its IAC has
// already been consumed.
bool TelnetCodec::add_to_sub(unsigned char b, State after) {
  if (sub_len_ < kSubLimit) {
    sub_[sub_len_++] = b;
    return true;
  }
  // Longer than any subnegotiation we take, or without its end: it ends
  // here, so it cannot swallow the device's data that follows.
  ++unended_subs_;
  state_ = after;
  return false;
}

std::string TelnetCodec::set_line(const LineSettings& settings) {
  // Starting empty keeps answers to earlier settings from making took succeed before the far end
  // has answered all five requests again.
  answers_ = ComPortAnswers{};
  std::string out;
  // High byte first, whatever the machine's own byte order: 9600 becomes 00 00 25 80.
  const unsigned char rate[4] = {
      static_cast<unsigned char>(settings.bitrate >> 24), static_cast<unsigned char>(settings.bitrate >> 16),
      static_cast<unsigned char>(settings.bitrate >> 8), static_cast<unsigned char>(settings.bitrate)};
  append_sub(out, kSetBaudrate, rate, 4);
  const unsigned char size = static_cast<unsigned char>(settings.data_bits);
  append_sub(out, kSetDatasize, &size, 1);
  const unsigned char parity = parity_code(settings.parity);
  append_sub(out, kSetParity, &parity, 1);
  const unsigned char stop = static_cast<unsigned char>(settings.stop_bits);
  append_sub(out, kSetStopsize, &stop, 1);
  const unsigned char flow = flow_code(settings.flow);
  append_sub(out, kSetControl, &flow, 1);
  return out;
}

bool TelnetCodec::took(const LineSettings& settings, const ComPortAnswers& answers) {
  // The test of all() comes first, so the zero in a field without an answer is not mistaken for a
  // reported value. A flow answer of 0 does not match either, since flow_code gives 1 to 3.
  return answers.all() && answers.bitrate == settings.bitrate && answers.data_bits == settings.data_bits &&
         answers.parity == parity_code(settings.parity) && answers.stop_bits == settings.stop_bits &&
         answers.flow == flow_code(settings.flow);
}

std::string TelnetCodec::answers_text(const ComPortAnswers& answers) {
  // Indexed by the parity code itself. Entry 0 only fills the place, as a code outside 1 to 5 is
  // written in brackets.
  static constexpr char kParities[] = "?NOEMS";
  static constexpr const char* kFlows[] = {"none", "xonxoff", "rtscts"};
  // An answer without a name is quoted as the far end's code, in brackets.
  auto code = [](unsigned value) { return "(" + std::to_string(value) + ")"; };
  std::string text = answers.have_bitrate ? std::to_string(answers.bitrate) : "?";
  text += ",";
  text += answers.have_data_bits ? std::to_string(answers.data_bits) : "?";
  if (!answers.have_parity) {
    text += '?';
  } else if (answers.parity >= 1 && answers.parity <= 5) {
    text += kParities[answers.parity];
  } else {
    text += code(answers.parity);
  }
  text += !answers.have_stop_bits                            ? "?"
          : answers.stop_bits == 3                           ? "1.5"
          : answers.stop_bits == 1 || answers.stop_bits == 2 ? std::to_string(answers.stop_bits)
                                                             : code(answers.stop_bits);
  text += ",";
  if (!answers.have_flow) {
    text += "?";
  } else if (answers.flow >= 1 && answers.flow <= 3) {
    // The flow names have no filler entry, so code 1 is at index 0.
    text += kFlows[answers.flow - 1];
  } else {
    text += code(answers.flow);
  }
  return text;
}

}  // namespace zqt
