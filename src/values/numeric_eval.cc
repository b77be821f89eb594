#include "values/numeric_eval.h"

#include <climits>
#include <cstring>

#include "engine/console_out.h"
#include "values/alpha_eval.h"
#include "values/operand.h"

namespace zqt {
namespace {

std::int32_t wrap(std::int64_t value) { return static_cast<std::int32_t>(static_cast<std::uint32_t>(value)); }

// "[" alpha operand "]": the length of its value. Evaluation goes on behind
// the "]" even when the bracketed text yields no value, so that a suffix
// still has its say (an alpha right-hand side still ends the run).
std::int32_t* length_operand(Interpreter& st, const char** pos, std::int32_t& hold) {
  const char* inner = *pos + 1;
  const char* close = std::strchr(inner, ']');
  char text[kStrRegSize];
  copy_range(inner, close ? close : inner + std::strlen(inner), text);
  *pos = close ? close + 1 : inner + std::strlen(inner);
  ResultBlock block;
  const char* value = GetAddr(st, text, block);
  if (value == nullptr) return nullptr;
  hold = static_cast<std::int32_t>(std::strlen(value));
  return &hold;
}

// Ends the run: a chain may not add or divide by a text. `chain` is the
// numeric chain that met the text.
std::int32_t* alpha_in_chain(Interpreter& st, const char* chain, const char* message) {
  out(st, "\x1b[2J\x1b[3;1H");
  out(st, message);
  st.exit_now = true;
  st.fatal_message = message;
  std::string shown(chain, std::strcspn(chain, "\r\n"));
  st.error_note = "a chain groups from the right: '" + shown +
                  "' is taken as a number with a text after it; convert the number into a string register "
                  "first (C$1 = #1) or put it last";
  return nullptr;
}

}  // namespace

std::int32_t* GetAddrNum(Interpreter& st, const char* text, std::int32_t& hold) {
  const char* p = text;
  std::int32_t* left = nullptr;
  if (*p == '#') {
    if (!is_digit(p[1])) return nullptr;
    left = &st.regs.num[static_cast<std::size_t>(p[1] - '0')];
    p += 2;
  } else if (*p == '[') {
    left = length_operand(st, &p, hold);
    if (st.exit_now) return nullptr;
  } else {
    p = skip_blanks(p);
    if (!is_digit(*p)) return nullptr;
    std::uint32_t number = 0;
    while (is_digit(*p)) number = number * 10u + static_cast<std::uint32_t>(*p++ - '0');
    hold = static_cast<std::int32_t>(number);
    left = &hold;
  }

  p = skip_blanks(p);
  char op = *p;
  if (is_operand_end(op)) return left;
  if (op != '+' && op != '-' && op != '/') return nullptr;
  const char* rest = skip_blanks(p + 1);
  if (op != '-') {
    ValueType type = FindType(rest);
    if (type == ValueType::kAlpha) {
      return alpha_in_chain(st, text,
                            op == '+' ? "Cannot add alpha to numeric" : "Cannot divide alpha to numeric");
    }
    if (type == ValueType::kNone) return left;
  }
  std::int32_t right_hold = 0;
  const std::int32_t* right = GetAddrNum(st, rest, right_hold);
  if (right == nullptr || left == nullptr) return nullptr;
  std::int64_t a = *left;
  std::int64_t b = *right;
  switch (op) {
    case '+':
      hold = wrap(a + b);
      break;
    case '-':
      hold = wrap(a - b);
      break;
    default:
      if (b == 0) {
        out(st, "Division by zero");
        return nullptr;
      }
      hold = wrap(a / b);  // INT_MIN / -1 wraps back to INT_MIN
      break;
  }
  return &hold;
}

}  // namespace zqt
