// The whole state of one run, handed to every command handler.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "cli/options.h"
#include "core/compiled_script.h"
#include "core/outcome.h"
#include "core/record_table.h"
#include "core/registers.h"
#include "core/run_events.h"
#include "language/label_table.h"
#include "language/script_image.h"
#include "platform/platform.h"

namespace zqt {

// The command buffer holds one line, its CR LF included, and a NUL: a line
// fits when it has at most 199 bytes.
inline constexpr std::size_t kInstrSize = 200;
// The return stack holds at most 499 return points.
inline constexpr std::size_t kReturnStackLimit = 499;
// The port name of the serial commands.
inline constexpr const char* kPortName = "COM2";

// Canned operator input for the receive command.
struct KeystrokeScript {
  std::vector<char> data;   // the file's bytes followed by a NUL
  std::size_t pos = 0;      // read position
  bool loaded = false;      // false: none named, or used up
  bool unreadable = false;  // one was named and could not be loaded
};

// No line: an index or position that names none.
inline constexpr std::uint32_t kNoLine = ~std::uint32_t{0};
inline constexpr std::size_t kNoPosition = ~std::size_t{0};

// Where a return goes: the line after a call, by its start and, when the
// call knew it, by its index among the compiled lines.
struct ReturnPoint {
  std::size_t pos;
  std::uint32_t line = kNoLine;
};

// The room of a comparison's side: at most 1999 characters and a NUL.
inline constexpr std::size_t kTextSideSize = 2000;

struct Interpreter {
  explicit Interpreter(Platform& p) : platform(p) {}

  Platform& platform;
  Options options;  // what the command line asked for beyond the plain run

  ScriptImage script;  // the script image, never changed while it runs
  LabelTable labels;
  Registers regs;
  RecordTable records;
  std::vector<ReturnPoint> return_stack;
  KeystrokeScript keystrokes;

  std::size_t line_pos = 0;    // start of the next line to fetch
  std::size_t line_start = 0;  // start of the current line
  bool single_step = false;
  std::array<char, kInstrSize> instr{};  // the current line, NUL-terminated
  bool line_too_long = false;            // the current line did not fit `instr`

  std::string tx_port;  // transmit port name; empty until an "M" or "T" option

  // Who watches the run, installed by the program; never nullptr.
  RunEvents* events = &no_events();
  // Someone watches: record writes are told to `events`.
  bool observed = false;
  // The run is traced: every line that runs and what it decided are told to
  // `events`. Off it costs the loop one predictable branch per line.
  bool tracing = false;
  // The file the transcript goes to, which no record file may be.
  std::optional<FileId> transcript_file;

  CompiledScript compiled;  // the lines compiled so far
  // The start of the line whose text line() shows (set by the instructions
  // that may print it, and before a line's general form runs); kNoPosition
  // while the command buffer holds the line being run.
  std::size_t current = kNoPosition;
  // What a compiled line hands the loop when the run must end.
  Outcome stop;
  // The texts instructions build: a define's value on its way to its
  // register, the sides of a comparison, and how much the last build wrote.
  StrRegister text_work{};
  std::array<char, kTextSideSize> text_left{};
  std::array<char, kTextSideSize> text_right{};
  std::size_t text_used = 0;

  // The current line, NUL-terminated, as the command buffer holds it. A
  // decoded line is copied there only when something asks for its text.
  const char* line() {
    if (current != instr_holds) [[unlikely]]
      show_current_line();
    return instr.data();
  }

  // Loads a script image and builds its label table.
  void load_image(ScriptImage image);
  // An image whose label table is already built.
  void load_image(ScriptImage image, LabelTable table);
  void load_script(const std::vector<char>& bytes);
  // Byte of the script image at `pos`; NUL at or past its end.
  char script_byte(std::size_t pos) const { return pos < script.size() ? script[pos] : '\0'; }

  // Copies the current line into the command buffer.
  void show_current_line();
  std::size_t instr_holds = kNoPosition;  // the line whose text `instr` holds
};

}  // namespace zqt
