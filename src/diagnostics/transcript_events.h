// The run's events as lines of the --log transcript.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/interpreter.h"
#include "core/run_events.h"

namespace zqt {

class Transcript;

class TranscriptEvents final : public RunEvents {
 public:
  explicit TranscriptEvents(Transcript& transcript) : transcript_(transcript) {}

  // A record written: the file, the record number and the bytes.
  void record_written(Interpreter& st, const RecordFile& file, std::int64_t record, const char* bytes,
                      std::size_t count) override;
  // A keystroke-script entry that a receive took.
  void keystroke_entry_taken(Interpreter& st, const char* entry) override;
  // How a receive ended, with $0.
  void receive_ended(Interpreter& st, const char* how) override;
  void run_ended(Interpreter& st, int status) override;
  void run_stopped(Interpreter& st, int signal) override;

 private:
  Transcript& transcript_;
};

}  // namespace zqt
