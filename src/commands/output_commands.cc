// The print, beep and wait commands.
#include <cstring>

#include "commands/commands.h"
#include "core/console_out.h"
#include "language/fix_control.h"
#include "language/operand.h"
#include "language/operand_ends.h"
#include "language/run_messages.h"
#include "values/text_value.h"

namespace zqt {
namespace {

constexpr std::uint32_t kLowToneHz = 600;
constexpr std::uint32_t kHighToneHz = 1200;
constexpr std::uint32_t kToneMs = 100;
constexpr std::uint32_t kDefaultWaitMs = 1000;
constexpr std::uint32_t kLongestWaitMs = 4294967295u;

// The operand of "P" runs to the first CR, LF or ":"; trailing blanks go.
void print_operand(const char* line, char (&operand)[kInstrSize]) {
  std::size_t n = 0;
  for (const char* p = line + 1; *p != '\0' && *p != '\r' && *p != '\n' && *p != ':'; ++p) operand[n++] = *p;
  operand[n] = '\0';
  delete_space(operand);
}

// An operand without a value ends the run: with its fault, or with the print
// command's message.
Outcome invalid_print(Interpreter& st, const EvalFault& fault) {
  if (fault) return fatal_outcome(fault);
  return Outcome::abort(format(messages::kInvalidPrint, st.line()));
}

}  // namespace

// The milliseconds a "W" line waits: its digits in seconds, else one second.
std::uint32_t wait_duration_ms(const char* line) {
  const char* p = line + 1;
  if (!is_digit(*p)) return kDefaultWaitMs;
  std::uint64_t seconds = 0;
  for (; is_digit(*p); ++p) {
    seconds = seconds * 10 + static_cast<std::uint64_t>(*p - '0');
    if (seconds * 1000 > kLongestWaitMs) return kLongestWaitMs;
  }
  return static_cast<std::uint32_t>(seconds * 1000);
}

void decode_print(const char* line, PrintCode& code, CodeSpace& space) {
  char operand[kInstrSize];
  print_operand(line, operand);
  code.type = find_type(operand);
  code.operand = 0;
  code.end_in_quotes = column_byte(operand_end_in_quotes(line));
  if (code.type == ValueType::kNumeric) code.operand = space.compile_numeric(operand);
  if (code.type == ValueType::kAlpha) code.operand = space.compile_alpha(operand);
}

Outcome run_print(Interpreter& st, const PrintCode& code, CodeView view) {
  switch (code.type) {
    case ValueType::kNumeric: {
      std::int32_t hold = 0;
      EvalFault fault;
      const std::int32_t* value = eval_numeric(st, view, code.operand, hold, fault);
      if (value == nullptr) return invalid_print(st, fault);
      outf(st, "%ld", static_cast<long>(*value));
      break;
    }
    case ValueType::kAlpha: {
      ResultBlock block;
      EvalFault fault;
      char* value = eval_alpha(st, view, code.operand, block, fault);
      if (value == nullptr) return invalid_print(st, fault);
      out(st, fix_control(value));
      break;
    }
    case ValueType::kNone:
      break;
  }
  st.platform.console.present();
  return Outcome::next();
}

void decode_beep(const char* line, BeepCode& code, CodeSpace& space) {
  const char* first = line + 1;
  const char* p = first;
  while (*p == '0' || *p == '1') ++p;
  code.count = static_cast<std::uint32_t>(p - first);
  code.tones = code.count > 0 ? space.store_text(first, code.count) : 0;
}

Outcome run_beep(Interpreter& st, const BeepCode& code, CodeView view) {
  flush(st);  // a tone takes time: what was printed shows first
  const char* tones = view.text + code.tones;
  for (std::uint32_t i = 0; i < code.count; ++i) {
    st.platform.speaker.beep(tones[i] == '0' ? kLowToneHz : kHighToneHz, kToneMs);
  }
  return Outcome::next();
}

Outcome run_wait(Interpreter& st, std::uint32_t milliseconds) {
  flush(st);  // what was printed shows before the pause
  st.platform.clock.sleep_ms(milliseconds);
  return Outcome::next();
}

}  // namespace zqt
