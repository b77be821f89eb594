#include "engine/loop.h"

#include <cstring>

#include "diagnostics/run_end.h"
#include "diagnostics/transcript.h"
#include "engine/console_out.h"
#include "engine/dispatch.h"
#include "engine/trace_display.h"

namespace zqt {
namespace {

// A line that does not fit the command buffer keeps its first 197 bytes and
// gets CR LF, so messages still show a whole line.
constexpr std::size_t kCutLineBytes = kInstrSize - 3;

bool is_skipped(char first) { return first == ':' || first == ' ' || first == '\r' || first == '\n'; }

// Lines that do nothing whatever their length.
bool does_nothing(char first) { return first == 'Z' || first == '.' || is_skipped(first); }

void handle_directive(Interpreter& st) {
  if (std::strncmp(st.line(), ":STEP", 5) != 0) return;
  if (st.instr[5] == '+') {
    st.single_step = true;
  } else if (st.instr[5] == '-') {
    st.single_step = false;
    clear_trace(st);
  }
}

Outcome step(Interpreter& st) {
  fetch_line(st);
  char first = st.instr[0];
  if (first == ':') handle_directive(st);
  if (is_skipped(first)) return Outcome::next();
  if (st.line_too_long && !does_nothing(first)) {
    return Outcome::abort(format("Line too long - %s - Aborting", st.line()));
  }
  if (st.single_step) {
    Outcome traced = show_trace(st);
    if (!traced.proceeds()) return traced;
  }
  return handler_for(static_cast<unsigned char>(first))(st);
}

}  // namespace

void fetch_line(Interpreter& st) {
  std::size_t start = st.line_pos;
  st.line_start = start;
  std::size_t end = start;
  while (end < st.script.size() && st.script[end] != '\n') ++end;
  // The line runs to its LF, or at the end of the image to the NUL read there.
  std::size_t len = end >= start ? end - start + 1 : 1;
  st.line_pos = end + 1;
  // The line's own bytes: a last line without LF has no byte at `end`, and
  // the NUL read there is its terminator.
  std::size_t own = end < st.script.size() ? len : len - 1;
  st.line_too_long = own >= kInstrSize;
  if (!st.line_too_long) {
    for (std::size_t i = 0; i < own; ++i) st.instr[i] = st.script_byte(start + i);
    st.instr[own] = '\0';
  } else {
    for (std::size_t i = 0; i < kCutLineBytes; ++i) st.instr[i] = st.script_byte(start + i);
    st.instr[kCutLineBytes] = '\r';
    st.instr[kCutLineBytes + 1] = '\n';
    st.instr[kCutLineBytes + 2] = '\0';
  }
}

int finish(Interpreter& st, const Outcome& outcome) {
  using Kind = Outcome::Kind;
  // On the script's own screen the diagnostic waits until the closing key
  // wait is over, so the screen looks as scripts expect until the end.
  bool later = outcome.kind == Kind::kAbort && st.platform.console.diagnostics_on_screen();
  switch (outcome.kind) {
    case Kind::kAbort:
      out(st, outcome.message);
      if (!later) report_run_end(st, outcome);
      (void)read_key(st);  // any key, or the end of input, ends the run
      break;
    case Kind::kShortAbort:
      out(st, outcome.message);
      break;
    case Kind::kInputEnded:
      st.platform.console.notice("keyboard input ended");
      break;
    case Kind::kContinue:
    case Kind::kEnd:
      break;
  }
  flush(st);
  if (outcome.kind != Kind::kAbort || later) report_run_end(st, outcome);
  int status = static_cast<int>(exit_status(st, outcome));
  if (st.transcript != nullptr) st.transcript->eventf("end, exit status %d", status);
  return st.options.status ? status : 0;
}

int run_loop(Interpreter& st) {
  for (;;) {
    Outcome outcome = step(st);
    if (st.exit_now) return finish(st, Outcome::end());
    if (!outcome.proceeds()) return finish(st, outcome);
  }
}

}  // namespace zqt
