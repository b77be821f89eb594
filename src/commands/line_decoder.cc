#include "commands/line_decoder.h"

#include <cstring>

namespace zqt {
namespace {

// A line that does not fit the command buffer keeps its first 197 bytes and
// gets CR LF, so messages still show a whole line.
constexpr std::size_t kCutLineBytes = kInstrSize - 3;
constexpr char kCtrlZ = 0x1A;

bool is_directive(const char* text) { return std::strncmp(text, ":STEP", 5) == 0; }

}  // namespace

std::size_t copy_line(const char* image, std::size_t size, std::size_t start, char* to, bool& too_long) {
  const void* lf = start < size ? std::memchr(image + start, '\n', size - start) : nullptr;
  std::size_t end = lf != nullptr ? static_cast<std::size_t>(static_cast<const char*>(lf) - image)
                                  : (start < size ? size : start);
  // The line's own bytes: its LF included; a last line without LF ends at
  // the end of the image.
  std::size_t own = lf != nullptr ? end - start + 1 : end - start;
  too_long = own >= kInstrSize;
  if (!too_long) {
    if (own > 0) std::memcpy(to, image + start, own);
    to[own] = '\0';
  } else {
    std::memcpy(to, image + start, kCutLineBytes);
    to[kCutLineBytes] = '\r';
    to[kCutLineBytes + 1] = '\n';
    to[kCutLineBytes + 2] = '\0';
  }
  return end + 1;
}

bool line_does_nothing(const char* image, std::size_t size, std::size_t start) {
  if (start >= size) return false;  // the end of the script is an (unknown) empty line
  switch (image[start]) {
    case ' ':
    case '\r':
    case '\n':
    case 'Z':
    case '.':
      return true;
    case ':': {
      char head[6] = {};
      std::size_t n = size - start < 5 ? size - start : 5;
      std::memcpy(head, image + start, n);
      return !is_directive(head);
    }
    default:
      return false;
  }
}

void decode_line(const char* image, std::size_t size, std::size_t start, const LabelTable& labels,
                 LineDraft& line, CodeSpace& space) {
  char text[kInstrSize];
  line = LineDraft{};
  line.start = start;
  line.end = copy_line(image, size, start, text, line.too_long);
  line.command = text[0];
  line.code = space.view();
  if (line_does_nothing(image, size, start)) {
    line.kind = LineKind::kNothing;
    return;
  }
  if (text[0] == ':') {  // a directive: other ":" lines do nothing
    line.kind = LineKind::kDirective;
    line.parts.step_switch = text[5] == '+' ? 1 : text[5] == '-' ? -1 : 0;
    return;
  }
  if (line.too_long) {
    line.kind = LineKind::kTooLong;
    return;
  }
  switch (text[0]) {
    case 'D':
      line.kind = LineKind::kDefine;
      line.parts.assign = AssignmentCode{};
      decode_define(text, line.parts.assign, space);
      break;
    case 'C':
      line.kind = LineKind::kConvert;
      line.parts.assign = AssignmentCode{};
      decode_convert(text, line.parts.assign, space);
      break;
    case 'G':
    case 'S':
      line.kind = LineKind::kBranch;
      line.parts.branch = BranchCode{};
      decode_branch(text, labels, line.parts.branch, space);
      break;
    case 'Q':
      line.kind = LineKind::kReturn;
      line.parts.ret = ReturnCode{};
      decode_return(text, line.parts.ret, space);
      break;
    case 'P':
      line.kind = LineKind::kPrint;
      line.parts.print = PrintCode{};
      decode_print(text, line.parts.print, space);
      break;
    case 'W':
      line.kind = LineKind::kWait;
      line.parts.wait_ms = wait_duration_ms(text);
      break;
    case 'A':
    case 'N':
      line.kind = LineKind::kAccept;
      line.parts.digits_only = text[0] == 'N';
      break;
    case 'I':
      line.kind = LineKind::kInputAppend;
      line.parts.input_append = InputAppendCode{};
      decode_input_append(text, line.parts.input_append, space);
      break;
    case 'B':
      line.kind = LineKind::kBeep;
      line.parts.beep = BeepCode{};
      decode_beep(text, line.parts.beep, space);
      break;
    case 'O':
      line.kind = LineKind::kOpen;
      line.parts.open = OpenCode{};
      decode_open(text, line.parts.open, space);
      break;
    case 'V':
      line.kind = LineKind::kReceive;
      line.parts.receive = parse_receive(text);
      break;
    case 'X':
      line.kind = LineKind::kTransmit;
      line.parts.transmit = TransmitCode{};
      decode_transmit(text, line.parts.transmit, space);
      break;
    case 'H':
      line.kind = LineKind::kFilePosition;
      line.parts.file_position = FilePositionCode{};
      decode_file_position(text, line.parts.file_position, space);
      break;
    case 'R':
      line.kind = LineKind::kRecordWrite;
      line.parts.record_write = parse_record_write(text);
      break;
    case 'L':
      line.kind = LineKind::kLookup;
      break;
    case 'E':
    case kCtrlZ:
      line.kind = LineKind::kEnd;
      break;
    default:
      break;  // kUnknown
  }
}

}  // namespace zqt
