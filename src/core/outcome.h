// What a command handler tells the execution loop.
#pragma once

#include <cstdint>
#include <string>
#include <utility>

namespace zqt {

struct Outcome {
  enum class Kind : std::uint8_t {
    kContinue,    // go on with the line at the read position
    kEnd,         // end the run quietly
    kAbort,       // print the message, flush, wait for one key, end
    kShortAbort,  // print the message, flush, end without a key
    kInputEnded,  // keyboard input ended while a key was needed
    kFatal,       // clear the screen, print the message, end without a key
  };
  // Why the run ends, where the kind alone does not tell (the exit status of
  // --status tells these apart).
  enum class Cause : std::uint8_t {
    kNone,         // the kind says it all: an abort is a fault of the script
    kPort,         // the serial port could not be used
    kRecordWrite,  // a record could not be written: the run cannot keep its data
  };
  Kind kind = Kind::kContinue;
  std::string message;
  Cause cause = Cause::kNone;
  // Where the run knows the cause of its end better than the message says:
  // the diagnostic's note.
  std::string note;

  static Outcome next() { return {}; }
  static Outcome end() { return {Kind::kEnd, {}, Cause::kNone, {}}; }
  static Outcome abort(std::string text) { return {Kind::kAbort, std::move(text), Cause::kNone, {}}; }
  static Outcome short_abort(std::string text) {
    return {Kind::kShortAbort, std::move(text), Cause::kNone, {}};
  }
  static Outcome input_ended() { return {Kind::kInputEnded, {}, Cause::kNone, {}}; }
  static Outcome record_write_failed(std::string text) {
    return {Kind::kAbort, std::move(text), Cause::kRecordWrite, {}};
  }
  static Outcome port_failed(std::string text, std::string note = {}) {
    return {Kind::kAbort, std::move(text), Cause::kPort, std::move(note)};
  }
  static Outcome fatal(std::string text, std::string note) {
    return {Kind::kFatal, std::move(text), Cause::kNone, std::move(note)};
  }
  // An abort whose diagnostic has a note.
  static Outcome abort(std::string text, std::string note) {
    return {Kind::kAbort, std::move(text), Cause::kNone, std::move(note)};
  }

  bool proceeds() const { return kind == Kind::kContinue; }
};

}  // namespace zqt
