// Causes of surprising errors that the text of a line shows by itself. Both
// the diagnostics of a run and the static check use them.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "language/label_table.h"
#include "language/operand_ends.h"

namespace zqt {

// Why no label line defines `label` as it is named: "" when one does,
// otherwise the note's text (a longer name than a label line keeps, a label
// line that differs only in case, or plainly none).
std::string missing_label_note(const LabelTable& labels, std::string_view label);

// " (did you mean .LOOP?)" when a label line's name is a slip away from
// `label` (a letter left out, added, changed or two swapped), otherwise "".
std::string nearest_label_hint(const LabelTable& labels, std::string_view label);

}  // namespace zqt
