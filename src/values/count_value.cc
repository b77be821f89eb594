#include "values/count_value.h"

#include <cstring>

#include "engine/console_out.h"
#include "values/numeric_eval.h"
#include "values/operand.h"

namespace zqt {

bool read_count(Interpreter& st, const char* text, std::int32_t& value) {
  if (text[0] == '#') {
    if (!is_digit(text[1])) {
      out(st, "Get Value Syntax Error");
      return false;
    }
    value = st.regs.num[static_cast<std::size_t>(text[1] - '0')];
    return true;
  }
  std::uint32_t number = 0;
  for (const char* p = text; *p != '\0'; ++p) {
    if (!is_digit(*p)) {
      out(st, "Get Value syntax error - Aborting");
      return false;
    }
    number = number * 10u + static_cast<std::uint32_t>(*p - '0');
  }
  value = static_cast<std::int32_t>(number);
  return true;
}

std::int32_t GetValue(Interpreter& st, const char* text) {
  std::int32_t value = 0;
  return read_count(st, text, value) ? value : -1;
}

RecordNumber GetFileRecNum(Interpreter& st, const char** pos) {
  const char* open = *pos;
  if (*open != '(') return {};
  const char* p = open + 1;
  while (*p == ' ') ++p;
  const char* close = std::strchr(p, ')');
  if (close == nullptr) {
    outf(st, "Syntax Error Get File Record Num - %s - Aborting", open);
    return {RecordNumber::Kind::kMalformed, 0};
  }
  *pos = close + 1;
  char count[kInstrSize];
  copy_range(p, close, count);
  std::int32_t value = 0;
  if (!read_count(st, count, value)) return {RecordNumber::Kind::kMalformed, 0};
  return {RecordNumber::Kind::kGiven, value};
}

bool record_of(Interpreter& st, const RecordFile& file, const char** pos, std::int64_t& record) {
  RecordNumber number = GetFileRecNum(st, pos);
  switch (number.kind) {
    case RecordNumber::Kind::kAbsent:
      record = file.rec_pos;
      return true;
    case RecordNumber::Kind::kGiven:
      record = number.value;
      return true;
    case RecordNumber::Kind::kMalformed:
      break;
  }
  return false;
}

}  // namespace zqt
