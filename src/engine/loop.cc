#include "engine/loop.h"

#include <cstring>

#include "core/console_out.h"
#include "engine/decoded_line.h"
#include "engine/dispatch.h"
#include "engine/exit_status.h"
#include "engine/line_runners.h"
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

// Runs decoded lines from the read position until one hands the loop an
// outcome: the end of the run, or single-stepping switched on (then the read
// position is where the steps go on).
// A stop by signal ends the run after the line. A runner whose line ends the
// run (an error of any kind, a failed record write among them) returns
// nullptr, its outcome in `st.stop`: the one way errors reach the loop.
Outcome run_decoded(Interpreter& st) {
  DecodedLine* line = st.decoded.at(st.line_pos);
  DecodedLine* ran = line;
  if (st.tracing) [[unlikely]] {
    do {
      st.current = line;
      st.events->line_runs(st, line->start);
      ran = line;
      line = line->run(st, *line);
    } while (line != nullptr && stop_requested() == 0);
  } else {
    // The hot loop: one indirect call and two tests per line, laid out so
    // that going on takes no jump but the one back to the call.
    for (;;) {
      ran = line;
      line = line->run(st, *line);
      if (line == nullptr || stop_requested() != 0) [[unlikely]]
        break;
    }
  }
  st.line_start = ran->start;  // the line that ended the run, for its diagnostic
  st.current = nullptr;
  return std::move(st.stop);
}

}  // namespace

void Interpreter::show_current_line() {
  if (current == nullptr) return;  // a handler's line is in the buffer already
  (void)copy_line(script.data(), script.size(), current->start, instr.data(), line_too_long);
  instr_holds = current;
}

void fetch_line(Interpreter& st) {
  st.line_start = st.line_pos;
  st.current = nullptr;
  st.instr_holds = nullptr;
  st.line_pos = copy_line(st.script.data(), st.script.size(), st.line_pos, st.instr.data(), st.line_too_long);
}

namespace {

// Fetches the line at the read position as the handlers see it and does what
// comes before its command: a directive, the step display. False, with the
// outcome, when the line ends there (a skipped line, a line too long).
bool begin_line(Interpreter& st, Outcome& outcome) {
  fetch_line(st);
  char first = st.instr[0];
  if (first == ':') handle_directive(st);
  if (is_skipped(first)) {
    outcome = Outcome::next();
    return false;
  }
  if (st.line_too_long && !does_nothing(first)) {
    outcome = Outcome::abort(format(messages::kLineTooLong, st.line()));
    return false;
  }
  if (st.single_step) {
    outcome = show_step(st);
    if (!outcome.proceeds()) return false;
  }
  return true;
}

// One line while single-stepping: shown, then run from its decoded form by
// its kind's runner.
Outcome step_decoded(Interpreter& st) {
  Outcome outcome;
  if (!begin_line(st, outcome)) return outcome;
  char first = st.instr[0];
  if (does_nothing(first)) return Outcome::next();
  DecodedLine* line = st.decoded.at(st.line_start);
  st.line_pos = line->end();
  if (kind_runner(line->kind, st.tracing)(st, *line) != nullptr) return Outcome::next();
  st.current = nullptr;
  return std::move(st.stop);
}

}  // namespace

Outcome step(Interpreter& st) {
  Outcome outcome;
  if (!begin_line(st, outcome)) return outcome;
  return handler_for(static_cast<unsigned char>(st.instr[0]))(st);
}

namespace {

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

int run_by_text(Interpreter& st) {
  for (int code;;) {
    Outcome outcome = step(st);
    if (run_ends(st, outcome, code)) return code;
  }
}

int run_loop(Interpreter& st) {
  for (;;) {
    // Single-stepping shows every line and runs it alone; otherwise the
    // decoded lines run one after another.
    Outcome outcome;
    if (st.single_step) {
      if (st.tracing && !line_does_nothing(st.script.data(), st.script.size(), st.line_pos))
        st.events->line_runs(st, st.line_pos);
      outcome = step_decoded(st);
    } else {
      outcome = run_decoded(st);
    }
    int code;
    if (run_ends(st, outcome, code)) return code;
  }
}

}  // namespace zqt
