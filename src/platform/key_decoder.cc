#include "platform/key_decoder.h"

#include <cstring>

namespace zqt {
namespace {

constexpr unsigned char kEsc = 0x1B;
constexpr unsigned char kCr = '\r';
constexpr unsigned char kLf = '\n';
constexpr unsigned char kDel = 0x7F;
constexpr unsigned char kBackspace = 8;

// One escape sequence a terminal sends for a key, and that key's PC scan code.
struct SequenceRow {
  const char* bytes;
  std::uint8_t scan;
};

// Sequences of xterm and its kin, the Linux console, rxvt, tmux and screen.
// A sequence that no row names (a modified key such as ESC [ 1 ; 5 P, a
// keypad key, Shift-Tab...) reads as an unnamed extended key: a PC gives
// those keys scan codes outside the function-key table as well.
constexpr SequenceRow kSequences[] = {
    // F1..F4: xterm, VT100 (SS3 form)
    {"\x1bOP", scan::kF1},
    {"\x1bOQ", scan::kF1 + 1},
    {"\x1bOR", scan::kF1 + 2},
    {"\x1bOS", scan::kF1 + 3},
    // F1..F4: rxvt
    {"\x1b[11~", scan::kF1},
    {"\x1b[12~", scan::kF1 + 1},
    {"\x1b[13~", scan::kF1 + 2},
    {"\x1b[14~", scan::kF1 + 3},
    // F1..F5: Linux console
    {"\x1b[[A", scan::kF1},
    {"\x1b[[B", scan::kF1 + 1},
    {"\x1b[[C", scan::kF1 + 2},
    {"\x1b[[D", scan::kF1 + 3},
    {"\x1b[[E", scan::kF1 + 4},
    // F5..F10
    {"\x1b[15~", scan::kF1 + 4},
    {"\x1b[17~", scan::kF1 + 5},
    {"\x1b[18~", scan::kF1 + 6},
    {"\x1b[19~", scan::kF1 + 7},
    {"\x1b[20~", scan::kF1 + 8},
    {"\x1b[21~", scan::kF10},
    // Arrows, normal and application cursor mode
    {"\x1b[A", scan::kUp},
    {"\x1b[B", scan::kDown},
    {"\x1b[C", scan::kRight},
    {"\x1b[D", scan::kLeft},
    {"\x1bOA", scan::kUp},
    {"\x1bOB", scan::kDown},
    {"\x1bOC", scan::kRight},
    {"\x1bOD", scan::kLeft},
    // Home and End: xterm, application mode, tmux/screen/Linux console, rxvt
    {"\x1b[H", scan::kHome},
    {"\x1b[F", scan::kEnd},
    {"\x1bOH", scan::kHome},
    {"\x1bOF", scan::kEnd},
    {"\x1b[1~", scan::kHome},
    {"\x1b[4~", scan::kEnd},
    {"\x1b[7~", scan::kHome},
    {"\x1b[8~", scan::kEnd},
    // Editing keys
    {"\x1b[2~", scan::kInsert},
    {"\x1b[3~", scan::kDelete},
    {"\x1b[5~", scan::kPageUp},
    {"\x1b[6~", scan::kPageDown},
};

struct NameRow {
  std::uint8_t scan;
  const char* name;
};

constexpr NameRow kNames[] = {
    {scan::kCtrlAt, "Ctrl-@"},   {scan::kF1, "F1"},         {scan::kF1 + 1, "F2"},
    {scan::kF1 + 2, "F3"},       {scan::kF1 + 3, "F4"},     {scan::kF1 + 4, "F5"},
    {scan::kF1 + 5, "F6"},       {scan::kF1 + 6, "F7"},     {scan::kF1 + 7, "F8"},
    {scan::kF1 + 8, "F9"},       {scan::kF10, "F10"},       {scan::kHome, "Home"},
    {scan::kUp, "Up"},           {scan::kPageUp, "PgUp"},   {scan::kLeft, "Left"},
    {scan::kRight, "Right"},     {scan::kEnd, "End"},       {scan::kDown, "Down"},
    {scan::kPageDown, "PgDn"},   {scan::kInsert, "Insert"}, {scan::kDelete, "Delete"},
    {scan::kUnnamed, "unnamed"},
};

// rxvt ends its shifted keys with "$" (ESC [ 2 3 $), which is otherwise an
// intermediate byte: in keyboard input it ends the sequence.
constexpr unsigned char kRxvtShiftFinal = '$';
// Parameter and intermediate bytes of a control sequence.
bool is_inner(unsigned char b) { return b >= 0x20 && b <= 0x3F && b != kRxvtShiftFinal; }
bool is_final(unsigned char b) { return (b >= 0x40 && b <= 0x7E) || b == kRxvtShiftFinal; }

int extended(std::uint8_t scan_code) { return kKeyExtended + scan_code; }

int lookup(const unsigned char* bytes, std::size_t length) {
  for (const SequenceRow& row : kSequences) {
    if (std::strlen(row.bytes) == length && std::memcmp(row.bytes, bytes, length) == 0) {
      return extended(row.scan);
    }
  }
  return extended(scan::kUnnamed);
}

DecodedKey key_of(int key, std::size_t used, DecoderState state) {
  state.after_cr = false;
  return {key, used, state};
}

// Bytes that continue a sequence too long to hold: pass over them up to the
// final byte, which makes the whole sequence one unnamed key.
DecodedKey continue_long_sequence(const unsigned char* bytes, std::size_t count, bool input_complete,
                                  DecoderState state) {
  std::size_t i = 0;
  while (i < count && is_inner(bytes[i])) ++i;
  if (i == count && !input_complete) return {i == 0 ? kKeyNeedMore : kKeyNone, i, state};
  state.in_long_sequence = false;
  if (i < count && is_final(bytes[i])) ++i;
  return key_of(extended(scan::kUnnamed), i, state);
}

// The bytes start with ESC and at least one more byte follows it.
DecodedKey decode_escape(const unsigned char* bytes, std::size_t count, bool input_complete,
                         DecoderState state) {
  if (bytes[1] != '[' && bytes[1] != 'O') return key_of(kEsc, 1, state);  // a lone ESC

  // The Linux console's function keys: ESC [ [ and one letter.
  if (bytes[1] == '[' && count >= 3 && bytes[2] == '[') {
    if (count >= 4 && is_final(bytes[3])) return key_of(lookup(bytes, 4), 4, state);
    if (count >= 4 || input_complete) return key_of(extended(scan::kUnnamed), 3, state);
    return {kKeyNeedMore, 0, state};
  }

  std::size_t limit = count < kMaxSequence ? count : kMaxSequence;
  std::size_t i = 2;
  while (i < limit && is_inner(bytes[i])) ++i;
  if (i < limit) {
    if (is_final(bytes[i])) return key_of(lookup(bytes, i + 1), i + 1, state);
    // Cut short by a byte that belongs to no sequence: that byte is a key of
    // its own, what came before it one unnamed key.
    return key_of(extended(scan::kUnnamed), i, state);
  }
  if (i >= kMaxSequence) {
    state.after_cr = false;
    state.in_long_sequence = true;
    return {kKeyNone, i, state};
  }
  // Cut short by the end of the input: one unnamed key, never typed text.
  if (input_complete) return key_of(extended(scan::kUnnamed), i, state);
  return {kKeyNeedMore, 0, state};
}

}  // namespace

DecodedKey decode_key(const unsigned char* bytes, std::size_t count, bool input_complete,
                      DecoderState state) {
  if (state.in_long_sequence) return continue_long_sequence(bytes, count, input_complete, state);
  if (count == 0) return {input_complete ? kKeyNone : kKeyNeedMore, 0, state};

  unsigned char b = bytes[0];
  switch (b) {
    case kCr:
      if (count >= 2 && bytes[1] == kLf) return key_of(kCr, 2, state);
      state.after_cr = true;
      return {kCr, 1, state};
    case kLf:
      if (state.after_cr) {
        state.after_cr = false;
        return {kKeyNone, 1, state};
      }
      return key_of(kCr, 1, state);
    case kDel:
      return key_of(kBackspace, 1, state);
    case 0:
      // A NUL byte would otherwise read as the start of an extended key.
      return key_of(extended(scan::kCtrlAt), 1, state);
    case kEsc:
      if (count == 1) return input_complete ? key_of(kEsc, 1, state) : DecodedKey{kKeyNeedMore, 0, state};
      return decode_escape(bytes, count, input_complete, state);
    default:
      return key_of(b, 1, state);
  }
}

const char* extended_key_name(std::uint8_t scan_code) {
  for (const NameRow& row : kNames) {
    if (row.scan == scan_code) return row.name;
  }
  return nullptr;
}

}  // namespace zqt
