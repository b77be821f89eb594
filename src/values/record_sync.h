// Putting the record files of a run on the disk.
#pragma once

#include "core/interpreter.h"

namespace zqt {

// Puts what the run wrote to its open record files since the last call on
// the disk, and the names of the files it created; a file it only read is
// left alone. False when that failed for a file (told on
// standard error, with the file and the reason).
bool sync_record_files(Interpreter& st);

}  // namespace zqt
