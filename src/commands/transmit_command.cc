#include <cstring>

#include "commands/commands.h"
#include "commands/serial_commands.h"
#include "core/console_out.h"
#include "language/operand.h"
#include "language/operand_ends.h"
#include "language/run_messages.h"
#include "values/text_value.h"

namespace zqt {
namespace {

bool ends_operand(char c) { return c == '\0' || c == '\r' || c == '\n' || c == ':' || c == ';'; }

Outcome invalid_type(Interpreter& st) {
  return Outcome::abort(format(messages::kInvalidTransmitType, st.line()));
}

}  // namespace

TransmitRequest parse_transmit(const char* line) {
  TransmitRequest request;
  const char* p = line + 1;
  for (; *p != '\0' && *p != ','; ++p) {
    if (*p == 'M' || *p == 'T') request.sets_port = true;
    // P and N choose a protocol that nothing uses; every other byte is ignored.
  }
  if (*p != ',') return request;
  request.has_comma = true;
  ++p;
  std::size_t len = 0;
  while (!ends_operand(p[len]) && len < kTransmitOperandSize - 1) {
    request.operand[len] = p[len];
    ++len;
  }
  request.operand[len] = '\0';
  delete_space(request.operand.data());
  return request;
}

void decode_transmit(const char* line, TransmitCode& code, CodeSpace& space) {
  TransmitRequest request = parse_transmit(line);
  code.has_comma = request.has_comma;
  code.sets_port = request.sets_port;
  code.end_in_quotes = column_byte(operand_end_in_quotes(line));
  if (!request.has_comma) return;
  code.type = find_type(request.operand.data());
  if (code.type == ValueType::kAlpha) code.operand = space.compile_alpha(request.operand.data());
}

Outcome run_transmit(Interpreter& st, const TransmitCode& code, CodeView view) {
  if (code.sets_port) st.tx_port = kPortName;
  if (!code.has_comma) return Outcome::abort(format(messages::kTransmitSyntaxError, st.line()));
  // Numbers are never sent; neither is an operand that is none at all.
  if (code.type != ValueType::kAlpha) return invalid_type(st);
  ResultBlock block{};
  EvalFault fault;
  const char* text = eval_alpha(st, view, code.operand, block, fault);
  if (text == nullptr) {
    if (fault) return fatal_outcome(fault);
    return Outcome::abort(format(messages::kInvalidTransmitType, st.line()));
  }

  flush(st);  // the port may keep us waiting
  Serial& serial = st.platform.serial;
  // Until a transmit command names the port there is none to use.
  if (st.tx_port.empty()) {
    return Outcome::port_failed(messages::kErrorCommunicating,
                                "no transmit command has named the port yet (XM or XT does)");
  }
  (void)serial.configure(st.tx_port.c_str(), kLineBitrate, kLineParity, kLineDataBits, kLineStopBits);
  if (!serial.open(st.tx_port.c_str())) return Outcome::port_failed(messages::kErrorCommunicating);
  // What did not go out is told by the port and counts against the run.
  (void)serial.write(text, ::strnlen(text, kResultBlockSize - 1));
  serial.close();
  return Outcome::next();
}

}  // namespace zqt
