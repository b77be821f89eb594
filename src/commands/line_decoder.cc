#include "commands/line_decoder.h"

#include <cstring>

#include "commands/command_table.h"

namespace zqt {
namespace {

// A line that does not fit the command buffer keeps its first 197 bytes and
// gets CR LF, so messages still show a whole line.
constexpr std::size_t kCutLineBytes = kInstrSize - 3;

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
  if (const CommandRow* row = command_for(text[0])) {
    line.kind = row->kind;
    row->decode(text, labels, line.parts, space);
  }  // else kUnknown
}

}  // namespace zqt
