/*
 * Joins parse_count, which only classifies the text, to eval_count, which fetches registers and
 * prints messages.
 */
#include "values/count_value.h"

#include <cstring>

#include "values/operand_code.h"

namespace zqt {

bool read_count(Interpreter& st, const char* text, std::int32_t& value) {
  return eval_count(st, parse_count(text, text + std::strlen(text)), value);
}

}  // namespace zqt
