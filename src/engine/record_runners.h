// Runners for the record lines that loops repeat most: a record write ("RA"),
// a text register set from a record field ("D$1 = A(#1)") and a record field
// set from a text register or a quoted text ("DA(#1) = $1").
#pragma once

#include "engine/decoded_line.h"

namespace zqt {

// Gives a record write, a field read or a field write its runner; false for
// any other line.
// Either runner hands its line to the general runner whenever the values met
// could print a message: a file not open, a record outside the file.
bool choose_record_runner(LineDraft& line);

}  // namespace zqt
