// The whole state of one run, handed to every command handler.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "cli/options.h"
#include "core/decoded_script.h"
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

struct DecodedLine;

struct Interpreter {
  explicit Interpreter(Platform& p) : platform(p) {}

  Platform& platform;
  Options options;  // what the command line asked for beyond the plain run

  ScriptImage script;  // the script image, never changed while it runs
  LabelTable labels;
  Registers regs;
  RecordTable records;
  std::vector<std::size_t> return_stack;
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

  DecodedScript decoded;  // the lines decoded so far
  // The decoded line whose text line() shows (set by the runners that may
  // print it, and before the line hook is called); nullptr while a handler
  // runs from `instr`.
  const DecodedLine* current = nullptr;
  // What a decoded line hands the loop when it returns no next line.
  Outcome stop;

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

  // Copies the current decoded line into the command buffer.
  void show_current_line();
  const DecodedLine* instr_holds = nullptr;  // the decoded line whose text `instr` holds
};

}  // namespace zqt
