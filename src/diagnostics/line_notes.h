// Causes of surprising errors that the text of a line shows by itself. Both
// the diagnostics of a run and the static check use them.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "language/label_table.h"

namespace zqt {

inline constexpr std::size_t kNoColumn = static_cast<std::size_t>(-1);

// For the commands whose operand ends at a ':' (D, C, P, and X, where ';'
// ends it too): the offset of the first such byte that lies inside a quoted
// text, where the operand then ends; kNoColumn when there is none.
std::size_t operand_end_in_quotes(const char* line);

// For G, S and Q: the offset of the first '.' inside a quoted text, where the
// condition's right operand ends and the label starts; kNoColumn when none.
std::size_t label_start_in_quotes(const char* line);

// Why no label line defines `label` as it is named: "" when one does,
// otherwise the note's text (a longer name than a label line keeps, a label
// line that differs only in case, or plainly none).
std::string missing_label_note(const LabelTable& labels, std::string_view label);

// " (did you mean .LOOP?)" when a label line's name is a slip away from
// `label` (a letter left out, added, changed or two swapped), otherwise "".
std::string nearest_label_hint(const LabelTable& labels, std::string_view label);

}  // namespace zqt
