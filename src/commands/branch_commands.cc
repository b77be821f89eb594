/*
 * Decodes jump, call and return lines once, then runs them from the decoded form by changing
 * `st.line_pos`, the position the run reads its next line from. Decoding cuts the line into
 * condition and label, compiles the condition and resolves the label to a position; a label that
 * is not found is reported only when the line runs. A conditional line moves the position only
 * when its condition holds. Calls push the old position on `st.return_stack` and returns take back
 * the newest one, so nested calls unwind in reverse order.
 */
#include <cstring>

#include "commands/branch.h"
#include "commands/commands.h"
#include "core/console_out.h"
#include "language/operand_ends.h"
#include "language/run_messages.h"

namespace zqt {
namespace {

bool ends_label(char c) { return c == '\0' || c == ' ' || c == '\r' || c == '\n'; }

Outcome go_to(Interpreter& st, bool call, std::size_t start) {
  if (call) {
    // The push reads `line_pos`, so it has to come before the jump overwrites it; with a full
    // stack the position stays unchanged.
    Outcome pushed = push_return_point(st);
    if (!pushed.proceeds()) return pushed;
  }
  st.line_pos = start;
  return Outcome::next();
}

}  // namespace

std::optional<std::string_view> find_line_label(const char* text) {
  const char* dot = std::strchr(text, '.');
  if (dot == nullptr) return std::nullopt;
  const char* end = dot;
  while (!ends_label(*end)) ++end;
  return std::string_view(dot, static_cast<std::size_t>(end - dot));
}

void parse_branch_line(const char* line, BranchLine& parsed) {
  const char* rest = line + 1;
  const char* end = rest;
  while (*end != '\0' && *end != '\r' && *end != '\n') ++end;
  parsed.shown = std::string_view(rest, static_cast<std::size_t>(end - rest));
  parsed.conditional = *rest != '.';
  if (parsed.conditional) {
    split_condition(rest, parsed.condition);
    // split_condition counts from `rest`, one byte into the line, so one is added to get a line
    // column: in `G#1=#2.LOOP` the right operand is at offset 3 of `rest` and column 4 of the
    // line.
    parsed.condition.right_at += 1;
  }
  parsed.label = find_line_label(rest);
}

void parse_return_line(const char* line, ReturnLine& parsed) {
  const char* p = line + 1;
  while (*p == ' ') ++p;
  parsed.conditional = !(*p == '\0' || *p == '\r' || *p == '\n' || *p == ':');
  if (parsed.conditional) {
    split_condition(p, parsed.condition);
    // The cut began at `p`, past the letter and the blanks: in `Q #1=#2` offset 3 plus 2 gives
    // column 5.
    parsed.condition.right_at += static_cast<std::size_t>(p - line);
  }
}

Outcome push_return_point(Interpreter& st) {
  // Reserving the full limit at once means later pushes never have to reallocate.
  if (st.return_stack.capacity() < kReturnStackLimit) st.return_stack.reserve(kReturnStackLimit);
  if (st.return_stack.size() >= kReturnStackLimit) return Outcome::abort(messages::kOutOfStackSpace);
  st.return_stack.push_back({st.line_pos});
  return Outcome::next();
}

void decode_branch(const char* line, const LabelTable& labels, BranchCode& code, CodeSpace& space) {
  BranchLine parsed;
  parse_branch_line(line, parsed);
  code = BranchCode{};
  code.call = line[0] == 'S';
  code.conditional = parsed.conditional;
  if (parsed.conditional) {
    code.condition = compile_condition(parsed.condition, space);
    code.condition.label_in_quotes = column_byte(label_start_in_quotes(line));
  }
  if (parsed.label) {
    code.label_column = static_cast<std::uint8_t>(parsed.label->data() - line);
    code.label_length = static_cast<std::uint8_t>(parsed.label->size());
    code.target = labels.find(*parsed.label);
  }
}

Outcome run_branch(Interpreter& st, const BranchCode& code, CodeView view) {
  if (!code.conditional) {
    // The unconditional form has its "." at the second byte, so the line does name a label and
    // only the lookup can have failed.
    if (code.target == nullptr) {
      // The message shows the line from its second byte to its line end.
      const char* rest = st.line() + 1;
      int shown = static_cast<int>(std::strcspn(rest, "\r\n"));
      return Outcome::abort(format(messages::kLabelNotFound, shown, rest));
    }
    return go_to(st, code.call, *code.target);
  }
  bool truth = false;
  Outcome decided = test_condition(st, code.condition, view, messages::kBranchCompareMismatch, truth);
  if (!decided.proceeds() || !truth) return decided;  // false: the label is not looked at
  if (!code.has_label()) return Outcome::abort(format(messages::kInvalidLineLabel, st.line()));
  if (code.target == nullptr) {
    return Outcome::abort(format(messages::kInvalidSubroutineLabel, st.line()));
  }
  return go_to(st, code.call, *code.target);
}

void decode_return(const char* line, ReturnCode& code, CodeSpace& space) {
  ReturnLine parsed;
  parse_return_line(line, parsed);
  code = ReturnCode{};
  code.conditional = parsed.conditional;
  if (parsed.conditional) {
    code.condition = compile_condition(parsed.condition, space);
    code.condition.label_in_quotes = column_byte(label_start_in_quotes(line));
  }
}

Outcome run_return(Interpreter& st, const ReturnCode& code, CodeView view) {
  if (code.conditional) {
    bool truth = false;
    Outcome decided = test_condition(st, code.condition, view, messages::kReturnCompareMismatch, truth);
    if (!decided.proceeds() || !truth) return decided;
  }
  // A false condition has returned above, so it neither needs a return point nor uses one up.
  if (st.return_stack.empty()) return Outcome::abort(messages::kStackSpaceError);
  st.line_pos = st.return_stack.back().pos;
  st.return_stack.pop_back();
  return Outcome::next();
}

}  // namespace zqt
