// The observers a run gets from the command line: the transcript's events
// when there is a transcript, the trace when asked for, and always the
// diagnostics of a run that ends with an error.
#pragma once

#include <optional>

#include "core/interpreter.h"
#include "core/run_events.h"
#include "diagnostics/json_transcript.h"
#include "diagnostics/run_end.h"
#include "diagnostics/run_hints.h"
#include "diagnostics/trace.h"
#include "diagnostics/transcript_events.h"

namespace zqt {

class RunObservers {
 public:
  // `transcript` and `json` may be nullptr. The observers must outlive the
  // run.
  RunObservers(Transcript* transcript, JsonTranscript* json, bool trace);
  RunObservers(const RunObservers&) = delete;
  RunObservers& operator=(const RunObservers&) = delete;

  // Makes `st` tell its events to these observers.
  void install(Interpreter& st);

 private:
  EventFanOut events_;
  std::optional<TranscriptEvents> logged_;
  bool json_ = false;  // a JSON Lines transcript observes the run
  std::optional<Trace> trace_;
  RunHints hints_;
  RunEndReport report_;
};

}  // namespace zqt
