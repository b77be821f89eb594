#include "language/json_text.h"

#include <cstdio>

namespace zqt {
namespace {

// Keeps a view, so the text must outlive the reader. pos_ never passes the end of the text, which
// keeps substr() in literal_value from throwing.
class Reader {
 public:
  explicit Reader(std::string_view text) : text_(text) {}

  // A line feed is not a blank here: the input is one line, so one between tokens ends in an
  // error.
  void skip_blanks() {
    while (pos_ < text_.size() && (text_[pos_] == ' ' || text_[pos_] == '\t' || text_[pos_] == '\r')) ++pos_;
  }
  bool at_end() const { return pos_ >= text_.size(); }
  // Blanks are skipped even when c is not found, so a failed take may still move the column that
  // an error reports.
  bool take(char c) {
    skip_blanks();
    if (pos_ < text_.size() && text_[pos_] == c) {
      ++pos_;
      return true;
    }
    return false;
  }
  char peek() {
    skip_blanks();
    return pos_ < text_.size() ? text_[pos_] : '\0';
  }
  // Counts from 1 and names the next unread byte, which may be just past the one that caused the
  // error.
  std::size_t column() const { return pos_ + 1; }

  // A string after its opening quote; the bytes it stands for.
  std::string string_value(std::string& bytes) {
    // Reads bytes directly, without take() or peek(), because blanks inside a text belong to it.
    for (;;) {
      if (pos_ >= text_.size()) return "a text has no closing quote";
      char c = text_[pos_++];
      if (c == '"') return {};
      if (static_cast<unsigned char>(c) < 0x20) return "a control byte inside a text must be escaped";
      if (c != '\\') {
        bytes.push_back(c);
        continue;
      }
      if (pos_ >= text_.size()) return "a text ends inside an escape";
      char e = text_[pos_++];
      switch (e) {
        case '"':
        case '\\':
        case '/':
          bytes.push_back(e);
          break;
        case 'b':
          bytes.push_back('\b');
          break;
        case 'f':
          bytes.push_back('\f');
          break;
        case 'n':
          bytes.push_back('\n');
          break;
        case 'r':
          bytes.push_back('\r');
          break;
        case 't':
          bytes.push_back('\t');
          break;
        case 'u': {
          unsigned value = 0;
          for (int i = 0; i < 4; ++i) {
            if (pos_ >= text_.size()) return "\\u takes four hex digits";
            char h = text_[pos_++];
            int digit = h >= '0' && h <= '9'   ? h - '0'
                        : h >= 'a' && h <= 'f' ? h - 'a' + 10
                        : h >= 'A' && h <= 'F' ? h - 'A' + 10
                                               : -1;
            if (digit < 0) return "\\u takes four hex digits";
            value = value * 16 + static_cast<unsigned>(digit);
          }
          if (value > 0xFF) return "a character above \\u00ff stands for no byte";
          bytes.push_back(static_cast<char>(value));
          break;
        }
        default:
          return std::string("unknown escape \\") + e;
      }
    }
  }

  // Only a minus sign may come before the digits, with no blank between them. Leading zeros are
  // accepted: 007 reads as 7.
  std::string number_value(std::int64_t& number) {
    bool negative = take('-');
    if (pos_ >= text_.size() || text_[pos_] < '0' || text_[pos_] > '9') return "a value is no text or number";
    std::uint64_t value = 0;
    while (pos_ < text_.size() && text_[pos_] >= '0' && text_[pos_] <= '9') {
      value = value * 10 + static_cast<std::uint64_t>(text_[pos_++] - '0');
      // Checked after each digit, so value is at most 2^53 before the next multiplication and
      // cannot overflow 64 bits. Up to 2^53 a double also holds every whole number exactly.
      if (value > (std::uint64_t{1} << 53)) return "a number is too large";
    }
    if (pos_ < text_.size() && (text_[pos_] == '.' || text_[pos_] == 'e' || text_[pos_] == 'E'))
      return "a number must be whole";
    number = negative ? -static_cast<std::int64_t>(value) : static_cast<std::int64_t>(value);
    return {};
  }

  // Matches only the beginning, at a position where peek() has already skipped blanks. In "nullx"
  // the word null is taken and the x then fails as a missing ',' or '}'.
  std::string literal_value(std::string& word) {
    for (const char* literal : {"true", "false", "null"}) {
      std::string_view w(literal);
      if (text_.substr(pos_, w.size()) == w) {
        pos_ += w.size();
        word = literal;
        return {};
      }
    }
    return "a value is no text, number, true, false or null";
  }

 private:
  std::string_view text_;
  std::size_t pos_ = 0;
};

}  // namespace

// Appends to out without clearing it. Output is plain printable ASCII, and string_value turns it
// back into the same bytes.
void append_json_string(std::string& out, std::string_view bytes) {
  out.push_back('"');
  for (char c : bytes) {
    unsigned char u = static_cast<unsigned char>(c);
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\t':
        out += "\\t";
        break;
      case '\b':
        out += "\\b";
        break;
      case '\f':
        out += "\\f";
        break;
      default:
        if (u >= 0x20 && u < 0x7F) {
          out.push_back(c);
        } else {
          // Six characters and the NUL.
          char hex[7];
          std::snprintf(hex, sizeof hex, "\\u%04x", u);
          out += hex;
        }
    }
  }
  out.push_back('"');
}

std::string json_string(std::string_view bytes) {
  std::string out;
  append_json_string(out, bytes);
  return out;
}

// Returns an empty string on success. out is not cleared first, and after an error it keeps the
// pairs read before it.
std::string parse_flat_json_object(std::string_view line, std::map<std::string, JsonValue>& out) {
  Reader r(line);
  auto at = [&r](const std::string& what) { return "column " + std::to_string(r.column()) + ": " + what; };
  if (!r.take('{')) return at("an object starts with {");
  if (r.take('}')) {
    if (r.peek() != '\0') return at("more after the object");
    return {};
  }
  // Each round reads one pair. After a comma a key must follow, so {"a":1,} is refused.
  for (;;) {
    if (!r.take('"')) return at("a key in quotes expected");
    std::string key;
    std::string error = r.string_value(key);
    if (!error.empty()) return at(error);
    if (!r.take(':')) return at("':' expected after a key");
    JsonValue value;
    char c = r.peek();
    if (c == '"') {
      r.take('"');
      value.kind = JsonValue::Kind::kText;
      error = r.string_value(value.text);
    } else if (c == '-' || (c >= '0' && c <= '9')) {
      value.kind = JsonValue::Kind::kNumber;
      error = r.number_value(value.number);
    } else if (c == '{' || c == '[') {
      error = "a value must be a text or a number, not an object or array";
    } else {
      error = r.literal_value(value.text);
    }
    if (!error.empty()) return at(error);
    // A repeated key replaces the earlier value.
    out[key] = std::move(value);
    if (r.take(',')) continue;
    if (r.take('}')) break;
    return at("',' or '}' expected");
  }
  if (r.peek() != '\0') return at("more after the object");
  return {};
}

}  // namespace zqt
