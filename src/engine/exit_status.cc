#include "engine/exit_status.h"

namespace zqt {

bool ran_past_end(const Interpreter& st) { return st.line_start >= st.script.size(); }

ExitStatus exit_status(const Interpreter& st, const Outcome& outcome) {
  if (st.exit_now) return ExitStatus::kScriptError;
  switch (outcome.kind) {
    case Outcome::Kind::kContinue:
    case Outcome::Kind::kEnd:
      return ExitStatus::kEnded;
    case Outcome::Kind::kInputEnded:
      return ExitStatus::kInputEnded;
    case Outcome::Kind::kAbort:
    case Outcome::Kind::kShortAbort:
      break;
  }
  switch (outcome.cause) {
    case Outcome::Cause::kPort:
      return ExitStatus::kPortUnusable;
    case Outcome::Cause::kRecordWrite:
      return ExitStatus::kRecordWriteFailed;
    case Outcome::Cause::kNone:
      break;
  }
  return ran_past_end(st) ? ExitStatus::kEnded : ExitStatus::kScriptError;
}

}  // namespace zqt
