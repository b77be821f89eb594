/*
 * Moves fixed-length records between a record file and CSV or JSON Lines text. An export reads
 * pieces of whole records, turns the shown ones into lines with append_row and hands the gathered
 * text to the sink. An import keeps a strict order: a reader turns the input into rows, check_rows
 * tests them against each other and the record length, and only then is the file opened and
 * written. The readers and check_rows share one RowErrors, so one run can report many wrong lines
 * together.
 */
#include "tools/record_exchange.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <vector>

#include "language/json_text.h"
#include "tools/record_csv.h"

namespace zqt {
namespace {

constexpr std::uint32_t kMaxRecordLength = std::uint32_t{1} << 24;
// A record number, as a script's record positions are.
constexpr std::int64_t kMaxRecord = 0x7FFFFFFF;
// Output goes out in pieces of about this size; the file is read in pieces
// of whole records of about this size.
constexpr std::size_t kPiece = 65536;

// One parsed input record. It carries its line because the length and duplicate tests run after
// the parsing and still have to name it.
struct Row {
  std::size_t line = 0;
  std::int64_t record = 0;
  std::string bytes;
};

bool parse_record_number(std::string_view text, std::int64_t& record) {
  // Ten digits are at most 9999999999, which fits 64 bits, so the sum below cannot overflow before
  // the range test. Leading zeros pass: "007" is record 7.
  if (text.empty() || text.size() > 10) return false;
  record = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    record = record * 10 + (c - '0');
  }
  return record <= kMaxRecord;
}

void append_row(std::string& out, RecordFormat format, std::int64_t record, std::string_view bytes) {
  if (format == RecordFormat::kJsonLines) {
    out += "{\"record\":" + std::to_string(record) + ",\"text\":";
    append_json_string(out, bytes);
    out += "}\n";
  } else {
    out += std::to_string(record) + ',';
    // Escaping comes first, then quoting; read_csv_rows undoes them in the reverse order. Record 7
    // with the bytes A,B gives 7,"A,B".
    append_csv_field(out, escape_record_text(bytes));
    out += '\n';
  }
}

class RowErrors {
 public:
  void add(std::size_t line, const std::string& text) {
    text_ += "<stdin>:" + std::to_string(line) + ": error: " + text + "\n";
  }
  bool any() const { return !text_.empty(); }
  std::string take() {
    // The last line end goes because the text is printed with one of its own. The move spends the
    // collected text, so this is called once, at the end.
    if (!text_.empty() && text_.back() == '\n') text_.pop_back();
    return std::move(text_);
  }

 private:
  std::string text_;
};

// The CSV input: a header naming the columns record and text (others are
// ignored), then one row a record.
void read_csv_rows(std::string_view input, std::vector<Row>& rows, RowErrors& errors) {
  std::size_t pos = 0;
  std::size_t line = 0;
  std::vector<std::string> fields;
  std::size_t record_column = std::string::npos;
  std::size_t text_column = std::string::npos;
  bool header = true;
  while (pos < input.size()) {
    // A quoted field can span lines, so a row is reported under the line it starts on, not the one
    // `line` has reached after it.
    std::size_t row_line = line + 1;
    std::string error = read_csv_row(input, pos, line, fields);
    if (!error.empty()) {
      errors.add(row_line, error);
      continue;
    }
    if (fields.size() == 1 && fields[0].empty()) continue;  // an empty line
    if (header) {
      header = false;
      for (std::size_t i = 0; i < fields.size(); ++i) {
        if (fields[i] == "record") record_column = i;
        if (fields[i] == "text") text_column = i;
      }
      if (record_column == std::string::npos || text_column == std::string::npos) {
        errors.add(row_line, "the first line names the columns: record,text");
        // Without both columns no row can be understood, so this error stops the reading, while an
        // error in one row does not.
        return;
      }
      continue;
    }
    Row row;
    row.line = row_line;
    // Only the two wanted columns must be there. With the header "text,record" the greater index
    // is 1, so a row of one field is refused and a row of five is accepted.
    if (fields.size() <= std::max(record_column, text_column)) {
      errors.add(row_line, "the row has " + std::to_string(fields.size()) + " fields, fewer than the header");
      continue;
    }
    if (!parse_record_number(fields[record_column], row.record)) {
      errors.add(row_line, "'" + fields[record_column] + "' is no record number (0 to 2147483647)");
      continue;
    }
    error = unescape_record_text(fields[text_column], row.bytes);
    if (!error.empty()) {
      errors.add(row_line, error);
      continue;
    }
    rows.push_back(std::move(row));
  }
  if (header) errors.add(1, "no header line: the first line names the columns: record,text");
}

void read_json_rows(std::string_view input, std::vector<Row>& rows, RowErrors& errors) {
  std::size_t line = 0;
  for (std::size_t pos = 0; pos < input.size();) {
    std::size_t end = input.find('\n', pos);
    if (end == std::string_view::npos) end = input.size();
    std::string_view text = input.substr(pos, end - pos);
    pos = end + 1;
    ++line;
    if (text.find_first_not_of(" \t\r") == std::string_view::npos) continue;
    std::map<std::string, JsonValue> object;
    std::string error = parse_flat_json_object(text, object);
    if (!error.empty()) {
      errors.add(line, error);
      continue;
    }
    auto record = object.find("record");
    auto value = object.find("text");
    if (record == object.end() || record->second.kind != JsonValue::Kind::kNumber ||
        record->second.number < 0 || record->second.number > kMaxRecord) {
      errors.add(line, "\"record\" must be a record number (0 to 2147483647)");
      continue;
    }
    if (value == object.end() || value->second.kind != JsonValue::Kind::kText) {
      errors.add(line, "\"text\" must be a text");
      continue;
    }
    rows.push_back(Row{line, record->second.number, std::move(value->second.text)});
  }
}

// Refuses texts longer than a record and records named twice.
void check_rows(const std::vector<Row>& rows, std::uint32_t length, RowErrors& errors) {
  std::map<std::int64_t, std::size_t> seen;
  for (const Row& row : rows) {
    if (row.bytes.size() > length) {
      errors.add(row.line, "the text of record " + std::to_string(row.record) + " is " +
                               std::to_string(row.bytes.size()) + " bytes, longer than a record (" +
                               std::to_string(length) + ")");
    }
    // emplace keeps the first entry, so a third mention of a record also points to the line of the
    // first.
    auto [at, added] = seen.emplace(row.record, row.line);
    if (!added) {
      errors.add(row.line, "record " + std::to_string(row.record) + " was given already on line " +
                               std::to_string(at->second));
    }
  }
}

}  // namespace

std::string parse_record_file_spec(std::string_view text, RecordFileSpec& out) {
  std::size_t colon = text.rfind(':');
  if (colon == std::string_view::npos || colon == 0) {
    return "'" + std::string(text) + "' is no FILE:LENGTH, such as DIAL.LOG:40";
  }
  std::string_view length = text.substr(colon + 1);
  std::uint64_t value = 0;
  // Ten or more characters are refused before any digit is added up, and a wrong character stops
  // the sum, so `value` stays below 10^9.
  bool digits = !length.empty() && length.size() <= 9;
  for (char c : length) {
    if (c < '0' || c > '9') digits = false;
    if (digits) value = value * 10 + static_cast<std::uint64_t>(c - '0');
  }
  if (!digits || value == 0 || value > kMaxRecordLength) {
    return "'" + std::string(length) + "' is no record length from 1 to " + std::to_string(kMaxRecordLength);
  }
  out.path = std::string(text.substr(0, colon));
  out.length = static_cast<std::uint32_t>(value);
  return {};
}

ExchangeEnd export_records(Files& files, const RecordFileSpec& spec, RecordFormat format, bool all,
                           const TextSink& out, std::string& error) {
  Files::Handle handle = files.open_existing(spec.path.c_str());
  std::int64_t size = handle == Files::kNoHandle ? -1 : files.size(handle);
  if (size < 0) {
    error = spec.path + ": cannot read: " + files.last_error();
    if (handle != Files::kNoHandle) files.close(handle);
    return ExchangeEnd::kCannotStart;
  }
  const std::size_t length = spec.length;
  // Length 40 gives 1638 records, 65520 bytes. A record longer than kPiece would give 0, so at
  // least one is read at a time.
  const std::size_t per_piece = std::max<std::size_t>(1, kPiece / length);
  std::vector<char> piece(per_piece * length);
  std::string text = format == RecordFormat::kCsv ? "record,text\n" : "";
  ExchangeEnd end = ExchangeEnd::kDone;
  std::int64_t record = 0;
  for (std::uint64_t offset = 0; offset < static_cast<std::uint64_t>(size);) {
    std::int64_t got = files.read_at(handle, piece.data(), piece.size(), offset);
    // No bytes before the size taken at the start means the file has become shorter meanwhile.
    // Text gathered but not yet sent is dropped; pieces already sent stay out.
    if (got <= 0) {
      error = spec.path + ": cannot read record " + std::to_string(record) + ": " +
              (got < 0 ? files.last_error() : "the file ended early");
      end = ExchangeEnd::kCannotStart;
      break;
    }
    std::size_t used = static_cast<std::size_t>(got);
    // A record the file holds only in part reads as if padded with NUL.
    std::fill(piece.begin() + static_cast<std::ptrdiff_t>(used), piece.end(), '\0');
    // A record that has begun counts as a whole one: length 40 and 100 bytes read make records 0,
    // 1 and 2, the last with 20 bytes of data. The number also advances over records that are not
    // shown, so it stays the position in the file.
    for (std::size_t at = 0; at < used; at += length, ++record) {
      const char* bytes = piece.data() + at;
      // A full record has no NUL, so the length has to bound the search.
      std::size_t shown = ::strnlen(bytes, length);
      if (shown > 0 || all) append_row(text, format, record, std::string_view(bytes, shown));
    }
    offset += used;
    if (text.size() >= kPiece) {
      if (!out(text)) {
        end = ExchangeEnd::kOutputFailed;
        break;
      }
      text.clear();
    }
  }
  files.close(handle);
  // Sends what is left, which for an empty file is the CSV header alone.
  if (end == ExchangeEnd::kDone && !text.empty() && !out(text)) end = ExchangeEnd::kOutputFailed;
  if (end == ExchangeEnd::kOutputFailed) error = "standard output could not be written";
  return end;
}

ExchangeEnd import_records(Files& files, const RecordFileSpec& spec, RecordFormat format,
                           std::string_view input, std::string& error) {
  std::vector<Row> rows;
  RowErrors errors;
  if (format == RecordFormat::kCsv) {
    read_csv_rows(input, rows, errors);
  } else {
    read_json_rows(input, rows, errors);
  }
  check_rows(rows, spec.length, errors);
  if (errors.any()) {
    error = errors.take();
    return ExchangeEnd::kCannotStart;
  }
  bool created = false;
  Files::Handle handle = files.open_or_create(spec.path.c_str(), created);
  if (handle == Files::kNoHandle) {
    error = spec.path + ": cannot open: " + files.last_error();
    return ExchangeEnd::kCannotStart;
  }
  std::vector<char> record(spec.length);
  for (const Row& row : rows) {
    // The buffer serves all rows, so the bytes of a longer text before must go. check_rows has
    // made sure that the new text fits.
    std::fill(record.begin(), record.end(), '\0');
    std::copy(row.bytes.begin(), row.bytes.end(), record.begin());
    // Widened before the product: record 2147483647 of length 40 starts at byte 85899345880, far
    // beyond 32 bits.
    std::uint64_t offset = static_cast<std::uint64_t>(row.record) * spec.length;
    if (files.write_at(handle, record.data(), record.size(), offset) !=
        static_cast<std::int64_t>(record.size())) {
      error = spec.path + ": record " + std::to_string(row.record) + " not written: " + files.last_error();
      files.close(handle);
      // Rows written before this one stay in the file.
      return ExchangeEnd::kWriteFailed;
    }
  }
  files.close(handle);
  return ExchangeEnd::kDone;
}

}  // namespace zqt
