/*
 * Turns a filled EvalFault into the fatal outcome, with the number spelled as the operand had it:
 * "#3" for a register, "3" for a literal and "[...]" for a length, which has no number to name.
 */
#include "values/eval_fault.h"

#include <string>

namespace zqt {

Outcome fatal_outcome(const EvalFault& fault) {
  std::string number = fault.number_kind == EvalFault::Number::kRegister  ? "#" + std::to_string(fault.number)
                       : fault.number_kind == EvalFault::Number::kLiteral ? std::to_string(fault.number)
                                                                          : std::string("[...]");
  return Outcome::fatal(fault.message,
                        "a chain groups from the right: the number " + number +
                            " and the text after it are taken as one number chain; convert "
                            "the number into a string register first (C$1 = #1) or put it last");
}

}  // namespace zqt
