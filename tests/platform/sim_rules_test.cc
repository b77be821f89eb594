/*
 * Checks parse_sim_script, which turns the text of a simulator script into greetings and rules. It
 * returns an empty string on success and otherwise a message about the mistake, so the tests
 * compare the parsed fields in the first case and look for parts of the message in the second.
 */
#include "platform/sim_rules.h"

#include <gtest/gtest.h>

#include <string>

namespace zqt {
namespace {

TEST(SimRules, ReadsEveryKindOfLine) {
  SimScript script;
  // Two layers of escapes meet here: \\r reaches the parser as a backslash and an r, which it
  // turns into a CR itself, while the plain \r\n after the first comment is a real line end that
  // it has to accept.
  ASSERT_EQ(parse_sim_script("# a modem\r\n"
                             "greeting send \"READY\\r\\n\"\n"
                             "\n"
                             "  on \"ATDT\" after 300ms send \"CONNECT\\r\"   # first answer\n"
                             "on \"AT\\\\Q\" send \"\\x00\\xff\\t\\\"#\"\n"
                             "on \"ATDT\" after 1300ms send \"U12345\\r\"\n"
                             "on \"ATDT\" silent 2\n"
                             "greeting after 50ms send \"\"",
                             script),
            "");
  ASSERT_EQ(script.greeting.size(), 2u);
  EXPECT_EQ(script.greeting[0].text, "READY\r\n");
  EXPECT_EQ(script.greeting[0].delay_ms, 0u);
  EXPECT_EQ(script.greeting[1].delay_ms, 50u);
  // Four "on" lines make two rules, because lines with the same text are gathered into one, in the
  // order in which the texts first appear.
  ASSERT_EQ(script.rules.size(), 2u);
  const SimRule& dial = script.rules[0];
  EXPECT_EQ(dial.pattern, "ATDT");
  EXPECT_EQ(dial.silent, 2u);
  ASSERT_EQ(dial.replies.size(), 2u);
  EXPECT_EQ(dial.replies[0].delay_ms, 300u);
  EXPECT_EQ(dial.replies[0].text, "CONNECT\r");
  EXPECT_EQ(dial.replies[1].delay_ms, 1300u);
  // The script holds two backslashes here, which the parser reduces to one.
  EXPECT_EQ(script.rules[1].pattern, "AT\\Q");
  // The length keeps the leading NUL. The # at the end shows that a comment sign inside quotes is
  // plain text.
  EXPECT_EQ(script.rules[1].replies[0].text, std::string("\0\xff\t\"#", 5));
}

TEST(SimRules, MistakesNameTheLine) {
  struct Case {
    const char* text;
    const char* says;
  } cases[] = {
      {"hello", "line 1: expected greeting or on, not 'hello'"},
      {"\n\non ATDT send \"x\"", "line 3: on needs the text to wait for"},
      {"on \"\" send \"x\"", "not empty"},
      {"on \"A\" send x", "send needs a text in double quotes"},
      {"on \"A\" \"x\"", "expected send"},
      {"on \"A\" after 3s send \"x\"", "after takes a delay in milliseconds"},
      {"on \"A\" after ms send \"x\"", "after takes a delay"},
      {"on \"A\" after 3600001ms send \"x\"", "after takes a delay"},
      {"on \"A\" send \"x\" \"y\"", "unexpected 'y'"},
      {"on \"A\" send \"x", "no closing quote"},
      {"on \"A\" send \"x\\", "no closing quote"},
      {"on \"A\" send \"\\q\"", "unknown escape \\q"},
      {"on \"A\" send \"\\x4\"", "two hex digits"},
      {"on \"A\" silent", "silent takes a count"},
      {"on \"A\" silent 0", "silent takes a count"},
      {"on \"A\" silent two", "silent takes a count"},
      {"greeting \"x\"", "expected send"},
  };
  for (const Case& c : cases) {
    SimScript script;
    std::string error = parse_sim_script(c.text, script);
    // Looks for a part of the message, so most cases leave the line number and the rest of the
    // wording open.
    EXPECT_NE(error.find(c.says), std::string::npos) << c.text << ": " << error;
  }
  SimScript script;
  // 256 characters are one more than the limit of 255 that the message has to name.
  EXPECT_NE(parse_sim_script("on \"" + std::string(256, 'A') + "\" send \"x\"", script).find("255"),
            std::string::npos);
  // Likewise one past the limit, here 4096 characters for a text to send.
  EXPECT_NE(parse_sim_script("on \"A\" send \"" + std::string(4097, 'x') + "\"", script).find("4096"),
            std::string::npos);
}

}  // namespace
}  // namespace zqt
