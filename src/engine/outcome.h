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
  };
  // Why an abort ends the run, where that is more than a fault of the script
  // (the exit status of --status tells these apart).
  enum class Cause : std::uint8_t {
    kScript,       // a fault of the script
    kPort,         // the serial port could not be used
    kRecordWrite,  // a record file could not be written
  };
  Kind kind = Kind::kContinue;
  Cause cause = Cause::kScript;
  std::string message;

  static Outcome next() { return {}; }
  static Outcome end() { return {Kind::kEnd, Cause::kScript, {}}; }
  static Outcome abort(std::string text) { return {Kind::kAbort, Cause::kScript, std::move(text)}; }
  static Outcome short_abort(std::string text) {
    return {Kind::kShortAbort, Cause::kScript, std::move(text)};
  }
  static Outcome input_ended() { return {Kind::kInputEnded, Cause::kScript, {}}; }
  // An abort the program, not the script, is to blame for.
  static Outcome abort(Cause cause, std::string text) { return {Kind::kAbort, cause, std::move(text)}; }

  bool proceeds() const { return kind == Kind::kContinue; }
};

}  // namespace zqt
