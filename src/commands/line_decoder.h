// One script line decoded: what running it does, read once from its text.
//
// decode_line() is a pure function of the line's bytes and the label table:
// it changes no interpreter state, prints nothing and reads no register,
// record or file. Everything that depends on run-time values is left to
// running the line. A checker can decode every line of a script with it and
// report what it found:
//   - `kind` and `command` (the line's first byte), `too_long`;
//   - for "D"/"C": `parts.assign` (`split` false: no "="; the operand types;
//     a define of two types or a convert of one type is an error when run);
//   - for "G"/"S"/"Q": `parts.branch`/`parts.ret` with the condition's
//     operand types and operator (CompareOp::kNone: no valid operator) and
//     the label target (nullptr: not in the table);
//   - for "P": `parts.print`; for "W": `parts.wait_ms`; for "A" and "N":
//     `parts.digits_only`; for "I": `parts.input_append`; for "B":
//     `parts.beep`; for "O": `parts.open`; for "V": `parts.receive`; for
//     "X": `parts.transmit`; for "H": `parts.file_position`; for "R":
//     `parts.record_write`; for a ":STEP" line: `parts.step_switch`;
//   - the operand programs in `code` (see values/operand_code.h): a node of
//     kind kNone, kQuoteUnclosed or kFieldUnclosed, a tail kInvalid, kMiddleNoComma, kAlphaAdd
//     or kAlphaDivide, or a CountCode of kind kBadRegister or kBadDigits is
//     malformed whatever the registers hold.
// Every line runs from its decoded form; no run reads a line's text again but
// to show it (a message, a trace, the single-step display).
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>

#include "commands/branch.h"
#include "commands/commands.h"
#include "commands/define_convert.h"
#include "commands/keyboard_commands.h"
#include "commands/position_parse.h"
#include "commands/serial_commands.h"
#include "core/interpreter.h"
#include "language/label_table.h"
#include "values/operand_code.h"

namespace zqt {

enum class LineKind : std::uint8_t {
  kNothing,    // blank, comment, label or ":" line: passed by the links
  kUnknown,    // no command: ends the run
  kTooLong,    // a line of 200 bytes or more: ends the run
  kDirective,  // ":STEP+" or ":STEP-" (and ":STEP" with anything else)
  kEnd,        // "E" and Ctrl-Z
  kDefine,
  kConvert,
  kBranch,  // "G" and "S"
  kReturn,
  kPrint,
  kWait,
  kAccept,  // "A" and "N"
  kInputAppend,
  kBeep,
  kOpen,
  kReceive,
  kTransmit,
  kFilePosition,  // "H"
  kRecordWrite,   // "R"
  kLookup,        // "L"
};

// The parsed parts of a line being decoded: its command's, which `kind` names.
struct LineParts {
  LineParts() : assign{} {}

  union {
    AssignmentCode assign;  // kDefine, kConvert
    BranchCode branch;      // kBranch
    ReturnCode ret;         // kReturn
    PrintCode print;        // kPrint
    std::uint32_t wait_ms;  // kWait
    bool digits_only;       // kAccept: "N"
    InputAppendCode input_append;
    BeepCode beep;
    OpenCode open;
    ReceiveOptions receive;
    TransmitCode transmit;
    FilePositionCode file_position;
    RecordWriteLine record_write;
    std::int8_t step_switch;  // kDirective: 1 single-stepping on, -1 off, 0 neither
  };
};

// A line as the decoder makes it: every part in place, the operand programs
// in a CodeSpace. The check reads it; a run compiles it.
struct LineDraft {
  std::size_t start = 0;  // first byte of the line in the script image
  std::size_t end = 0;    // first byte of the line after it
  LineKind kind = LineKind::kUnknown;
  char command = '\0';
  bool too_long = false;
  LineParts parts;
  CodeView code;  // the operand programs
};

// Copies the line at `start` of the image into `to` (kInstrSize bytes) as the
// command buffer holds it (its CR LF included, NUL-terminated; a line of 200
// bytes or more cut to 197 bytes and CR LF) and returns the start of the line
// after it.
std::size_t copy_line(const char* image, std::size_t size, std::size_t start, char* to, bool& too_long);

// Whether the line at `start` does nothing in a run without single-stepping.
bool line_does_nothing(const char* image, std::size_t size, std::size_t start);

// Decodes the line at `start`; its operand programs go to `space` and
// `line.code` points there.
void decode_line(const char* image, std::size_t size, std::size_t start, const LabelTable& labels,
                 LineDraft& line, CodeSpace& space);

}  // namespace zqt
