#include "values/alpha_eval.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "diagnostics/run_events.h"
#include "engine/console_out.h"
#include "records/record_io.h"
#include "values/count_value.h"
#include "values/numeric_eval.h"
#include "values/operand.h"

namespace zqt {
namespace {

constexpr std::size_t kValueMax = kResultBlockSize - 1;

// Copies `count` bytes of `from` to the start of the block (the source may lie
// inside it) and ends the text there.
char* set_block(ResultBlock& block, const char* from, std::size_t count) {
  count = std::min(count, kValueMax);
  std::memmove(block.data(), from, count);
  block[count] = '\0';
  return block.data();
}

// A count text runs to the next blank, CR, LF or the end.
const char* copy_count_text(const char* p, char (&text)[kInstrSize]) {
  std::size_t n = 0;
  while (*p != '\0' && *p != ' ' && *p != '\r' && *p != '\n') {
    if (n < sizeof text - 1) text[n++] = *p;
    ++p;
  }
  text[n] = '\0';
  return p;
}

// The count of a left or right copy; -1 when malformed.
std::int32_t copy_count(Interpreter& st, const char* suffix) {
  char text[kInstrSize];
  copy_count_text(skip_blanks(suffix + 1), text);
  return GetValue(st, text);
}

// "M" count "," start. Returns false when malformed (messages printed).
bool MiddleCopy(Interpreter& st, const char* suffix, std::int32_t& start, std::int32_t& count) {
  const char* p = skip_blanks(suffix + 1);
  const char* comma = std::strchr(p, ',');
  if (comma == nullptr) {
    out(st, "Middle Copy Syntax Error - Aborting");
    return false;
  }
  char text[kInstrSize];
  copy_range(p, comma, text);
  count = GetValue(st, text);
  if (count == -1) return false;
  copy_count_text(skip_blanks(comma + 1), text);
  start = GetValue(st, text);
  return start != -1;
}

// Reads a record field: the letter at `*pos`, then an optional record number.
char* record_field(Interpreter& st, const char** pos, ResultBlock& block) {
  RecordFile& file = st.records[static_cast<std::size_t>(record_index(**pos))];
  ++*pos;
  std::int64_t record = 0;
  if (!record_of(st, file, pos, record)) return nullptr;
  if (!file.holds(record)) {
    block[0] = kEndMarker;
    block[1] = '\0';
    return block.data();
  }
  if (!file.is_open()) return nullptr;
  std::size_t len = read_record(st.platform.files, file, record);
  return set_block(block, file.rec_data.data(), len);
}

// Joins `left` and the value of the operand text `right` in the block.
char* concatenate(Interpreter& st, char* left, const char* right, ResultBlock& block) {
  ResultBlock right_block;
  const char* right_value = nullptr;
  switch (FindType(right)) {
    case ValueType::kNumeric: {
      std::int32_t hold = 0;
      const std::int32_t* number = GetAddrNum(st, right, hold);
      if (number == nullptr) return nullptr;
      std::snprintf(right_block.data(), right_block.size(), "%d", static_cast<int>(*number));
      right_value = right_block.data();
      break;
    }
    case ValueType::kAlpha:
      right_value = GetAddr(st, right, right_block);
      if (right_value == nullptr) return nullptr;
      break;
    case ValueType::kNone:
      return nullptr;
  }
  std::size_t left_len = ::strnlen(left, kValueMax);
  set_block(block, left, left_len);
  std::size_t right_len = std::min(std::strlen(right_value), kValueMax - left_len);
  std::memcpy(block.data() + left_len, right_value, right_len);
  block[left_len + right_len] = '\0';
  return block.data();
}

}  // namespace

char* GetAddr(Interpreter& st, const char* text, ResultBlock& block) {
  const char* p = text;
  char* value = nullptr;
  if (*p == '$') {
    if (!is_digit(p[1])) return nullptr;
    value = st.regs.str[static_cast<std::size_t>(p[1] - '0')].data();
    p += 2;
  } else if (*p == '"') {
    const char* close = std::strchr(p + 1, '"');
    if (close == nullptr) return nullptr;
    value = set_block(block, p + 1, static_cast<std::size_t>(close - p - 1));
    p = close + 1;
  } else if (is_letter(*p)) {
    value = record_field(st, &p, block);
    if (value == nullptr) return nullptr;
  } else {
    return nullptr;
  }

  p = skip_blanks(p);
  std::size_t len = std::strlen(value);
  switch (*p) {
    case '\0':
    case '\r':
    case '\n':
      return value;
    case 'L': {
      std::int32_t count = copy_count(st, p);
      if (count == -1) {
        outf(st, "Syntax error in Left copy command %ld - aborting", -1L);
        return nullptr;
      }
      std::size_t n = count < 0 ? 0 : std::min(len, static_cast<std::size_t>(count));
      return set_block(block, value, n);
    }
    case 'M': {
      std::int32_t start = 0, count = 0;
      if (!MiddleCopy(st, p, start, count)) {
        outf(st, "Syntax error in Middle copy command %ld - aborting", -1L);
        return nullptr;
      }
      std::size_t first = start < 1 ? 0 : static_cast<std::size_t>(start) - 1;
      if (first >= len || count < 0) return set_block(block, value, 0);
      std::size_t n = std::min(len - first, static_cast<std::size_t>(count));
      return set_block(block, value + first, n);
    }
    case 'R': {
      std::int32_t count = copy_count(st, p);
      if (count == -1) {
        outf(st, "Syntax error in Right copy command %ld - aborting", -1L);
        return nullptr;
      }
      if (count < 0) return set_block(block, value, 0);
      if (len <= static_cast<std::size_t>(count)) return value;  // the value itself
      return set_block(block, value + len - static_cast<std::size_t>(count), static_cast<std::size_t>(count));
    }
    case '+':
      return concatenate(st, value, skip_blanks(p + 1), block);
    default:
      return nullptr;
  }
}

bool PutAddr(Interpreter& st, const char* text, const char* value, bool make_current) {
  int index = record_index(text[0]);
  if (index < 0) return false;
  RecordFile& file = st.records[static_cast<std::size_t>(index)];
  const char* p = text + 1;
  std::int64_t record = 0;
  if (!record_of(st, file, &p, record)) return false;
  if (!file.holds(record) || !file.is_open()) return false;
  write_record(st.platform.files, file, record, value, std::strlen(value));
  log_record_write(st, file, record, value, std::strlen(value));
  if (make_current) file.rec_pos = static_cast<std::int32_t>(record);
  return true;
}

}  // namespace zqt
