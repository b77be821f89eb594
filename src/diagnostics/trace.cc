#include "diagnostics/trace.h"

#include <string>

#include "diagnostics/run_end.h"
#include "diagnostics/transcript.h"
#include "engine/decoded_line.h"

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

}  // namespace zqt
