#include "commands/define_convert.h"

#include <cstdio>
#include <cstring>

#include "commands/commands.h"
#include "core/console_out.h"
#include "language/operand.h"
#include "language/operand_ends.h"
#include "language/run_messages.h"
#include "values/record_io.h"
#include "values/text_value.h"

namespace zqt {
namespace {

constexpr std::size_t kConvertDigits = 7;
constexpr std::int32_t kStatusTooLong = 1;
constexpr std::int32_t kStatusNotDigit = 2;

void copy_text(const char* begin, const char* end, char (&to)[kStrRegSize]) {
  copy_range(begin, end, to);
  delete_space(to);
}

// The string register whose own storage `value` is, or nullptr for a value
// in a result block.
StrRegister* register_at(Interpreter& st, const char* value) {
  // The registers lie side by side: one range test and one remainder.
  auto first = reinterpret_cast<std::uintptr_t>(st.regs.str.data());
  auto at = reinterpret_cast<std::uintptr_t>(value);
  std::uintptr_t offset = at - first;  // wraps to a large number below the first
  if (offset >= sizeof st.regs.str || offset % sizeof(StrRegister) != 0) return nullptr;
  return &st.regs.str[offset / sizeof(StrRegister)];
}

bool is_plain_register(const char* text) { return text[0] == '$' && is_digit(text[1]) && text[2] == '\0'; }

Outcome invalid_define(Interpreter& st) {
  return Outcome::abort(format(messages::kInvalidDefine, st.line()));
}

Outcome invalid_convert(Interpreter& st) {
  return Outcome::abort(format(messages::kInvalidConvertVariable, st.line()));
}

// The target's value, as every operand is evaluated first. Of a record
// field that is written only whether it has one counts: its record is not
// read, unless a suffix after it needs the value; that read is not told as a
// read of a new file.
const char* target_text(Interpreter& st, const AssignmentCode& code, CodeView view, ResultBlock& block,
                        EvalFault& fault) {
  const OperandNode& node = view.nodes[code.target];
  if (!code.target_is_field || node.kind != OperandNode::Kind::kField)
    return eval_alpha(st, view, code.target, block, fault);
  if (node.tail == OperandNode::Tail::kEnd) {
    block[0] = '\0';
    return written_field_has_value(st, view, node) ? block.data() : nullptr;
  }
  WrittenFieldRead target(st.records[node.index]);
  return eval_alpha(st, view, code.target, block, fault);
}

Outcome define_number(Interpreter& st, const AssignmentCode& code, CodeView view) {
  std::int32_t target_hold = 0;
  std::int32_t source_hold = 0;
  EvalFault fault;
  std::int32_t* target = eval_numeric(st, view, code.target, target_hold, fault);
  if (target == nullptr && fault) return fatal_outcome(fault);
  const std::int32_t* source = eval_numeric(st, view, code.source, source_hold, fault);
  if (source == nullptr && fault) return fatal_outcome(fault);
  if (target == nullptr || source == nullptr) return invalid_define(st);
  *target = *source;  // a target that is no register only changes its hold word
  return Outcome::next();
}

Outcome define_text(Interpreter& st, const AssignmentCode& code, CodeView view) {
  if (code.target_is_plain_register) {
    // A plain register ("$1") is set to the source's value, cut to what it
    // holds; the value is taken whole before the register changes.
    StrRegister value;
    std::size_t length = 0;
    EvalFault fault;
    if (!concatenate<false>(st, view, code.source, value.data(), kStrRegMaxLen, length, fault))
      return fault ? fatal_outcome(fault) : invalid_define(st);
    std::memcpy(st.regs.str[view.nodes[code.target].index].data(), value.data(), length + 1);
    return Outcome::next();
  }
  ResultBlock target_block;
  ResultBlock source_block;
  EvalFault fault;
  const char* target = target_text(st, code, view, target_block, fault);
  if (target == nullptr && fault) return fatal_outcome(fault);
  std::size_t source_length = 0;
  const char* source = eval_alpha(st, view, code.source, source_block, source_length, fault);
  if (source == nullptr && fault) return fatal_outcome(fault);
  if (target == nullptr || source == nullptr) return invalid_define(st);
  if (code.target_is_field) {
    if (put_field(st, view, code.target, source, true) == FieldStore::kWriteFailed) [[unlikely]]
      return record_write_failure(st);
    return Outcome::next();
  }
  // A register reached through a suffix is set through its own storage only
  // when it holds a text. A literal, a copy or a concatenation is a value in
  // a block and keeps nothing.
  StrRegister* reg = register_at(st, target);
  if (reg != nullptr && target[0] != '\0') assign_text(*reg, source, source_length);
  return Outcome::next();
}

Outcome convert_to_number(Interpreter& st, const AssignmentCode& code, CodeView view) {
  std::int32_t hold = 0;
  EvalFault fault;
  std::int32_t* target = eval_numeric(st, view, code.target, hold, fault);
  if (target == nullptr && fault) return fatal_outcome(fault);
  ResultBlock block;
  const char* source = eval_alpha(st, view, code.source, block, fault);
  if (source == nullptr && fault) return fatal_outcome(fault);
  if (target == nullptr || source == nullptr) return invalid_convert(st);
  TextNumber number = number_from_text(source);
  st.regs.num[0] |= number.status;
  *target = number.value;  // with #0 as the target the number replaces the status
  return Outcome::next();
}

Outcome convert_to_text(Interpreter& st, const AssignmentCode& code, CodeView view) {
  std::int32_t hold = 0;
  EvalFault fault;
  const std::int32_t* source = eval_numeric(st, view, code.source, hold, fault);
  if (source == nullptr && fault) return fatal_outcome(fault);
  ResultBlock block;
  const char* target = eval_alpha(st, view, code.target, block, fault);
  if (target == nullptr && fault) return fatal_outcome(fault);
  if (source == nullptr || target == nullptr) return invalid_convert(st);
  // Only a register keeps the text; any other target is a copy in a block.
  StrRegister* reg = register_at(st, target);
  if (reg != nullptr) {
    char digits[12];
    std::snprintf(digits, sizeof digits, "%d", static_cast<int>(*source));
    assign_text(*reg, digits);
  }
  return Outcome::next();
}

std::uint32_t compile(CodeSpace& space, ValueType type, const char* text) {
  return type == ValueType::kNumeric ? space.compile_numeric(text) : space.compile_alpha(text);
}

// Splits the line and types its operands.
bool split_and_type(const char* line, AssignmentCode& code, AssignmentLine& parsed) {
  code = AssignmentCode{};
  code.end_in_quotes = column_byte(operand_end_in_quotes(line));
  code.split = split_assignment(line, parsed);
  if (!code.split) return false;
  code.target_type = find_type(parsed.target);
  code.source_type = find_type(parsed.source);
  code.target_is_field = is_letter(parsed.target[0]);
  code.target_is_plain_register = is_plain_register(parsed.target);
  return true;
}

}  // namespace

bool split_assignment(const char* line, AssignmentLine& parsed) {
  const char* begin = line + 1;
  const char* p = begin;
  while (*p != '\0' && *p != '=') ++p;
  if (*p != '=') return false;
  copy_text(begin, p, parsed.target);
  p = skip_blanks(p + 1);
  if (*p == '\0') return false;
  begin = p;
  while (*p != '\0' && *p != '\r' && *p != '\n' && *p != ':') ++p;
  copy_text(begin, p, parsed.source);
  return true;
}

TextNumber number_from_text(const char* text) {
  TextNumber result;
  char digits[kConvertDigits + 1];
  std::size_t n = ::strnlen(text, kConvertDigits + 1);
  if (n > kConvertDigits) {
    result.status |= kStatusTooLong;
    n = kConvertDigits;
  }
  for (std::size_t i = 0; i < n; ++i) {
    digits[i] = text[i];
    if (!is_digit(digits[i])) {
      digits[i] = ' ';
      result.status |= kStatusNotDigit;
    }
  }
  digits[n] = '\0';
  for (const char* p = skip_blanks(digits); is_digit(*p); ++p) result.value = result.value * 10 + (*p - '0');
  return result;
}

void decode_define(const char* line, AssignmentCode& code, CodeSpace& space) {
  AssignmentLine parsed;
  if (!split_and_type(line, code, parsed)) return;
  if (code.target_type != code.source_type || code.target_type == ValueType::kNone) return;
  code.target = compile(space, code.target_type, parsed.target);
  code.source = compile(space, code.source_type, parsed.source);
}

void decode_convert(const char* line, AssignmentCode& code, CodeSpace& space) {
  AssignmentLine parsed;
  if (!split_and_type(line, code, parsed)) return;
  if (code.target_type == code.source_type || code.target_type == ValueType::kNone) return;
  // The source's type is the other one, whatever its text starts with.
  code.source_type = code.target_type == ValueType::kNumeric ? ValueType::kAlpha : ValueType::kNumeric;
  code.target = compile(space, code.target_type, parsed.target);
  code.source = compile(space, code.source_type, parsed.source);
}

Outcome run_define(Interpreter& st, const AssignmentCode& code, CodeView view) {
  if (!code.split) return Outcome::abort(format(messages::kSyntaxErrorDefine, st.line()));
  if (code.target_type != code.source_type) {
    return Outcome::abort(format(messages::kInvalidDefineMoveCopy, st.line()));
  }
  switch (code.target_type) {
    case ValueType::kNumeric:
      return define_number(st, code, view);
    case ValueType::kAlpha:
      return define_text(st, code, view);
    case ValueType::kNone:
      break;
  }
  return Outcome::next();
}

Outcome run_convert(Interpreter& st, const AssignmentCode& code, CodeView view) {
  if (!code.split) return Outcome::abort(format(messages::kSyntaxErrorDefine, st.line()));
  if (code.target_type == code.source_type) {
    return Outcome::abort(format(messages::kInvalidConvert, st.line()));
  }
  if (code.target_type == ValueType::kNone) return Outcome::next();
  st.regs.num[0] = 0;  // the conversion status, cleared before either operand is read
  return code.target_type == ValueType::kNumeric ? convert_to_number(st, code, view)
                                                 : convert_to_text(st, code, view);
}

std::optional<StoredRegister> stored_register(const AssignmentCode& code, CodeView view) {
  const OperandNode& target = view.nodes[code.target];
  if (target.tail != OperandNode::Tail::kEnd) return std::nullopt;
  StoredRegister stored;
  stored.index = static_cast<std::uint8_t>(target.index);
  if (target.kind == OperandNode::Kind::kNumRegister) {
    // A convert (its operands differ in type) into a number leaves its
    // status in #0.
    stored.with_status = code.target_type != code.source_type && target.index != 0;
  } else if (target.kind == OperandNode::Kind::kStrRegister) {
    stored.text = true;
  } else {
    return std::nullopt;
  }
  return stored;
}

}  // namespace zqt
