/*
 * Turns a run's final outcome into its exit status: the kind decides first, then an abort's cause,
 * then whether the run had passed the script's end.
 */
#include "engine/exit_status.h"

namespace zqt {

// An empty script counts as past its end at once, since 0 >= 0.
bool ran_past_end(const Interpreter& st) { return st.line_start >= st.script.size(); }

ExitStatus exit_status(const Interpreter& st, const Outcome& outcome) {
  switch (outcome.kind) {
    case Outcome::Kind::kContinue:
    case Outcome::Kind::kEnd:
      // A run whose transmits did not all reach the device did not end well.
      return st.platform.serial.transmits_lost() > 0 ? ExitStatus::kPortUnusable : ExitStatus::kEnded;
    case Outcome::Kind::kInputEnded:
      return ExitStatus::kInputEnded;
    case Outcome::Kind::kFatal:
      return ExitStatus::kScriptError;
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
  // An abort without a cause inside the script is a script error, even when transmits were lost
  // too.
  if (!ran_past_end(st)) return ExitStatus::kScriptError;
  return st.platform.serial.transmits_lost() > 0 ? ExitStatus::kPortUnusable : ExitStatus::kEnded;
}

}  // namespace zqt
