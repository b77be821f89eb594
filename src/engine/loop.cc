#include "engine/loop.h"

#include <cstring>

#include "core/console_out.h"
#include "engine/decoded_line.h"
#include "engine/exit_status.h"
#include "engine/machine.h"
#include "engine/step_display.h"
#include "language/run_messages.h"
#include "platform/stop_request.h"
#include "values/record_sync.h"

namespace zqt {
namespace {

bool is_skipped(char first) { return first == ':' || first == ' ' || first == '\r' || first == '\n'; }

// Lines that do nothing whatever their length.
bool does_nothing(char first) { return first == 'Z' || first == '.' || is_skipped(first); }

void handle_directive(Interpreter& st) {
  if (std::strncmp(st.line(), ":STEP", 5) != 0) return;
  if (st.instr[5] == '+') {
    st.single_step = true;
  } else if (st.instr[5] == '-') {
    st.single_step = false;
    clear_step(st);
  }
}

}  // namespace

void Interpreter::show_current_line() {
  if (current == kNoPosition) return;  // the line being run is in the buffer already
  (void)copy_line(script.data(), script.size(), current, instr.data(), line_too_long);
  instr_holds = current;
}

void fetch_line(Interpreter& st) {
  st.line_start = st.line_pos;
  st.current = kNoPosition;
  st.instr_holds = kNoPosition;
  st.line_pos = copy_line(st.script.data(), st.script.size(), st.line_pos, st.instr.data(), st.line_too_long);
}

namespace {

// One line while single-stepping: fetched, shown, then run from its general
// form. A skipped line is passed and a line too long ends the run before
// the step display.
Outcome step_line(Interpreter& st) {
  fetch_line(st);
  char first = st.instr[0];
  if (first == ':') handle_directive(st);
  if (is_skipped(first)) return Outcome::next();
  if (st.line_too_long && !does_nothing(first))
    return Outcome::abort(format(messages::kLineTooLong, st.line()));
  Outcome shown = show_step(st);
  if (!shown.proceeds()) return shown;
  if (does_nothing(first)) return Outcome::next();
  CompiledScript& script = st.compiled;
  const DecodedLine& line = script.general_form(script.line_at(st.line_start));
  AfterLine after = run_general(st, line);
  st.current = kNoPosition;
  if (after == AfterLine::kStop) return std::move(st.stop);
  return Outcome::next();
}

// A fatal error clears the screen for its message.
void print_fatal(Interpreter& st, const Outcome& outcome) {
  out(st, "\x1b[2J\x1b[3;1H");
  out(st, outcome.message);
}

}  // namespace

int finish(Interpreter& st, const Outcome& outcome) {
  using Kind = Outcome::Kind;
  // On the script's own screen the diagnostic waits until the closing key
  // wait is over, so the screen looks as scripts expect until the end.
  bool later = outcome.kind == Kind::kAbort && st.platform.console.diagnostics_on_screen();
  bool records_synced = true;
  switch (outcome.kind) {
    case Kind::kAbort:
      out(st, outcome.message);
      if (!later) st.events->run_ending(st, outcome);
      // What was stored is on the disk before the run waits for a key that
      // may never come.
      records_synced = sync_record_files(st);
      (void)read_key(st);  // any key, or the end of input, ends the run
      break;
    case Kind::kShortAbort:
      out(st, outcome.message);
      break;
    case Kind::kInputEnded:
      st.platform.console.notice("keyboard input ended");
      break;
    case Kind::kFatal:
      print_fatal(st, outcome);
      break;
    case Kind::kContinue:
    case Kind::kEnd:
      break;
  }
  flush(st);
  // The port is let go before the status is known: a connection reset behind
  // the last transmit is found only then.
  st.platform.serial.release();
  if (outcome.kind != Kind::kAbort) records_synced = sync_record_files(st);
  if (outcome.kind != Kind::kAbort || later) st.events->run_ending(st, outcome);
  int status = static_cast<int>(exit_status(st, outcome));
  if (!records_synced && status == 0) status = static_cast<int>(ExitStatus::kRecordWriteFailed);
  // A run that otherwise ended well still did not have the input it was given.
  if (st.keystrokes.unreadable && status == 0) status = static_cast<int>(ExitStatus::kCouldNotStart);
  st.events->run_ended(st, status);
  return st.options.no_status ? 0 : status;
}

// Ends the run when the line just run asks for that, or something else does;
// true then, with the exit code in `code`.
bool run_ends(Interpreter& st, const Outcome& outcome, int& code) {
  // A stop lets the command end, then ends the run with nothing more said.
  if (int sig = stop_requested()) [[unlikely]] {
    // The message of a fatal error is part of the command that met it.
    if (outcome.kind == Outcome::Kind::kFatal) print_fatal(st, outcome);
    flush(st);
    st.platform.serial.release();
    (void)sync_record_files(st);
    if (sig == kStopOutputFailed) {
      code = static_cast<int>(ExitStatus::kOutputFailed);
      st.events->run_ended(st, code);
      return true;
    }
    code = 128 + sig;
    st.events->run_stopped(st, sig);
    return true;
  }
  if (outcome.proceeds()) return false;
  code = finish(st, outcome);
  return true;
}

int run_loop(Interpreter& st) {
  for (;;) {
    // Single-stepping shows every line and runs it alone; otherwise the
    // decoded lines run one after another.
    Outcome outcome;
    if (st.single_step) {
      outcome = step_line(st);
    } else {
      outcome = run_compiled(st);
    }
    int code;
    if (run_ends(st, outcome, code)) return code;
  }
}

}  // namespace zqt
