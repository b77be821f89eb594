/*
 * Maps a line's first byte, or its kind, to the row holding its decoder and its run function,
 * through two tables built at compile time from `kCommands`. A row's decoder fills one member of
 * `LineParts`, and `run_parts` later hands that member to the command through the row's run
 * function. Small adapters give commands with different signatures the one signature the rows
 * store. Kinds without a row are answered in `run_parts` itself, before a row is looked up.
 */
#include "commands/command_table.h"

#include <array>
#include <cstring>

#include "core/console_out.h"
#include "language/run_messages.h"

namespace zqt {
namespace {

constexpr char kCtrlZ = 0x1A;

// A decoder that reads its line alone, and one that needs nothing of it.
template <typename Code, void (*Decode)(const char*, Code&, CodeSpace&), Code LineParts::*kMember>
void decode_with(const char* text, const LabelTable&, LineParts& parts, CodeSpace& space) {
  // The member starts from its defaults, so a decoder that returns early leaves no values of an
  // earlier line in it.
  parts.*kMember = Code{};
  Decode(text, parts.*kMember, space);
}
void decode_nothing(const char*, const LabelTable&, LineParts&, CodeSpace&) {}

// Jumps and calls need the label table, which `decode_with` does not pass on, so they have a
// decoder of their own; their run still goes through `run_with`.
void decode_branch_line(const char* text, const LabelTable& labels, LineParts& parts, CodeSpace& space) {
  parts.branch = BranchCode{};
  decode_branch(text, labels, parts.branch, space);
}
void decode_wait(const char* text, const LabelTable&, LineParts& parts, CodeSpace&) {
  parts.wait_ms = wait_duration_ms(text);
}
void decode_accept(const char* text, const LabelTable&, LineParts& parts, CodeSpace&) {
  // "A" and "N" share a row, so what tells them apart has to be kept here: "N" gives true, "A"
  // false.
  parts.digits_only = text[0] == 'N';
}
void decode_receive(const char* text, const LabelTable&, LineParts& parts, CodeSpace&) {
  parts.receive = parse_receive(text);
}
void decode_record_write(const char* text, const LabelTable&, LineParts& parts, CodeSpace&) {
  parts.record_write = parse_record_write(text);
}

// A run from the parts the command's decoder filled.
template <typename Code, Outcome (*Run)(Interpreter&, const Code&, CodeView), Code LineParts::*kMember>
Outcome run_with(Interpreter& st, const LineParts& parts, CodeView code) {
  // `kMember` has to be the member the same row's decoder filled; D and C, for example, both
  // decode into `assign` and run from it.
  return Run(st, parts.*kMember, code);
}
Outcome run_end(Interpreter&, const LineParts&, CodeView) { return Outcome::end(); }
Outcome run_wait_line(Interpreter& st, const LineParts& parts, CodeView) {
  return run_wait(st, parts.wait_ms);
}
Outcome run_accept_line(Interpreter& st, const LineParts& parts, CodeView) {
  return run_accept(st, parts.digits_only);
}
Outcome run_receive_line(Interpreter& st, const LineParts& parts, CodeView) {
  return run_receive(st, parts.receive);
}
Outcome run_record_write_line(Interpreter& st, const LineParts& parts, CodeView) {
  return run_record_write(st, parts.record_write);
}
// Decoding keeps nothing of a lookup line, and running one ends with this message whatever its
// text.
Outcome run_lookup(Interpreter&, const LineParts&, CodeView) {
  return Outcome::short_abort(messages::kLookupMissing);
}

using P = LineParts;
// Each character of `letters` starts the command by itself: "GS" means a line starting with G or
// with S, not the pair. The size, decoder and run of a row must agree on the type of the decoded
// part. Rows may stand in any order, since both lookup tables are built from their contents.
constexpr CommandRow kCommands[] = {
    {"D", LineKind::kDefine, sizeof(AssignmentCode), decode_with<AssignmentCode, decode_define, &P::assign>,
     run_with<AssignmentCode, run_define, &P::assign>},
    {"C", LineKind::kConvert, sizeof(AssignmentCode), decode_with<AssignmentCode, decode_convert, &P::assign>,
     run_with<AssignmentCode, run_convert, &P::assign>},
    {"GS", LineKind::kBranch, sizeof(BranchCode), decode_branch_line,
     run_with<BranchCode, run_branch, &P::branch>},
    {"Q", LineKind::kReturn, sizeof(ReturnCode), decode_with<ReturnCode, decode_return, &P::ret>,
     run_with<ReturnCode, run_return, &P::ret>},
    {"P", LineKind::kPrint, sizeof(PrintCode), decode_with<PrintCode, decode_print, &P::print>,
     run_with<PrintCode, run_print, &P::print>},
    {"W", LineKind::kWait, sizeof(std::uint32_t), decode_wait, run_wait_line},
    {"AN", LineKind::kAccept, sizeof(bool), decode_accept, run_accept_line},
    {"I", LineKind::kInputAppend, sizeof(InputAppendCode),
     decode_with<InputAppendCode, decode_input_append, &P::input_append>,
     run_with<InputAppendCode, run_input_append, &P::input_append>},
    {"B", LineKind::kBeep, sizeof(BeepCode), decode_with<BeepCode, decode_beep, &P::beep>,
     run_with<BeepCode, run_beep, &P::beep>},
    {"O", LineKind::kOpen, sizeof(OpenCode), decode_with<OpenCode, decode_open, &P::open>,
     run_with<OpenCode, run_open, &P::open>},
    {"V", LineKind::kReceive, sizeof(ReceiveOptions), decode_receive, run_receive_line},
    {"X", LineKind::kTransmit, sizeof(TransmitCode), decode_with<TransmitCode, decode_transmit, &P::transmit>,
     run_with<TransmitCode, run_transmit, &P::transmit>},
    {"H", LineKind::kFilePosition, sizeof(FilePositionCode),
     decode_with<FilePositionCode, decode_file_position, &P::file_position>,
     run_with<FilePositionCode, run_file_position, &P::file_position>},
    {"R", LineKind::kRecordWrite, sizeof(RecordWriteLine), decode_record_write, run_record_write_line},
    {"L", LineKind::kLookup, 0, decode_nothing, run_lookup},
    {"E\x1A", LineKind::kEnd, 0, decode_nothing, run_end},
};

constexpr std::array<const CommandRow*, 256> make_letter_table() {
  std::array<const CommandRow*, 256> table{};
  for (const CommandRow& row : kCommands) {
    // The cast keeps bytes from 0x80 up from becoming negative indexes where char is signed. A
    // letter put in two rows would go to the later one, and bytes that no row lists stay nullptr.
    for (const char* c = row.letters; *c != '\0'; ++c) table[static_cast<unsigned char>(*c)] = &row;
  }
  return table;
}
constexpr std::array<const CommandRow*, 256> kByLetter = make_letter_table();
// Stops the build if the end row loses its Ctrl-Z byte, which is easy to overlook inside its
// string.
static_assert(kByLetter[static_cast<unsigned char>(kCtrlZ)] != nullptr);

// `kLookup` has to stay the highest kind that is ever looked up: the table ends there, and
// `command_row` indexes it without a range test.
constexpr std::size_t kKinds = static_cast<std::size_t>(LineKind::kLookup) + 1;
constexpr std::array<const CommandRow*, kKinds> make_kind_table() {
  std::array<const CommandRow*, kKinds> table{};
  for (const CommandRow& row : kCommands) table[static_cast<std::size_t>(row.kind)] = &row;
  return table;
}
constexpr std::array<const CommandRow*, kKinds> kByKind = make_kind_table();

}  // namespace

// Letters count in the case they are listed in, so "g" finds no row, and neither does the NUL of
// an empty line.
const CommandRow* command_for(char first) { return kByLetter[static_cast<unsigned char>(first)]; }

const CommandRow* command_row(LineKind kind) { return kByKind[static_cast<std::size_t>(kind)]; }

Outcome run_parts(Interpreter& st, LineKind kind, const LineParts& parts, CodeView code) {
  switch (kind) {
    case LineKind::kNothing:
    case LineKind::kDirective:  // single-stepping is the loop's
      return Outcome::next();
    case LineKind::kUnknown:
      return Outcome::abort(format(messages::kUnknownCommand, st.line()));
    case LineKind::kTooLong:
      return Outcome::abort(format(messages::kLineTooLong, st.line()));
    default:
      // The row is used without a null test, so a kind that has no row needs its own case above.
      return command_row(kind)->run(st, parts, code);
  }
}

}  // namespace zqt
