#include "diagnostics/line_notes.h"

#include <cctype>

namespace zqt {
namespace {

bool ends_line(char c) { return c == '\0' || c == '\r' || c == '\n'; }

// The first byte of `stops` met inside a quoted text, from line[1] on.
std::size_t first_in_quotes(const char* line, std::string_view stops) {
  bool quoted = false;
  for (std::size_t i = 1; !ends_line(line[i]); ++i) {
    if (line[i] == '"') {
      quoted = !quoted;
    } else if (quoted && stops.find(line[i]) != std::string_view::npos) {
      return i;
    }
  }
  return kNoColumn;
}

bool same_ignoring_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (std::toupper(static_cast<unsigned char>(a[i])) != std::toupper(static_cast<unsigned char>(b[i])))
      return false;
  }
  return true;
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

std::string missing_label_note(const LabelTable& labels, std::string_view label) {
  if (labels.find(label) != nullptr) return {};
  std::string name(label);
  if (label.size() > kLabelNameMax) {
    return name + " has " + std::to_string(label.size()) + " characters: a label line keeps only the first " +
           std::to_string(kLabelNameMax) + " of its name, so no longer name is ever found";
  }
  for (std::size_t i = 0; i < labels.size(); ++i) {
    std::string_view defined(labels[i].name.data());
    if (same_ignoring_case(defined, label)) {
      return "no label line defines " + name + "; the label line " + std::string(defined) +
             " differs only in case";
    }
  }
  return "no label line defines " + name;
}

}  // namespace zqt
