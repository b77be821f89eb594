// The commands, one row each: the letters that start it, its decoder and
// its run from the decoded parts. Adding a command touches this table, the
// line kinds and the compiler's choice of instructions.
#pragma once

#include <cstddef>

#include "commands/line_decoder.h"

namespace zqt {

struct CommandRow {
  const char* letters;  // the first bytes of its lines
  LineKind kind;
  std::size_t part_size;  // the bytes of its decoded parts (the first of LineParts)
  // Fills the parts from the line's text (NUL-terminated, as the command
  // buffer holds it); the operand programs go to `space`.
  void (*decode)(const char* text, const LabelTable& labels, LineParts& parts, CodeSpace& space);
  // Runs the line from its decoded parts and tells the loop how to go on.
  Outcome (*run)(Interpreter& st, const LineParts& parts, CodeView code);
};

// The row of the command a line starting with `first` runs; nullptr when
// no command starts so.
const CommandRow* command_for(char first);
// The row of a line kind; nullptr for the kinds no command has (nothing,
// unknown, too long, directive).
const CommandRow* command_row(LineKind kind);

// Runs a decoded line of any kind from its parts (the general form of every
// line): the one way a line's command runs but for the instructions it
// compiles to.
Outcome run_parts(Interpreter& st, LineKind kind, const LineParts& parts, CodeView code);

}  // namespace zqt
