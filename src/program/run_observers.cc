#include "program/run_observers.h"

namespace zqt {

RunObservers::RunObservers(Transcript* transcript, JsonTranscript* json, bool trace)
    : hints_(transcript), report_(transcript) {
  // The transcript's events come before the trace's, and the diagnostics of
  // the run's end after both.
  if (transcript != nullptr) events_.add(logged_.emplace(*transcript));
  if (json != nullptr) events_.add(*json);
  json_ = json != nullptr;
  if (trace) events_.add(trace_.emplace(transcript));
  events_.add(hints_);
  events_.add(report_);
}

void RunObservers::install(Interpreter& st) {
  st.events = &events_;
  st.observed = logged_.has_value() || json_ || trace_.has_value();
  st.tracing = trace_.has_value();
  st.compiled.set_general_only(st.tracing);
}

}  // namespace zqt
