/*
 * Feeds sample bytes to the keystroke check and sample messages to the rules error splitter.
 * Findings are flattened to one short string, so each row states its whole expected result.
 */
#include "check/input_checks.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zqt {
namespace {

// "LINE KIND" of each finding, in order.
std::string show(const std::vector<Finding>& findings) {
  std::string text;
  // A finding with neither phrase shows only line and severity, so rewording a message breaks the
  // rows expecting its mark.
  for (const Finding& f : findings) {
    text += std::to_string(f.line) + " " + severity_name(f.severity);
    text += f.text.find("runs on over a line end LF") != std::string::npos ? " LF" : "";
    text += f.text.find("an empty entry") != std::string::npos ? " empty" : "";
    text += "\n";
  }
  return text;
}

// Each keystroke script, with the line and kind of every finding it gives.
TEST(KeystrokeCheck, EntriesThatRunOverLfAndEmptyEntries) {
  const struct {
    std::string bytes;
    std::string found;
  } rows[] = {
      {"one\r\ntwo\r\n", ""},
      {"one\rtwo\r", ""},
      {"one ; a comment\r\n\r\n\r\ntwo", ""},
      {"", ""},
      {"one\ntwo\nthree\n", "1 error LF\n"},
      {"one\r\ntwo\nthree\r\nfour\nfive", "2 error LF\n4 error LF\n"},
      {"; just a comment\r\none\r\n", "1 warning empty\n"},
      {"one\r\n   \r\ntwo\r\n", "2 warning empty\n"},
      {"one\r\r\rtwo\r;x\r", "5 warning empty\n"},
      {"one\r\n\x1a;x\r\n", ""},  // Ctrl-Z ends the keystroke script
  };
  for (const auto& row : rows) {
    std::vector<char> bytes(row.bytes.begin(), row.bytes.end());
    EXPECT_EQ(show(check_keystrokes(bytes)), row.found) << row.bytes;
  }
}

// A message without a line part, or whose line number is a word, is refused.
TEST(RulesError, SplitsFileLineAndText) {
  std::string file, text;
  std::size_t line = 0;
  ASSERT_TRUE(split_rules_error("dir/modem.sim: line 12: no such word", file, line, text));
  EXPECT_EQ(file, "dir/modem.sim");
  EXPECT_EQ(line, 12u);
  EXPECT_EQ(text, "no such word");
  EXPECT_FALSE(split_rules_error("cannot read the simulator rules x.sim", file, line, text));
  EXPECT_FALSE(split_rules_error("x.sim: line twelve: y", file, line, text));
}

}  // namespace
}  // namespace zqt
