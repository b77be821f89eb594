// --export-records and --import-records: the records of a record file as
// CSV (see record_csv.h) or as JSON Lines, one {"record":N,"text":"..."} a
// line, so that people and other tools can read and prepare record files.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "platform/platform.h"

namespace zqt {

// FILE:LENGTH, the file and the length of its records (1 to 16 MiB).
struct RecordFileSpec {
  std::string path;
  std::uint32_t length = 0;
};
// The last ':' ends the name, so a name may hold one. Returns an empty text
// on success, otherwise what is wrong.
std::string parse_record_file_spec(std::string_view text, RecordFileSpec& out);

enum class RecordFormat { kCsv, kJsonLines };

// Receives the output a piece at a time; false when it could not be written.
using TextSink = std::function<bool(std::string_view)>;

// How an export or import ended, as its exit status.
enum class ExchangeEnd : int {
  kDone = 0,
  kCannotStart = 2,   // the file cannot be read or opened, or the input is malformed
  kWriteFailed = 5,   // a record could not be written
  kOutputFailed = 6,  // standard output could not be written
};

// Writes the records of the file, up to the first NUL of each, in order;
// records with no text only when `all`. A last record the file holds only in
// part reads as if the rest were NUL. `error` says why it did not end well.
ExchangeEnd export_records(Files& files, const RecordFileSpec& spec, RecordFormat format, bool all,
                           const TextSink& out, std::string& error);

// Writes each record that `input` names: its text, then NUL bytes to the end
// of the record. The file is created when missing; records the input does
// not name stay as they are. Nothing is written when a line of the input is
// wrong: `error` then has one line "<stdin>:LINE: error: TEXT" for each.
ExchangeEnd import_records(Files& files, const RecordFileSpec& spec, RecordFormat format,
                           std::string_view input, std::string& error);

}  // namespace zqt
