// The CSV form of records: a header line, then one line a record,
// "NUMBER,TEXT". TEXT is the record's bytes up to its first NUL with C
// escapes for what is no printable ASCII (\r, \n, \t, \\, \xNN), in double
// quotes (a quote doubled) when it holds a comma or a quote or starts or
// ends with a blank.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace zqt {

// Bytes as TEXT: printable ASCII as it is, "\" as "\\", CR "\r", LF "\n",
// TAB "\t", every other byte "\xNN".
std::string escape_record_text(std::string_view bytes);
// TEXT back to bytes: the escapes above, and \", \0, \a, \b, \e, \f, \v.
// Returns an empty text on success, otherwise what is wrong.
std::string unescape_record_text(std::string_view text, std::string& bytes);

// Appends one field, in quotes when it needs them.
void append_csv_field(std::string& out, std::string_view field);

// Reads the CSV row that starts at `pos` (a quoted field may hold line
// ends) and moves `pos` past its line end; `line` counts the lines read.
// Returns an empty text on success, otherwise what is wrong with the row.
std::string read_csv_row(std::string_view input, std::size_t& pos, std::size_t& line,
                         std::vector<std::string>& fields);

}  // namespace zqt
