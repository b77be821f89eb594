#include "diagnostics/trace.h"

#include <string>

#include "diagnostics/run_end.h"
#include "diagnostics/transcript.h"
#include "engine/decoded_line.h"
#include "statements/branch.h"

namespace zqt {
namespace {

void emit(Interpreter& st, const std::string& text) {
  if (st.transcript != nullptr) {
    st.transcript->event(text);
  } else {
    st.platform.console.diagnostic(text.c_str());
  }
}

// "SCRIPT:LINE:" of the line that runs now.
std::string where(const Interpreter& st, std::size_t start) {
  return std::string(script_name(st)) + ":" + std::to_string(line_number(st, start)) + ":";
}

std::size_t traced_start(const Interpreter& st) {
  return st.current != nullptr ? st.current->start : st.line_start;
}

}  // namespace

void trace_line(Interpreter& st, std::size_t start) {
  char text[kInstrSize];
  bool too_long = false;
  (void)copy_line(st.script.data(), st.script.size(), start, text, too_long);
  emit(st, where(st, start) + " " + plain_text(text));
}

void trace_numbers(Interpreter& st, std::int32_t left, std::int32_t right, bool truth) {
  emit(st, where(st, traced_start(st)) + "   compares " + std::to_string(left) + " with " +
               std::to_string(right) + ": " + (truth ? "true" : "false"));
}

void trace_texts(Interpreter& st, const char* left, const char* right, bool pattern, std::size_t stop,
                 bool truth) {
  std::string text = where(st, traced_start(st)) + "   compares \"" + c_escaped(left) + "\" with " +
                     (pattern ? "the pattern " : "") + "\"" + c_escaped(right) + "\": ";
  if (pattern && !truth) text += "fails at position " + std::to_string(stop + 1) + ", ";
  emit(st, text + (truth ? "true" : "false"));
}

void trace_assignment(Interpreter& st, const AssignmentCode& code, CodeView view) {
  const OperandNode& target = view.nodes[code.target];
  if (target.tail != OperandNode::Tail::kEnd) return;
  std::string text = where(st, traced_start(st)) + "   sets ";
  if (target.kind == OperandNode::Kind::kNumRegister) {
    text += "#" + std::to_string(target.index) + " to " + std::to_string(st.regs.num[target.index]);
    // A convert (its operands differ in type) into a number leaves its
    // status in #0.
    if (code.target_type != code.source_type && target.index != 0)
      text += ", #0 to " + std::to_string(st.regs.num[0]);
  } else if (target.kind == OperandNode::Kind::kStrRegister) {
    text +=
        "$" + std::to_string(target.index) + " to \"" + c_escaped(st.regs.str[target.index].data()) + "\"";
  } else {
    return;  // a record field: its write is traced
  }
  emit(st, text);
}

void trace_jump(Interpreter& st, std::size_t target) {
  BranchLine parsed;
  parse_branch_line(st.line(), parsed);
  std::string text = where(st, traced_start(st)) + (st.line()[0] == 'S' ? "   calls " : "   goes to ");
  if (parsed.label) text += std::string(*parsed.label) + ", ";
  // The label line is the one before the target.
  emit(st, text + "line " + std::to_string(line_number(st, target) - 1));
}

void trace_return(Interpreter& st, std::size_t to) {
  std::string text =
      where(st, traced_start(st)) + "   returns to line " + std::to_string(line_number(st, to));
  if (std::optional<Label> label = owning_label(st, to)) text += std::string(" in ") + label->name.data();
  emit(st, text);
}

namespace {

// "of file A (NAME)"
std::string file_named(const Interpreter& st, const RecordFile& file) {
  char letter = static_cast<char>('A' + (&file - st.records.data()));
  return std::string(" of file ") + letter + " (" + file.file_name + ")";
}

}  // namespace

void trace_record(Interpreter& st, const RecordFile& file, std::int64_t record, bool written) {
  emit(st, where(st, traced_start(st)) + (written ? "   writes record " : "   reads record ") +
               std::to_string(record) + file_named(st, file));
}

void trace_records_cleared(Interpreter& st, const RecordFile& file, std::int64_t from) {
  emit(st, where(st, traced_start(st)) + "   clears records " + std::to_string(from) + " to " +
               std::to_string(static_cast<std::int64_t>(file.num_rec) - 1) + file_named(st, file));
}

}  // namespace zqt
