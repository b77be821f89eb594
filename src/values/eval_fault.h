// What ends the run in the middle of an evaluation. An evaluator that meets
// it prints nothing: it gives no value and fills the fault, and the command
// hands it to the loop as its outcome, which prints the message.
#pragma once

#include <cstdint>

#include "core/outcome.h"

namespace zqt {

struct EvalFault {
  // The number a text follows in a numeric chain, for the note.
  enum class Number : std::uint8_t { kRegister, kLiteral, kLength };

  // A message of language/run_messages.h; nullptr while nothing went wrong.
  // The other members are set only with it.
  const char* message = nullptr;
  Number number_kind;
  std::int32_t number;  // the register digit or the literal

  explicit operator bool() const { return message != nullptr; }
};

// The outcome that ends the run for `fault`: its message and its note.
Outcome fatal_outcome(const EvalFault& fault);

}  // namespace zqt
