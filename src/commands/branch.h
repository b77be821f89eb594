// Branch "G", subroutine call "S" and return "Q" over the label table and
// the return stack.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

#include "commands/condition.h"
#include "core/interpreter.h"
#include "language/label_table.h"

namespace zqt {

// The label a line names: from the first "." in `text` up to the next
// blank, CR, LF or the end. Nothing when `text` holds no ".".
std::optional<std::string_view> find_line_label(const char* text);

// A "G" or "S" line. Views point into the line.
struct BranchLine {
  bool conditional = false;    // no "." right after the command letter
  ConditionParts condition{};  // the conditional form's condition
  std::optional<std::string_view> label;
  std::string_view shown;  // the line from its second byte to its line end
};
void parse_branch_line(const char* line, BranchLine& parsed);

// A "Q" line: unconditional when nothing but blanks comes before its line
// end or a ":".
struct ReturnLine {
  bool conditional = false;
  ConditionParts condition{};
};
void parse_return_line(const char* line, ReturnLine& parsed);

// A "G", "S" or "Q" line decoded: its condition compiled, its label looked
// up once (the table never changes while the script runs).
struct BranchCode {
  bool call = false;  // "S": remembers the line after it as a return point
  bool conditional = false;
  std::uint8_t label_column = 0;  // the label as the line names it
  std::uint8_t label_length = 0;  // 0: the line names none
  ConditionCode condition{};
  const std::size_t* target = nullptr;  // start of the line after the label; nullptr: not found

  bool has_label() const { return label_length != 0; }
};
void decode_branch(const char* line, const LabelTable& labels, BranchCode& code, CodeSpace& space);
Outcome run_branch(Interpreter& st, const BranchCode& code, CodeView view);

struct ReturnCode {
  bool conditional = false;
  ConditionCode condition{};
};
void decode_return(const char* line, ReturnCode& code, CodeSpace& space);
Outcome run_return(Interpreter& st, const ReturnCode& code, CodeView view);

// Remembers the read position as a return point; ends the run when the
// return stack already holds its 499.
Outcome push_return_point(Interpreter& st);

}  // namespace zqt
