// --trace: each line that runs, as "SCRIPT:LINE: TEXT", and what it decided,
// on the transcript of --log or else on standard error.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "core/interpreter.h"
#include "core/run_events.h"

namespace zqt {

class Transcript;

class Trace final : public RunEvents {
 public:
  // Writes to `transcript`, or to standard error when that is nullptr.
  explicit Trace(Transcript* transcript) : transcript_(transcript) {}

  // Shows the line that starts at `start`.
  void line_runs(Interpreter& st, std::size_t start) override;
  // What a condition of the line decided: its operand values and the
  // result; for a pattern, the position where it failed.
  void numbers_compared(Interpreter& st, std::int32_t left, std::int32_t right, bool truth) override;
  void texts_compared(Interpreter& st, const char* left, const char* right, bool pattern, std::size_t stop,
                      bool truth) override;
  // What a define or convert stored.
  void register_stored(Interpreter& st, const StoredRegister& stored) override;
  // Where a taken branch or call went, and where a return went back to.
  void jumped(Interpreter& st, std::size_t target) override;
  void returned(Interpreter& st, std::size_t to) override;
  void record_read(Interpreter& st, const RecordFile& file, std::int64_t record) override;
  void record_written(Interpreter& st, const RecordFile& file, std::int64_t record, const char* bytes,
                      std::size_t count) override;
  void records_cleared(Interpreter& st, const RecordFile& file, std::int64_t from) override;

 private:
  void emit(Interpreter& st, const std::string& text);
  void record(Interpreter& st, const RecordFile& file, std::int64_t record, bool written);

  Transcript* transcript_;
};

}  // namespace zqt
