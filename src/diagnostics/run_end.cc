/*
 * Turns the outcome of a failed run into diagnostic lines: one error or warning, then notes on
 * likely causes. RunEndReport::run_ending() picks the message, finds the line and its label, and
 * sends each line through report_line() to the console and the transcript, if there is one. The
 * notes come partly from decoding the failing line again, because its decoder records where quoted
 * text was cut. The lookup and text helpers also serve other code that describes a run's end.
 */
#include "diagnostics/run_end.h"

#include <algorithm>
#include <cstdio>

#include "commands/branch.h"
#include "diagnostics/line_notes.h"
#include "diagnostics/transcript.h"
#include "engine/decoded_line.h"
#include "engine/exit_status.h"

namespace zqt {
namespace {

constexpr char kEsc = 0x1B;

bool is_line_end(char c) { return c == '\r' || c == '\n'; }

// The end of an escape sequence that starts at `i` (an ESC).
std::size_t skip_escape(std::string_view text, std::size_t i) {
  // After "ESC [" the bytes 0x20 to 0x3F are parameters and intermediates, and one final byte
  // closes the sequence: for "ESC [31m" the result is the index after the 'm'. Without the '[',
  // just the byte after ESC is skipped. A sequence cut off by the end of the text gives the text's
  // size.
  ++i;
  if (i < text.size() && text[i] == '[') {
    ++i;
    while (i < text.size() && static_cast<unsigned char>(text[i]) >= 0x20 &&
           static_cast<unsigned char>(text[i]) <= 0x3F)
      ++i;
  }
  return i < text.size() ? i + 1 : i;  // the final byte
}

// Where a ':' (or for X a ';') inside a quoted text ended the line's operand,
// as its decoder found it; 0 when nowhere.
std::uint8_t operand_end_column(const LineDraft& line) {
  // Only the part that belongs to the line's kind is read. 0 can stand for "nowhere" because an
  // operand never ends at the first column of its line.
  switch (line.kind) {
    case LineKind::kDefine:
    case LineKind::kConvert:
      return line.parts.assign.end_in_quotes;
    case LineKind::kPrint:
      return line.parts.print.end_in_quotes;
    case LineKind::kTransmit:
      return line.parts.transmit.end_in_quotes;
    default:
      return 0;
  }
}

// Where a '.' inside a quoted text started the label; 0 when nowhere.
std::uint8_t label_column_in_quotes(const LineDraft& line) {
  if (line.kind == LineKind::kBranch) return line.parts.branch.condition.label_in_quotes;
  if (line.kind == LineKind::kReturn) return line.parts.ret.condition.label_in_quotes;
  return 0;
}

// Notes on what the line's decoder found in it.
void add_line_notes(Interpreter& st, std::string& notes) {
  // Ends each note with a line feed, which the caller uses to split them. Empty notes are dropped,
  // so missing_label_note() can be passed in without checking whether the label exists.
  auto add = [&notes](const std::string& note) {
    if (!note.empty()) notes += note + '\n';
  };
  CodeSpace space;
  LineDraft line;
  // Decodes into local objects, so the draft and its code space last only as long as this
  // function.
  decode_line(st.script.data(), st.script.size(), st.line_start, st.labels, line, space);
  const char* text = st.script.data() + st.line_start;
  // Columns are stored from 0 and shown from 1: a stored 12 is reported as column 13.
  if (std::size_t at = operand_end_column(line); at != 0) {
    add(std::string("the '") + text[at] + "' at column " + std::to_string(at + 1) +
        " lies inside a quoted text, but it ends the operand there");
  }
  if (std::size_t at = label_column_in_quotes(line); at != 0) {
    add("the '.' at column " + std::to_string(at + 1) +
        " lies inside a quoted text, but it ends the condition and starts the label there");
  }
  if (line.kind == LineKind::kBranch && line.parts.branch.has_label()) {
    const BranchCode& branch = line.parts.branch;
    add(missing_label_note(st.labels, std::string_view(text + branch.label_column, branch.label_length)));
  }
}

}  // namespace

std::size_t running_line_start(const Interpreter& st) {
  return st.current != kNoPosition ? st.current : st.line_start;
}

std::string_view script_name(const Interpreter& st) {
  return st.options.positional.empty() ? std::string_view("SCRIPT")
                                       : std::string_view(st.options.positional[0]);
}

std::size_t line_number(const Interpreter& st, std::size_t offset) {
  std::size_t end = std::min(offset, st.script.size());
  return 1 + static_cast<std::size_t>(
                 std::count(st.script.begin(), st.script.begin() + static_cast<std::ptrdiff_t>(end), '\n'));
}

std::optional<Label> owning_label(const Interpreter& st, std::size_t line_start) {
  std::optional<Label> owner;
  // Stops at the first label that starts after the line, so the table must be in script order. A
  // label line counts as its own owner, since equal starts are accepted.
  for (std::size_t i = 0; i < st.labels.size() && st.labels[i].start <= line_start; ++i) owner = st.labels[i];
  return owner;
}

// Goes through the message once, dropping escape sequences, joining lines and spelling out control
// bytes. For example "\r\nNO\r\nFILE" followed by a BEL becomes "NO FILE\x07".
std::string plain_text(std::string_view message) {
  std::string text;
  for (std::size_t i = 0; i < message.size();) {
    char c = message[i];
    unsigned char u = static_cast<unsigned char>(c);
    if (c == kEsc) {
      i = skip_escape(message, i);
    } else if (is_line_end(c)) {
      // A line break between words keeps them apart.
      while (i < message.size() && is_line_end(message[i])) ++i;
      // Adds a blank only between two pieces of text that have none there, so breaks at either end
      // or beside a blank add nothing.
      if (!text.empty() && text.back() != ' ' && i < message.size() && message[i] != ' ') text += ' ';
    } else if (u < 0x20 && c != '\t') {
      // Holds the backslash, the x, two hex digits and the NUL.
      char hex[5];
      std::snprintf(hex, sizeof hex, "\\x%02X", u);
      text += hex;
      ++i;
    } else {
      text += c;
      ++i;
    }
  }
  // Trims blanks only; a tab at either end stays. A message of nothing but blanks becomes empty.
  std::size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  std::size_t last = text.find_last_not_of(' ');
  return text.substr(first, last - first + 1);
}

std::string diagnostic_line(std::string_view script, std::size_t line, std::string_view kind,
                            std::string_view text) {
  // Script text quoted in a finding or a note is shown, never obeyed.
  std::string formatted = terminal_safe(script);
  formatted += ':' + std::to_string(line) + ": ";
  formatted += kind;
  formatted += ": ";
  formatted += terminal_safe(text);
  return formatted;
}

// The console gets the line in any case, while the transcript may be null.
void report_line(Interpreter& st, Transcript* transcript, std::size_t line_start, const char* kind,
                 std::string_view text) {
  std::string line = diagnostic_line(script_name(st), line_number(st, line_start), kind, text);
  st.platform.console.diagnostic(line.c_str());
  if (transcript != nullptr) transcript->event(line);
}

void RunEndReport::run_ending(Interpreter& st, const Outcome& outcome) {
  std::string text;
  if (outcome.kind == Outcome::Kind::kInputEnded) {
    text = "keyboard input ended while the command needed a key";
  } else if (outcome.kind == Outcome::Kind::kAbort || outcome.kind == Outcome::Kind::kShortAbort ||
             outcome.kind == Outcome::Kind::kFatal) {
    text = plain_text(outcome.message);
  } else {
    return;
  }
  if (ran_past_end(st)) {
    // The last line is the one to blame.
    std::size_t last = st.script.empty() ? 0 : st.script.size() - 1;
    report_line(st, transcript_, last, "warning",
                "the run went past the last line, which is no E (the screen shows \"" + text + "\")");
    return;
  }
  if (std::optional<Label> label = owning_label(st, st.line_start))
    text += std::string(" (in ") + label->name.data() + ")";
  // The error goes out before its notes, and all of them carry the same line number.
  report_line(st, transcript_, st.line_start, "error", text);

  std::string notes;
  if (!outcome.note.empty()) notes = outcome.note + '\n';
  // A fatal outcome gets no notes from decoding the line, but keeps the note it brought along.
  if (outcome.kind != Outcome::Kind::kFatal) add_line_notes(st, notes);
  // The port's failure text is added only when the outcome names the port as the cause and there
  // is a text to show.
  if (outcome.cause == Outcome::Cause::kPort && *st.platform.serial.failure() != '\0') {
    notes += std::string(st.platform.serial.failure()) + '\n';
  }
  // Every piece added above ends with a line feed, so find() always succeeds here; a piece without
  // one would make `end` npos and wrap `begin` back to 0. A note of several lines comes out as
  // several diagnostics.
  for (std::size_t begin = 0; begin < notes.size();) {
    std::size_t end = notes.find('\n', begin);
    report_line(st, transcript_, st.line_start, "note", std::string_view(notes).substr(begin, end - begin));
    begin = end + 1;
  }
}

}  // namespace zqt
