// What the runners of decoded lines share: how a line finds the line that
// runs after it, and the general runners that a fast one falls back on.
#pragma once

#include <cstdint>

#include "commands/condition.h"
#include "engine/decoded_line.h"

namespace zqt {

// Links `line` to the line after it in the file (out of line, so that the
// runners that link lines need no stack frame).
DecodedLine* link_next(Interpreter& st, DecodedLine& line);
// Links a branch to its target line.
DecodedLine* link_target(Interpreter& st, DecodedLine& line);

// The line after `line` in the file, passing lines that do nothing.
inline DecodedLine* following(Interpreter& st, DecodedLine& line) {
  if (line.next == nullptr) [[unlikely]]
    return link_next(st, line);
  return line.next;
}

// Where a branch whose label is known goes once its condition is decided;
// its runner knows where the line keeps its target.
template <std::size_t kTargetAt>
inline DecodedLine* branch_to(Interpreter& st, DecodedLine& line, bool taken) {
  if (!taken) return following(st, line);
  DecodedLine* target = line.fixed<DecodedLine*, kTargetAt>();
  if (target == nullptr) [[unlikely]]
    return link_target(st, line);
  return target;
}

// The layouts of the lines that the shape runners run.
inline constexpr PartOffsets kSimpleDefineParts =
    part_offsets(sizeof(AssignmentCode), sizeof(SimpleNumbers), false, false);
inline constexpr PartOffsets kFusedDefineParts =
    part_offsets(sizeof(AssignmentCode), sizeof(SimpleNumbers), true, true);
inline constexpr PartOffsets kSimpleBranchParts =
    part_offsets(sizeof(BranchCode), sizeof(SimpleNumbers), false, true);
inline constexpr PartOffsets kTextDefineParts =
    part_offsets(sizeof(AssignmentCode), sizeof(PlainTexts), false, false);
inline constexpr PartOffsets kTextBranchParts =
    part_offsets(sizeof(BranchCode), sizeof(PlainTexts), false, true);

// Whether a line is a "G" whose condition compares two operands of `type`
// with a valid operator and whose label is in the table: what is left to
// decide when it runs depends only on the operands' values.
bool is_plain_branch(const BranchCode& code, ValueType type);

// A comparison operator as three bits: bit 0, 1 or 2 set when it holds for
// a left side less than, equal to or greater than the right one.
std::uint8_t truth_bits(CompareOp op);
// The bits of "=" (equal only) and of "<>" (less or greater).
inline constexpr std::uint8_t kEqualBits = 0b010;
inline constexpr std::uint8_t kDifferBits = 0b101;
// Whether the bits hold for two values compared.
template <typename T>
inline bool truth_holds(std::uint8_t truth, T left, T right) {
  int index = (left > right) - (left < right) + 1;  // 0 less, 1 equal, 2 greater
  return (truth >> index & 1) != 0;
}
// Whether the bits hold for an order (negative, zero or positive).
inline bool order_holds(std::uint8_t truth, int order) { return truth_holds(truth, order, 0); }

// Hands the loop `outcome`: the runner returns what this returns.
DecodedLine* stop_with(Interpreter& st, Outcome outcome);

// The general runners: a fast runner hands them its line when the line's
// values could make it print something.
DecodedLine* run_define_line(Interpreter& st, DecodedLine& line);
DecodedLine* run_record_write_line(Interpreter& st, DecodedLine& line);
DecodedLine* run_branch_line(Interpreter& st, DecodedLine& line);

}  // namespace zqt
