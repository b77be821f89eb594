/*
 * Turns the text of a rule file into a SimScript, line by line: each line is cut into tokens, and
 * the tokens are then read as one greeting or one "on" rule. Errors travel back as texts, with an
 * empty text meaning success, and the first one ends the parse with its line number put in front.
 * The script is built in a local object and moved to the caller only after the last line, so a
 * failed parse leaves the caller's script as it was.
 */
#include "platform/sim_rules.h"

#include <cstddef>
#include <unordered_map>
#include <utility>

namespace zqt {
namespace {

// Remembers whether the word stood in quotes, because the grammar depends on it: a quoted "send"
// is a text and is not taken for the keyword.
struct Token {
  bool quoted = false;
  std::string text;
};

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Splits one line into words and quoted texts; a # outside quotes starts a
// comment.
std::string tokenize(const std::string& line, std::vector<Token>& tokens) {
  std::size_t i = 0;
  while (i < line.size()) {
    char c = line[i];
    // A carriage return counts as a blank, so a file with CRLF line ends reads the same.
    if (c == ' ' || c == '\t' || c == '\r') {
      ++i;
      continue;
    }
    if (c == '#') break;
    Token token;
    if (c != '"') {
      // An unquoted word ends at a blank or a #, but not at a quote: on"A" without a space is one
      // word and is rejected by parse_line.
      while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r' && line[i] != '#') {
        token.text += line[i++];
      }
      tokens.push_back(token);
      continue;
    }
    token.quoted = true;
    ++i;
    for (;;) {
      if (i >= line.size()) return "a text has no closing quote";
      c = line[i++];
      if (c == '"') break;
      if (c != '\\') {
        token.text += c;
        continue;
      }
      if (i >= line.size()) return "a text has no closing quote";
      char e = line[i++];
      switch (e) {
        case 'r':
          token.text += '\r';
          break;
        case 'n':
          token.text += '\n';
          break;
        case 't':
          token.text += '\t';
          break;
        case '\\':
        case '"':
          token.text += e;
          break;
        case 'x': {
          // Each digit's position is checked against the line's end before it is read. \x41 gives
          // 4 * 16 + 1 = 65, the letter A.
          int high = i < line.size() ? hex_value(line[i]) : -1;
          int low = i + 1 < line.size() ? hex_value(line[i + 1]) : -1;
          if (high < 0 || low < 0) return "\\x needs two hex digits";
          token.text += static_cast<char>(high * 16 + low);
          i += 2;
          break;
        }
        default:
          return std::string("unknown escape \\") + e;
      }
    }
    // Measured after the escapes are decoded, so the limit counts the bytes to be sent, not the
    // characters in the file.
    if (token.text.size() > kSimMaxText) return "a text is longer than 4096 bytes";
    tokens.push_back(token);
  }
  return {};
}

bool parse_number(const std::string& text, std::uint32_t limit, std::uint32_t& value) {
  // At most nine digits: the largest such number, 999999999, fits in 32 bits, so n cannot wrap
  // before it is compared with the limit.
  if (text.empty() || text.size() > 9) return false;
  std::uint32_t n = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    n = n * 10 + static_cast<std::uint32_t>(c - '0');
  }
  if (n > limit) return false;
  value = n;
  return true;
}

// [after Nms] send "TEXT", from tokens[at].
std::string parse_reply(const std::vector<Token>& tokens, std::size_t at, SimReply& reply) {
  if (at < tokens.size() && !tokens[at].quoted && tokens[at].text == "after") {
    const std::string delay = at + 1 < tokens.size() ? tokens[at + 1].text : "";
    // The unit belongs to the same word: "300ms" is cut to "300", while "300 ms" fails because its
    // first word has no unit.
    bool ms = delay.size() > 2 && delay.compare(delay.size() - 2, 2, "ms") == 0;
    if (!ms || !parse_number(delay.substr(0, delay.size() - 2), kSimMaxDelayMs, reply.delay_ms)) {
      return "after takes a delay in milliseconds up to 3600000, such as 300ms";
    }
    at += 2;
  }
  if (at >= tokens.size() || tokens[at].quoted || tokens[at].text != "send") return "expected send \"TEXT\"";
  if (at + 1 >= tokens.size() || !tokens[at + 1].quoted) return "send needs a text in double quotes";
  if (at + 2 < tokens.size()) return "unexpected '" + tokens[at + 2].text + "' after the text";
  reply.text = tokens[at + 1].text;
  return {};
}

// The rules by their text, as a rule file is read: where each is in
// SimScript::rules.
using RuleIndex = std::unordered_map<std::string, std::size_t>;

// Finds the rule for a text or appends an empty one. The reference points into script.rules, so it
// holds only until the next rule is added.
SimRule& rule_for(SimScript& script, RuleIndex& index, const std::string& pattern) {
  auto [at, added] = index.try_emplace(pattern, script.rules.size());
  if (added) script.rules.push_back(SimRule{pattern, 0, {}});
  return script.rules[at->second];
}

// Needs at least one token; parse_sim_script skips lines that have none.
std::string parse_line(const std::vector<Token>& tokens, SimScript& script, RuleIndex& index) {
  const Token& head = tokens[0];
  if (!head.quoted && head.text == "greeting") {
    SimReply reply;
    std::string error = parse_reply(tokens, 1, reply);
    if (!error.empty()) return error;
    script.greeting.push_back(reply);
    return {};
  }
  if (head.quoted || head.text != "on") return "expected greeting or on, not '" + head.text + "'";
  if (tokens.size() < 2 || !tokens[1].quoted) return "on needs the text to wait for, in double quotes";
  const std::string& pattern = tokens[1].text;
  // Any run of bytes ends with the empty text, so such a rule would match on each byte received.
  if (pattern.empty()) return "on needs a text that is not empty";
  if (pattern.size() > kSimMaxPattern) return "the text to wait for is longer than 255 bytes";
  if (tokens.size() >= 3 && !tokens[2].quoted && tokens[2].text == "silent") {
    std::uint32_t count = 0;
    if (tokens.size() != 4 || !parse_number(tokens[3].text, 1000000, count) || count == 0) {
      return "silent takes a count of arrivals, such as silent 2";
    }
    // A later silent line for the same text replaces the count, whereas replies add up.
    rule_for(script, index, pattern).silent = count;
    return {};
  }
  SimReply reply;
  std::string error = parse_reply(tokens, 2, reply);
  if (!error.empty()) return error;
  rule_for(script, index, pattern).replies.push_back(reply);
  return {};
}

}  // namespace

std::string parse_sim_script(const std::string& text, SimScript& out) {
  SimScript script;
  RuleIndex index;
  std::size_t start = 0;
  for (std::size_t number = 1; start < text.size(); ++number) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::vector<Token> tokens;
    std::string error = tokenize(text.substr(start, end - start), tokens);
    if (error.empty() && !tokens.empty()) error = parse_line(tokens, script, index);
    if (!error.empty()) return "line " + std::to_string(number) + ": " + error;
    // Steps over the newline. After a last line without one, start is past the end of the text,
    // which ends the loop.
    start = end + 1;
  }
  out = std::move(script);
  return {};
}

}  // namespace zqt
