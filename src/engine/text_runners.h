// Runners for text defines and text branches whose operands read nothing but
// string registers, quoted texts and numbers: the text evaluator takes them
// the plain way, with no result block; a define writes into its register.
#pragma once

#include "engine/decoded_line.h"

namespace zqt {

// Gives a define or branch of such a shape its text runner (and fills
// `line.parts.texts`); false, with nothing changed, for any other line.
bool choose_text_runner(LineDraft& line);

}  // namespace zqt
