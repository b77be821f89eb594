// Text operands that read nothing but string registers, quoted texts and
// numbers: evaluating them prints nothing, touches no file and needs no
// result block, so a runner can take their value in place. The only value
// they cannot give is that of a copy whose count reads -1 (the copy's syntax
// error), which the general evaluation reports.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/registers.h"
#include "values/operand_code.h"

namespace zqt {

// A piece is a string register or a quoted text, with nothing after it or
// with a copy (left, middle, right) whose counts are numbers or registers.
bool is_plain_piece(CodeView code, const OperandNode& node);

// The piece's value in place: in the register's storage or the line's text
// store, `length` characters from `at` (no NUL among them). False when a
// count reads -1.
bool plain_piece_value(const Registers& regs, CodeView code, const OperandNode& node, const char*& at,
                       std::size_t& length);

// How a define into string register `target` can take the alpha program at
// `at`: not at all, or as a concatenation of pieces (a number register or
// literal may come last) written straight into the register, or through a
// copy first when a later piece reads the register itself or the last piece
// may fail after the first ones were written.
enum class PlainText : std::uint8_t { kNo, kDirect, kBuffered };
PlainText plain_text_for(CodeView code, std::uint32_t at, std::uint8_t target);

// Writes the value of a program that plain_text_for accepted into `to`
// (room for kStrRegSize bytes), cut to what a register holds, and ends it
// with a NUL. False when a count reads -1: with a single piece nothing has
// been written then.
bool write_plain_text(const Registers& regs, CodeView code, std::uint32_t at, char* to);

}  // namespace zqt
