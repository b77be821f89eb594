// The instruction set a script's lines compile to: a few general
// operations, each specialised only by where its operands come from (a
// register or a literal), never by the shape of a whole line.
#pragma once

#include <cstdint>

namespace zqt {

enum class Op : std::uint8_t {
  // Numbers. Slots 0..9 are the numeric registers, kNumWork to kNumWork + 3
  // hold the partial values of a condition's two sides. Sums and
  // differences wrap.
  kSetK,    // slot a = x
  kSetR,    // slot a = slot b
  kAddK,    // slot a = slot b + x (a subtraction of a literal adds its negation)
  kAddR,    // slot a = slot b + slot c
  kSubR,    // slot a = slot b - slot c
  kDivR,    // slot a = slot b / slot c; a divisor of 0 runs the line the general way
  kLength,  // slot a = the length of string register b
  // Compare and branch: to line z (first instruction y when known) when
  // slot a is less than, at most, or equal to x (K) or slot b (R), or when it
  // is not, with c set.
  kJumpLtK,
  kJumpLeK,
  kJumpEqK,
  kJumpLtR,
  kJumpLeR,
  kJumpEqR,
  // A counting loop's step: slot a = slot b + x, then the compare-and-branch
  // after it on slot a against literal y (kind c & 3: less, at most, equal;
  // negated with c & 4) jumps by distance z, or the run goes on after that
  // compare. The compiler fuses an add with the test that follows it.
  kLoopK,
  // Texts. Text slots 0..9 are the string registers, kTextWork a define's
  // value on its way to its register, kTextLeft and kTextRight the two sides
  // of a comparison.
  kText,        // a piece into text slot a; c: TextFlags; b: the source register;
                // z: a literal's offset in the text store; x, y: a copy's count and start
  kTextNumber,  // a number after the text in slot a: slot b (c & 1) or literal x
  kTextMove,    // string register a = text slot b
  kJumpText,    // to line z when texts a and b compare as c's truth bits say (JumpTextFlags;
                // a literal side is at offset x or y)
  kPrint,       // prints a literal (c & 1: at offset x) or string register a, then shows it
  // Record fields and records. z: the line (its text for messages).
  kFieldRead,    // string register a = field of file b (FieldFlags in c; the record x)
  kFieldWrite,   // field of file b = string register a, or the literal at offset y
  kRecordWrite,  // "R" of file b
  // Control flow, by line index.
  kJump,    // to line z
  kCall,    // remembers line y, goes to line z
  kReturn,  // to the line the last call remembered
  // Every other line: its command runs from its decoded parts, general z.
  kGeneral,
  // Instruction 0: a jump to a line not compiled when the jump was lands
  // here, and the line is compiled.
  kResolve,
};

// One instruction: 16 bytes.
struct Instr {
  Op op;
  std::uint8_t a;
  std::uint8_t b;
  std::uint8_t c;
  std::int32_t x;
  std::uint32_t y;
  std::uint32_t z;
};
static_assert(sizeof(Instr) == 16);

inline constexpr std::uint8_t kNumWork = 10;
inline constexpr std::uint8_t kTextWork = 10;
inline constexpr std::uint8_t kTextLeft = 11;
inline constexpr std::uint8_t kTextRight = 12;

// kText's flags.
namespace text_flags {
inline constexpr std::uint8_t kAppend = 1;          // after what the slot holds, else in place of it
inline constexpr std::uint8_t kLiteral = 2;         // the piece is the literal at z, else register b
inline constexpr std::uint8_t kCopyShift = 2;       // bits 2..3 (after kLiteral's bit): 0 none, 1 left,
inline constexpr std::uint8_t kCopyMask = 3 << 2;   // 2 middle, 3 right
inline constexpr std::uint8_t kCountRegister = 16;  // the count is register x
inline constexpr std::uint8_t kStartRegister = 32;  // the start is register y
}  // namespace text_flags

// kJumpText's flags beside the truth bits.
namespace jump_text_flags {
inline constexpr std::uint8_t kTruthMask = 7;
inline constexpr std::uint8_t kLeftLiteral = 8;    // the left side is the literal at x
inline constexpr std::uint8_t kRightLiteral = 16;  // the right side is the literal at y
inline constexpr std::uint8_t kPattern = 32;       // "=": a right side with pattern characters is a pattern
inline constexpr std::uint8_t kNegate = 64;        // a pattern match jumps when it fails
}  // namespace jump_text_flags

// kFieldRead's and kFieldWrite's flags: where the record number comes from.
namespace field_flags {
inline constexpr std::uint8_t kCurrent = 0;   // the file's current record
inline constexpr std::uint8_t kLiteral = 1;   // record x
inline constexpr std::uint8_t kRegister = 2;  // register x; -1 there: the current record
inline constexpr std::uint8_t kFromMask = 3;
inline constexpr std::uint8_t kQuoted = 4;  // a write of the literal at y
}  // namespace field_flags

}  // namespace zqt
