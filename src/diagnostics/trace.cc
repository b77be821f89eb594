/*
 * Formats each step of a running script as one line of text. Each handler builds its line from the
 * interpreter's current state, so it must be called while that state still describes the step. All
 * of them end in emit, which picks one destination: the transcript when there is one, otherwise
 * the console. Apart from line_runs, which is given its start, they take the script position from
 * running_line_start.
 */
#include "diagnostics/trace.h"

#include <string>

#include "diagnostics/run_end.h"
#include "diagnostics/transcript.h"
#include "engine/decoded_line.h"

namespace zqt {
namespace {

// "SCRIPT:LINE:" of the line that runs now.
std::string where(const Interpreter& st, std::size_t start) {
  return std::string(script_name(st)) + ":" + std::to_string(line_number(st, start)) + ":";
}

}  // namespace

// A trace line shows script text and values, never obeys them.
void Trace::emit(Interpreter& st, const std::string& text) {
  // Values already passed through c_escaped come out unchanged, since that text is printable ASCII
  // and backslashes are kept. This call matters for the parts added raw, such as label and file
  // names.
  std::string shown = terminal_safe(text);
  if (transcript_ != nullptr) {
    transcript_->event(shown);
  } else {
    st.platform.console.diagnostic(shown.c_str());
  }
}

void Trace::line_runs(Interpreter& st, std::size_t start) {
  char text[kInstrSize];
  bool too_long = false;
  (void)copy_line(st.script.data(), st.script.size(), start, text, too_long);
  emit(st, where(st, start) + " " + plain_text(text));
}

void Trace::numbers_compared(Interpreter& st, std::int32_t left, std::int32_t right, bool truth) {
  emit(st, where(st, running_line_start(st)) + "   compares " + std::to_string(left) + " with " +
               std::to_string(right) + ": " + (truth ? "true" : "false"));
}

void Trace::texts_compared(Interpreter& st, const char* left, const char* right, bool pattern,
                           std::size_t stop, bool truth) {
  std::string text = where(st, running_line_start(st)) + "   compares \"" + c_escaped(left) + "\" with " +
                     (pattern ? "the pattern " : "") + "\"" + c_escaped(right) + "\": ";
  // `stop` counts from 0 and the trace from 1, so a mismatch at the first character reads "fails
  // at position 1". A plain comparison or a match leaves `stop` unused.
  if (pattern && !truth) text += "fails at position " + std::to_string(stop + 1) + ", ";
  emit(st, text + (truth ? "true" : "false"));
}

// Only the index and kind come from `stored`; the value is read back from the registers, so the
// store must be done before this is called.
void Trace::register_stored(Interpreter& st, const StoredRegister& stored) {
  std::string text = where(st, running_line_start(st)) + "   sets ";
  if (stored.text) {
    text +=
        "$" + std::to_string(stored.index) + " to \"" + c_escaped(st.regs.str[stored.index].data()) + "\"";
  } else {
    text += "#" + std::to_string(stored.index) + " to " + std::to_string(st.regs.num[stored.index]);
    if (stored.with_status) text += ", #0 to " + std::to_string(st.regs.num[0]);
  }
  emit(st, text);
}

void Trace::jumped(Interpreter& st, std::size_t target) {
  // The command letter comes from the script at st.current when that is set, else from the start
  // of the line buffer. 'S' is worded as a call, anything else as a jump.
  char command = st.current != kNoPosition ? st.script_byte(st.current) : st.line()[0];
  std::string text = where(st, running_line_start(st)) + (command == 'S' ? "   calls " : "   goes to ");
  // The target is the line after the label line the branch names.
  std::size_t label = st.labels.index_before(target);
  // An index equal to the table's size means no label was found, and the line number then stands
  // alone.
  if (label < st.labels.size()) text += std::string(st.labels.name(label)) + ", ";
  emit(st, text + "line " + std::to_string(line_number(st, target) - 1));
}

void Trace::returned(Interpreter& st, std::size_t to) {
  std::string text =
      where(st, running_line_start(st)) + "   returns to line " + std::to_string(line_number(st, to));
  // The label is added only when the position returned to has an owning one.
  if (std::optional<Label> label = owning_label(st, to)) text += std::string(" in ") + label->name.data();
  emit(st, text);
}

namespace {

// "of file A (NAME)"
std::string file_named(const Interpreter& st, const RecordFile& file) {
  // The letter is the file's place in st.records, so `file` must be a reference to an element of
  // that array, not to a copy. The third element gives 'C'.
  char letter = static_cast<char>('A' + (&file - st.records.data()));
  return std::string(" of file ") + letter + " (" + file.file_name + ")";
}

}  // namespace

void Trace::record_read(Interpreter& st, const RecordFile& file, std::int64_t record) {
  this->record(st, file, record, false);
}

void Trace::record_written(Interpreter& st, const RecordFile& file, std::int64_t record, const char*,
                           std::size_t) {
  this->record(st, file, record, true);
}

void Trace::record(Interpreter& st, const RecordFile& file, std::int64_t record, bool written) {
  emit(st, where(st, running_line_start(st)) + (written ? "   writes record " : "   reads record ") +
               std::to_string(record) + file_named(st, file));
}

void Trace::records_cleared(Interpreter& st, const RecordFile& file, std::int64_t from) {
  // Records count from 0, so the last one is num_rec - 1: clearing from 10 in a file of 100 shows
  // "10 to 99". The cast comes before the subtraction to keep it signed.
  emit(st, where(st, running_line_start(st)) + "   clears records " + std::to_string(from) + " to " +
               std::to_string(static_cast<std::int64_t>(file.num_rec) - 1) + file_named(st, file));
}

}  // namespace zqt
