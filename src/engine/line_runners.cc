#include "engine/line_runners.h"

#include <utility>

#include "engine/loop.h"

namespace zqt {
namespace {

DecodedLine* stop(Interpreter& st, Outcome outcome) {
  st.stop = std::move(outcome);
  return nullptr;
}

// The line after `line` in the file, passing lines that do nothing.
DecodedLine* following(Interpreter& st, DecodedLine& line) {
  if (line.next == nullptr) [[unlikely]]
    line.next = st.decoded.at(line.end);
  return line.next;
}

// The line at the read position after a line that may have moved it.
DecodedLine* at_read_position(Interpreter& st, DecodedLine& line) {
  if (st.line_pos == line.end) return following(st, line);
  return st.decoded.at(st.line_pos);
}

DecodedLine* run_nothing(Interpreter& st, DecodedLine& line) { return following(st, line); }

// Through the handler, on the line's text: the line's outcome, directives
// and the single-step switch are exactly those of a step.
DecodedLine* run_general(Interpreter& st, DecodedLine& line) {
  st.line_pos = line.start;
  Outcome outcome = step(st);
  if (st.exit_now) return stop(st, Outcome::end());
  if (!outcome.proceeds()) return stop(st, std::move(outcome));
  if (st.single_step) return stop(st, Outcome::next());
  return at_read_position(st, line);
}

DecodedLine* run_end(Interpreter& st, DecodedLine&) { return stop(st, Outcome::end()); }

template <Outcome (*Run)(Interpreter&, const AssignmentCode&, CodeView)>
DecodedLine* run_assignment(Interpreter& st, DecodedLine& line) {
  Outcome outcome = Run(st, line.parts.assign, line.code);
  if (!outcome.proceeds()) [[unlikely]]
    return stop(st, std::move(outcome));
  return following(st, line);
}

DecodedLine* run_branch_line(Interpreter& st, DecodedLine& line) {
  st.line_pos = line.end;  // a call remembers the line after it
  Outcome outcome = run_branch(st, line.parts.branch, line.code);
  if (!outcome.proceeds()) [[unlikely]]
    return stop(st, std::move(outcome));
  if (st.line_pos == line.end) return following(st, line);
  // A taken branch always goes to the same line.
  if (line.target == nullptr) [[unlikely]]
    line.target = st.decoded.at(st.line_pos);
  return line.target;
}

DecodedLine* run_return_line(Interpreter& st, DecodedLine& line) {
  st.line_pos = line.end;
  Outcome outcome = run_return(st, line.parts.ret, line.code);
  if (!outcome.proceeds()) [[unlikely]]
    return stop(st, std::move(outcome));
  return at_read_position(st, line);
}

DecodedLine* run_print_line(Interpreter& st, DecodedLine& line) {
  Outcome outcome = run_print(st, line.parts.print, line.code);
  if (!outcome.proceeds()) [[unlikely]]
    return stop(st, std::move(outcome));
  return following(st, line);
}

DecodedLine* run_wait_line(Interpreter& st, DecodedLine& line) {
  (void)run_wait(st, line.parts.wait_ms);
  return following(st, line);
}

}  // namespace

DecodedLine::Run runner_for(LineKind kind) {
  switch (kind) {
    case LineKind::kNothing:
      return run_nothing;
    case LineKind::kGeneral:
      return run_general;
    case LineKind::kEnd:
      return run_end;
    case LineKind::kDefine:
      return run_assignment<run_define>;
    case LineKind::kConvert:
      return run_assignment<run_convert>;
    case LineKind::kBranch:
      return run_branch_line;
    case LineKind::kReturn:
      return run_return_line;
    case LineKind::kPrint:
      return run_print_line;
    case LineKind::kWait:
      return run_wait_line;
  }
  return run_general;
}

}  // namespace zqt
