// JSON texts for tools and transcripts: strings that carry bytes, and the
// flat objects of JSON Lines input.
//
// A byte is one character: printable ASCII as it is, '"' and '\' escaped,
// CR, LF, TAB, BS and FF by their short escapes, every other byte as
// \u00XX. Read back, \u0000 to \u00FF and raw bytes give those bytes again.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>

namespace zqt {

// Appends `bytes` as a JSON string, quotes included.
void append_json_string(std::string& out, std::string_view bytes);
std::string json_string(std::string_view bytes);

// One value of a flat object: a text (a JSON string), a whole number, or
// a literal (true, false, null).
struct JsonValue {
  enum class Kind { kText, kNumber, kLiteral } kind = Kind::kLiteral;
  std::string text;         // kText: the bytes; kLiteral: its word
  std::int64_t number = 0;  // kNumber
};

// Parses one line that holds one object whose values are strings, whole
// numbers or literals (no nested object or array). Returns an empty text on
// success, otherwise what is wrong.
std::string parse_flat_json_object(std::string_view line, std::map<std::string, JsonValue>& out);

}  // namespace zqt
