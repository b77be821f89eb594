// Putting the record files of a run on the disk.
#pragma once

#include "core/interpreter.h"

namespace zqt {

// Puts what the run wrote to its open record files on the disk, and the
// names of the files it created. False when that failed for a file (told on
// standard error, with the file and the reason).
bool sync_record_files(Interpreter& st);

}  // namespace zqt
