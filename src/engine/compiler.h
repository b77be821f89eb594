// Compiles a line to instructions: its decoded parts read once, the
// instructions chosen by what each operand is (a register, a literal, a
// record field), the rest of the line's command left to its general form.
#pragma once

#include <cstdint>

#include "commands/condition.h"
#include "core/compiled_script.h"

namespace zqt {

// Appends the instructions of line `line` to `script`. A line that does not
// end the run or jump ends with a jump to the line after it.
void compile_line(CompiledScript& script, std::uint32_t line);

// A comparison operator as three bits: bit 0, 1 or 2 set when it holds for
// a left side less than, equal to or greater than the right one.
std::uint8_t truth_bits(CompareOp op);
inline constexpr std::uint8_t kEqualBits = 0b010;
inline constexpr std::uint8_t kDifferBits = 0b101;
// Whether the bits hold for two values compared.
template <typename T>
inline bool truth_holds(std::uint8_t truth, T left, T right) {
  unsigned index =
      static_cast<unsigned>(left >= right) + static_cast<unsigned>(left > right);  // 0 <, 1 =, 2 >
  return (truth >> index & 1) != 0;
}

}  // namespace zqt
