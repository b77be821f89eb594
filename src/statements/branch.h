// Branch "G", subroutine call "S" and return "Q" over the label table and
// the return stack.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

#include "engine/interpreter.h"
#include "engine/label_table.h"
#include "statements/condition.h"

namespace zqt {

// The label a line names: from the first "." in `text` up to the next
// blank, CR, LF or the end. Nothing when `text` holds no ".".
std::optional<std::string_view> FindLineLabel(const char* text);

// Start of the line after the first label line named exactly `label`, or
// nullptr when there is none.
const std::size_t* GetSubAddr(const LabelTable& labels, std::string_view label);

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

// Remembers the read position as a return point; ends the run when the
// return stack already holds its 499.
Outcome push_return_point(Interpreter& st);

}  // namespace zqt
