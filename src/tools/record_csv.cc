/*
 * Turns record bytes into printable text and back, and writes and reads CSV fields. Escaping and
 * CSV quoting are separate layers, so text that was escaped and then quoted must be read with
 * read_csv_row() first and unescape_record_text() second. These two return an empty string on
 * success or the reason for a failure, and what they had filled by then stays in the output.
 */
#include "tools/record_csv.h"

#include <cstdio>

namespace zqt {
namespace {

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// '?' means unknown; it can serve because no escape stands for it, whereas NUL is a real result.
char short_escape(char e) {
  switch (e) {
    case 'r':
      return '\r';
    case 'n':
      return '\n';
    case 't':
      return '\t';
    case '\\':
      return '\\';
    case '"':
      return '"';
    case '0':
      return '\0';
    case 'a':
      return '\a';
    case 'b':
      return '\b';
    case 'e':
      return '\x1B';
    case 'f':
      return '\f';
    case 'v':
      return '\v';
    default:
      return '?';
  }
}

// Line breaks are not looked for, so they must be escaped before a field gets here.
bool needs_quotes(std::string_view field) {
  if (field.empty()) return false;
  if (field.front() == ' ' || field.back() == ' ') return true;
  return field.find_first_of(",\"") != std::string_view::npos;
}

}  // namespace

std::string escape_record_text(std::string_view bytes) {
  std::string text;
  text.reserve(bytes.size());
  for (char c : bytes) {
    unsigned char u = static_cast<unsigned char>(c);
    if (c == '\\') {
      text += "\\\\";
    } else if (c == '\r') {
      text += "\\r";
    } else if (c == '\n') {
      text += "\\n";
    } else if (c == '\t') {
      text += "\\t";
    } else if (u >= 0x20 && u < 0x7F) {
      text += c;
    } else {
      char hex[5];
      std::snprintf(hex, sizeof hex, "\\x%02X", u);
      text += hex;
    }
  }
  return text;
}

std::string unescape_record_text(std::string_view text, std::string& bytes) {
  bytes.clear();
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\\') {
      bytes.push_back(text[i]);
      continue;
    }
    if (++i == text.size()) return "the text ends in a lone \\";
    char e = text[i];
    if (e == 'x') {
      int high = i + 1 < text.size() ? hex_digit(text[i + 1]) : -1;
      int low = i + 2 < text.size() ? hex_digit(text[i + 2]) : -1;
      if (high < 0 || low < 0) return "\\x takes two hex digits";
      bytes.push_back(static_cast<char>(high * 16 + low));
      // Stops on the second digit; the loop's own step passes it.
      i += 2;
      continue;
    }
    char c = short_escape(e);
    if (c == '?') return std::string("unknown escape \\") + e + " (use \\\\ for a backslash)";
    bytes.push_back(c);
  }
  return {};
}

void append_csv_field(std::string& out, std::string_view field) {
  if (!needs_quotes(field)) {
    out.append(field);
    return;
  }
  out.push_back('"');
  for (char c : field) {
    if (c == '"') out.push_back('"');
    out.push_back(c);
  }
  out.push_back('"');
}

// Reads one row from pos on and leaves pos behind its line end, ready for the next call. line goes
// up by one a row and once more for each LF inside quotes, so a count begun at 0 holds the number
// of the line reached. At the end of the input a call still gives one empty field, so the caller
// must test pos first.
std::string read_csv_row(std::string_view input, std::size_t& pos, std::size_t& line,
                         std::vector<std::string>& fields) {
  fields.assign(1, std::string());
  ++line;
  bool quoted = false;      // inside a quoted field
  bool was_quoted = false;  // the current field was quoted and has closed
  while (pos < input.size()) {
    char c = input[pos++];
    if (quoted) {
      if (c == '"') {
        // A doubled quote is one quote of the text: "a""b" gives a"b.
        if (pos < input.size() && input[pos] == '"') {
          fields.back().push_back('"');
          ++pos;
        } else {
          quoted = false;
          was_quoted = true;
        }
      } else {
        if (c == '\n') ++line;
        fields.back().push_back(c);
      }
    } else if (c == '\n') {
      return {};
    } else if (c == '\r' && (pos == input.size() || input[pos] == '\n')) {
      // A CR LF line end, as spreadsheets write it.
    } else if (c == ',') {
      fields.emplace_back();
      was_quoted = false;
    } else if (c == '"' && fields.back().empty() && !was_quoted) {
      quoted = true;
    } else if (was_quoted) {
      return "nothing may follow a quoted field's closing quote but a comma";
    } else {
      // A quote in the middle of an unquoted field lands here and is kept as text, as is a CR with
      // no LF after it.
      fields.back().push_back(c);
    }
  }
  if (quoted) return "a quoted field has no closing quote";
  return {};
}

}  // namespace zqt
