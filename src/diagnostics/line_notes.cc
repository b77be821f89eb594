/*
 * Explains why a label name was not found by comparing it with the names in the label table.
 * missing_label_note() tries the most specific cause first: too long a name, then a difference in
 * case, and last a similar name from nearest_label_hint(), which ranks candidates by edit
 * distance.
 */
#include "diagnostics/line_notes.h"

#include <algorithm>
#include <cctype>

namespace zqt {
namespace {

bool same_ignoring_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    // toupper() is undefined for negative values other than EOF, so bytes from 0x80 up must be
    // made unsigned first.
    if (std::toupper(static_cast<unsigned char>(a[i])) != std::toupper(static_cast<unsigned char>(b[i])))
      return false;
  }
  return true;
}

// The number of single-character edits (insert, delete, replace, swap of
// two neighbours) that turn `a` into `b`; names are at most 29 characters.
std::size_t edit_distance(std::string_view a, std::string_view b) {
  constexpr std::size_t kMax = kLabelNameMax + 1;
  std::size_t d[kMax + 1][kMax + 1];
  // Keeps longer names out of the fixed table; kMax is far above any distance the caller accepts.
  if (a.size() > kMax || b.size() > kMax) return kMax;
  for (std::size_t i = 0; i <= a.size(); ++i) d[i][0] = i;
  for (std::size_t j = 0; j <= b.size(); ++j) d[0][j] = j;
  for (std::size_t i = 1; i <= a.size(); ++i) {
    for (std::size_t j = 1; j <= b.size(); ++j) {
      std::size_t cost = a[i - 1] == b[j - 1] ? 0 : 1;
      d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + cost});
      // Counts a swap of neighbours as one edit: "LOPO" to "LOOP" costs 1 here, where two
      // replacements would cost 2.
      if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1])
        d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
    }
  }
  return d[a.size()][b.size()];
}

}  // namespace

std::string nearest_label_hint(const LabelTable& labels, std::string_view label) {
  // A name counts as near when at most a third of it differs (and at most 2).
  std::size_t allowed = std::min<std::size_t>(2, label.size() / 3);
  // One more than allowed, so the first acceptable name passes the test below. For a label of 5
  // characters, allowed is 1 and best starts at 2. On a tie the earlier name in the table stays.
  std::size_t best = allowed + 1;
  std::string_view nearest;
  for (std::size_t i = 0; i < labels.size(); ++i) {
    std::size_t distance = edit_distance(labels.name(i), label);
    if (distance < best) {
      best = distance;
      nearest = labels.name(i);
    }
  }
  if (nearest.empty()) return {};
  return " (did you mean " + std::string(nearest) + "?)";
}

std::string missing_label_note(const LabelTable& labels, std::string_view label) {
  if (labels.find(label) != nullptr) return {};
  std::string name(label);
  // Checked before the comparisons, since no stored name can be this long and a similar one would
  // hide the real cause.
  if (label.size() > kLabelNameMax) {
    return name + " has " + std::to_string(label.size()) + " characters: a label line keeps only the first " +
           std::to_string(kLabelNameMax) + " of its name, so no longer name is ever found";
  }
  for (std::size_t i = 0; i < labels.size(); ++i) {
    std::string_view defined = labels.name(i);
    if (same_ignoring_case(defined, label)) {
      return "no label line defines " + name + "; the label line " + std::string(defined) +
             " differs only in case";
    }
  }
  return "no label line defines " + name + nearest_label_hint(labels, label);
}

}  // namespace zqt
