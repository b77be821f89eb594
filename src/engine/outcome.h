// What a command handler tells the execution loop.
#pragma once

#include <string>
#include <utility>

namespace zqt {

struct Outcome {
  enum class Kind {
    kContinue,    // go on with the line at the read position
    kEnd,         // end the run quietly
    kAbort,       // print the message, flush, wait for one key, end
    kShortAbort,  // print the message, flush, end without a key
    kInputEnded,  // keyboard input ended while a key was needed
  };
  Kind kind = Kind::kContinue;
  std::string message;

  static Outcome next() { return {}; }
  static Outcome end() { return {Kind::kEnd, {}}; }
  static Outcome abort(std::string text) { return {Kind::kAbort, std::move(text)}; }
  static Outcome short_abort(std::string text) { return {Kind::kShortAbort, std::move(text)}; }
  static Outcome input_ended() { return {Kind::kInputEnded, {}}; }

  bool proceeds() const { return kind == Kind::kContinue; }
};

}  // namespace zqt
