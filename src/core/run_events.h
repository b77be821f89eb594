// What a run tells whoever watches it. The program installs the observers
// (the trace, the transcript, the diagnostics at the run's end); commands
// and the loop emit each event in one place and never know who listens.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "core/outcome.h"
#include "core/record_table.h"

namespace zqt {

struct Interpreter;

// A register that a define or convert set.
struct StoredRegister {
  bool text = false;         // "$" rather than "#"
  std::uint8_t index = 0;    // 0..9
  bool with_status = false;  // a convert into a number also set #0
};

class RunEvents {
 public:
  virtual ~RunEvents() = default;

  // What each line decided; emitted only when the run is traced
  // (`Interpreter::tracing`).
  virtual void line_runs(Interpreter&, std::size_t /*start*/) {}
  virtual void numbers_compared(Interpreter&, std::int32_t /*left*/, std::int32_t /*right*/, bool /*truth*/) {
  }
  // `stop`: where a pattern failed (0-based); meaningless when it matched.
  virtual void texts_compared(Interpreter&, const char* /*left*/, const char* /*right*/, bool /*pattern*/,
                              std::size_t /*stop*/, bool /*truth*/) {}
  virtual void register_stored(Interpreter&, const StoredRegister&) {}
  // A taken branch or call (`target`: the line after its label line).
  virtual void jumped(Interpreter&, std::size_t /*target*/) {}
  virtual void returned(Interpreter&, std::size_t /*to*/) {}
  virtual void record_read(Interpreter&, const RecordFile&, std::int64_t /*record*/) {}
  // Records `from` to the file's last one cleared by a file position.
  virtual void records_cleared(Interpreter&, const RecordFile&, std::int64_t /*from*/) {}

  // Emitted whether or not the run is traced.
  virtual void record_written(Interpreter&, const RecordFile&, std::int64_t /*record*/, const char* /*bytes*/,
                              std::size_t /*count*/) {}
  virtual void keystroke_entry_taken(Interpreter&, const char* /*entry*/) {}
  // How a receive ended ("CR", "time-out", "keyboard input ended").
  virtual void receive_ended(Interpreter&, const char* /*how*/) {}
  // A receive without --crlf ran into its time-out although an LF came:
  // `received` is what came (its first bytes), `more` whether more did.
  virtual void receive_passed_line_feed(Interpreter&, std::string_view /*received*/, bool /*more*/) {}
  // A record file that the run created (empty) was read before anything was
  // written into it; emitted once for each such file.
  virtual void new_file_read(Interpreter&, const RecordFile&) {}
  // The loop ends the run with `outcome`; emitted once, after the closing
  // key wait where the diagnostics wait for it.
  virtual void run_ending(Interpreter&, const Outcome&) {}
  // The run's exit status, or the signal that stopped it.
  virtual void run_ended(Interpreter&, int /*status*/) {}
  virtual void run_stopped(Interpreter&, int /*signal*/) {}
};

// Hands every event to each of its observers, in the order they were added.
class EventFanOut final : public RunEvents {
 public:
  void add(RunEvents& observer) { observers_.push_back(&observer); }

  void line_runs(Interpreter& st, std::size_t start) override;
  void numbers_compared(Interpreter& st, std::int32_t left, std::int32_t right, bool truth) override;
  void texts_compared(Interpreter& st, const char* left, const char* right, bool pattern, std::size_t stop,
                      bool truth) override;
  void register_stored(Interpreter& st, const StoredRegister& stored) override;
  void jumped(Interpreter& st, std::size_t target) override;
  void returned(Interpreter& st, std::size_t to) override;
  void record_read(Interpreter& st, const RecordFile& file, std::int64_t record) override;
  void records_cleared(Interpreter& st, const RecordFile& file, std::int64_t from) override;
  void record_written(Interpreter& st, const RecordFile& file, std::int64_t record, const char* bytes,
                      std::size_t count) override;
  void keystroke_entry_taken(Interpreter& st, const char* entry) override;
  void receive_ended(Interpreter& st, const char* how) override;
  void receive_passed_line_feed(Interpreter& st, std::string_view received, bool more) override;
  void new_file_read(Interpreter& st, const RecordFile& file) override;
  void run_ending(Interpreter& st, const Outcome& outcome) override;
  void run_ended(Interpreter& st, int status) override;
  void run_stopped(Interpreter& st, int signal) override;

 private:
  std::vector<RunEvents*> observers_;
};

// The observer of a run that nobody watches.
RunEvents& no_events();

}  // namespace zqt
