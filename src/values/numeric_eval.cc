/*
 * Compiles and runs numeric operand texts in one call, for callers that keep no compiled code.
 */
#include "values/numeric_eval.h"

#include <cstring>

#include "values/operand_code.h"

namespace zqt {

std::int32_t* GetAddrNum(Interpreter& st, const char* text, std::int32_t& hold, EvalFault& fault) {
  CodeSpace code;
  std::uint32_t at = code.compile_numeric(text);
  return eval_numeric(st, code.view(), at, hold, fault);
}

// A register may hold -1 too, so only read_count tells that value from a malformed text.
std::int32_t GetValue(Interpreter& st, const char* text) {
  std::int32_t value = 0;
  return eval_count(st, parse_count(text, text + std::strlen(text)), value) ? value : -1;
}

}  // namespace zqt
