/*
 * The command letter in line[0] picks which stop bytes count; one walk over the line, tracking
 * quotes, then finds the first of them inside a quoted text.
 */
#include "language/operand_ends.h"

#include <string_view>

namespace zqt {
namespace {

bool ends_line(char c) { return c == '\0' || c == '\r' || c == '\n'; }

// The first byte of `stops` met inside a quoted text, from line[1] on.
std::size_t first_in_quotes(const char* line, std::string_view stops) {
  bool quoted = false;
  for (std::size_t i = 1; !ends_line(line[i]); ++i) {
    // A quote only flips the state: D$A="x:y" gives 6, while a ':' ahead of the quote is passed
    // over.
    if (line[i] == '"') {
      quoted = !quoted;
    } else if (quoted && stops.find(line[i]) != std::string_view::npos) {
      return i;
    }
  }
  return kNoColumn;
}

}  // namespace

std::size_t operand_end_in_quotes(const char* line) {
  switch (line[0]) {
    case 'C':
    case 'D':
    case 'P':
      return first_in_quotes(line, ":");
    case 'X':
      return first_in_quotes(line, ":;");
    default:
      return kNoColumn;
  }
}

std::size_t label_start_in_quotes(const char* line) {
  if (line[0] != 'G' && line[0] != 'S' && line[0] != 'Q') return kNoColumn;
  return first_in_quotes(line, ".");
}

}  // namespace zqt
