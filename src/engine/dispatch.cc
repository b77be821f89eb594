/*
 * Maps a line's first byte to the handler that runs its command, through a table built at compile
 * time. All 256 byte values have an entry, so a lookup needs neither a range check nor a null
 * test.
 */
#include "engine/dispatch.h"

#include <array>

#include "commands/commands.h"
#include "core/console_out.h"
#include "language/run_messages.h"

namespace zqt {
namespace {

constexpr char kCtrlZ = 0x1A;

Outcome cmd_end(Interpreter&) { return Outcome::end(); }
Outcome cmd_nothing(Interpreter&) { return Outcome::next(); }  // comment and label lines

struct Entry {
  char letter;
  Handler handler;
};

// Letters match by exact byte, so a lower-case 'a' is unknown. If a letter had two rows, the later
// one would win.
constexpr Entry kCommands[] = {
    {'A', cmd_accept}, {'B', cmd_beep},           {'C', cmd_convert},       {'D', cmd_define},
    {'E', cmd_end},    {'G', cmd_branch},         {'H', cmd_file_position}, {'I', cmd_input_append},
    {'L', cmd_lookup}, {'N', cmd_numeric_accept}, {'O', cmd_open},          {'P', cmd_print},
    {'Q', cmd_return}, {'R', cmd_record_write},   {'S', cmd_branch},        {'V', cmd_receive},
    {'W', cmd_wait},   {'X', cmd_transmit},       {'Z', cmd_nothing},       {'.', cmd_nothing},
    {kCtrlZ, cmd_end},
};

constexpr std::array<Handler, 256> make_table() {
  std::array<Handler, 256> table{};
  // The default must go in first, since the rows below overwrite it.
  for (auto& h : table) h = unknown_command;
  for (const Entry& e : kCommands) table[static_cast<unsigned char>(e.letter)] = e.handler;
  return table;
}

constexpr std::array<Handler, 256> kTable = make_table();

}  // namespace

Handler handler_for(unsigned char first_byte) { return kTable[first_byte]; }

Outcome unknown_command(Interpreter& st) {
  return Outcome::abort(format(messages::kUnknownCommand, st.line()));
}

}  // namespace zqt
